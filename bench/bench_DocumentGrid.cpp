// The document grid with many documents: writes archives of 10, 100,000 and
// 1,000,000 documents in the archive's own schema (fixed seed: 200 projects on
// two levels, six states, dates, names and a numeric field) and measures,
// with [DataBase] LoadAllRecords off and on,
//  - the data layer alone: the document query's first rows, and all rows
//    through the grid's item model with its time (and processor time), its
//    rounds and the memory they take;
//  - the real main window, offscreen: opening the archive with its initial
//    search up to the first painted screen, Ctrl+End on the grid, and with all
//    rows in memory grouping by PROJECT and STATE with counts, expanding all,
//    sorting by NAME and selecting all.
// Just reports: a missed aim fails nothing.
//
//   bench_DocumentGrid [--sizes 10,100000,1000000] [--mariadb] [--folder DIR]
//                      [--no-window]
//
// --folder keeps the SQLite archives there and uses them again in later runs;
// --no-window measures the data layer only.

#include "BenchMariaDbServer.h"
#include "BenchMeasure.h"
#include "archive/ApplDatabase.h"
#include "archive/ConnectionFile.h"
#include "archive/DocumentColumns.h"
#include "archive/VxArchive.h"
#include "foundation/database/VxDBUtil.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "platform/core/Exception.h"
#include "platform/data/DataSetModel.h"
#include "platform/data/DbConnection.h"
#include "platform/data/SqlDialect.h"
#include "platform/data/VxDataSet.h"
#include "tests/support/TestEnvironment.h"

#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/documentgrid/DocumentGridController.h"
#include "mainwindow/grid/DocumentGrid.h"
#include "mainwindow/grid/GroupingProxyModel.h"
#include "mainwindow/session/ArchiveSession.h"
#include "mainwindow/widgets/FormVxMain.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <malloc.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <random>
#include <vector>

namespace {

using namespace bench;

constexpr unsigned kSeed = 20261217;
constexpr int kCustomers = 20;
constexpr int kProjectsPerCustomer = 10; // 200 projects
constexpr int kRowsPerInsert = 200;
const QString kNumericField = QStringLiteral("BETRAG");

[[noreturn]] void fail(const QString& message) {
    throw Exception(message);
}

// The processor time of this thread: on a machine shared with other work the
// elapsed time also counts the waits for a processor.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// ---- The archives --------------------------------------------------------------------------

const QStringList kStates{QStringLiteral("Neu"),      QStringLiteral("In Bearbeitung"),
                          QStringLiteral("Geprüft"),  QStringLiteral("Freigegeben"),
                          QStringLiteral("Erledigt"), QStringLiteral("Archiviert")};
const QStringList kTypes{QStringLiteral("Brief"), QStringLiteral("Rechnung"),
                         QStringLiteral("Angebot"), QStringLiteral("Vertrag"),
                         QStringLiteral("Notiz")};
const QStringList kWords{
    QStringLiteral("Angebot"),      QStringLiteral("Rechnung"),  QStringLiteral("Mahnung"),
    QStringLiteral("Lieferschein"), QStringLiteral("Protokoll"), QStringLiteral("Bestellung"),
    QStringLiteral("Vertrag"),      QStringLiteral("Gutachten"), QStringLiteral("Müller"),
    QStringLiteral("Schäfer"),      QStringLiteral("Weiß"),      QStringLiteral("Nord"),
    QStringLiteral("Süd"),          QStringLiteral("Heizung"),   QStringLiteral("Dach"),
    QStringLiteral("Fenster")};
const QStringList kUsers{QStringLiteral("anna"), QStringLiteral("bernd"), QStringLiteral("carla"),
                         QStringLiteral("dieter"), QStringLiteral("eva")};

// The documents, the same for every run: std::mt19937's numbers are fixed by
// the standard (its distributions are not, so none is used).
class DocumentGenerator {
public:
    DocumentGenerator()
        : m_random(kSeed) {}

