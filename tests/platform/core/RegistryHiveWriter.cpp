// Writes numbered values into a hive, one change at a time: the second process
// of the test that two processes writing at once lose nothing.
// Usage: RegistryHiveWriter <hive file> <start file> <name prefix> <count>

#include "platform/core/RegistryHive.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 5)
        return 2;
    RegistryHive hive(arguments[1]);
    // Both writers wait for the start file, so that their writes overlap.
    const QDeadlineTimer deadline(60000);
    while (!QFile::exists(arguments[2])) {
        if (deadline.hasExpired())
            return 3;
        QThread::msleep(1);
    }
    const int count = arguments[4].toInt();
    for (int i = 0; i < count; ++i) {
        const QString name = arguments[3] + QLatin1Char('-') + QString::number(i);
        if (!hive.setValue(QStringLiteral("Software\\Race"), name, RegValue::fromDWord(i)))
            return 1;
    }
    return 0;
}
