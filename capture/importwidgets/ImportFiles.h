#pragma once

#include "capture/import/ImportVirtualFiles.h"

#include <QList>
#include <QStringList>

// Imports dropped or pasted files and folders (import source 1) with the
// drop target's values (name=value lines) on top of the defaults. A dropped
// folder asks how folders are treated (PopupDroppedFolder; asked again at the
// next folder while the menu is closed without a choice): its files without
// hidden ones and without sub-folders, ignored, or the whole import abandoned
// (help opens first for "Hilfe"). Files becomes the expanded list. The record
// editor shows when [Import] ShowDlgDnD is on; otherwise the document grid's
// controls are disabled meanwhile. From six entries on a progress window
// shows the file and can cancel the rest.
void ImportFiles(QStringList& Files, const QStringList& FieldValues);

// The virtual files of a drop written into the program's temporary folder
// (WriteImportVirtualFiles) and imported by ImportFiles; there they are moved
// into the document folders.
void ImportFileContents(const QList<ImportVirtualFile>& VirtualFiles,
                        const QStringList& FieldValues);
