// Posting rows through a data set (Append, set the fields, Post) against a
// raw prepared INSERT of the same rows, each in one transaction, on SQLite or
// (--mariadb) on the tests' private MariaDB server. The table is shaped like
// the archive's document table: a key the caller gives, texts, a date, a
// number and columns left to their defaults, which the data set reads back.
// Prints both times, the rows per second and the ratio (aim: at most 5).
//
//   bench_DataSetPost [--rows N] [--mariadb]

#include "BenchMariaDbServer.h"
#include "platform/core/Exception.h"
#include "platform/data/DbStatement.h"
#include "platform/data/SqlDialect.h"
#include "platform/data/VxDataSet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int kDefaultRows = 20000;
constexpr int kRounds = 3;
constexpr double kAim = 5.0;

struct Options {
    int rows = kDefaultRows;
    bool mariaDb = false;
};

struct Row {
    int id;
    QString name;
    QString project;
    QString state;
    QDateTime edited;
    double amount;
};

// Each row follows from its index alone, so both ways of posting and every run get the same data.
// Index 4 gives ID 5, "Kunde 4\Projekt 4", state "Normal", 08:04:04 (244 seconds after the start)
// and the amount 5.0.
std::vector<Row> makeRows(int count) {
    std::vector<Row> rows;
    rows.reserve(size_t(count));
    const QDateTime start(QDate(2024, 1, 1), QTime(8, 0));
    static const char* const states[] = {"Normal", "Erledigt", "In Arbeit", "Geprüft"};
    // The cast to qint64 below keeps the seconds from overflowing an int, which 61 per row would
    // do after some 35 million rows.
    for (int i = 0; i < count; ++i)
        rows.push_back({i + 1, QStringLiteral("Dokument Nr. %1 über Größe").arg(i + 1),
                        QStringLiteral("Kunde %1\\Projekt %2").arg(i % 200).arg(i % 7),
                        QString::fromUtf8(states[i % 4]), start.addSecs(qint64(i) * 61),
                        double(i % 1000) * 1.25});
    return rows;
}

// The dialect supplies the column types and table options, so one text serves both engines. The
// first arg call fills %1 to %9, the second the remaining %10. FAVORITE, DOCNO and REMARK are set
// by neither way of posting.
void createTable(DbConnection& db, const QString& table) {
    const SqlDialect& sql = db.dialect();
    db.exec(QStringLiteral("CREATE TABLE %1 (ID %2 NOT NULL PRIMARY KEY, NAME %3, PROJECT %4, "
                           "STATE %5, EDITDATE %6, AMOUNT %7, FAVORITE %8 DEFAULT 'F', "
                           "DOCNO %9, REMARK %10)")
                .arg(table, sql.columnType(ftInteger, 0), sql.columnType(ftString, 80),
                     sql.columnType(ftString, 120), sql.columnType(ftString, 20),
                     sql.columnType(ftDateTime, 0), sql.columnType(ftFloat, 0),
                     sql.columnType(ftString, 1), sql.columnType(ftString, 30))
                .arg(sql.columnType(ftMemo, 0)) +
            sql.tableOptions());
}

double secondsOf(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e9;
}

// Emptying the table stays outside the measured time; beginning the transaction, preparing,
// inserting and committing are inside.
double postRaw(DbConnection& db, const std::vector<Row>& rows) {
    db.exec(QStringLiteral("DELETE FROM BENCH_RAW"));
    QElapsedTimer timer;
    timer.start();
    db.beginTransaction();
    {
        // Prepared once for all rows. The inner block ends the statement before the commit.
        DbStatement insert(db, QStringLiteral("INSERT INTO BENCH_RAW (ID, NAME, PROJECT, STATE, "
                                              "EDITDATE, AMOUNT) VALUES (?, ?, ?, ?, ?, ?)"));
        for (const Row& row : rows)
            insert.execute({row.id, row.name, row.project, row.state, row.edited, row.amount});
    }
    db.commit();
    return secondsOf(timer);
}

// The measured time also covers creating and opening the data set, a cost that weighs more the
// fewer rows are posted.
double postDataSet(const std::shared_ptr<DbConnection>& db, const std::vector<Row>& rows) {
    db->exec(QStringLiteral("DELETE FROM BENCH_SET"));
    QElapsedTimer timer;
    timer.start();
    VxDataSet set(db);
    set.SetTableName(QStringLiteral("BENCH_SET"));
    set.Open();
    db->beginTransaction();
    for (const Row& row : rows) {
        set.Append();
        set.FieldByName(QStringLiteral("ID")).SetAsInteger(row.id);
        set.FieldByName(QStringLiteral("NAME")).SetAsString(row.name);
        set.FieldByName(QStringLiteral("PROJECT")).SetAsString(row.project);
        set.FieldByName(QStringLiteral("STATE")).SetAsString(row.state);
        set.FieldByName(QStringLiteral("EDITDATE")).SetAsDateTime(row.edited);
        set.FieldByName(QStringLiteral("AMOUNT")).SetAsFloat(row.amount);
        set.Post();
    }
    db->commit();
    const double seconds = secondsOf(timer);
    // Checked after the clock was read. The set still stands on the last posted row, which exists
    // because parseOptions refuses fewer than one row. FAVORITE was never assigned, so an "F" here
    // can only come from the table's default.
    if (set.FieldByName(QStringLiteral("FAVORITE")).AsString() != QLatin1String("F"))
        throw Exception(QStringLiteral("the data set did not read the default back"));
    return seconds;
}

