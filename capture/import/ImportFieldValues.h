#pragma once

#include <QString>
#include <QStringList>

class MacroEngine;

// Field values of an import: "name=value" lines, a name being a column of
// DOCUMENT. Names are compared without letter case.

// The value of the name; empty when the list has none.
QString ImportFieldValue(const QStringList& Values, const QString& Name);
// Sets the name's line (the first one of that name); an empty value removes
// every line of the name.
void SetImportFieldValue(QStringList& Values, const QString& Name, const QString& Value);

// Fills Values with the defaults of the import source and FieldValues (the
// drop target's values) on top:
//  - the defaults: none for source 0, the scanner's default fields for 7,
//    [ImportFaxDefaultFields] for 8, [ImportDefaultFields] for the others up
//    to 10; a DOCNO line goes when [Document] CreateDocNumber is on;
//  - each default line is expanded as macro text while the engine's source
//    item names the import file (Engine.MacroSource, as the caller set it),
//    for a temporary file its name without folder; the file's name enters
//    only as a value, so braces in it run nothing;
//  - the header fields of a mail file (".eml", ".nws", ".msg") are added;
//  - an error while building the defaults is logged ("Fehler beim Belegen der
//    Import-Feldstandardwerte für " and the file) and the values built so far
//    are kept.
void GetImportFieldValues(const QStringList& FieldValues, QStringList& Values, int Source,
                          MacroEngine& Engine);
// The same on the program's macro engine.
void GetImportFieldValues(const QStringList& FieldValues, QStringList& Values, int Source);
