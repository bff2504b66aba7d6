#pragma once

#include <QString>

// The SQL texts of the document search: how a search is widened by documents
// outside it, and whether a statement opens rows or is executed.

// How ExecuteQueryDoc runs a statement.
enum TSqlExecuteMode : int { semAuto = 0, semOpen = 1, semExecSQL = 2 };

// semAuto resolved by the statement's first keyword after comments and blanks:
// SELECT and WITH (or an opening parenthesis) open rows, every other statement
// is executed, also one that holds a sub-select or the word SELECT in a value.
// Other modes stay as they are.
TSqlExecuteMode ResolveSqlExecuteMode(const QString& Sql, TSqlExecuteMode Mode);

// The search Sql with its WHERE clause widened by " OR DOCID=<DocID>" (the
// clause's first occurrence, comments of the statement dropped so that the new
// term never lands inside one); Sql unchanged when it has no WHERE clause.
QString SearchSqlWithDocID(const QString& Sql, int DocID);
// The same with " OR DOCID IN (<DocIDs>)" when DocIDs holds a ",", else
// " OR DOCID=<DocIDs>". DocIDs must be numbers separated by ","; anything else
// leaves Sql unchanged.
QString SearchSqlWithDocIDs(const QString& Sql, const QString& DocIDs);
