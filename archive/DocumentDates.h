#pragma once

#include <QDateTime>
#include <QString>

// The creation and edit dates a new document record takes from its file
// (InitDocDates sets them where the record has none).
struct DocumentFileDates {
    QDateTime created;
    QDateTime edited;
};

// An existing file: created is the file's creation time (now when the file
// system does not keep one), edited its last change; a creation later than the
// last change is lowered to it (a copied file is "created" when copied). A
// missing file: both now.
DocumentFileDates DocFileDates(const QString& FileName, const QDateTime& now);
