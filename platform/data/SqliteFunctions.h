#pragma once

struct sqlite3;

// Registers like(pattern, text) and like(pattern, text, escape) on an SQLite
// connection: "X LIKE Y [ESCAPE Z]" then compares without letter case by the
// searches' rule (caseFolded, CaseFold.h) for all of Unicode, not only for
// ASCII as SQLite's own does, and "_" stands for one character, not one byte.
// False when SQLite refused them.
bool registerSqliteLike(sqlite3* handle);

// Registers vx_text_equals(a, b): 1 when the texts are equal by caseFolded
// character by character, else 0; NULL when either is NULL. Only queries use
// it (SqlDialect::textEquals), never the schema, so the file stays usable by
// other SQLite programs. False when SQLite refused it.
bool registerSqliteTextEquals(sqlite3* handle);
