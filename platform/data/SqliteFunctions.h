#pragma once

struct sqlite3;

// Registers like(pattern, text) and like(pattern, text, escape) on an SQLite
// connection: "X LIKE Y [ESCAPE Z]" then compares without letter case for all
// of Unicode (QString::toCaseFolded), not only for ASCII as SQLite's own does,
// and "_" stands for one character, not one byte.
// False when SQLite refused them.
bool registerSqliteLike(sqlite3* handle);
