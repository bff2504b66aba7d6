#pragma once

#include "platform/data/SqlDialect.h"

#include <QString>
#include <QStringList>

class DbConnection;

// Projects form a tree whose levels are separated by "\": "Kunden\Nord" is a
// sub-project of "Kunden", "Kundendienst" is not. Renaming a project moves its
// sub-projects with it.

// The rows of a project and its sub-projects: PROJECT equal to OldName
// (letter case ignored) or beginning with OldName and "\" (OldName's own "%",
// "_" and "!" taken literally, through the dialect's LIKE escape).
SqlDialect::Condition ProjectAndSubProjectsCondition(const SqlDialect& dialect,
                                                     const QString& OldName);

// Project with its leading OldName (letter case ignored) replaced by NewName,
// when Project is OldName or one of its sub-projects; else Project unchanged.
QString RenamedProject(const QString& Project, const QString& OldName, const QString& NewName);

// Raises EDatabaseError (Constraint) when renaming OldName to NewName would
// give a row of one of the tables a PROJECT longer than that table's column
// holds, naming the first such path; a column without a declared length takes
// any path. Nothing is changed.
void RequireRenamedProjectsFit(DbConnection& connection, const QStringList& Tables,
                               const QString& OldName, const QString& NewName);
