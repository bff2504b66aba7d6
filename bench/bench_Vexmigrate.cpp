// The conversion of a generated version-5 folder: 20,000 documents with
// their versions, to-dos, protocol and RTF texts, and a full-text index of
// 1,000,000 FTIWID rows, from a fixed seed; into an SQLite archive or
// (--mariadb) an archive on the tests' private MariaDB server. Prints the
// rows per second of every table.
//
//   bench_Vexmigrate [--docs N] [--fti N] [--mariadb]

#include "BenchMariaDbServer.h"
#include "archive/ConnectionFile.h"
#include "archive/VxArchive.h"
#include "converter/conversion/Version5Conversion.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "platform/data/SqlDialect.h"
#include "tests/support/ParadoxFixture.h"
#include "tests/support/Version5Files.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>
#include <random>

namespace {

constexpr unsigned kSeed = 20260917;
constexpr int kWords = 50000;

struct Options {
    int docs = 20000;
    int ftiRows = 1000000;
    bool mariaDb = false;
};

[[noreturn]] void fail(const QString& text) {
    throw Exception(text);
}

void writeTable(const QString& folder, const QString& name,
                const QList<vxtest::ParadoxField>& fields,
                const std::function<bool(vxtest::ParadoxTableWriter&)>& rows) {
    vxtest::ParadoxTableWriter writer(folder, name, fields);
    if (!rows(writer) || !writer.finish())
        fail(QStringLiteral("%1 cannot be written: %2").arg(name, writer.error()));
}

// The version-5 folder, the same for the same options.
void writeFolder(const QString& folder, const Options& options) {
    std::mt19937 random(kSeed);
    const auto pick = [&](int count) {
        return std::uniform_int_distribution<int>(0, count - 1)(random);
    };
    writeTable(folder, QStringLiteral("DOCUMENT"),
               {{"DOCID", pxfLong},
                {"APPLNAME", pxfAlpha, 40},
                {"NAME", pxfAlpha, 50},
                {"NUMBER", pxfAlpha, 20},
                {"NOTE", pxfMemoBLOb},
                {"NAMES", pxfAlpha, 40},
                {"PROJECT", pxfAlpha, 80},
                {"FILENAME", pxfAlpha, 254},
                {"CREATEDATE", pxfTimestamp}},
               [&](vxtest::ParadoxTableWriter& writer) {
                   const QDateTime start(QDate(1999, 1, 4), QTime(8, 0));
                   for (int id = 1; id <= options.docs; ++id) {
                       if (!writer.addRow(
                               {id, QStringLiteral("Brief"), QStringLiteral("Dokument %1").arg(id),
                                QStringLiteral("N-%1").arg(pick(100000)),
                                id % 3 ? QVariant(QStringLiteral("Notiz %1").arg(id)) : QVariant(),
                                QStringLiteral("Bearbeiter %1").arg(pick(20)),
                                QStringLiteral("Kunde %1\\Projekt %2").arg(pick(50)).arg(pick(10)),
                                QStringLiteral("C:\\Ablage\\%1.doc").arg(id),
                                start.addSecs(qint64(id) * 3600)}))
                           return false;
                   }
                   return true;
               });
    writeTable(
        folder, QStringLiteral("DOCBLOBS"), {{"DOCID", pxfLong}, {"RTFTEXT", pxfFmtMemoBLOb}},
        [&](vxtest::ParadoxTableWriter& writer) {
            for (int id = 1; id <= options.docs; id += 4)
                if (!writer.addRow({id, QStringLiteral("{\\rtf1\\ansi Text %1 \\par}").arg(id)}))
                    return false;
            return true;
        });
    writeTable(folder, QStringLiteral("IDENTNO"), {{"IDNAME", pxfAlpha, 20}, {"NEXTID", pxfLong}},
               [&](vxtest::ParadoxTableWriter& writer) {
                   return writer.addRow({QStringLiteral("DOCID"), options.docs + 1});
               });
    writeTable(folder, QStringLiteral("DOCVERS"),
               {{"DOCID", pxfLong},
                {"DOCVERS", pxfShort},
                {"NAME", pxfAlpha, 80},
                {"FILENAME", pxfAlpha, 254}},
               [&](vxtest::ParadoxTableWriter& writer) {
                   for (int id = 1; id <= options.docs; id += 10)
                       if (!writer.addRow({id, 1, QStringLiteral("Version"),
                                           QStringLiteral("C:\\Ablage\\%1-1.doc").arg(id)}))
                           return false;
                   return true;
               });
    writeTable(folder, QStringLiteral("TODO"),
               {{"DOCID", pxfLong}, {"TODOID", pxfLong}, {"TODONAME", pxfAlpha, 80}},
               [&](vxtest::ParadoxTableWriter& writer) {
                   for (int id = 1, todo = 1; id <= options.docs; id += 20, ++todo)
                       if (!writer.addRow({id, todo, QStringLiteral("Wiedervorlage")}))
                           return false;
                   return true;
               });
    writeTable(folder, QStringLiteral("DOCPRTCL"),
               {{"DOCID", pxfLong}, {"USERNAME", pxfAlpha, 30}, {"PROTOCOL", pxfAlpha, 200}},
               [&](vxtest::ParadoxTableWriter& writer) {
                   for (int id = 1; id <= options.docs; ++id)
                       if (!writer.addRow({id, QStringLiteral("anna"), QStringLiteral("angelegt")}))
                           return false;
                   return true;
               });
    writeTable(folder, QStringLiteral("FTIWORD"), {{"WORD", pxfAlpha, 30}, {"WORDID", pxfLong}},
               [&](vxtest::ParadoxTableWriter& writer) {
                   for (int id = 1; id <= kWords; ++id)
                       if (!writer.addRow({QStringLiteral("wort%1").arg(id), id}))
                           return false;
                   return true;
               });
    writeTable(folder, QStringLiteral("FTIWID"), {{"WORDID", pxfLong}, {"DOCID", pxfLong}},
               [&](vxtest::ParadoxTableWriter& writer) {
                   // Distinct pairs: each document takes a run of words.
                   const int perDoc = qMax(1, options.ftiRows / options.docs);
                   int written = 0;
                   for (int doc = 1; doc <= options.docs && written < options.ftiRows; ++doc) {
                       const int first = pick(kWords);
                       for (int k = 0; k < perDoc && written < options.ftiRows; ++k, ++written)
                           if (!writer.addRow({(first + k) % kWords + 1, doc}))
                               return false;
                   }
                   return true;
               });
    vxtest::writeVersion5Layout(folder, {QStringLiteral("[Layout]")});
    vxtest::writeVersion5RequiredFields(folder, {QStringLiteral("NAME")});
}

QString createArchive(const QString& folder, const Options& options,
                      const ConnectionSettings& server) {
    QString name = folder + QStringLiteral("/archiv.vxp");
    if (options.mariaDb) {
        ConnectionSettings settings = server;
        auto admin = DbConnection::open(settings);
        settings.database = QStringLiteral("vxbenchconvert");
        admin->exec(QStringLiteral("DROP DATABASE IF EXISTS vxbenchconvert"));
        admin->exec(
            QStringLiteral("CREATE DATABASE vxbenchconvert CHARACTER SET utf8mb4 COLLATE %1")
                .arg(QLatin1String(SqlDialect::kMariaDbCollation)));
        admin->close();
        name = folder + QStringLiteral("/archiv.vxcs");
        if (!WriteConnectionFile(name, {.connectionString = settings.connectionString(true),
                                        .caption = QStringLiteral("Benchmark"),
                                        .loginPrompt = false,
                                        .lockType = 0,
                                        .dbDriver = 0}))
            fail(QStringLiteral("%1 cannot be written").arg(name));
    }
    TVxArchive archive;
    archive.SetDatabaseName(name);
    if (!archive.CreateArchive(nullptr))
        fail(QStringLiteral("the archive cannot be created"));
    return name;
}

void run(const Options& options, const QString& folder) {
    const QString common = folder + QStringLiteral("/common/");
    QDir().mkpath(common);
    auto config = std::make_shared<TConfiguration>(false);
    config->CommonFilesPath = common;
    program().SetConfiguration(config);
    program().UserName = QStringLiteral("bench");

    const QString v5 = folder + QStringLiteral("/v5/");
    std::printf("Writing the version-5 folder: %d documents, %d FTIWID rows ...\n", options.docs,
                options.ftiRows);
    std::fflush(stdout);
    writeFolder(v5, options);

    std::unique_ptr<BenchMariaDbServer> server;
    ConnectionSettings serverSettings;
    if (options.mariaDb) {
        server = std::make_unique<BenchMariaDbServer>(folder);
        serverSettings = server->start();
    }
    const QString archive = createArchive(folder, options, serverSettings);

    // Each table's time runs from its first log line to its count.
    QElapsedTimer clock;
    clock.start();
    QString table;
    qint64 started = 0;
    QList<std::tuple<QString, int, qint64>> figures;
    const QRegularExpression tableLine(QStringLiteral("^Daten übernehmen, Tabelle:? (\\w+)$"));
    const QRegularExpression rtfLine(QStringLiteral("^kopiere RTFTEXT"));
    const QRegularExpression countLine(QStringLiteral("^(\\d+) Datensätze bearbeitet$"));
    QStringList errors;
    Version5Conversion conversion(v5, archive);
    conversion.OnLog = [&](const QString& line) {
        if (const auto match = tableLine.match(line); match.hasMatch()) {
            table = match.captured(1);
            started = clock.nsecsElapsed();
        } else if (rtfLine.match(line).hasMatch()) {
            table = QStringLiteral("RTFTEXT");
            started = clock.nsecsElapsed();
        } else if (const auto count = countLine.match(line); count.hasMatch()) {
            figures.append({table, count.captured(1).toInt(), clock.nsecsElapsed() - started});
        } else if (line.startsWith(QLatin1String("***")) ||
                   line.startsWith(QLatin1String("Datensatz"))) {
            errors << line;
        }
    };
    const bool converted = conversion.Convert();
    const double totalSeconds = clock.nsecsElapsed() / 1e9;

    std::printf("\nConversion into %s: %s in %.1f s\n", options.mariaDb ? "MariaDB" : "SQLite",
                converted ? "complete" : "FAILED", totalSeconds);
    std::printf("%-10s %10s %10s %12s\n", "table", "rows", "seconds", "rows/s");
    for (const auto& [name, rows, ns] : figures)
        std::printf("%-10s %10d %10.2f %12.0f\n", qPrintable(name), rows, ns / 1e9,
                    ns > 0 ? rows / (ns / 1e9) : 0.0);
    if (!errors.isEmpty())
        std::printf("\n%lld lines of skipped rows, the first: %s\n", qlonglong(errors.size()),
                    qPrintable(errors.first()));
    if (!converted)
        fail(QStringLiteral("the conversion failed"));
}

std::optional<Options> parseOptions(const QStringList& arguments) {
    Options options;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        bool ok = true;
        if (argument == QLatin1String("--mariadb"))
            options.mariaDb = true;
        else if (argument == QLatin1String("--docs") && i + 1 < arguments.size())
            options.docs = arguments.at(++i).toInt(&ok);
        else if (argument == QLatin1String("--fti") && i + 1 < arguments.size())
            options.ftiRows = arguments.at(++i).toInt(&ok);
        else
            return std::nullopt;
        if (!ok || options.docs < 1 || options.ftiRows < 0)
            return std::nullopt;
    }
    return options;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::optional<Options> options = parseOptions(app.arguments());
    if (!options) {
        std::fprintf(stderr, "usage: bench_Vexmigrate [--docs N] [--fti N] [--mariadb]\n");
        return 2;
    }
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "no temporary folder: %s\n", qPrintable(folder.errorString()));
        return 1;
    }
    try {
        run(*options, folder.path());
    } catch (const Exception& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
    return 0;
}
