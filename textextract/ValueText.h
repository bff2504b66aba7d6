#pragma once

#include <QString>
#include <QVariant>

// The text of a value as the program shows it, the way a German system writes
// it: integers in decimal; floating-point numbers with a decimal comma, up to
// 15 significant digits (7 for single precision), in exponent form ("1,5E-7",
// "1E20") only when fixed form would need more digits or lies below 0,00001;
// date-times as "dd.MM.yyyy hh:mm:ss" of their own wall clock, the date alone
// at midnight; Booleans "True" and "False"; bytes as Windows-1252 text; null
// and invalid values as the empty text. Every routine that turns a stored
// value into text for the user or the index goes through this one.
QString valueText(const QVariant& value);

// A double laid out as valueText lays it out, but with as many significant
// digits as it takes to read back the same double ("0,1", "3,5",
// "0,30000000000000004"): for values that must keep every digit they hold.
QString shortestNumberText(double value);
