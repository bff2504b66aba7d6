#pragma once

#include <QChar>
#include <QString>

// Small helpers that turn captions and counts into texts, and character tests.

// The text with its first character upper-cased by the rules of the current
// locale ("über" -> "Über"); an empty text stays empty.
QString UpperFirstChar(const QString& text);

// A menu or button caption as plain text: every "&" and the first "..." go
// ("Ö&ffnen..." -> "Öffnen").
QString CaptionToText(const QString& caption);

// "1 Minute", "-1 Minute", "0 Minuten", "2 Minuten".
QString CountWithNoun(int count, const QString& singular, const QString& plural);

// The first or last character; a blank for an empty text.
QChar FirstChar(const QString& text);
QChar LastChar(const QString& text);

// Whether the text ends with the suffix, letter case significant.
bool StrEndsWith(const QString& suffix, const QString& text);
