/*
 * Opens and closes the database connection and hands it to the data sets that belong to the
 * component. Connect first sets cursor defaults, then loads the settings, either built from the
 * database file name or read from a connection file, and turns them into ConnectionSettings,
 * asking for a login where one is needed. The resulting m_connection is shared by the data sets
 * until CloseConnection takes it from them. The database name can change only while closed, and a
 * typed login is remembered until the name changes, an attempt with it fails or ReconnectWithLogin
 * asks anew.
 */
#include "archive/CustomVxDatabase.h"

#include "archive/ConnectionFile.h"
#include "foundation/database/VxDBUtil.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "platform/core/IniFile.h"
#include "platform/core/MountTable.h"
#include "platform/core/NativePath.h"
#include "platform/core/UserInterface.h"
#include "platform/data/VxDataSet.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

namespace {} // namespace

TCustomVxDatabase::TCustomVxDatabase(QObject* Owner)
    : QObject(Owner) {}

TCustomVxDatabase::~TCustomVxDatabase() {
    // Runs while the child data sets still exist, as QObject deletes its children only afterwards;
    // they are detached before the connection goes. AfterCloseConnection fires here too if the
    // database was open.
    CloseConnection();
}

// ---- Names -------------------------------------------------------------------

void TCustomVxDatabase::SetDatabaseName(const QString& Value) {
    // Setting the same name again is allowed even while open and keeps the remembered login.
    if (Value == m_databaseName)
        return;
    if (IsConnected())
        raiseDatabaseError(EDatabaseError::Other,
                           QStringLiteral("Cannot perform this operation on an open database"));
    m_databaseName = Value;
    // A relative name is resolved against the working directory of this moment. The folder ends
    // with a slash: /data/docs.db gives /data/. settingsForOpen uses it for relative file names.
    m_databaseFolder =
        Value.isEmpty() ? QString() : QFileInfo(Value).absolutePath() + QLatin1Char('/');
    forgetLogin(); // a login belongs to the database it was typed for
}

bool TCustomVxDatabase::IsConnectionFile() const {
    return IsConnectionFileName(m_databaseName);
}

// ---- Connect and close --------------------------------------------------------

void TCustomVxDatabase::Connect() {
    if (IsConnected())
        return;
    // Applies to connection files as well: the file that names the server must exist, whatever it
    // refers to.
    if (!QFileInfo(m_databaseName).isFile())
        raiseDatabaseError(
            EDatabaseError::NotOpen,
            QStringLiteral("Die Datei \"%1\" wurde nicht gefunden.").arg(m_databaseName));
    // The order matters: a connection file starts from the cursor values set here and may replace
    // them.
    InitCursorSettings();
    LoadConnectionSettings();
    ApplyCursorSettings();

    // Has to be worked out before opening, because askForLogin sets m_loginKnown on the way and
    // the answer would then be false.
    const bool asksForLogin = (m_loginPrompt || m_loginAskedOnce) && !m_loginKnown;
    try {
        m_connection = DbConnection::open(settingsForOpen(false));
    } catch (const EDatabaseError&) {
        if (asksForLogin)
            forgetLogin(); // a mistyped password is asked again next time
        throw;
    }
    // Reaches data sets that were created or registered while the database was closed and so had
    // no connection yet.
    for (VxDataSet* dataSet : ownedDataSets())
        dataSet->SetConnection(m_connection);
    if (AfterConnect)
        AfterConnect(this);
    // Comes after the event, so m_supportsTransactions is brought up to date only once the
    // AfterConnect handler has returned.
    testTransactions();
}

void TCustomVxDatabase::ReconnectWithLogin() {
    CloseConnection();
    // With a login still known, askForLogin would use it again without showing the dialog.
    forgetLogin();
    // Makes settingsForOpen ask even if the connection file does not demand a login prompt. The
    // guard takes the flag back also when Connect throws.
    m_loginAskedOnce = true;
    const auto once = qScopeGuard([this] { m_loginAskedOnce = false; });
    Connect();
}

void TCustomVxDatabase::CloseConnection() {
    // Closing twice does nothing, and AfterCloseConnection is called only when a connection was
    // really closed.
    if (!IsConnected())
        return;
    releaseConnection();
    if (AfterCloseConnection)
        AfterCloseConnection(this);
}

void TCustomVxDatabase::releaseConnection() {
    // The caller makes sure that m_connection is set. The data sets let go first, while the
    // connection is still open.
    for (VxDataSet* dataSet : ownedDataSets())
        dataSet->SetConnection(nullptr); // closes it
    // Other holders (data sets of callers, a kept Connection()) must not keep
    // the database open once it is closed.
    m_connection->close();
    m_connection.reset();
}

