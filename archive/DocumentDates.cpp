/*
 * Derives a document's two dates from its file, with now standing in for what the file system
 * cannot tell.
 */
#include "archive/DocumentDates.h"

#include <QFileInfo>

DocumentFileDates DocFileDates(const QString& FileName, const QDateTime& now) {
    const QFileInfo file(FileName);
    if (!file.exists())
        return {now, now};
    const QDateTime birth = file.birthTime();
    DocumentFileDates dates{birth.isValid() ? birth : now, file.lastModified()};
    // Settled before the comparison below, which needs two valid dates.
    if (!dates.edited.isValid())
        dates.edited = now;
    if (dates.created > dates.edited)
        dates.created = dates.edited;
    return dates;
}
