#pragma once

#include "archive/ApplDatabase.h"
#include "archive/ConnectionFile.h"
#include "archive/CustomDocDatabase.h"
#include "archive/VxArchive.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "platform/data/DbConnection.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

namespace vxtest {

// A document database with what the archive adds kept small: the type
// database's list for APPLNAME and a layout file a test may name.
class TestDocDatabase : public TCustomDocDatabase {
public:
    QString layoutFile; // empty: the real lookup
    QStringList typeNames{QStringLiteral("Brief"), QStringLiteral("Zeichnung")};

    TDocClassType GetCurrDocType() override { return dctFile; }
    void GetCreateDocTableSQL(QStringList&, const QString&) override {}
    void QueryDocBeforeDelete(VxDataSet&) override {}
    bool CheckFileLinks() override { return true; }
    QStringList GetTypeDatabasePickItems(const QString& FieldName) override {
        return FieldName == QLatin1String("APPLNAME") ? typeNames : QStringList();
    }
    QString GetLayoutFileName() override {
        return layoutFile.isEmpty() ? TCustomDocDatabase::GetLayoutFileName() : layoutFile;
    }
};

// Writes "<folder>/<name>.vxcs" naming the database of the settings, for a
// component to open on either engine; fails the test run when it cannot.
inline QString writeConnectionFile(const ConnectionSettings& settings, const QString& folder,
                                   const QString& name = QStringLiteral("archive")) {
    const QString file = QDir(folder).filePath(name + QStringLiteral(".vxcs"));
    if (!WriteConnectionFile(file, {.connectionString = settings.connectionString(true),
                                    .caption = QStringLiteral("Test"),
                                    .loginPrompt = false,
                                    .lockType = 0,
                                    .dbDriver = 0}))
        qFatal("cannot write %s", qPrintable(file));
    return file;
}

// The database of the test engine, opened (a new SQLite file, or the MariaDB
// test database), with the settings that name it for connection files.
inline std::pair<ConnectionSettings, std::shared_ptr<DbConnection>> openTestArchiveDatabase() {
    ConnectionSettings settings = testDatabaseSettings();
    auto connection = DbConnection::open(settings);
    settings.createIfMissing = false; // it exists now
    return {settings, connection};
}

// An empty folder "common" below parent as the common files folder of a fresh
// settings object (Error.log and the .itm files go there); the folder, ending
// in "/". The settings object is returned for a test to change further.
inline std::shared_ptr<TConfiguration> useFreshCommonFolder(const QString& parent,
                                                            QString& folder) {
    folder = QDir(parent).filePath(QStringLiteral("common")) + QLatin1Char('/');
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    auto config = std::make_shared<TConfiguration>(false);
    config->CommonFilesPath = folder;
    program().SetConfiguration(config);
    return config;
}

// The tables a document database opens on, with a few document columns:
// DOCUMENT, FLDTEMPL, DOCFLD, ITEMLISTS, IDENTNO, DOCBLOBS and DBOPTION.
inline void createDocumentTables(DbConnection& db) {
    const QString documentColumns = QStringLiteral(
        "NAME VARCHAR(80), PROJECT VARCHAR(80), FILENAME VARCHAR(254), USERNAME VARCHAR(40), "
        "APPLNAME VARCHAR(40), CREATEDATE DATETIME, EDITDATE DATETIME, FAVORITE VARCHAR(1), "
        "DOCGUID VARCHAR(38), NOTES TEXT");
    db.exec(QStringLiteral("CREATE TABLE DOCUMENT (DOCID INT NOT NULL PRIMARY KEY, %1)")
                .arg(documentColumns));
    db.exec(QStringLiteral("CREATE TABLE FLDTEMPL (TEMPLATENAME VARCHAR(40) NOT NULL PRIMARY KEY, "
                           "DOCID INT, %1)")
                .arg(documentColumns));
    db.exec(QStringLiteral(
        "CREATE TABLE DOCFLD (FIELDNAME VARCHAR(40) NOT NULL PRIMARY KEY, CAPTION VARCHAR(80), "
        "VISIBLE VARCHAR(1), ALLOWEMPTY VARCHAR(1), SHOWINSEARCHMENU VARCHAR(1), DBEDITTABSH INT, "
        "EDITSTYLE INT, UPDATELIST VARCHAR(1), FILEPATH VARCHAR(254), GLOBALLIST VARCHAR(1), "
        "ACCESSRIGHTS VARCHAR(254))"));
    db.exec(QStringLiteral(
        "CREATE TABLE ITEMLISTS (ITMNAME VARCHAR(40) NOT NULL PRIMARY KEY, ITMLIST TEXT)"));
    db.exec(QStringLiteral(
        "CREATE TABLE IDENTNO (IDNAME VARCHAR(40) NOT NULL PRIMARY KEY, NEXTID INT)"));
    db.exec(QStringLiteral("CREATE TABLE DOCBLOBS (DOCID INT NOT NULL PRIMARY KEY, RTFTEXT TEXT)"));
    db.exec(QStringLiteral("CREATE TABLE DBOPTION (OPTNAME VARCHAR(80) NOT NULL PRIMARY KEY, "
                           "OPTVALUE VARCHAR(254))"));
}

// The tables of a real new archive in the test engine's database (emptied
// first), made through the connection file "<folder>/archive.vxcs".
inline void makeNewArchive(DbConnection& db, const ConnectionSettings& settings,
                           const QString& folder) {
    dropAllTables(db);
    TVxArchive creator;
    creator.SetDatabaseName(writeConnectionFile(settings, folder));
    if (!creator.CreateArchive(nullptr))
        qFatal("cannot create the archive");
}

// A new, open type database "<folder>/typen.apl" without types.
inline std::unique_ptr<TApplDatabase> newTypeDatabase(const QString& folder) {
    auto types = std::make_unique<TApplDatabase>();
    const QString file = QDir(folder).filePath(QStringLiteral("typen.apl"));
    QFile::remove(file);
    types->SetDatabaseName(file);
    if (!types->CreateNewDatabase())
        qFatal("cannot create the type database");
    types->Open();
    return types;
}

// Names of type databases that do not exist yet, on the test engine: an .apl
// file in folder, or a connection file naming a new server database of this
// process ("<prefix>_<pid>_<n>"), dropped again by dropServerDatabases().
class NewTypeDatabaseNames {
public:
    NewTypeDatabaseNames(QString folder, QString prefix)
        : m_folder(std::move(folder))
        , m_prefix(std::move(prefix)) {}

