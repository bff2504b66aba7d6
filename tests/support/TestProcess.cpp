#include "tests/support/TestProcess.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace vxtest {

QString runTool(const QString& program, const QStringList& arguments,
                const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    const bool finished = process.waitForFinished(60000);
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        QTest::qFail(
            qPrintable(
                QStringLiteral("%1 %2 failed: %3").arg(program, arguments.join(' '), errors)),
            __FILE__, __LINE__);
        return {};
    }
    QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
    while (out.endsWith('\n'))
        out.chop(1);
    return out;
}

QByteArray iconvBytes(const QByteArray& bytes, const QString& from, const QString& to) {
    QProcess process;
    process.start(QStringLiteral("iconv"), {QStringLiteral("-f"), from, QStringLiteral("-t"), to});
    process.write(bytes);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return "<iconv failed: " + process.readAllStandardError() + ">";
    return process.readAllStandardOutput();
}

QByteArray iconvBytes(const QString& text, const QString& codePage) {
    return iconvBytes(text.toUtf8(), QStringLiteral("UTF-8"), codePage);
}

bool haveTool(const QString& program) {
    return !QStandardPaths::findExecutable(program).isEmpty();
}

} // namespace vxtest
