#pragma once

#include <QString>
#include <QStringList>

class TConfiguration;

// The decisions of the main window's import list side that depend on names,
// listings and settings only: which renames in a watched folder are taken,
// which fax files are queued, and whether a batch shows the record editor.

// A rename in a watched folder (full old and new names) is queued only when
// the extension changes or a "~" temporary file is renamed into place, and
// never when either name is one of OwnFiles (the current document's FILENAME
// and its current version's file: the program renames those itself). Names
// compare without case.
bool RenameQueuesFile(const QString& OldName, const QString& NewName, const QStringList& OwnFiles);

// The fax files of this check's Listing to queue: with Mode 1 (checks only
// by hand) every file, else only those not in Known, the previous listing.
QStringList FaxFilesToQueue(const QStringList& Listing, const QStringList& Known, int Mode);

// Whether a batch whose first item has this source kind shows the record
// editor: admin.ini [Import] ShowDlgCapture (5), ShowDlgSendTo (6),
// ShowDlgDocScanner (7), ShowDlgFax (8), ShowDlgDirWatch (9); false for others.
bool ImportShowDialog(int SourceKind, const TConfiguration& Config);

// The fax input folder: the native folder part of [ImportFax] SourceFileMask,
// without a trailing "/" (the root stays "/"); empty when the mask names no folder.
QString FaxInputFolder(const QString& SourceFileMask);

// Every file matching SourceFileMask (hidden ones too, without case), with
// its path, sorted by name; empty when the folder does not exist.
QStringList FaxFileListing(const QString& SourceFileMask);
