#pragma once

#include "platform/data/DbConnection.h"
#include "platform/data/SqlDialect.h"

#include <QFlags>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>

class IniFile;
class MountTable;
class VxDataSet;

// Cursor settings by the ordinals that connection files and admin.ini store.
// The data layer has no cursors: they are read and written so that the files
// keep them, and otherwise ignored.
enum TCursorLocation : int { clUseServer = 0, clUseClient = 1 };
enum TCursorType : int { ctUnspecified, ctOpenForwardOnly, ctKeyset, ctDynamic, ctStatic };
enum TADOLockType : int {
    ltUnspecified,
    ltReadOnly,
    ltPessimistic,
    ltOptimistic,
    ltBatchOptimistic
};

// [OptionsEx] of a connection file: what the archive does after a post.
enum TOptionEx { oxRefreshAfterPost = 0x1, oxRequeryAfterPost = 0x2 };
Q_DECLARE_FLAGS(TOptionsEx, TOptionEx)
Q_DECLARE_OPERATORS_FOR_FLAGS(TOptionsEx)

// Event types of the database components; values a handler may change are
// passed by reference.
using TNotifyEvent = std::function<void(QObject* Sender)>;
using TGetValueExNotifyEvent =
    std::function<void(QObject* Sender, const QString& Src, QString& Value)>;
using TGetBoolValueExNotifyEvent =
    std::function<void(QObject* Sender, const QString& Src, bool& Value)>;
using TVxDBNotifyEvent = std::function<void(QObject* Sender, const QString& AParam)>;

// The base of the document-type database and the document database: one
// connection, opened on a database file (".vxp", ".apl": SQLite) or on a
// connection file (".vxcs", ".aplcs") naming a server, the per-database
// options table DBOPTION and a few table helpers. See docs/archive-database.md.
class TCustomVxDatabase : public QObject {
    Q_OBJECT
public:
    explicit TCustomVxDatabase(QObject* Owner = nullptr);
    ~TCustomVxDatabase() override; // closes the connection first

    // ---- Connection
    void Connect(); // raises EDatabaseError; the component then stays closed
    void CloseConnection();
    // Closes the connection and connects again asking for user and password
    // (on a server), whatever the connection file says; the answer replaces
    // the login kept. The data sets stay closed. Raises what Connect raises.
    void ReconnectWithLogin();
    bool IsConnected() const { return m_connection != nullptr; }
    // The open connection (null while closed). CloseConnection closes it for
    // every holder: a copy kept here raises EDatabaseError when used afterwards.
    std::shared_ptr<DbConnection> Connection() const { return m_connection; }

    const QString& DatabaseName() const { return m_databaseName; }
    void SetDatabaseName(const QString& Value); // raises EDatabaseError while connected
    const QString& DatabaseFolder() const { return m_databaseFolder; } // ends in "/"
    bool IsConnectionFile() const;

    // The steps of Connect, public for callers that only want the settings.
    void InitCursorSettings();
    void InitCursorSettings(const MountTable& mounts);
    void LoadConnectionSettings();
    void ApplyCursorSettings();

    // The connection string as read (macros expanded). It may hold a password:
    // never log or show it; GetProviderInfo gives the displayable part.
    const QString& ConnectionString() const { return m_connectionString; }
    bool LoginPrompt() const { return m_loginPrompt; }
    int ConnectionTimeOut() const { return m_connectionTimeOut; }
    int CommandTimeOut() const { return m_commandTimeOut; }

    bool SupportsTransactions() const { return m_supportsTransactions; }
    DatabaseKind DBDriver() const { return m_dbDriver; }
    TOptionsEx OptionsEx() const { return m_optionsEx; }
    // True: data sets find the rows they update by the key alone (the last
    // writer wins); false: also by the old values of the columns they change.
    bool UpdateCriteria() const { return m_updateCriteria; }
    const QString& DateFormat() const { return m_dateFormat; }

    int CursorLocation() const { return m_cursorLocation; }
    int CursorType() const { return m_cursorType; }
    int LockType() const { return m_lockType; }
    int CacheSize() const { return m_cacheSize; }
    void SetCursorLocation(int value) { m_cursorLocation = value; }
    void SetCursorType(int value) { m_cursorType = value; }
    void SetLockType(int value) { m_lockType = value; }
    void SetCacheSize(int value) { m_cacheSize = value; }

