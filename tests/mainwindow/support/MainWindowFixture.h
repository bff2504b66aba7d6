#pragma once

#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace vxtest {

// The template databases of the main window's tests, made once per test
// program in folder: an empty type database "types.apl" and a new archive
// named archiveName. Cases copy them. True when both were made.
inline bool makeTemplateDatabases(const QString& folder, const QString& archiveName) {
    TApplDatabase types;
    types.SetDatabaseName(QDir(folder).filePath(QStringLiteral("types.apl")));
    if (!types.CreateNewDatabase())
        return false;
    TVxArchive archive;
    archive.SetDatabaseName(QDir(folder).filePath(archiveName));
    return archive.CreateArchive(nullptr);
}

// A new case folder holding the folder "common" and copies of the template
// databases "types.apl" and "archive.vxp" of templates; null when it could
// not be made.
inline std::unique_ptr<QTemporaryDir> newCaseFolder(const QTemporaryDir& templates) {
    auto folder = std::make_unique<QTemporaryDir>();
    if (!folder->isValid() || !QDir().mkpath(folder->filePath(QStringLiteral("common"))))
        return nullptr;
    for (const char* name : {"types.apl", "archive.vxp"})
        if (!QFile::copy(templates.filePath(QLatin1String(name)),
                         folder->filePath(QLatin1String(name))))
            return nullptr;
    return folder;
}

// The start of a window case: no scripted answers left, an empty registry,
// the user "anna", and a new case folder (null when it could not be made).
inline std::unique_ptr<QTemporaryDir> newWindowCase(const QTemporaryDir& templates) {
    scriptedUi().clear();
    TestEnvironment::clearRegistry();
    program().UserName = QStringLiteral("anna");
    return newCaseFolder(templates);
}

// The end of a window case: the window, then its data module, then the
// settings go; the texts shown that no case expected, empty when none.
template <class Window, class DataModule>
QString endWindowCase(std::unique_ptr<Window>& window, std::unique_ptr<DataModule>& dataModule) {
    window.reset();
    dataModule.reset();
    program().SetConfiguration(nullptr);
    return scriptedUi().unexpected() == 0 ? QString()
                                          : scriptedUi().shownTexts().join(QLatin1Char('|'));
}

// A settings object for a case folder: the common files folder "common", the
// first start done, the type database "types.apl" of the folder.
inline std::shared_ptr<TConfiguration> caseConfiguration(const QString& caseFolder) {
    auto config = std::make_shared<TConfiguration>(false);
    config->CommonFilesPath = QDir(caseFolder).filePath(QStringLiteral("common")) + u'/';
    config->FirstRun = false;
    config->ApplDataBase = QDir(caseFolder).filePath(QStringLiteral("types.apl"));
    return config;
}

} // namespace vxtest