// Counts the rows of BENCH_RAW that have no equal in BENCH_SET, so that a quick time is not
// reported for wrong data. The one arg call fills both %1 places, which keeps the two column lists
// the same.
void checkSameRows(DbConnection& db) {
    const QString columns = QStringLiteral("ID, NAME, PROJECT, STATE, EDITDATE, AMOUNT, FAVORITE");
    // MariaDB demands a name for a derived table, hence the alias D.
    const qlonglong differing =
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT %1 FROM BENCH_RAW EXCEPT SELECT %1 "
                                 "FROM BENCH_SET) AS D")
                      .arg(columns))
            .toLongLong();
    if (differing != 0)
        throw Exception(QStringLiteral("%1 rows differ between the two tables").arg(differing));
}

// Takes a copy, so the caller's order stays. Times of 0.9, 0.5 and 0.7 are sorted and index 1
// gives 0.7; an even number would give the upper of the middle two. The list must not be empty.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void run(const Options& options, const QString& folder) {
    // Declared outside the block that holds the connection, so that the connection is gone before
    // the server is stopped, also when an exception leaves the block.
    std::unique_ptr<BenchMariaDbServer> server;
    ConnectionSettings settings;
    if (options.mariaDb) {
        server = std::make_unique<BenchMariaDbServer>(folder);
        std::printf("Starting the private MariaDB server ...\n");
        std::fflush(stdout);
        settings = server->start();
    } else {
        settings = ConnectionSettings::forFile(folder + QStringLiteral("/bench.vxp"));
        settings.createIfMissing = true;
    }
    {
        const std::shared_ptr<DbConnection> db = DbConnection::open(settings);
        for (const char* table : {"BENCH_RAW", "BENCH_SET"}) {
            if (db->tableExists(QLatin1String(table)))
                db->exec(QStringLiteral("DROP TABLE ") + QLatin1String(table));
            createTable(*db, QLatin1String(table));
        }
        const std::vector<Row> rows = makeRows(options.rows);
        std::printf("Posting %d rows in one transaction (%s), median of %d rounds ...\n",
                    options.rows, qPrintable(db->dialect().name()), kRounds);
        std::fflush(stdout);
        std::vector<double> raw, dataSet;
        // The two ways take turns within each round, so that a slow spell of the machine is
        // likelier to touch both than to distort the ratio. Each post empties its table first, so
        // the check below sees the rows of the last round.
        for (int round = 0; round < kRounds; ++round) {
            raw.push_back(postRaw(*db, rows));
            dataSet.push_back(postDataSet(db, rows));
        }
        checkSameRows(*db);
        const double rawSeconds = median(raw);
        const double setSeconds = median(dataSet);
        // Medians of 1.5 s and 0.5 s give 3.00, which meets the aim; a missed aim is printed and
        // changes nothing else.
        const double ratio = setSeconds / rawSeconds;
        std::printf("\n== Posting %d rows, %s ==\n", options.rows,
                    qPrintable(db->dialect().name()));
        std::printf("%-34s %10s %14s\n", "", "time (s)", "rows per second");
        std::printf("%-34s %10.3f %14.0f\n", "prepared INSERT", rawSeconds,
                    options.rows / rawSeconds);
        std::printf("%-34s %10.3f %14.0f\n", "data set Append/set fields/Post", setSeconds,
                    options.rows / setSeconds);
        std::printf("Ratio data set / prepared INSERT: %.2f (aim <= %.1f: %s)\n", ratio, kAim,
                    ratio <= kAim ? "met" : "missed");
        db->close();
    }
}

// Returns nothing for an unknown argument, for --rows as the last argument without a number, and
// for a number that is no int or is below 1. Index 0 is the program's name.
std::optional<Options> parseOptions(const QStringList& arguments) {
    Options options;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--mariadb")) {
            options.mariaDb = true;
        } else if (argument == QLatin1String("--rows") && i + 1 < arguments.size()) {
            bool ok = false;
            // Steps over the number as well, or the loop would take it for an unknown argument.
            options.rows = arguments.at(++i).toInt(&ok);
            if (!ok || options.rows < 1)
                return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    return options;
}

} // namespace

// Ends with 2 for wrong arguments, 1 for a failure and 0 for a finished run.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::optional<Options> options = parseOptions(app.arguments());
    if (!options) {
        std::fprintf(stderr, "usage: bench_DataSetPost [--rows N] [--mariadb]\n");
        return 2;
    }
    // Holds the SQLite file or the server's state file. It outlives run, whose server object still
    // needs the state file for the stop.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "no temporary folder: %s\n", qPrintable(folder.errorString()));
        return 1;
    }
    try {
        run(*options, folder.path());
    } catch (const Exception& error) {
        // By now the objects in run have been destroyed, so a started server has already been told
        // to stop.
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
    return 0;
}
