#pragma once

#include <QString>

// File types of the program and the templates for new files of a type.

// Registers a file type: the class keys under HKEY_CLASSES_ROOT (open command,
// the Notepad edit verb for ".vxcs", the template for new files) and the same
// association on the desktop, in the user's own folders: a shared-mime-info
// package, a hidden desktop entry that opens the file with the program, the
// default application in mimeapps.list and a link to the template in the
// templates folder. For ".vxcs" the desktop entry offers "Bearbeiten" with the
// desktop's default text editor; without a known graphical editor that takes a
// file the action is left out. ext comes with its dot (".vxp"). False when a key
// cannot be written or the desktop files cannot be saved; a missing
// update-mime-database or a template that cannot be linked is no failure.
bool RegisterFileType(const QString& ext, const QString& exeName, const QString& className,
                      const QString& description, const QString& templateFile);

// The MIME type that stands for a class name on the desktop:
// "application/x-" and the class name in lower case, each character outside
// [a-z0-9.+-] replaced by "-".
QString mimeTypeForClass(const QString& className);

// Makes MegaCAD drawings (".prt") creatable as new files of the given document
// type: the ".prt" class and its ShellNew command under
// HKEY_LOCAL_MACHINE\Software\Classes.
bool RegisterMegaCadShellNew(const QString& drawingTypeName, const QString& megaCadExe);

// How the desktop creates a new file of an extension (with its dot): ValueName
// and Value of the extension's ShellNew entry ("FileName" and the template's full
// path, "NullFile", "Command", ...). A template named without a folder is looked
// up in the templates folder. When the registry has no usable entry, a file with
// that extension (without case) in the templates folder gives "FileName" and its
// path. False when there is neither.
bool GetShellNewTemplate(const QString& ext, QString& valueName, QString& value);
