#pragma once

#include "TestDocDatabase.h"
#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "platform/data/VxDataSet.h"
#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/TestFixtures.h"

#include <QTemporaryDir>

#include <memory>
#include <tuple>

namespace vxtest {

// The world of the archive tests: a private folder, the test engine's
// database holding a real new archive, an empty type database file beside it
// and a fresh common files folder. A test class derives from it beside
// QObject and calls openDatabase() in initTestCase and prepareArchive() in
// init.
class ArchiveFixture {
protected:
    QTemporaryDir m_dir;
    QString m_common; // the common files folder, ends in "/"
    ConnectionSettings m_settings;
    std::shared_ptr<DbConnection> m_db;
    std::unique_ptr<TApplDatabase> m_types;
    std::shared_ptr<TConfiguration> m_config;

    void openDatabase() {
        if (!m_dir.isValid())
            qFatal("no temporary folder for the test");
        std::tie(m_settings, m_db) = openTestArchiveDatabase();
    }
    // No boxes recorded, fresh settings, the user "anna" without the
    // administrator level, a new archive and a type database without types.
    void prepareArchive() {
        scriptedUi().clear();
        m_config = useFreshCommonFolder(m_dir.path(), m_common);
        program().UserName = QStringLiteral("anna");
        program().AdminLevelActive = false;
        makeNewArchive(*m_db, m_settings, m_dir.path());
        m_types = newTypeDatabase(m_dir.path());
    }
    // Opens archive on the new archive, through the connection file
    // "<name>.vxcs", with the type database.
    void openOn(TVxArchive& archive, const QString& name = QStringLiteral("archive")) {
        archive.SetApplDatabase(m_types.get());
        archive.SetDatabaseName(writeConnectionFile(m_settings, m_dir.path(), name));
        archive.Open();
    }
    void addType(const QString& name, const QString& ext, const QString& docType,
                 const QString& docPath = QString()) {
        VxDataSet& appl = *m_types->TableAppl();
        appl.Append();
        appl.FieldByName(QStringLiteral("APPLNAME")).SetAsString(name);
        appl.FieldByName(QStringLiteral("FILEEXT")).SetAsString(ext);
        appl.FieldByName(QStringLiteral("DOCTYPE")).SetAsString(docType);
        if (!docPath.isEmpty())
            appl.FieldByName(QStringLiteral("DOCPATH")).SetAsString(docPath);
        appl.Post();
    }
    QVariant stored(const QString& sql, const QVariantList& values = {}) {
        return m_db->scalar(sql, values);
    }
    QString errorLog() { return fileText(ErrorLogFile()); }
};

} // namespace vxtest
