// Indexes documents of an archive and dies before their words reach the
// index: the other program of the test that a program killed with words still
// queued leaves nothing that the next start cannot put right.
// Usage: FtiCrashPoster <connection file> <type database> <common files folder>
//        [reindex:<DOCID> | post:<file>]...
// Updates are disabled, as the record editor does around its post, so the
// words stay queued; prints "queued <items>" and waits to be killed.

#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "archive/fulltext/FullTextRetrieval.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "platform/data/VxDataSet.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

#include <cstdio>
#include <memory>

namespace {

void post(TVxArchive& archive, const QString& fileName) {
    VxDataSet& query = *archive.QueryDoc();
    query.Append();
    query.FieldByName(QStringLiteral("NAME")).SetAsString(QFileInfo(fileName).completeBaseName());
    query.FieldByName(QStringLiteral("APPLNAME")).SetAsString(QStringLiteral("Brief"));
    query.FieldByName(QStringLiteral("FILENAME")).SetAsString(fileName);
    query.Post();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 4)
        return 2;
    auto config = std::make_shared<TConfiguration>(false);
    config->CommonFilesPath = arguments[3];
    program().SetConfiguration(config);
    program().UserName = QStringLiteral("anna");
    try {
        TApplDatabase types;
        types.SetDatabaseName(arguments[2]);
        types.Open();
        TVxArchive archive;
        archive.SetApplDatabase(&types);
        archive.SetDatabaseName(arguments[1]);
        archive.Open();
        TFullTextRetrieval& index = *archive.FullTextRetrieval();
        if (!index.DisableUpdateThread())
            return 3;
        for (const QString& task : arguments.mid(4)) {
            if (task.startsWith(QLatin1String("reindex:"))) {
                if (!archive.GotoDocID(task.mid(8).toInt()))
                    return 4;
                index.UpdateCurrDocumentIfChanged();
            } else if (task.startsWith(QLatin1String("post:"))) {
                post(archive, task.mid(5));
            } else {
                return 2;
            }
        }
        std::printf("queued %d\n", int(index.Queue().Count()));
        std::fflush(stdout);
        QThread::sleep(600);
    } catch (const Exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