QList<VxDataSet*> TCustomVxDatabase::ownedDataSets() const {
    // Joins the direct children with the registered data sets, which may have another owner. One
    // that is both appears once, so it is not given the connection twice.
    QList<VxDataSet*> dataSets = findChildren<VxDataSet*>(QString(), Qt::FindDirectChildrenOnly);
    for (VxDataSet* dataSet : DataSets()) {
        if (!dataSets.contains(dataSet))
            dataSets.append(dataSet);
    }
    return dataSets;
}

void TCustomVxDatabase::testTransactions() {
    switch (m_dbDriver) {
    case dbkFile:
    case dbkMsSql:
    case dbkSybase:
        // These kinds are taken to support transactions without a trial.
        m_supportsTransactions = true;
        break;
    case dbkUnknown:
    case dbkMySql:
        // MariaDB tables of an engine without transactions accept BEGIN and
        // ROLLBACK as well; only a failing trial tells anything.
        try {
            // The trial changes no data: the transaction is empty and is rolled back at once.
            m_connection->beginTransaction();
            m_connection->rollback();
            m_supportsTransactions = true;
        } catch (const EDatabaseError&) {
            m_supportsTransactions = false;
        }
        break;
    // Other kinds keep the value the member already had.
    default:
        break;
    }
}

// ---- Settings -----------------------------------------------------------------

void TCustomVxDatabase::InitCursorSettings() {
    InitCursorSettings(MountTable::current());
}

void TCustomVxDatabase::InitCursorSettings(const MountTable& mounts) {
    // These are defaults only; the administrator's settings and then the connection file can
    // replace them.
    m_cursorLocation = IsConnectionFile() ? clUseClient : clUseServer;
    m_cursorType = ctKeyset;
    m_cacheSize = 1;
    // The absolute path is needed to find the mount point. Without a matching mount the file
    // counts as local and gets optimistic locking.
    const MountEntry* mount = mounts.mountFor(QFileInfo(m_databaseName).absoluteFilePath());
    const bool onNetwork = mount && MountTable::isNetworkFileSystem(mount->fsType);
    m_lockType = onNetwork ? ltPessimistic : ltOptimistic;
    // For a connection file the place of the file says nothing about where the data lies, so there
    // is no warning.
    if (onNetwork && !IsConnectionFile())
        warnAboutNetworkFile();
    // Comes last so that the administrator's values win over those derived above.
    readAdminCursorSettings();
}

void TCustomVxDatabase::warnAboutNetworkFile() const {
    // The data layer keeps such a file out of write-ahead logging by itself.
    qWarning().noquote() << QStringLiteral("Die Datenbank \"%1\" liegt auf einem Netzlaufwerk; "
                                           "SQLite arbeitet dort ohne Write-Ahead-Log. Archive "
                                           "mehrerer Benutzer gehören auf einen MariaDB-Server.")
                                .arg(m_databaseName);
}

void TCustomVxDatabase::readAdminCursorSettings() {
    const std::shared_ptr<TConfiguration> config = program().Configuration();
    if (!config || !config->DataBaseCursorSettings)
        return;
    const IniFile ini(toNativePath(config->AdminIniFile));
    const QString section = QStringLiteral("DataBase");
    // The present value serves as the default, so a key missing from the section changes nothing.
    m_cursorLocation = ini.readInteger(section, QStringLiteral("CursorLocation"), m_cursorLocation);
    m_cursorType = ini.readInteger(section, QStringLiteral("CursorType"), m_cursorType);
    m_lockType = ini.readInteger(section, QStringLiteral("LockType"), m_lockType);
    m_cacheSize = ini.readInteger(section, QStringLiteral("CacheSize"), m_cacheSize);
}

void TCustomVxDatabase::LoadConnectionSettings() {
    // Everything is reset first, as the component can be connected to one database after another
    // and no setting of the previous one may remain.
    m_optionsEx = {};
    m_loginPrompt = false;
    m_hasConnectionTimeOut = false;
    m_hasCommandTimeOut = false;
    m_connectionTimeOut = DefaultConnectionTimeOut;
    m_commandTimeOut = DefaultCommandTimeOut;
    if (!IsConnectionFile()) {
        // A plain database file has no settings of its own: kind, update criteria and connection
        // string are fixed here.
        m_dbDriver = dbkFile;
        m_updateCriteria = true;
        m_connectionString = MakeJetConnectionString(m_databaseName);
        m_dateFormat.clear();
        return;
    }
    // Leaves an empty string and the unknown kind without raising an error; Connect has already
    // turned down a missing file before it gets here.
    if (!QFileInfo(m_databaseName).isFile()) {
        m_dbDriver = dbkUnknown;
        m_updateCriteria = false;
        m_dateFormat.clear();
        m_connectionString.clear();
        return;
    }
    readConnectionFile();
}