    QVariantList next(int docId) {
        const int project = pick(kCustomers * kProjectsPerCustomer);
        const QString projectPath = QStringLiteral("Kunde %1\\Projekt %2")
                                        .arg(project / kProjectsPerCustomer + 1)
                                        .arg(project % kProjectsPerCustomer + 1);
        const QString name = QStringLiteral("%1 %2 %3")
                                 .arg(kWords.at(pick(8)), kWords.at(8 + pick(8)))
                                 .arg(pick(100000));
        const QDate created = QDate(2015, 1, 1).addDays(pick(11 * 365));
        const QDateTime createDate(created, QTime(7 + pick(11), pick(60), pick(60)));
        const QDateTime editDate = createDate.addSecs(qint64(pick(400)) * 86400 + pick(36000));
        const QString guid =
            QStringLiteral("{%1-%2-%3-%4-%5}")
                .arg(m_random(), 8, 16, QLatin1Char('0'))
                .arg(pick(65536), 4, 16, QLatin1Char('0'))
                .arg(pick(65536), 4, 16, QLatin1Char('0'))
                .arg(pick(65536), 4, 16, QLatin1Char('0'))
                .arg(qulonglong(m_random()) << 16 | pick(65536), 12, 16, QLatin1Char('0'))
                .toUpper();
        return {docId,
                kTypes.at(pick(kTypes.size())),
                QStringLiteral("%1").arg(docId, 7, 10, QLatin1Char('0')),
                name,
                projectPath,
                kStates.at(pick(kStates.size())),
                kUsers.at(pick(kUsers.size())),
                QStringLiteral("%1/%2.pdf").arg(created.year()).arg(docId),
                SqlBoolText(pick(10) == 0),
                QStringLiteral("D"),
                createDate.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
                editDate.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
                guid,
                pick(1000000)};
    }

private:
    int pick(int count) { return int(m_random() % unsigned(count)); }
    std::mt19937 m_random;
};

const QStringList kColumns{QStringLiteral("DOCID"),      QStringLiteral("APPLNAME"),
                           QStringLiteral("DOCNO"),      QStringLiteral("NAME"),
                           QStringLiteral("PROJECT"),    QStringLiteral("STATE"),
                           QStringLiteral("USERNAME"),   QStringLiteral("FILENAME"),
                           QStringLiteral("FAVORITE"),   QStringLiteral("DOCTYPE"),
                           QStringLiteral("CREATEDATE"), QStringLiteral("EDITDATE"),
                           QStringLiteral("DOCGUID"),    kNumericField};

// The numeric field as the administration adds one: the column, then its row
// in DOCFLD.
void addNumericField(DbConnection& db) {
    AddDocumentColumn(db, QStringLiteral("DOCUMENT"), kNumericField, ftInteger, 0);
    db.exec(QStringLiteral("INSERT INTO DOCFLD (FIELDNAME,CAPTION,VISIBLE,ALLOWEMPTY,"
                           "SHOWINSEARCHMENU,DBEDITTABSH,EDITSTYLE,UPDATELIST,FILEPATH,"
                           "GLOBALLIST,ACCESSRIGHTS) VALUES (?,?,?,?,?,?,?,?,?,?,?)"),
            {kNumericField, QStringLiteral("Betrag"), SqlBoolText(true), SqlBoolText(true),
             SqlBoolText(true), -1, 0, SqlBoolText(false), QStringLiteral(""), SqlBoolText(false),
             QStringLiteral("")});
}

void fillDocuments(DbConnection& db, int count) {
    DocumentGenerator generator;
    QStringList marks;
    for (qsizetype i = 0; i < kColumns.size(); ++i)
        marks << QStringLiteral("?");
    const QString row = QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    const QString head =
        QStringLiteral("INSERT INTO DOCUMENT (%1) VALUES ").arg(kColumns.join(QLatin1Char(',')));
    db.beginTransaction();
    for (int first = 1; first <= count; first += kRowsPerInsert) {
        const int rows = std::min(kRowsPerInsert, count - first + 1);
        QStringList tuples;
        QVariantList values;
        for (int i = 0; i < rows; ++i) {
            tuples << row;
            values << generator.next(first + i);
        }
        db.exec(head + tuples.join(QLatin1Char(',')), values);
    }
    db.exec(QStringLiteral("UPDATE IDENTNO SET NEXTID = ? WHERE IDNAME = 'DOCID'"), {count + 1});
    db.commit();
}

// ---- The run -------------------------------------------------------------------------------

struct Options {
    QList<int> sizes{10, 100000, 1000000};
    bool mariaDb = false;
    bool window = true;
    bool search = false; // the data layer reads a search with a bound value
    QString folder;
};

struct DataLayerFigures {
    double firstRowsMs = 0;
    double allRowsMs = 0;
    double allRowsCpuMs = 0; // this thread's processor time, less the others' load
    int rounds = 0;
    double heldMb = 0;
    double peakMb = 0;
};

struct WindowFigures {
    double openMs = -1;      // OpenDocumentDatabase, initial search, first painted screen
    int rowsAtOpen = 0;      // the grid's rows on that first screen
    double ctrlEndMs = -1;   // the grid's last row current and painted
    double allRowsMb = -1;   // memory held after the last row was shown
    double groupMs = -1;     // PROJECT and STATE with counts
    double expandMs = -1;    // all groups expanded
    double sortMs = -1;      // by NAME
    double selectAllMs = -1; // all rows selected
};

class Benchmark {
public:
    Benchmark(const Options& options, const QString& folder)
        : m_options(options)
        , m_folder(options.folder.isEmpty() ? folder : options.folder)
        , m_config(std::make_shared<TConfiguration>(false)) {}

