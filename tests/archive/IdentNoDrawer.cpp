// Draws numbers of the counter "DOCID" and prints each on a line of its own:
// the other program of the test that two programs drawing at once never get
// the same number.
// Usage: IdentNoDrawer <start file> <count>, the connection string on stdin;
// prints "ready" once connected.

#include "archive/IdentNo.h"
#include "platform/data/DbConnection.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTextStream>
#include <QThread>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3)
        return 2;
    QTextStream in(stdin);
    const QString connectionString = in.readLine();
    try {
        const auto connection =
            DbConnection::open(ConnectionSettings::fromConnectionString(connectionString));
        // Both programs say when they are connected and wait for the start
        // file, so that their draws overlap.
        std::printf("ready\n");
        std::fflush(stdout);
        const QDeadlineTimer deadline(60000);
        while (!QFile::exists(arguments[1])) {
            if (deadline.hasExpired())
                return 3;
            QThread::msleep(1);
        }
        const int count = arguments[2].toInt();
        for (int i = 0; i < count; ++i) {
            std::printf("%d\n", GetNextID(*connection, QStringLiteral("DOCID")));
            // A program does other work between draws; without it the one
            // drawing first would keep the lock and run alone.
            QThread::usleep(500);
        }
    } catch (const Exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
