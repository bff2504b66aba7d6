#pragma once

#include "platform/data/DbConnection.h"

#include <QString>

namespace vxtest {

// The database engine of this ctest entry: VX_TEST_ENGINE ("SQLite" or
// "MariaDB", set by vx_add_test(... ENGINES ...)); SQLite when unset.
DbEngine testEngine();
QString engineName(DbEngine engine);

// The private MariaDB server of the tests (ctest fixture "MariaDB"): a
// database of this process's own on it, created empty on first use, so that
// test executables running at once never meet. Ends the test run with a clear
// message when the server is not there (the test was not started by ctest, or
// the fixture failed).
ConnectionSettings mariaDbSettings();

// A new, not yet existing SQLite file in the private temporary folder
// (createIfMissing set).
ConnectionSettings newSQLiteSettings();

// A database for testEngine(): a new SQLite file, or the MariaDB test database.
ConnectionSettings testDatabaseSettings();

// Drops every table and view of the database, so that a case starts empty.
void dropAllTables(DbConnection& connection);

} // namespace vxtest
