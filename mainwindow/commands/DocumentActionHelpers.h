#pragma once

#include <QList>
#include <QString>

#include <optional>

// Small rules of the actions on selected documents, kept apart from the
// window so that they can be tested alone.

// The documents of a run: a document selected in neighbouring rows (a grouped
// grid or a query that joins) is handled once; the order stays.
QList<int> withoutAdjacentDuplicates(const QList<int>& DocIDs);

// The warning before a run over Count documents.
QString ExecuteCountWarningText(int Count);

// The DOCID of an entry of the recently opened documents ("12: Brief"):
// the number before the first ":"; none when there is no number.
std::optional<int> DocIDOfLastOpenedEntry(const QString& Entry);

// The first character of a typed file name that may not be in a bare name
// ("/" or "\"); none when the name is bare.
std::optional<QChar> InvalidFileNameChar(const QString& NewName);

// The file's new path after a rename to NewName: the old folder, the typed
// name with its own extension, if any, replaced by the old one.
QString RenamedKeepingExtension(const QString& OldPath, const QString& NewName);
