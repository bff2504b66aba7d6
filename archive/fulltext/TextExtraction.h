#pragma once

#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>

class ProgressReporter;

// What the full-text index asks of document text extraction, which lies in a
// library of its own (textextract/): the program installs its services at
// start-up, and so do the tests and tools that index files. Without them no
// file is converted (its own bytes are read) and no property is read.
struct FtiTextExtraction {
    // Converts the document into a temporary text file: true and the file's
    // name in TextFileName, which the index deletes after reading it when it
    // ends in ".tmp"; false when the document does not convert (the converter
    // logs its failures).
    std::function<bool(const QString& FileName, ProgressReporter* Progress, QString& TextFileName)>
        CreateTextFile;
    // Adds the values of the file's property set FmtID to List (with
    // ValuesOnly the non-empty values alone); false when the file has no
    // such set.
    std::function<bool(const QString& FileName, const QUuid& FmtID, QStringList& List,
                       bool ValuesOnly)>
        GetOlePropertyList;
};

// The summary set and the set of a document's own properties, which the
// index reads.
inline const QUuid kFtiSummaryInformation{0xF29F85E0, 0x4FF9, 0x1068, 0xAB, 0x91, 0x08,
                                          0x00,       0x2B,   0x27,   0xB3, 0xD9};
inline const QUuid kFtiUserDefinedProperties{0xD5CDD505, 0x2E9C, 0x101B, 0x93, 0x97, 0x08,
                                             0x00,       0x2B,   0x2C,   0xF9, 0xAE};

// Installs the services (on the main thread, before indexing starts).
void SetFtiTextExtraction(FtiTextExtraction Services);
const FtiTextExtraction& ftiTextExtraction();
