#pragma once

#include <QString>
#include <QStringList>

// Import sources: where a file comes from. Each import carries it to the
// record editor, and it selects the default values and the file operation.
enum ImportSource : int {
    isDropped = 1,
    isClipboard = 2,
    isNotesMail = 4,
    isWebPage = 5,
    isSendTo = 6,
    isScanner = 7,
    isFax = 8,
    isWatchedFolder = 9,
    isFolderImport = 10,
};

// What becomes of an imported file: copied or moved into the document folder,
// or linked where it lies ([DirWatch] FileOperation uses the same numbers).
enum ImportFileOperation : int { foCopy = 0, foMove = 1, foLink = 2 };

// The file operation for a working file of the source: a missing file is
// linked; scans and faxes are moved; watched-folder files follow [DirWatch]
// FileOperation (with 2 a temporary file is copied, others linked); for the
// other sources a temporary file is moved out of the program's temporary
// folder and copied from elsewhere, others linked; [Document]
// DefaultForExistingFile turns a link into a move.
int ChooseImportFileOperation(const QString& WorkingFile, int Source);

// Imports one file (DocKind 1) or one internet address (DocKind 3, FileName
// the address) as a document record through the installed host. FieldValues
// (name=value lines) override the defaults. ShowDialog: show the record
// editor (it clears the flag when the user posts all remaining files);
// CancelAll is set when the user cancelled with more than one file left;
// RemainingCount is the number of files left including this one. True when a
// record was posted. See docs/capture.md for the steps.
bool ImportDocumentFile(const QString& FileName, int Source, int DocKind,
                        const QStringList& FieldValues, bool& ShowDialog, bool& CancelAll,
                        int RemainingCount);
