#pragma once

#include <QString>

// Whole-text match with letter case: "?" is exactly one character, "*" any
// sequence, none included; no other character is special.
bool MatchesWildcard(const QString& text, const QString& pattern);

// A file-name mask ("*.doc", "Bericht?.*") against a name, without letter case
// (masks and filters never depend on it). A final ".*" also takes names without
// an extension, so "*.*" takes every name, as users of masks expect.
bool MatchesFileMask(const QString& name, const QString& mask);