    void run() {
        setUpProgram();
        std::unique_ptr<BenchMariaDbServer> server;
        if (m_options.mariaDb) {
            server = std::make_unique<BenchMariaDbServer>(m_folder);
            std::printf("Starting the private MariaDB server ...\n");
            std::fflush(stdout);
            m_server = server->start();
        }
        for (int size : m_options.sizes)
            m_archives.append(makeArchive(size));
        std::printf("\nData layer (%s): the document query%s through the grid's item model\n",
                    engineName(), m_options.search ? " with a bound condition" : "");
        std::printf("%10s %12s %12s %12s %7s %9s %9s\n", "documents", "first rows", "all rows",
                    "(CPU)", "rounds", "held MB", "peak MB");
        for (qsizetype i = 0; i < m_options.sizes.size(); ++i) {
            const DataLayerFigures f = measureDataLayer(m_archives.at(i));
            std::printf("%10d %9.1f ms %9.1f ms %9.1f ms %7d %9.1f %9.1f\n", m_options.sizes.at(i),
                        f.firstRowsMs, f.allRowsMs, f.allRowsCpuMs, f.rounds, f.heldMb, f.peakMb);
            std::fflush(stdout);
        }
        if (m_options.window)
            runWindow();
    }

private:
    Options m_options;
    QString m_folder;
    std::shared_ptr<TConfiguration> m_config;
    ConnectionSettings m_server;
    QStringList m_archives;

    const char* engineName() const { return m_options.mariaDb ? "MariaDB" : "SQLite"; }
    QString path(const QString& name) const { return QDir(m_folder).filePath(name); }

    void setUpProgram() {
        const QString common = path(QStringLiteral("common")) + QLatin1Char('/');
        QDir().mkpath(common);
        for (const char* list : {"todotype.itm", "todoname.itm", "todoprt.itm"}) {
            QFile file(common + QLatin1String(list));
            if (!file.exists() && !file.open(QIODevice::WriteOnly))
                fail(QStringLiteral("%1 cannot be written").arg(file.fileName()));
        }
        m_config->CommonFilesPath = common;
        m_config->FirstRun = false;
        m_config->ApplDataBase = path(QStringLiteral("types.apl"));
        program().IsMainProgram = true;
        program().UserName = QStringLiteral("anna");
        program().SetConfiguration(m_config);
        if (!QFile::exists(m_config->ApplDataBase)) {
            TApplDatabase types;
            types.SetDatabaseName(m_config->ApplDataBase);
            if (!types.CreateNewDatabase())
                fail(QStringLiteral("the type database cannot be created"));
        }
    }

    // The archive's file (SQLite) or connection file (MariaDB), made when missing.
    QString makeArchive(int size) {
        const QString done = path(QStringLiteral("docs-%1.done").arg(size));
        QString file;
        if (m_options.mariaDb) {
            file = path(QStringLiteral("docs-%1.vxcs").arg(size));
            ConnectionSettings settings = m_server;
            auto admin = DbConnection::open(settings);
            settings.database = QStringLiteral("vxbench_%1").arg(size);
            admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(settings.database));
            admin->exec(QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4 COLLATE %2")
                            .arg(settings.database, QLatin1String(SqlDialect::kMariaDbCollation)));
            admin->close();
            if (!WriteConnectionFile(file, {.connectionString = settings.connectionString(true),
                                            .caption = QStringLiteral("Benchmark %1").arg(size),
                                            .loginPrompt = false,
                                            .lockType = 0,
                                            .dbDriver = 0}))
                fail(QStringLiteral("%1 cannot be written").arg(file));
            QFile::remove(done);
        } else {
            file = path(QStringLiteral("docs-%1.vxp").arg(size));
            if (QFile::exists(done) && QFile::exists(file))
                return file;
            QFile::remove(file);
        }
        std::printf("Writing an archive of %d documents (%s) ...\n", size, engineName());
        std::fflush(stdout);
        QElapsedTimer timer;
        timer.start();
        {
            TVxArchive archive;
            archive.SetDatabaseName(file);
            if (!archive.CreateArchive(nullptr))
                fail(QStringLiteral("the archive %1 cannot be created").arg(file));
        }
        auto db = openArchiveConnection(file);
        addNumericField(*db);
        fillDocuments(*db, size);
        db->close();
        QFile marker(done);
        if (!marker.open(QIODevice::WriteOnly))
            fail(QStringLiteral("%1 cannot be written").arg(done));
        std::printf("  written in %.1f s\n", msSince(timer) / 1000.0);
        return file;
    }

