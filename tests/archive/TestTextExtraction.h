#pragma once

#include "archive/fulltext/TextExtraction.h"
#include "textextract/FileConverter.h"
#include "textextract/OleProperties.h"

namespace vxtest {

// The text extraction library's services for the full-text index, as the
// program installs them.
inline void installTextExtraction() {
    SetFtiTextExtraction(
        {[](const QString& FileName, ProgressReporter* Progress, QString& TextFileName) {
             TFileConverter converter(FileName, Progress);
             if (!converter.CreateTextFile())
                 return false;
             TextFileName = converter.TextFileName();
             return true;
         },
         [](const QString& FileName, const QUuid& FmtID, QStringList& List, bool ValuesOnly) {
             return GetOlePropertyList(FileName, FmtID, List, ValuesOnly);
         }});
}

} // namespace vxtest
