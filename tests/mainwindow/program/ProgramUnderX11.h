#pragma once

// What the tests of the real program under a private X server share: the
// tools they need, the fixture's folders, the machine settings that name its
// archive, and starting and ending the program.

#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "platform/core/Registry.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/TestProcess.h"

#include <QDir>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <QTest>

#include <memory>
#include <utility>

namespace vxtest {

// The tools of the list that are not installed, each as "tool (package)";
// with GermanOcr also tesseract's German when tesseract is there.
inline QStringList missingX11Tools(const QList<std::pair<QString, QString>>& Tools,
                                   bool GermanOcr = false) {
    QStringList missing;
    for (const auto& [tool, package] : Tools)
        if (!haveTool(tool))
            missing << tool + QStringLiteral(" (") + package + u')';
    if (GermanOcr && missing.isEmpty() &&
        !runTool(QStringLiteral("tesseract"), {QStringLiteral("--list-langs")})
             .split(u'\n')
             .contains(QStringLiteral("deu")))
        missing << QStringLiteral("German for tesseract (tesseract-ocr-deu)");
    return missing;
}

// The fixture's folder below the test's temporary folder, with its common
// files folder (ending in "/"), which the test's configuration names.
inline std::pair<QString, QString> prepareProgramFolders(const QString& Name) {
    program().InitializeUserGlobals();
    const QString folder = environment().tempFolder() + u'/' + Name;
    const QString common = folder + QStringLiteral("/common/");
    QDir().mkpath(common);
    auto settings = std::make_shared<TConfiguration>(false);
    settings->CommonFilesPath = common;
    program().SetConfiguration(settings);
    return {folder, common};
}

// The machine's settings: the first start is done, and they name the
// archive, the type database and the common files folder.
inline void writeProgramMachineSettings(const QString& Common, const QString& ArchiveFile,
                                        const QString& TypesFile) {
    Registry registry(RegAccess::All);
    registry.setRootKey(RootKey::LocalMachine);
    QVERIFY(registry.openKey(program().RegistryPathCfg, true));
    registry.writeString(QStringLiteral("Initialize"), QString());
    registry.writeString(QStringLiteral("CommonFilesPath"), Common);
    registry.writeString(QStringLiteral("DocDataBase"), ArchiveFile);
    registry.writeString(QStringLiteral("ApplDataBase"), TypesFile);
    registry.writeBool(QStringLiteral("OpenLastDB"), false);
}

inline void startProgramProcess(QProcess& Program, const QString& Executable) {
    Program.setProgram(Executable);
    Program.setProcessChannelMode(QProcess::ForwardedChannels);
    Program.start();
    QVERIFY2(Program.waitForStarted(), qPrintable(Program.errorString()));
}

// SIGTERM ends the program by the window's normal path (which stores its
// state), with code 0.
inline void endProgramProcess(QProcess& Program) {
    Program.terminate();
    QVERIFY(Program.waitForFinished(30000));
    QCOMPARE(Program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(Program.exitCode(), 0);
}

// After a case: a program still running is killed.
inline void killProgramProcess(QProcess& Program) {
    if (Program.state() != QProcess::NotRunning) {
        Program.kill();
        Program.waitForFinished();
    }
}

} // namespace vxtest
