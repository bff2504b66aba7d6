#pragma once

#include <QString>

class DbConnection;

// The one routine of the SQL helpers that shows a window: lets the user pick
// one of the connection's tables; empty when cancelled.
QString SelectTableName(DbConnection& connection);
