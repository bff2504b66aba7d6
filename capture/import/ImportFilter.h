#pragma once

#include <QString>

class TApplDatabase;

// The file filter of imports, shared by folder watching and the folder
// import: whether a file is to become a document.

// The rules, in order; the first that decides wins:
//  1. a missing or hidden file (name beginning with "."): false;
//  2. a file in a hidden folder: false;
//  3. its extension followed by "." (".txt.", a file without one gives ".")
//     occurs in [Import] IgnoreExt: false;
//  4. CheckOwner and the file is not owned by the current user: false;
//  5. its name matches an [ImportFilter] pattern (without letter case): false;
//  6. a shortcut (".lnk" or a symbolic link) that ImportMayFollowShortcut
//     refuses for the file's folder: false; else its target is tested from
//     here on;
//  7. ".url": true;
//  8. ExtList (a dotted list, ".pdf.tif.") given: whether it holds the extension;
//  9. otherwise whether a document type takes the extension (the installed
//     host's type database; false without one).
// Names are compared without letter case; the file itself is found with it.
bool ImportAcceptsFile(const QString& FileName, const QString& ExtList, bool CheckOwner);

// Whether the import may follow a shortcut (a symbolic link or ".lnk") found
// in Folder: only when its target lies inside Folder or belongs to the
// shortcut's owner, so that a link put into a shared folder cannot bring
// another user's private file into the archive. Anything that is no shortcut
// (or has no target) passes; a refused one writes a line to Error.log.
bool ImportMayFollowShortcut(const QString& FileName, const QString& Folder);

// The target of a shortcut as this system's path: a symbolic link's target, or
// the target of a ".lnk" file; empty for anything else or a link without one.
QString ImportShortcutTarget(const QString& FileName);

// Makes the first document type of kind internet address current; when there
// is none, the type database registers one. Whether one is current afterwards.
bool LocateWebDocType(TApplDatabase& Types);

// The files (hidden ones too, folders not) that [ImportFax] SourceFileMask
// takes; 0 without a mask or when its folder is missing.
int FaxImportFileCount();
