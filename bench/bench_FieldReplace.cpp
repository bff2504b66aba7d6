// The replacement of mode 5 over a whole search: two fields replaced in every
// document (CATEGORY a fixed text, STATE the macro "{Doc:Project}", expanded
// for each document), with the full-text index's CreateMode 0 (no index) and
// 2 (each post queues the document's words while the index thread is held).
// A real archive on SQLite or (--mariadb) the tests' private server. Prints
// the time of the run, per document, the index queue left and the memory.
// Just reports: a missed aim fails nothing.
//
//   bench_FieldReplace [--docs 10000] [--mariadb]

#include "BenchMariaDbServer.h"
#include "BenchMeasure.h"
#include "archive/ApplDatabase.h"
#include "archive/ConnectionFile.h"
#include "archive/VxArchive.h"
#include "archive/fulltext/FullTextRetrieval.h"
#include "doctypes/macros/MacroEngine.h"
#include "entry/editor/FieldTemplateModes.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "platform/core/Exception.h"
#include "platform/core/UserInterface.h"
#include "platform/data/DbConnection.h"
#include "platform/data/SqlDialect.h"
#include "platform/data/VxDataSet.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

using namespace bench;

// Builds, for CreateMode 0 and then 2, a fresh type database and archive, fills the archive, times
// ReplaceInAllDocuments over it, checks each row and prints one line of figures. The
// configuration, the user interface and the macro engine's databases are state shared with the
// library, so they are set before the calls that need them and taken back afterwards. A step that
// does not succeed throws through this function, which ends the whole run: main catches the
// exception, prints its text and returns 1.
[[noreturn]] void failReplace(const QString& message) {
    throw Exception(message);
}

// Boxes answered OK, a progress display that is never cancelled.
class QuietUserInterface : public UserInterface {
public:
    int boxes = 0;
    QString lastText;

    // Returns at once, so a message box raised in the middle of the run cannot block it waiting
    // for a click.
    TModalResult showMessage(MessageRequest& request) override {
        ++boxes;
        lastText = request.text;
        return mrOk;
    }
    // The caller owns the reporter. Its setters do nothing, so progress display adds next to
    // nothing to the measured time.
    std::unique_ptr<ProgressReporter> beginProgress(const QString&, int, bool) override {
        return std::make_unique<SilentProgress>();
    }
    QStringList askForFiles(const FileRequest&) override { return {}; }

private:
    class SilentProgress : public ProgressReporter {
    public:
        void setMaximum(int) override {}
        void setValue(int) override {}
        void setText(const QString&) override {}
        bool cancelled() const override { return false; }
    };
};

struct ReplaceOptions {
    int docs = 10000;
    bool mariaDb = false;
};

// Starts at 1 to skip the program name. An unknown argument, or --docs as the last word with no
// number after it, gives nullopt, and main then prints the usage.
std::optional<ReplaceOptions> parseReplaceOptions(const QStringList& arguments) {
    ReplaceOptions options;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--mariadb")) {
            options.mariaDb = true;
        } else if (argument == QLatin1String("--docs") && i + 1 < arguments.size()) {
            // The lower limit of 1 keeps the division per document in measure valid. Text that is
            // no number converts to 0 and so becomes 1: "--docs abc" runs with one document.
            options.docs = std::max(1, arguments.at(++i).toInt());
        } else {
            return std::nullopt;
        }
    }
    return options;
}

class ReplaceBenchmark {
public:
    ReplaceBenchmark(const ReplaceOptions& Options, const QString& Folder)
        : m_options(Options)
        , m_folder(Folder)
        , m_config(std::make_shared<TConfiguration>(false)) {}

