#pragma once

#include <QString>
#include <QStringList>

class TApplDatabase;

// The document types that a new type database starts with, so that the
// common kinds of files open through the desktop and show in the program's
// own viewers from the first start on. See docs/main-window.md, "The common
// document types".
struct CommonDocType {
    QString name;       // APPLNAME
    QStringList exts;   // the main extension first, without dots
    QString filterName; // the file dialogs' name of the extensions
    QChar preview;      // DOCPREVIEW letter
    int picture = 0;    // index into TApplDatabase::DocImages
};

// The file types, in the order they are created.
const QList<CommonDocType>& CommonFileDocTypes();

// Creates the common file types and the e-mail type in the connected type
// database, each only when no type of its name exists and no other type takes
// its main extension; the commands open and print through the desktop. The
// e-mail type previews its messages as text. Returns how many types were made;
// database errors propagate.
int RegisterCommonDocTypes(TApplDatabase& Types);
