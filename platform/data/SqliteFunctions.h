#pragma once

#include <QList>

struct sqlite3;

// Registers like(pattern, text) and like(pattern, text, escape) on an SQLite
// connection: "X LIKE Y [ESCAPE Z]" then compares without letter case for all
// of Unicode (QString::toCaseFolded), not only for ASCII as SQLite's own does,
// and "_" stands for one character, not one byte.
// False when SQLite refused them.
bool registerSqliteLike(sqlite3* handle);

// Text equality without letter case on SQLite (SqlDialect::textEquals): ASCII
// letters fold as NOCASE folds them, other characters by Unicode's simple case
// folding (Ä = ä, ẞ = ß; not ß = ss), but never onto an ASCII character, as
// NOCASE keeps the Kelvin sign apart from "k". So the condition with case
// variants under NOCASE and vx_text_equals() find the same rows.
char32_t foldedForTextEquals(char32_t c);
// The characters that fold as c does, c among them; only c for ASCII, whose
// case NOCASE handles.
QList<char32_t> textEqualsVariants(char32_t c);

// Registers vx_text_equals(a, b): 1 when the texts are equal by
// foldedForTextEquals character by character, else 0; NULL when either is
// NULL. Only queries use it, never the schema, so the file stays usable by
// other SQLite programs. False when SQLite refused it.
bool registerSqliteTextEquals(sqlite3* handle);
