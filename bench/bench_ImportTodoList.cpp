// Folder watching under a mass drop: files appear in a watched folder of a
// large archive (an SQLite file), the directory monitor reports them, the
// import to-do list's worker merges every event and looks each new file up in
// the archive on its own connection. Prints, with and without an index on
// DOCUMENT.FILENAME, the events merged per second when they are handed over
// at once, and for the files made one after the other in the watched folder
// the time until the list is complete.
//
//   bench_ImportTodoList [--documents 100000] [--files 10000]

#include "capture/dirwatch/DirMon.h"
#include "capture/dirwatch/ImportTodoList.h"
#include "platform/data/DbConnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <thread>

namespace {

struct Options {
    int documents = 100000;
    int files = 10000;
};

Options parseOptions(const QStringList& arguments) {
    Options options;
    for (int i = 1; i + 1 < arguments.size(); i += 2) {
        if (arguments.at(i) == QLatin1String("--documents"))
            options.documents = arguments.at(i + 1).toInt();
        else if (arguments.at(i) == QLatin1String("--files"))
            options.files = arguments.at(i + 1).toInt();
    }
    return options;
}

double secondsOf(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e9;
}

// An archive's DOCUMENT table with the given number of documents, all in
// another folder than the watched one.
ConnectionSettings makeArchive(const QString& folder, int documents, bool indexed) {
    ConnectionSettings settings = ConnectionSettings::forFile(
        folder + (indexed ? QStringLiteral("/indexed.vxp") : QStringLiteral("/plain.vxp")));
    settings.createIfMissing = true;
    const std::shared_ptr<DbConnection> db = DbConnection::open(settings);
    db->exec(QStringLiteral("CREATE TABLE DOCUMENT (DOCID INT NOT NULL PRIMARY KEY, "
                            "APPLNAME VARCHAR(100), FILENAME VARCHAR(254))"));
    db->beginTransaction();
    for (int id = 1; id <= documents; ++id)
        db->exec(QStringLiteral("INSERT INTO DOCUMENT VALUES (?, ?, ?)"),
                 {id, QStringLiteral("PDF"),
                  QStringLiteral("/archiv/dokumente/Dokument %1.pdf").arg(id)});
    db->commit();
    if (indexed)
        db->exec(QStringLiteral("CREATE INDEX DOCUMENT_FILENAME ON DOCUMENT (FILENAME)"));
    settings.createIfMissing = false;
    return settings;
}

// Runs the event loop until the list holds count entries; the seconds taken.
double waitForEntries(TImportTodoList& list, int count, const QElapsedTimer& since) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (list.GetCount() >= count)
            loop.quit();
    });
    poll.start(5);
    loop.exec();
    return secondsOf(since);
}

// Every event handed over at once: one creation and two changes per file.
void measureMerging(const ConnectionSettings& archive, int files) {
    TImportTodoList list;
    list.OnArchiveConnection = [&archive] { return std::optional(archive); };
    QElapsedTimer timer;
    timer.start();
    list.BeginUpdate();
    for (int i = 0; i < files; ++i) {
        const QString file = QStringLiteral("/eingang/Scan %1.pdf").arg(i);
        list.AddEvent(ieCreated, 9, file);
        list.AddEvent(ieModified, 9, file);
        list.AddEvent(ieModified, 9, file);
    }
    list.EndUpdate();
    const double seconds = waitForEntries(list, files, timer);
    std::printf("  merging %d events of %d files: %.2f s, %.0f events/s\n", 3 * files, files,
                seconds, 3.0 * files / seconds);
    list.WaitForThread(60000);
}

// The files made in the watched folder one after the other, as a scanner or
// a copy does; the monitor's events go onto the list as the main window's
// handler puts them there.
void measureFolder(const ConnectionSettings& archive, const QString& folder, int files) {
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    TImportTodoList list;
    list.OnArchiveConnection = [&archive] { return std::optional(archive); };
    TDirMon monitor;
    monitor.SetPath(folder);
    monitor.SetWatchFilters(nfFILE_NAME | nfDIR_NAME | nfSIZE | nfLAST_WRITE | nfCREATION);
    int created = 0;
    QObject::connect(&monitor, &TDirMon::OnCreated, [&](const QString& name) {
        ++created;
        list.AddEvent(ieCreated, 9, monitor.Path() + name);
    });
    QObject::connect(&monitor, &TDirMon::OnModified, [&](const QString& name) {
        list.AddEvent(ieModified, 9, monitor.Path() + name);
    });
    monitor.SetActive(true);
    QElapsedTimer timer;
    timer.start();
    double written = 0;
    std::thread writer([&] {
        for (int i = 0; i < files; ++i) {
            QFile file(folder + QStringLiteral("/Scan %1.pdf").arg(i));
            if (file.open(QIODevice::WriteOnly))
                file.write("%PDF-1.4 scan");
        }
        written = secondsOf(timer);
    });
    const double complete = waitForEntries(list, files, timer);
    writer.join();
    std::printf("  %d files written in %.2f s; list complete after %.2f s (%.0f files/s), "
                "%d creations reported\n",
                files, written, complete, files / complete, created);
    list.WaitForThread(60000);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const Options options = parseOptions(QCoreApplication::arguments());
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    for (const bool indexed : {false, true}) {
        std::printf("%d documents, %s index on DOCUMENT.FILENAME:\n", options.documents,
                    indexed ? "with an" : "without");
        const ConnectionSettings archive = makeArchive(folder.path(), options.documents, indexed);
        measureMerging(archive, options.files);
        measureFolder(archive, folder.path() + QStringLiteral("/eingang"), options.files);
    }
    return 0;
}