    std::shared_ptr<DbConnection> openArchiveConnection(const QString& file) const {
        if (!m_options.mariaDb)
            return DbConnection::open(ConnectionSettings::forFile(file));
        ConnectionSettings settings = m_server;
        settings.database =
            QStringLiteral("vxbench_%1").arg(QFileInfo(file).completeBaseName().mid(5));
        return DbConnection::open(settings);
    }

    // The document query as the grid shows it: first rows (all that
    // LoadAllRecords off needs), then all of them, as the grid reads them with
    // LoadAllRecords on or as a view jumping to its last row asks for them.
    DataLayerFigures measureDataLayer(const QString& file) {
        DataLayerFigures figures;
        const Memory before = memoryBaseline();
        {
            auto db = openArchiveConnection(file);
            VxDataSet query(db);
            if (m_options.search)
                query.SetSQL(
                    QStringLiteral("SELECT * FROM DOCUMENT WHERE DOCID > ? ORDER BY DOCID"), {0});
            else
                query.SetSQL(QStringLiteral("SELECT * FROM DOCUMENT ORDER BY DOCID"));
            QElapsedTimer timer;
            timer.start();
            query.Open();
            DataSetModel model(&query);
            if (model.rowCount() == 0)
                fail(QStringLiteral("%1 shows no documents").arg(file));
            figures.firstRowsMs = msSince(timer);
            timer.start();
            const double cpuBefore = threadCpuMs();
            while (model.canFetchMore({})) {
                model.fetchMore({});
                ++figures.rounds;
            }
            figures.allRowsMs = msSince(timer);
            figures.allRowsCpuMs = threadCpuMs() - cpuBefore;
            const qint64 peak = memory().peak;
            malloc_trim(0); // what reading freed is not held
            figures.heldMb = megabytes(memory().rss - before.rss);
            figures.peakMb = megabytes(peak - before.rss);
            query.Close();
        }
        return figures;
    }

    void runWindow();
    WindowFigures measureWindow(TFormVxMain& window, QTreeView& grid, GroupingProxyModel& grouping,
                                const QString& file, bool loadAll);
};

namespace {

// Paints what the grid shows now, as the screen would.
void paint(QTreeView& grid) {
    QCoreApplication::processEvents();
    grid.viewport()->repaint();
}

void printFigure(double value, const char* unit) {
    if (value < 0)
        std::printf(" %10s", "-");
    else
        std::printf(" %7.1f %-2s", value, unit);
}

} // namespace

void Benchmark::runWindow() {
    std::printf("\nMain window, offscreen (%s): times in ms, memory in MB\n", engineName());
    std::printf("%10s  %-4s %10s %9s %10s %10s %10s %10s %10s %10s\n", "documents", "all", "open",
                "rows", "Ctrl+End", "held", "group", "expand", "sort", "select");
    TDModul dataModule;
    m_config->DocDataBase = m_archives.first();
    m_config->LoadAllRecords = false;
    TFormVxMain window(dataModule, QStringList());
    window.DelayedStartUp();
    window.resize(1280, 800);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        fail(QStringLiteral("the main window is not shown"));
    auto* grid = window.findChild<QTreeView*>(QStringLiteral("DBGridDoc"));
    auto* grouping = grid ? qobject_cast<GroupingProxyModel*>(grid->model()) : nullptr;
    if (!grouping)
        fail(QStringLiteral("the main window has no document grid"));
    for (qsizetype i = 0; i < m_options.sizes.size(); ++i) {
        for (bool loadAll : {false, true}) {
            window.Session().CloseDocumentDatabase();
            const WindowFigures f =
                measureWindow(window, *grid, *grouping, m_archives.at(i), loadAll);
            std::printf("%10d  %-4s", m_options.sizes.at(i), loadAll ? "on" : "off");
            printFigure(f.openMs, "");
            std::printf(" %9d", f.rowsAtOpen);
            printFigure(f.ctrlEndMs, "");
            printFigure(f.allRowsMb, "");
            printFigure(f.groupMs, "");
            printFigure(f.expandMs, "");
            printFigure(f.sortMs, "");
            printFigure(f.selectAllMs, "");
            std::printf("\n");
            std::fflush(stdout);
        }
    }
    window.Session().CloseDocumentDatabase();
}

