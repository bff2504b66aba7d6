#pragma once

#include <QString>

// Salted one-way hashes of passwords (yescrypt through libcrypt, "$y$..."); the
// salt is part of the stored value.

// A new hash with a fresh random salt; empty when the system cannot make one.
QString HashPassword(const QString& text);
// The text hashes to the stored value; compared in constant time.
bool VerifyPassword(const QString& text, const QString& storedHash);
// The value has the form of a hash this unit makes or checks.
bool IsPasswordHash(const QString& value);
// How many hashes this process has computed (HashPassword and VerifyPassword
// each cost one): lets tests bound the work of a check without timing it.
quint64 passwordHashRuns();

// The form a password is hashed in: the letters a to z upper-cased, every other
// character kept, so that entries match without regard to their case.
QString PasswordCaseFolded(const QString& text);
