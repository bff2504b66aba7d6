// Searching the full-text index, its information texts and the two macro
// commands that read the words of a file.

#include "archive/CustomDocDatabase.h"
#include "archive/VxDB.h"
#include "archive/fulltext/FullTextRetrieval.h"
#include "foundation/program/ErrorLog.h"
#include "platform/core/LegacyText.h"
#include "platform/core/NativePath.h"
#include "platform/data/DbError.h"
#include "platform/data/DbStatement.h"
#include "platform/data/FieldValue.h"
#include "platform/data/SqlDialect.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlQuery>
#include <QSqlResult>

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <iterator>
#include <vector>

namespace {

// A search word as a LIKE pattern that finds it as a prefix; "*" and "?" are
// the wildcards "%" and "_" as the search panel offers them. Index words hold
// only a-z, 0-9 and the wildcards, so nothing needs escaping.
QString prefixPattern(QStringView word) {
    QString pattern = word.toString();
    pattern.replace(QLatin1Char('*'), QLatin1Char('%'));
    pattern.replace(QLatin1Char('?'), QLatin1Char('_'));
    return pattern + QLatin1Char('%');
}

void appendNumber(QString& text, int value) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text += QLatin1StringView(digits, end - digits);
}

QString docIdCondition(const std::vector<int>& ids) {
    if (ids.empty())
        return QStringLiteral("DOCID=0");
    QString text;
    if (ids.size() == 1) {
        text = QStringLiteral("DOCID=");
        appendNumber(text, ids.front());
        return text;
    }
    text.reserve(12 + qsizetype(ids.size()) * 7);
    text += QLatin1StringView("DOCID IN (");
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i > 0)
            text += QLatin1Char(',');
        appendNumber(text, ids[i]);
    }
    return text + QLatin1Char(')');
}

// Ids sorted and each once. Each word's rows come in key order, so a prefix
// gives one ascending run per matching word: one run needs no sort, and many
// runs over a dense range of ids are merged in a bit set, cheaper than a
// sort of all of them.
void sortUnique(std::vector<int>& ids, size_t runs) {
    if (runs > 1) {
        const auto [low, high] = std::minmax_element(ids.begin(), ids.end());
        const size_t range = size_t(std::int64_t(*high) - *low) + 1;
        if (range / 32 <= ids.size()) {
            const int base = *low;
            std::vector<std::uint64_t> bits((range + 63) / 64);
            for (const int id : ids)
                bits[size_t(id - base) / 64] |= std::uint64_t(1) << (size_t(id - base) % 64);
            ids.clear();
            for (size_t block = 0; block < bits.size(); ++block) {
                for (std::uint64_t word = bits[block]; word != 0; word &= word - 1)
                    ids.push_back(base + int(block * 64 + size_t(std::countr_zero(word))));
            }
            return;
        }
        std::sort(ids.begin(), ids.end());
    }
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

int countRows(DbConnection& connection, const QString& table) {
    return connection.scalar(QStringLiteral("SELECT COUNT(*) AS fRowCount FROM ") + table).toInt();
}

} // namespace

// The statements that read the documents of a search word, prepared once for
// the owner's connection: a search of one word costs less than preparing its
// statement.
class FtiWordDocuments {
public:
    explicit FtiWordDocuments(const std::shared_ptr<DbConnection>& Connection)
        : m_connectionRef(Connection)
        , m_connection(*Connection) {}

    bool serves(const std::shared_ptr<DbConnection>& Connection) const {
        return Connection && m_connectionRef.lock() == Connection && !Connection->isClosed();
    }

    // The documents that hold a word beginning with Word, ascending, each once.
    void read(QStringView Word, std::vector<int>& Ids) {
        Ids.clear();
        const SqlDialect::Condition match =
            m_connection.dialect().indexedLike(QStringLiteral("W.WORD"), prefixPattern(Word));
        QSqlQuery& query = statement(match.sql).exec(match.values);
        size_t runs = 0;
        if (m_connection.engine() == DbEngine::SQLite)
            runs = readSqliteRows(query, match.sql, Ids);
        else
            runs = readRows(query, Ids);
        query.finish();
        sortUnique(Ids, runs);
    }

private:
    DbStatement& statement(const QString& Match) {
        std::shared_ptr<DbStatement>& cached = m_statements[Match];
        if (!cached)
            cached = std::make_shared<DbStatement>(
                m_connection, QStringLiteral("SELECT ID.DOCID FROM FTIWID ID, FTIWORD W "
                                             "WHERE (ID.WORDID = W.WORDID) AND ") +
                                  Match);
        return *cached;
    }

    static void take(int Id, std::vector<int>& Ids, size_t& Runs) {
        if (Ids.empty() || Id < Ids.back())
            ++Runs;
        Ids.push_back(Id);
    }

    static size_t readRows(QSqlQuery& Query, std::vector<int>& Ids) {
        size_t runs = 0;
        while (Query.next())
            take(Query.value(0).toInt(), Ids, runs);
        return runs;
    }

    // Qt's driver has run the statement and stands on its first row; the
    // rows are stepped here, since the driver would make a QVariant of every
    // value.
    static size_t readSqliteRows(QSqlQuery& Query, const QString& Sql, std::vector<int>& Ids) {
        const QVariant handle = Query.result() ? Query.result()->handle() : QVariant();
        if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
            return readRows(Query, Ids);
        sqlite3_stmt* statement = *static_cast<sqlite3_stmt* const*>(handle.constData());
        size_t runs = 0;
        if (!statement || sqlite3_data_count(statement) == 0)
            return runs;
        int result = SQLITE_ROW;
        for (; result == SQLITE_ROW; result = sqlite3_step(statement))
            take(sqlite3_column_int(statement, 0), Ids, runs);
        if (result != SQLITE_DONE) {
            sqlite3* db = sqlite3_db_handle(statement);
            throw EDatabaseError::fromNativeError(DbEngine::SQLite, sqlite3_extended_errcode(db),
                                                  QString::fromUtf8(sqlite3_errmsg(db)), Sql);
        }
        return runs;
    }

    std::weak_ptr<DbConnection> m_connectionRef;
    DbConnection& m_connection; // used only while m_connectionRef serves
    // By the text of the word's condition, of which the dialect has a few.
    QHash<QString, std::shared_ptr<DbStatement>> m_statements;
};

QString TFullTextRetrieval::SearchDocIDs(const QString& Words, const QString& Operator) {
    if (Words == QLatin1String("."))
        return docIdCondition({});
    const std::shared_ptr<DbConnection> connection = m_owner.Connection();
    if (!m_wordDocuments || !m_wordDocuments->serves(connection))
        m_wordDocuments = std::make_shared<FtiWordDocuments>(connection);
    const bool all = Operator.compare(QLatin1String("AND"), Qt::CaseInsensitive) == 0;
    std::vector<int> result; // sorted, each id once
    std::vector<int> found;
    std::vector<int> next;
    bool first = true;
    for (const QStringView word : QStringView(Words).split(u'.', Qt::SkipEmptyParts)) {
        m_wordDocuments->read(word, found);
        if (first) {
            result.swap(found);
        } else {
            next.clear();
            if (all)
                std::set_intersection(result.begin(), result.end(), found.begin(), found.end(),
                                      std::back_inserter(next));
            else
                std::set_union(result.begin(), result.end(), found.begin(), found.end(),
                               std::back_inserter(next));
            result.swap(next);
        }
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