// Opening with its initial search up to the first painted screen; Ctrl+End
// until the last document is the current row (with LoadAllRecords off the
// grid reads on as it goes); then, with all rows in memory, grouping by
// PROJECT and STATE with counts, expanding all groups, sorting by NAME and
// selecting all rows, each up to the next painted screen.
WindowFigures Benchmark::measureWindow(TFormVxMain& window, QTreeView& grid,
                                       GroupingProxyModel& grouping, const QString& file,
                                       bool loadAll) {
    WindowFigures figures;
    // The window's start-up reads the settings anew: the object in force is
    // the program's, not the one the benchmark began with.
    program().Configuration()->LoadAllRecords = loadAll;
    window.DocumentGrid().ApplyLoadAllRecords();
    const Memory before = memoryBaseline();
    QElapsedTimer timer;
    timer.start();
    window.Session().OpenDocumentDatabase(file);
    paint(grid);
    figures.openMs = msSince(timer);
    figures.rowsAtOpen = grouping.rowCount();

    timer.start();
    grid.setFocus();
    for (int round = 0; round < 100000; ++round) {
        QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
        paint(grid);
        const bool more = grouping.canFetchMore({});
        if (!more && grid.currentIndex().row() == grouping.rowCount() - 1)
            break;
    }
    figures.ctrlEndMs = msSince(timer);
    malloc_trim(0);
    figures.allRowsMb = megabytes(memory().rss - before.rss);
    if (!loadAll)
        return figures;

    auto* columns = qobject_cast<DocumentGridModel*>(grouping.sourceModel());
    if (!columns)
        fail(QStringLiteral("the grid's columns are not the document columns"));
    const int project = columns->ColumnOfField(QStringLiteral("PROJECT"));
    const int state = columns->ColumnOfField(QStringLiteral("STATE"));
    const int name = columns->ColumnOfField(QStringLiteral("NAME"));

    timer.start();
    grouping.SetCountGroups(true);
    grouping.SetGroupColumns({project, state});
    paint(grid);
    figures.groupMs = msSince(timer);

    timer.start();
    grid.expandAll();
    paint(grid);
    figures.expandMs = msSince(timer);

    timer.start();
    grid.sortByColumn(name, Qt::AscendingOrder);
    paint(grid);
    figures.sortMs = msSince(timer);

    timer.start();
    grid.selectAll();
    paint(grid);
    figures.selectAllMs = msSince(timer);

    grouping.SetGroupColumns({});
    grouping.ClearSorting();
    return figures;
}
std::optional<Options> parseOptions(const QStringList& arguments) {
    Options options;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--mariadb")) {
            options.mariaDb = true;
        } else if (argument == QLatin1String("--no-window")) {
            options.window = false;
        } else if (argument == QLatin1String("--search")) {
            options.search = true;
        } else if (argument == QLatin1String("--folder") && i + 1 < arguments.size()) {
            options.folder = arguments.at(++i);
        } else if (argument == QLatin1String("--sizes") && i + 1 < arguments.size()) {
            options.sizes.clear();
            for (const QString& size : arguments.at(++i).split(QLatin1Char(','))) {
                bool ok = false;
                const int value = size.toInt(&ok);
                if (!ok || value < 1)
                    return std::nullopt;
                options.sizes.append(value);
            }
        } else {
            return std::nullopt;
        }
    }
    return options;
}

} // namespace

int main(int argc, char** argv) {
    // A private HOME, XDG folders and registry hives: the window must not read
    // or write the real user's settings.
    vxtest::TestEnvironment environment;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::optional<Options> options = parseOptions(app.arguments());
    if (!options) {
        std::fprintf(stderr, "usage: bench_DocumentGrid [--sizes 10,100000,1000000] [--mariadb] "
                             "[--folder DIR] [--no-window] [--search]\n");
        return 2;
    }
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "no temporary folder: %s\n", qPrintable(folder.errorString()));
        return 1;
    }
    if (!options->folder.isEmpty() && !QDir().mkpath(options->folder)) {
        std::fprintf(stderr, "%s cannot be made\n", qPrintable(options->folder));
        return 1;
    }
    try {
        Benchmark(*options, folder.path()).run();
    } catch (const Exception& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
    return 0;
}