    // Sets up the shared state first, then measures both modes. The configuration must be in place
    // before measure, because fill and measure switch CreateMode through this same object.
    void run() {
        m_config->CommonFilesPath = path(QStringLiteral("common")) + QLatin1Char('/');
        QDir().mkpath(m_config->CommonFilesPath);
        m_config->FirstRun = false;
        m_config->AllowEditAll = true;
        program().UserName = QStringLiteral("anna");
        program().SetConfiguration(m_config);
        // The library gets the address of a member, so the pointer must not be used once this
        // object is gone.
        setUserInterface(&m_ui);
        // Declared outside the if so that the server lives until both modes are measured.
        std::unique_ptr<BenchMariaDbServer> server;
        if (m_options.mariaDb) {
            server = std::make_unique<BenchMariaDbServer>(m_folder);
            std::printf("Starting the private MariaDB server ...\n");
            std::fflush(stdout);
            m_server = server->start();
        }
        std::printf("Replacement of CATEGORY and STATE (\"{Doc:Project}\") in %d documents, %s\n",
                    m_options.docs, m_options.mariaDb ? "MariaDB" : "SQLite");
        std::printf("%-12s %10s %14s %12s %14s\n", "CreateMode", "total (s)", "per doc (ms)",
                    "index queue", "peak (MB)");
        for (int mode : {0, 2})
            measure(mode);
        // Reached only when both modes succeed; after an exception the handler in main clears the
        // pointer instead.
        setUserInterface(nullptr);
    }

private:
    ReplaceOptions m_options;
    QString m_folder;
    std::shared_ptr<TConfiguration> m_config;
    ConnectionSettings m_server;
    QuietUserInterface m_ui;

    QString path(const QString& name) const { return QDir(m_folder).filePath(name); }

    // Creates one file per mode, such as typen0.apl and typen2.apl, so the second run does not
    // meet the first one's data. The single row, Notiz with type O, is the document type that fill
    // gives its documents.
    void openTypes(TApplDatabase& types, int mode) {
        types.SetDatabaseName(path(QStringLiteral("typen%1.apl").arg(mode)));
        if (!types.CreateNewDatabase())
            failReplace(QStringLiteral("the type database cannot be created"));
        types.Open();
        VxDataSet& appl = *types.TableAppl();
        appl.Append();
        appl.FieldByName(QStringLiteral("APPLNAME")).SetAsString(QStringLiteral("Notiz"));
        appl.FieldByName(QStringLiteral("DOCTYPE")).SetAsString(QStringLiteral("O"));
        appl.Post();
    }

    // SQLite gets a new file per mode. MariaDB uses the same database name for both modes, so the
    // database is dropped and created again, and a connection file tells the archive where to find
    // it.
    void createArchive(TVxArchive& archive, int mode) {
        if (!m_options.mariaDb) {
            archive.SetDatabaseName(path(QStringLiteral("archiv%1.vxp").arg(mode)));
        } else {
            ConnectionSettings settings = m_server;
            auto admin = DbConnection::open(settings);
            // Set only after the admin connection is open, because the database is created through
            // that connection and may not exist before.
            settings.database = QStringLiteral("vxbench");
            admin->exec(QStringLiteral("DROP DATABASE IF EXISTS vxbench"));
            admin->exec(QStringLiteral("CREATE DATABASE vxbench CHARACTER SET utf8mb4 COLLATE %1")
                            .arg(QLatin1String(SqlDialect::kMariaDbCollation)));
            admin->close();
            const QString file = path(QStringLiteral("archiv%1.vxcs").arg(mode));
            if (!WriteConnectionFile(file, {.connectionString = settings.connectionString(true),
                                            .caption = QStringLiteral("Benchmark"),
                                            .loginPrompt = false,
                                            .lockType = 0,
                                            .dbDriver = 0}))
                failReplace(QStringLiteral("%1 cannot be written").arg(file));
            archive.SetDatabaseName(file);
        }
        if (!archive.CreateArchive(nullptr))
            failReplace(QStringLiteral("the archive cannot be created"));
    }

    // The documents go in without an index: only the replacement is measured.
    void fill(TVxArchive& archive) {
        m_config->CreateMode = 0;
        archive.SelectAllDocuments();
        VxDataSet& query = *archive.QueryDoc();
        for (int i = 1; i <= m_options.docs; ++i) {
            query.Append();
            query.FieldByName(QStringLiteral("NAME"))
                .SetAsString(QStringLiteral("Dokument %1").arg(i));
            query.FieldByName(QStringLiteral("APPLNAME")).SetAsString(QStringLiteral("Notiz"));
            query.FieldByName(QStringLiteral("DOCTYPE")).SetAsString(QStringLiteral("O"));
            // The project runs through 97 values, so the macro has to give different results for
            // neighbouring documents: document 96 gets "Projekt 96", 97 gets "Projekt 0" and 98
            // gets "Projekt 1".
            query.FieldByName(QStringLiteral("PROJECT"))
                .SetAsString(QStringLiteral("Projekt %1").arg(i % 97));
            // Differs from the replacement text "Neu", so check can tell a replaced document from
            // an untouched one.
            query.FieldByName(QStringLiteral("CATEGORY")).SetAsString(QStringLiteral("Alt"));
            query.Post();
        }
    }