void TCustomVxDatabase::readConnectionFile() {
    ConnectionFileSettings file;
    // The cursor values go in as a starting point, so one that ReadConnectionFile leaves alone
    // comes back unchanged when the results are copied below.
    file.cursorLocation = m_cursorLocation;
    file.cursorType = m_cursorType;
    file.lockType = m_lockType;
    file.cacheSize = m_cacheSize;
    if (!ReadConnectionFile(m_databaseName, file))
        raiseDatabaseError(
            EDatabaseError::NotOpen,
            QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden.").arg(m_databaseName));

    m_connectionString = file.connectionString;
    m_loginPrompt = file.loginPrompt;
    m_connectionTimeOut = file.connectionTimeOut;
    m_hasConnectionTimeOut = file.hasConnectionTimeOut;
    m_commandTimeOut = file.commandTimeOut;
    m_hasCommandTimeOut = file.hasCommandTimeOut;
    m_cursorLocation = file.cursorLocation;
    m_cursorType = file.cursorType;
    m_lockType = file.lockType;
    m_cacheSize = file.cacheSize;
    m_dateFormat = file.dateFormat;
    // Without this group in the file the flags stay cleared, as LoadConnectionSettings left them.
    if (file.hasOptionsEx) {
        m_optionsEx.setFlag(oxRefreshAfterPost, file.refreshAfterPost);
        m_optionsEx.setFlag(oxRequeryAfterPost, file.requeryAfterPost);
    }

    // A brace marks text to be converted. value starts as a copy, so a handler that does nothing
    // leaves the string as it was. This must precede the choice of the driver, which reads the
    // converted string.
    if (m_connectionString.contains(QLatin1Char('{')) && OnConvertCmdStr) {
        QString value = m_connectionString;
        OnConvertCmdStr(this, m_connectionString, value);
        m_connectionString = value;
    }
    // The number from the file is cast only if it lies within the range from dbkFile to dbkMySql;
    // otherwise the kind is derived from the connection string.
    if (file.dbDriver >= dbkFile && file.dbDriver <= dbkMySql) {
        m_dbDriver = DatabaseKind(file.dbDriver);
    } else {
        m_dbDriver = DatabaseKindOf(m_connectionString);
        refineDriverByEngine();
    }
    // Has to follow the choice of the driver, since the value 2 makes the result depend on it.
    applyUpdateCriteria(file.setUpdateCriteria);
}

// A string without a provider, or with one the kind table does not know (an
// ODBC driver for MySQL), still opens one of our two engines: the SQL
// builders get that engine's kind rather than the generic one.
void TCustomVxDatabase::refineDriverByEngine() {
    if (m_dbDriver != dbkUnknown && m_dbDriver != dbkOther)
        return;
    try {
        // A failure leaves the kind unknown or other, as it was.
        m_dbDriver =
            kindOfEngine(ConnectionSettings::fromConnectionString(m_connectionString).engine);
    } catch (const EDatabaseError&) {
        // Unusable here; opening will say why.
    }
}

void TCustomVxDatabase::applyUpdateCriteria(int setUpdateCriteria) {
    switch (setUpdateCriteria) {
    case 0:
        m_updateCriteria = false;
        break;
    case 1:
        m_updateCriteria = true;
        break;
    case 2:
        // 2 leaves the choice to the kind of database: dbkMySql gives true, dbkSybase false.
        m_updateCriteria =
            m_dbDriver == dbkFile || m_dbDriver == dbkMsSql || m_dbDriver == dbkMySql;
        break;
    default:
        // Any other number keeps the value m_updateCriteria had before the file was read.
        break;
    }
}

void TCustomVxDatabase::ApplyCursorSettings() {
    // Data sets of the data layer have no cursor settings to receive; the
    // values stay in the component for the files that carry them.
}

ConnectionSettings TCustomVxDatabase::settingsForOpen(bool createIfMissing) {
    // Both ways start from the same connection string; for a connection file its name goes along
    // as well.
    ConnectionSettings settings =
        IsConnectionFile() ? ConnectionSettingsOfFile(m_databaseName, m_connectionString)
                           : ConnectionSettings::fromConnectionString(m_connectionString);
    settings.createIfMissing = createIfMissing;
    // Every data set on the connection writes by these criteria.
    settings.updateCriteria =
        m_updateCriteria ? UpdateCriteriaMode::Key : UpdateCriteriaMode::KeyAndChangedColumns;
    if (settings.engine == DbEngine::SQLite) {
        // A file named in a connection file lies beside it unless its path is absolute.
        if (QFileInfo(settings.fileName).isRelative() && !m_databaseFolder.isEmpty())
            settings.fileName = QDir(m_databaseFolder).filePath(settings.fileName);
    }
    if (m_hasConnectionTimeOut && m_connectionTimeOut > 0)
        settings.connectTimeoutSec = m_connectionTimeOut;
    // The time a statement may wait for a lock: SQLite's busy time-out,
    // MariaDB's lock wait. 0 (no limit) keeps the layer's bounded default.
    if (m_hasCommandTimeOut && m_commandTimeOut > 0)
        settings.busyTimeoutMs = m_commandTimeOut * 1000;
    // Comes after the engine is known, because only MariaDB is given a user and password here; an
    // SQLite file opens without the dialog even if a prompt is demanded.
    if ((m_loginPrompt || m_loginAskedOnce) && settings.engine == DbEngine::MariaDB)
        askForLogin(settings);
    return settings;
}

void TCustomVxDatabase::askForLogin(ConnectionSettings& settings) {
    // The dialog appears only while no login is remembered; later connections take over the stored
    // one silently.
    if (!m_loginKnown) {
        LoginRequest request;
        request.caption = QStringLiteral("Datenbank \"%1\" (%2)")
                              .arg(settings.database, QFileInfo(m_databaseName).fileName());
        // The user name from the settings is offered as a first entry.
        request.userName = settings.user;
        // Cancelling raises an error and stores nothing, so the next attempt asks again.
        if (!userInterface().askForLogin(request))
            raiseDatabaseError(
                EDatabaseError::NotOpen,
                QStringLiteral("Die Anmeldung an der Datenbank \"%1\" wurde abgebrochen.")
                    .arg(settings.database));
        m_loginUser = request.userName;
        m_loginPassword = request.password;
        // Set before the server has accepted the login; Connect forgets it again if opening fails.
        m_loginKnown = true;
    }
    settings.user = m_loginUser;
    settings.password = m_loginPassword;
}

void TCustomVxDatabase::forgetLogin() {
    m_loginKnown = false;
    m_loginUser.clear();
    m_loginPassword.clear();
}

// ---- Data sets ---------------------------------------------------------------

void TCustomVxDatabase::RegisterDataSet(VxDataSet* DataSet) {
    // Null and repeated registrations are ignored. Registering neither takes ownership nor hands
    // over the connection; a data set registered while the database is open gets none from here.
    if (DataSet && !m_dataSets.contains(DataSet))
        m_dataSets.append(DataSet);
}

QList<VxDataSet*> TCustomVxDatabase::DataSets() const {
    QList<VxDataSet*> dataSets;
    for (const QPointer<VxDataSet>& dataSet : m_dataSets) {
        // The list holds guarded pointers that become null when a data set is destroyed; such
        // entries are passed over.
        if (dataSet)
            dataSets.append(dataSet.data());
    }
    return dataSets;
}

VxDataSet* TCustomVxDatabase::CreateDataSet() {
    // The component becomes the parent, so it deletes the data set and finds it in ownedDataSets.
    // Before Connect m_connection is null, and the data set receives the connection when the
    // database opens.
    return new VxDataSet(m_connection, this);
}

VxDataSet* TCustomVxDatabase::CreateQuery() {
    return new VxDataSet(m_connection, this);
}

VxDataSet* TCustomVxDatabase::CreateTableDataSet(const QString& TableName) {
    auto* dataSet = new VxDataSet(m_connection, this);
    dataSet->SetTableName(TableName);
    return dataSet;
}

void TCustomVxDatabase::BeforePostSetUpdateCriteria(VxDataSet&) {}

QString TCustomVxDatabase::GetProviderInfo() const {
    QString provider;
    for (const QString& item : m_connectionString.split(QLatin1Char(';'))) {
        const qsizetype equals = item.indexOf(QLatin1Char('='));
        // Items without a key before the equals sign are skipped, and the first provider entry
        // wins: "Provider=ABC;User=x" gives ABC.
        if (equals > 0 && item.left(equals).trimmed().compare(QLatin1String("provider"),
                                                              Qt::CaseInsensitive) == 0) {
            provider = item.mid(equals + 1).trimmed();
            break;
        }
    }
    // Without a provider entry the name of the SQL dialect stands in, provided the database is
    // open; otherwise only the kind in brackets remains.
    if (provider.isEmpty() && m_connection)
        provider = m_connection->dialect().name();
    return MaskPassword(provider + QStringLiteral(" (") + DatabaseKindName(m_dbDriver) +
                        QLatin1Char(')'));
}

DbConnection& TCustomVxDatabase::requireConnection() const {
    // Turns use of a closed database into an error the caller can catch instead of following a
    // null pointer. The returned reference should not be kept beyond CloseConnection.
    if (!m_connection)
        raiseDatabaseError(EDatabaseError::NotOpen,
                           QStringLiteral("Die Datenbank ist nicht geöffnet."));
    return *m_connection;
}
