/*
 * Registers two callbacks with the full-text index, one converting a document to a text file and
 * one listing its OLE properties.
 */
#include "textextract/fulltext/FtiTextExtractionServices.h"

#include "archive/fulltext/TextExtraction.h"
#include "textextract/FileConverter.h"
#include "textextract/OleProperties.h"

void InstallFtiTextExtraction() {
    SetFtiTextExtraction(
        {[](const QString& FileName, ProgressReporter* Progress, QString& TextFileName) {
             TFileConverter converter(FileName, Progress);
             // On failure TextFileName keeps the caller's value; it is assigned only after the
             // conversion succeeds.
             if (!converter.CreateTextFile())
                 return false;
             TextFileName = converter.TextFileName();
             return true;
         },
         [](const QString& FileName, const QUuid& FmtID, QStringList& List, bool ValuesOnly) {
             return GetOlePropertyList(FileName, FmtID, List, ValuesOnly);
         }});
}
