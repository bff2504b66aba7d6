#pragma once

#include <QString>
#include <QStringList>

// The comma text of layout element lines. It is not CSV: characters 1 to 32
// before a field are skipped, a field in double quotes runs to the closing
// quote (a doubled quote inside stands for one), any other field ends at a
// comma or at a character 1 to 32, and after a field the blanks and one comma
// are skipped, so that a blank alone separates two fields.
QStringList SplitLayoutValues(const QString& Line);

// Joins values with commas; a value holding a character 1 to 32, a double
// quote or a comma is written in double quotes with its quotes doubled. An
// empty value is written as nothing, unlike the settings' comma text
// (foundation/text/CommaText.h), which quotes it: layout lines have always
// been written so.
QString JoinLayoutValues(const QStringList& Values);
