#pragma once

#include "platform/data/SqlDialect.h"

#include <QString>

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
