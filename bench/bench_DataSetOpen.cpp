// Opening a data set must not depend on the size of its result: times Open,
// First and 100 x Next on an SQLite table of 1,000,000 rows and on one of 10
// rows, and prints both and their ratio. Twice: with a new data set each time
// (a result longer than one page then opens the data set's second connection,
// a fixed cost) and with one data set closed and opened again, as the program
// does with its document query.

#include "platform/data/VxDataSet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kLargeRows = 1000000;
constexpr int kSmallRows = 10;
constexpr int kRounds = 25;

void createTable(DbConnection& db, const QString& table, int rows) {
    db.exec(QStringLiteral("CREATE TABLE %1 (DOCID INTEGER PRIMARY KEY, NAME VARCHAR(40) COLLATE "
                           "NOCASE, PROJECT VARCHAR(80) COLLATE NOCASE, EDITDATE DATETIME, "
                           "FAVORITE VARCHAR(1))")
                .arg(table));
    db.beginTransaction();
    db.exec(QStringLiteral("INSERT INTO %1 (DOCID, NAME, PROJECT, EDITDATE, FAVORITE) "
                           "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                           "WHERE x < %2) SELECT x, 'Dokument ' || x, 'Kunden\\Nord\\' || (x % "
                           "97), '2024-01-01 08:00:00', 'F' FROM c")
                .arg(table)
                .arg(rows));
    db.commit();
}

void openAndScroll(VxDataSet& ds) {
    ds.Open();
    ds.First();
    for (int i = 0; i < 100; ++i)
        ds.Next();
}

double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Microseconds of one Open, First and 100 x Next, the median of several rounds.
double withNewDataSets(const std::shared_ptr<DbConnection>& db, const QString& table) {
    std::vector<double> times;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        VxDataSet ds(db);
        ds.SetTableName(table);
        openAndScroll(ds);
        times.push_back(double(timer.nsecsElapsed()) / 1000.0);
    }
    return median(times);
}

double withOneDataSet(const std::shared_ptr<DbConnection>& db, const QString& table) {
    VxDataSet ds(db);
    ds.SetTableName(table);
    openAndScroll(ds);
    std::vector<double> times;
    for (int round = 0; round < kRounds; ++round) {
        ds.Close();
        QElapsedTimer timer;
        timer.start();
        openAndScroll(ds);
        times.push_back(double(timer.nsecsElapsed()) / 1000.0);
    }
    return median(times);
}

void report(const char* title, double large, double small) {
    std::printf("%s\n", title);
    std::printf("  %9d rows: %10.1f us\n", kLargeRows, large);
    std::printf("  %9d rows: %10.1f us\n", kSmallRows, small);
    std::printf("  ratio large/small: %.2f\n", large / small);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "no temporary folder: %s\n", qPrintable(folder.errorString()));
        return 1;
    }
    try {
        ConnectionSettings settings = ConnectionSettings::forFile(folder.filePath("bench.vxp"));
        settings.createIfMissing = true;
        auto db = DbConnection::open(settings);
        std::printf("Creating %d rows ...\n", kLargeRows);
        std::fflush(stdout);
        createTable(*db, QStringLiteral("LARGE"), kLargeRows);
        createTable(*db, QStringLiteral("SMALL"), kSmallRows);

        withNewDataSets(db, QStringLiteral("SMALL")); // warm the caches once
        std::printf("Open + First + 100 x Next, median of %d rounds\n", kRounds);
        report("A new data set each time:", withNewDataSets(db, QStringLiteral("LARGE")),
               withNewDataSets(db, QStringLiteral("SMALL")));
        report(
            "One data set, closed and opened again:", withOneDataSet(db, QStringLiteral("LARGE")),
            withOneDataSet(db, QStringLiteral("SMALL")));
    } catch (const EDatabaseError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
    return 0;
}