    // Selects the documents again and compares the stored values, outside the timed part. STATE
    // must equal the PROJECT of the same row, which shows that the macro was expanded for each
    // document and not once for all. The first mismatch throws.
    void check(TVxArchive& archive) {
        archive.SelectAllDocuments();
        VxDataSet& query = *archive.QueryDoc();
        int rows = 0;
        for (query.First(); !query.Eof(); query.Next(), ++rows)
            if (query.FieldByName(QStringLiteral("CATEGORY")).AsString() != u"Neu" ||
                query.FieldByName(QStringLiteral("STATE")).AsString() !=
                    query.FieldByName(QStringLiteral("PROJECT")).AsString())
                failReplace(QStringLiteral("document %1 was not replaced")
                                .arg(query.FieldByName(QStringLiteral("DOCID")).AsInteger()));
        // Without this count, an empty or short selection would pass the loop above unnoticed.
        if (rows != m_options.docs)
            failReplace(QStringLiteral("%1 documents instead of %2").arg(rows).arg(m_options.docs));
    }

    // Runs one mode from creation to closing. The order matters: fill before the mode is set, the
    // index thread held before the timer starts, and the queue counted before the thread is
    // released.
    void measure(int mode) {
        TApplDatabase types;
        openTypes(types, mode);
        // Declared after types, so it is destroyed first and its pointer to the type database
        // stays valid for its whole life.
        TVxArchive archive;
        archive.SetApplDatabase(&types);
        createArchive(archive, mode);
        archive.Open();
        // The macro engine is global and receives the addresses of two locals, so the list is
        // emptied again before they go out of scope.
        macroEngine().Databases = {&archive, &types};
        fill(archive);
        m_config->CreateMode = mode;
        archive.SelectAllDocuments();
        TFullTextRetrieval& index = *archive.FullTextRetrieval();
        // While the thread is held it does not empty the queue, so the count below shows what the
        // replacement left there, and no indexing runs beside the timed code.
        if (!index.DisableUpdateThread())
            failReplace(QStringLiteral("the index thread cannot be held"));
        const Memory before = memoryBaseline();
        QElapsedTimer timer;
        timer.start();
        const ReplaceResult result = ReplaceInAllDocuments(
            archive, {{QStringLiteral("CATEGORY"), QStringLiteral("Neu")},
                      {QStringLiteral("STATE"), QStringLiteral("{Doc:Project}")}});
        const double seconds = msSince(timer) / 1000.0;
        const Memory after = memory();
        // Read before EnableUpdateThread, since the released thread may start taking entries at
        // once.
        const auto queued = int(index.Queue().Count());
        index.EnableUpdateThread();
        // The timing only counts if every document was replaced; a single failure or missing right
        // would make the run look faster than it is.
        if (result.Done != m_options.docs || result.Failed || result.WithoutRight)
            failReplace(QStringLiteral("done %1, failed %2, without right %3")
                            .arg(result.Done)
                            .arg(result.Failed)
                            .arg(result.WithoutRight));
        check(archive);
        // For example, 12.5 seconds for 10000 documents print as 1.250 ms per document. The memory
        // column is the peak afterwards less the resident size taken just before the timer, not
        // the absolute size.
        std::printf("%-12d %10.2f %14.3f %12d %14.1f\n", mode, seconds,
                    seconds * 1000.0 / m_options.docs, queued, megabytes(after.peak - before.rss));
        std::fflush(stdout);
        // Entries still waiting are dropped before the archive closes, as only their number was
        // wanted.
        index.Queue().Clear();
        macroEngine().Databases = {};
        archive.Close();
    }
};

} // namespace

int main(int argc, char** argv) {
    vxtest::TestEnvironment environment;
    // Must come before the QApplication, which picks its platform plugin while it is constructed;
    // with offscreen no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::optional<ReplaceOptions> options = parseReplaceOptions(app.arguments());
    if (!options) {
        std::fprintf(stderr, "usage: bench_FieldReplace [--docs 10000] [--mariadb]\n");
        return 2;
    }
    // Declared outside the try block, so the folder outlives the benchmark object and is removed
    // only when main returns.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "no temporary folder: %s\n", qPrintable(folder.errorString()));
        return 1;
    }
    try {
        // The benchmark is a temporary and is destroyed at the end of this statement, or while an
        // exception leaves it.
        ReplaceBenchmark(*options, folder.path()).run();
    } catch (const Exception& error) {
        setUserInterface(nullptr);
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
    return 0;
}