    QString next() {
        ++m_count;
        const QDir dir(m_folder);
        if (testEngine() != DbEngine::MariaDB)
            return dir.filePath(QStringLiteral("typen%1.apl").arg(m_count));
        ConnectionSettings settings = mariaDbSettings();
        const QString name = QStringLiteral("%1_%2_%3")
                                 .arg(m_prefix)
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(m_count);
        DbConnection::open(settings)->exec(
            QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name));
        settings.database = name;
        m_serverDatabases << name;
        const QString file = dir.filePath(QStringLiteral("typen%1.aplcs").arg(m_count));
        if (!WriteConnectionFile(file, {.connectionString = settings.connectionString(true),
                                        .caption = QStringLiteral("Typen"),
                                        .loginPrompt = false,
                                        .lockType = 0,
                                        .dbDriver = 0}))
            qFatal("cannot write %s", qPrintable(file));
        return file;
    }

    void dropServerDatabases() {
        if (m_serverDatabases.isEmpty())
            return;
        auto admin = DbConnection::open(mariaDbSettings());
        for (const QString& name : std::as_const(m_serverDatabases))
            admin->exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name));
        m_serverDatabases.clear();
    }

private:
    QString m_folder;
    QString m_prefix;
    int m_count = 0;
    QStringList m_serverDatabases;
};

} // namespace vxtest