    // Records are being copied or imported and keep the values they bring.
    bool TransferMode() const { return m_transferMode; }
    void BeginTransferMode() { m_transferMode = true; }
    void EndTransferMode() { m_transferMode = false; }

    // The long-lived data sets of the descendants: Connect hands them the new
    // connection, CloseConnection closes them.
    QList<VxDataSet*> DataSets() const;

    // ---- Data sets owned by the component, on the current connection
    VxDataSet* CreateDataSet();
    VxDataSet* CreateQuery();
    VxDataSet* CreateTableDataSet(const QString& TableName);

    // "<provider> (<kind>)" for display; never holds a password.
    QString GetProviderInfo() const;

    // ---- Tables
    QStringList GetTableNames() const;
    bool TableExists(const QString& TableName) const; // false while closed; without case
    bool DropTable(const QString& TableName);         // false on any error
    // DELETE FROM Table WHERE Field = ValueText, the value text as SQL (the
    // caller quotes it). For callers that pass SQL on purpose.
    void DeleteRecords(const QString& Table, const QString& Field, const QString& ValueText);
    // The same with a bound value; the rows deleted.
    int DeleteRecordsByValue(const QString& Table, const QString& Field, const QVariant& Value);
    // The texts of Field over the rows of SELECT Field FROM Table, with ExtraSQL
    // (a WHERE or ORDER BY clause) as a second line.
    void GetFieldValues(const QString& Table, const QString& Field, const QString& ExtraSQL,
                        QStringList& Strings);
    // The same with "?" placeholders in ExtraSQL and their bound values.
    void GetFieldValues(const QString& Table, const QString& Field, const QString& ExtraSQL,
                        const QVariantList& Values, QStringList& Strings);

    // ---- DBOPTION
    QString GetDBOption(const QString& Name);
    void SetDBOption(const QString& Name, const QString& Value);
    // Writes the "section.key" options into Ini; true when there was one.
    bool ExportDBOptions(IniFile& Ini);
    void CreateTableDBOption();

    // Creates the database the connection names (a server database, or the
    // SQLite file); the connection is left closed.
    bool CreateDatabase();
    // DatabaseName, "Tabelle: ...", a rule, then "COLUMN = n" with the longest text per column.
    QStringList GetFieldMaxSize(const QString& TableName);
    // A BeforePost handler for tables that must be written by key. The
    // connection already carries UpdateCriteria to every data set on it
    // (key only when true), so nothing is left to do here.
    void BeforePostSetUpdateCriteria(VxDataSet& DataSet);

    // ---- Events
    TNotifyEvent AfterConnect;
    TNotifyEvent AfterCloseConnection;
    TGetValueExNotifyEvent OnConvertCmdStr; // expands macro text; the component never does
    TGetBoolValueExNotifyEvent OnGetActionProtect;
    TVxDBNotifyEvent OnShowHintPopup;

protected:
    void RegisterDataSet(VxDataSet* DataSet);
    void SetSupportsTransactions(bool value) { m_supportsTransactions = value; }

private:
    DbConnection& requireConnection() const;
    ConnectionSettings settingsForOpen(bool createIfMissing);
    void askForLogin(ConnectionSettings& settings);
    void forgetLogin();
    void readConnectionFile();
    void refineDriverByEngine();
    void applyUpdateCriteria(int setUpdateCriteria);
    void readAdminCursorSettings();
    void warnAboutNetworkFile() const;
    void testTransactions();
    QList<VxDataSet*> ownedDataSets() const;
    void releaseConnection();

    std::shared_ptr<DbConnection> m_connection;
    bool m_supportsTransactions = false;
    QString m_databaseName;
    QString m_databaseFolder;
    DatabaseKind m_dbDriver = dbkUnknown;
    bool m_transferMode = false;
    TOptionsEx m_optionsEx;
    int m_cursorLocation = clUseServer;
    int m_cursorType = ctKeyset;
    int m_lockType = ltOptimistic;
    int m_cacheSize = 1;
    bool m_updateCriteria = false;
    QString m_dateFormat;
    QList<QPointer<VxDataSet>> m_dataSets;

    QString m_connectionString;
    bool m_loginPrompt = false;
    int m_connectionTimeOut = 15;
    bool m_hasConnectionTimeOut = false;
    int m_commandTimeOut = 30;
    bool m_hasCommandTimeOut = false;
    // The login typed once for this database; in memory only.
    bool m_loginKnown = false;
    bool m_loginAskedOnce = false; // ReconnectWithLogin
    QString m_loginUser;
    QString m_loginPassword;
};
