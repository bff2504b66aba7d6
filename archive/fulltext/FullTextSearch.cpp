// Searching the full-text index, its information texts and the two macro
// commands that read the words of a file.

#include "archive/CustomDocDatabase.h"
#include "archive/VxDB.h"
#include "archive/fulltext/FullTextRetrieval.h"
#include "foundation/program/ErrorLog.h"
#include "platform/core/LegacyText.h"
#include "platform/core/NativePath.h"
#include "platform/data/DbStatement.h"
#include "platform/data/FieldValue.h"
#include "platform/data/SqlDialect.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlQuery>

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

// A search word as a LIKE pattern that finds it as a prefix; "*" and "?" are
// the wildcards "%" and "_" as the search panel offers them. Index words hold
// only a-z, 0-9 and the wildcards, so nothing needs escaping.
QString prefixPattern(const QString& word) {
    QString pattern = word;
    pattern.replace(QLatin1Char('*'), QLatin1Char('%'));
    pattern.replace(QLatin1Char('?'), QLatin1Char('_'));
    return pattern + QLatin1Char('%');
}

QString docIdCondition(const std::vector<int>& ids) {
    if (ids.empty())
        return QStringLiteral("DOCID=0");
    if (ids.size() == 1)
        return QStringLiteral("DOCID=") + QString::number(ids.front());
    QString text = QStringLiteral("DOCID IN (");
    text.reserve(text.size() + qsizetype(ids.size()) * 7);
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i > 0)
            text += QLatin1Char(',');
        text += QString::number(ids[i]);
    }
    return text + QLatin1Char(')');
}

int countRows(DbConnection& connection, const QString& table) {
    return connection.scalar(QStringLiteral("SELECT COUNT(*) AS fRowCount FROM ") + table).toInt();
}

} // namespace

QString TFullTextRetrieval::SearchDocIDs(const QString& Words, const QString& Operator) {
    if (Words == QLatin1String("."))
        return docIdCondition({});
    DbConnection& connection = *m_owner.Connection();
    const bool all = Operator.compare(QLatin1String("AND"), Qt::CaseInsensitive) == 0;
    std::vector<int> result; // sorted, each id once
    bool first = true;
    for (const QString& word : FtiWordList(Words).words()) {
        const SqlDialect::Condition match =
            connection.dialect().indexedLike(QStringLiteral("W.WORD"), prefixPattern(word));
        // A prefix may match several words of one document: the ids are made
        // unique here, cheaper than by the database.
        DbStatement search(connection, QStringLiteral("SELECT ID.DOCID FROM FTIWID ID, FTIWORD W "
                                                      "WHERE (ID.WORDID = W.WORDID) AND ") +
                                           match.sql);
        QSqlQuery& query = search.exec(match.values);
        std::vector<int> found;
        while (query.next())
            found.push_back(query.value(0).toInt());
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        std::vector<int> next;
        if (first)
            next = std::move(found);
        else if (all)
            std::set_intersection(result.begin(), result.end(), found.begin(), found.end(),
                                  std::back_inserter(next));
        else
            std::set_union(result.begin(), result.end(), found.begin(), found.end(),
                           std::back_inserter(next));
        result = std::move(next);
        first = false;
        if (all && result.empty())
            break;
    }
    return docIdCondition(result);
}

QString TFullTextRetrieval::GetIndexStatistics() {
    try {
        DbConnection& connection = *m_owner.Connection();
        const int entries = countRows(connection, QStringLiteral("FTIWID"));
        const int words = countRows(connection, QStringLiteral("FTIWORD"));
        return QStringLiteral("%1 Einträge für %2 Wörter").arg(entries).arg(words);
    } catch (const EDatabaseError&) {
        return QStringLiteral("keine Statistik möglich");
    }
}

QString TFullTextRetrieval::GetDocWordList(int DocID) {
    if (UpdateThreadRunning())
        return {};
    QStringList words;
    try {
        QSqlQuery query = m_owner.Connection()->exec(
            QStringLiteral("SELECT DISTINCT W.WORD FROM FTIWORD W, FTIWID ID "
                           "WHERE W.WORDID = ID.WORDID AND ID.DOCID = ? ORDER BY W.WORD"),
            {DocID});
        while (query.next())
            words.append(query.value(0).toString());
    } catch (const EDatabaseError& error) {
        ReportError(QStringLiteral("Fehler beim Erstellen der Wortliste: ") + error.message());
        return {};
    }
    if (words.isEmpty())
        return QStringLiteral("Das Dokument ist nicht indexiert");
    QString text =
        QStringLiteral("Wörter des aktuellen Dokuments (%1 Wörter):\r\n\r\n").arg(words.size());
    for (const QString& word : std::as_const(words))
        text += word + QStringLiteral(", ");
    return text;
}

QString TFullTextRetrieval::GetIndexerQueueInfo() {
    try {
        DbConnection& connection = *m_owner.Connection();
        const int count = countRows(connection, QStringLiteral("INDEXER"));
        QString text = QStringLiteral("%1 Dokumente in Warteschleife").arg(count);
        if (count <= 0)
            return text;
        QSqlQuery oldest = connection.exec(
            QStringLiteral("SELECT DOCID, POSTDATE FROM INDEXER ORDER BY POSTDATE\n") +
            connection.dialect().limit(1));
        if (oldest.next()) {
            const QVariant value = oldest.value(1);
            const QDateTime posted = value.typeId() == QMetaType::QDateTime
                                         ? value.toDateTime()
                                         : DbConnection::dateTimeFromText(value.toString());
            text += QStringLiteral("\r\nDas älteste Dokument (DocID=%1) wurde am %2 eingefügt.")
                        .arg(oldest.value(0).toString(), displayDateTimeText(posted));
        }
        return text;
    } catch (const EDatabaseError&) {
        return QStringLiteral("(Keine Statistik möglich)");
    }
}

// ---- The words of a file for the macro commands ----------------------------------------

// The file's words: its cache when there is one, else read from the file and
// kept in the cache for the next call.
FtiWordList TFullTextRetrieval::documentWordList(const QString& FileName) {
    const QString cacheFile = toNativePath(GetFtiCacheFileName(FileName));
    QFile cache(cacheFile);
    if (cache.open(QIODevice::ReadOnly))
        return FtiWordList(decodeLegacyText(cache.readAll()).text.trimmed());
    FtiWordList words;
    ReadDocFileWords(FileName, words);
    QSaveFile out(cacheFile);
    if (!out.open(QIODevice::WriteOnly) || out.write(words.text().toUtf8()) < 0 || !out.commit())
        WriteErrorLog(cacheFile + QStringLiteral(" konnte nicht geschrieben werden"));
    return words;
}

QString TFullTextRetrieval::GetWord(const QString& FileName, int N) {
    if (!QFileInfo::exists(toNativePath(FileName)))
        return {};
    const QStringList words = documentWordList(FileName).words();
    return N >= 1 && N <= words.size() ? words.at(N - 1) : QString();
}

QString TFullTextRetrieval::GetFirstCrspWord(const QString& FileName, const QString& Candidates) {
    if (Candidates.isEmpty() || !QFileInfo::exists(toNativePath(FileName)))
        return {};
    const QString listed = documentWordList(FileName).text();
    for (const QString& candidate : Candidates.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
        FtiWordList words;
        ExtractWords(candidate, words, false);
        // A candidate without index words gives ".", which every list holds.
        if (listed.contains(words.text()))
            return candidate;
    }
    return {};
}
