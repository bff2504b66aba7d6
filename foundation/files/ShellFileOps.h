#pragma once

#include <QString>
#include <QStringList>

// How document files are copied, moved and deleted, how folders are chosen and
// how system errors become texts. Our own file operation engine stands in for
// the desktop shell's: it shows its progress (title, kilobytes or files) and its
// questions through the user-interface seam, copies through a temporary file
// beside the target, and answers with a success flag; every failure sets the
// last error (WindowsErrors.h). A cancelled or declined transfer is no success.
// Unlike the Windows shell there is no undo of an operation from the desktop;
// deleted files go to the desktop's trash, from where they can be restored.

// Our message text of a Windows error code, ending in "\r\n"; empty when there is none.
QString SystemErrorText(int code);

// An error box with OK showing SystemErrorText of the calling thread's last
// error; nothing when that text is empty.
void ShowLastErrorMessage();

// A plain copy of one file (no progress, no questions) with the busy cursor.
// Fails when dest exists unless overwrite; on failure with showError the error
// box of the last error. Dest's folder must exist.
bool CopyFileTo(const QString& source, const QString& dest, bool overwrite, bool showError);

// Copies a document file. When dest is an existing folder, the file goes into
// it under the source's name, else to dest itself, with dest's letter case
// (names that differ only in case are different files here); missing folders
// are created. Without confirm an existing target is replaced; with confirm the
// user is asked. True only when the file arrived there: for a file dest, a
// file named dest exists.
bool ShellCopyDocFile(const QString& source, const QString& dest, bool confirm);

// Moves a document file: a rename when both lie in the same folder, else a move
// (target chosen as for the copy), across file systems a copy after whose
// success alone the source is removed. True when the file arrived, as for the
// copy.
bool ShellMoveDocFile(const QString& source, const QString& dest, bool confirm);

// Copies the files into destFolder, which is created first when missing. An
// existing target is replaced only when the user agrees.
bool ShellCopyDocFiles(const QStringList& files, const QString& destFolder);

// Moves the files into the folder dest; when dest is missing the user is asked
// whether to create it. An existing target is replaced only when the user agrees.
bool ShellMoveDocFiles(const QStringList& files, const QString& dest);

// Moves one file to the desktop's trash (never deletes it outright); with
// confirm the user is asked first.
bool ShellDeleteFile(const QString& fileName, bool confirm);

// The folder picker, starting at startValue or else at the special folder
// rootCsidl (SpecialFolders.h), titled title. The chosen folder with a trailing
// "/"; startValue when the root has no folder here or the user cancels.
QString BrowseForFolder(int rootCsidl, const QString& startValue, const QString& title);

// False for a missing file; true when the file is read-only (no write bit for
// anyone, as IsFileReadOnly says, whoever asks, root included) or cannot be
// opened for reading and writing (no rights), when another holder keeps an
// advisory lock on it, or when an office program's lock file lies beside it.
bool IsFileLocked(const QString& fileName);

// A question with OK and Cancel; true for OK.
bool AskOkCancelSystemModal(const QString& caption, const QString& text);
