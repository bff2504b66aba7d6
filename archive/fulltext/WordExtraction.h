#pragma once

#include "archive/fulltext/FtiWordList.h"

#include <QString>
#include <QStringList>
#include <QStringView>

class TConfiguration;

// How the full-text index cuts text into index words: the rules of admin.ini
// [FullTextIndex] (IgnoreDigits, IgnoreLength, SearchLike, UseSearchWords,
// FileTypes) and the stop or search word list of the settings object. Plain
// routines over a configuration, so that they run without a database.

// Index words are at most this many characters long.
inline constexpr int kFtiMaxWordLength = 30;

// The index word of a token of word characters: lower case, ä ö ü ß as ae oe
// ue ss, cut to kFtiMaxWordLength characters.
QString FtiIndexWord(QStringView token);

// Appends the index words of Text to Words. A token is a longest run of word
// characters (the settings' letters; in search mode with SearchLike also
// % * ? _). A token shorter than IgnoreLength gives no word; another's word
// is added when it has at least IgnoreLength characters, is valid, is no stop
// word and is not in Words yet. With Ignored, the tokens that gave no new word
// are added to it as they stood in the text (short ones too); the words are
// the same with or without it.
void ExtractWords(const TConfiguration& config, QStringView Text, FtiWordList& Words,
                  bool SearchMode, QStringList* Ignored = nullptr);

// True when the word list keeps the word out of the index: without
// UseSearchWords, a listed stop word; with it, outside search mode, a word
// that begins with none of the listed search words.
bool IsStopWord(const TConfiguration& config, const QString& Word, bool SearchMode);

// True when a character is outside a-z, 0-9 (unless IgnoreDigits) and, with
// Wildcards, % * ? _.
bool IsInvalidWord(const TConfiguration& config, QStringView Word, bool Wildcards);

// True when the text and properties of the file are not read: a missing file,
// a file whose extension FileTypes does not list, a "{COM:kind," name whose
// "COM:kind" FileTypes does not list. The internal document is never excluded.
bool IsExcludedFile(const TConfiguration& config, const QString& FileName);
