/*
 * Reads the state of the running program into the report's value structs and passes each one to
 * its layout function. BuildSysInfoReport is the way in for a whole report: it calls the reader of
 * the requested category, so the other categories cost nothing. The readers draw on the program
 * context, the configuration and the databases and services behind the data module. Several stop
 * early when their source is switched off or not connected, and the struct then keeps its default
 * values. Only the import queue has no struct, as its text goes straight to the layout.
 */
#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "archive/VxDBField.h"
#include "archive/VxDBFields.h"
#include "archive/fulltext/FullTextRetrieval.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/SystemNames.h"
#include "foundation/settings/Configuration.h"
#include "foundation/shell/SpecialFolders.h"
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/info/SysInfoReport.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "platform/core/Exception.h"
#include "platform/core/NativePath.h"
#include "platform/data/DbConnection.h"
#include "platform/data/FieldValue.h"
#include "platform/data/SqlDialect.h"
#include "platform/data/VxDataSet.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <memory>

namespace {

// Never returns null, so readers can use the result unchecked: without a program configuration
// they get a new object, made afresh on each call. Hold the returned pointer while reading,
// because it may be the only owner.
std::shared_ptr<TConfiguration> settings() {
    auto config = program().Configuration();
    return config ? config : std::make_shared<TConfiguration>(false);
}

// Keeps the path as given for display and uses the native form only for the check. A folder of
// that name counts as existing too.
SysInfoFile fileEntry(const QString& path) {
    return {path, QFileInfo::exists(toNativePath(path))};
}

// Only CanModify comes from the data set; the other values belong to the database, so two data
// sets of one archive can differ in that field alone. BlockReadSize, MaxRecords and RecordSize
// stay 0.
SysInfoDataSet dataSetEntry(const TCustomVxDatabase& db, const VxDataSet& dataSet) {
    SysInfoDataSet info;
    info.ClientCursor = db.CursorLocation() == clUseClient;
    info.CacheSize = db.CacheSize();
    info.CanModify = dataSet.CanModify();
    info.CursorType = db.CursorType();
    info.LockType = db.LockType();
    return info;
}

// Without a connection only driver, name and folder are filled; Created stays none, and the
// connection string and table list stay empty.
void readDatabase(TCustomVxDatabase& db, SysInfoDatabase& info) {
    info.Driver = db.GetProviderInfo();
    info.DatabaseName = db.DatabaseName();
    info.Folder = db.DatabaseFolder();
    info.Connected = db.IsConnected();
    if (!info.Connected)
        return;
    // Caught here so that an unreadable option costs only the creation date, and the connection
    // string and table names still follow.
    try {
        info.Created = db.GetDBOption(QStringLiteral("TableCreated"));
    } catch (const Exception&) {
        info.Created.reset();
    }
    // The string may hold a password: only its masked form is shown.
    info.Connection = MaskPassword(db.ConnectionString());
    info.TableNames = db.GetTableNames();
}

// A table that does not exist counts as 0 instead of failing in the query. The name goes into the
// SQL text unchanged, so pass fixed table names.
int rowCount(DbConnection& connection, const QString& table) {
    if (!connection.tableExists(table))
        return 0;
    return connection.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
}

} // namespace

SysInfoGeneral ReadSysInfoGeneral() {
    const auto config = settings();
    SysInfoGeneral info;
    const QString programFile = QCoreApplication::applicationFilePath();
    info.FullProgramName = program().FullProgramName;
    info.VersionLong = program().ProgramVersion;
    info.ProgramFileDate = displayDateTimeText(QFileInfo(programFile).lastModified());
    info.RegistryPath = program().RegistryPath;
    // Below the administrator level AdminIni stays none, which differs from an entry whose file is
    // missing. The fallback name is appended without a separator, so CommonFilesPath must end with
    // one: "C:/common/" gives "C:/common/admin.ini".
    if (program().AdminLevelActive)
        info.AdminIni = fileEntry(config->AdminIniFile.isEmpty()
                                      ? config->CommonFilesPath + QStringLiteral("admin.ini")
                                      : config->AdminIniFile);
    info.ProgramDir = program().ProgramDir;
    info.ProgramFile = programFile;
    info.TempPath = program().ProgramTempPath;
    info.CommonFilesPath = config->CommonFilesPath;
    info.ArchivePath = toNativePath(ArchiveFolder());
    return info;
}

// Both databases are dereferenced unchecked, so the data module must already hold them.
SysInfoDatabases ReadSysInfoDatabases(TDModul& DataModule) {
    return {DataModule.DocArchive()->DatabaseName(), DataModule.ApplDatabase()->DatabaseName()};
}

// Fills the struct in stages: database data first, then what needs a connection, then what needs
// an open query. With the query closed the three counts stay 0, and QueryOpen tells this from an
// archive without rows.
SysInfoArchive ReadSysInfoArchive(TDModul& DataModule) {
    TVxArchive& archive = *DataModule.DocArchive();
    SysInfoArchive info;
    readDatabase(archive, info.Db);
    if (info.Db.Connected) {
        if (archive.IsSyncArchive())
            info.SyncSource = archive.GetSyncSource();
        info.ClientCursor = archive.CursorLocation() == clUseClient;
        info.Transactions = archive.SupportsTransactions();
    }
    VxDataSet* query = archive.QueryDoc();
    // The order matters: the query is touched only when connected and not null, and the block
    // below relies on this test when it dereferences the connection.
    info.QueryOpen = info.Db.Connected && query && query->Active();
    if (info.QueryOpen) {
        DbConnection& connection = *archive.Connection();
        info.Documents = rowCount(connection, QStringLiteral("DOCUMENT"));
        info.Versions = rowCount(connection, QStringLiteral("DOCVERS"));
        info.Archived = rowCount(connection, QStringLiteral("DOCARCH"));
        // A data set opened on a table has no SQL text, so its table name is shown instead.
        info.Sql = query->SQL().isEmpty() ? query->TableName() : query->SQL();
        info.QueryDoc = dataSetEntry(archive, *query);
    }
    QString layout;
    if (info.Db.Connected) {
        try {
            layout = archive.GetLayoutFileName();
        } catch (const Exception&) {
            layout.clear(); // an archive without options has no layout of its own
        }
    }
    info.Layout = fileEntry(layout);
    return info;
}

SysInfoFullText ReadSysInfoFullText(TDModul& DataModule) {
    const auto config = settings();
    SysInfoFullText info;
    info.CreateMode = config->CreateMode;
    // Mode 0 ends the read here, leaving statistics, word list and file types at their defaults.
    if (info.CreateMode == 0)
        return info;
    if (TFullTextRetrieval* fti = DataModule.DocArchive()->FullTextRetrieval())
        info.Statistics = fti->GetIndexStatistics();
    info.UseSearchWords = config->UseSearchWords;
    // One flag picks the file: with "C:/common/" it is "C:/common/searchword.lst" when search
    // words are used, otherwise "C:/common/stopword.lst".
    info.WordList =
        fileEntry(config->CommonFilesPath + (info.UseSearchWords ? QStringLiteral("searchword.lst")
                                                                 : QStringLiteral("stopword.lst")));
    info.FileTypes = config->FileTypes;
    return info;
}

SysInfoEnumerations ReadSysInfoEnumerations(TDModul& DataModule) {
    TVxArchive& archive = *DataModule.DocArchive();
    SysInfoEnumerations info;
    if (!archive.IsConnected())
        return info;
    std::unique_ptr<VxDataSet> table(archive.CreateTableDataSet(QStringLiteral("IDENTNO")));
    try {
        table->Open();
        // Set directly after Open so the handler can tell the two failures apart. If Open throws,
        // Opened is false and Error stays empty; if moving on from the second row throws, two
        // counters remain, Error holds the message and Table keeps its defaults.
        info.Opened = true;
        info.CommandText = table->TableName();
        for (table->First(); !table->Eof(); table->Next())
            info.Counters.append({table->FieldByName(QStringLiteral("IDNAME")).AsString(),
                                  table->FieldByName(QStringLiteral("NEXTID")).AsString()});
        info.Table = dataSetEntry(archive, *table);
    } catch (const Exception& error) {
        // A table that cannot be opened leaves the report silent; rows read
        // before a failure stay, followed by the error.
        if (info.Opened)
            info.Error = error.message();
    }
    // Reached on both paths, also after Open has thrown.
    table->Close();
    return info;
}

SysInfoDocTypes ReadSysInfoDocTypes(TDModul& DataModule) {
    TApplDatabase& types = *DataModule.ApplDatabase();
    SysInfoDocTypes info;
    readDatabase(types, info.Db);
    VxDataSet* appl = types.TableAppl();
    // A null or closed table leaves Appl at its defaults, and ApplOpen tells the layout so.
    info.ApplOpen = info.Db.Connected && appl && appl->Active();
    if (info.ApplOpen)
        info.Appl = dataSetEntry(types, *appl);
    return info;
}

SysInfoSystem ReadSysInfoSystem(TDModul& DataModule) {
    TVxArchive& archive = *DataModule.DocArchive();
    SysInfoSystem info;
    // Read before the connection test, so it is reported even without a connection.
    info.QuoteChar = QString(program().QuoteChar);
    const auto connection = archive.Connection();
    if (!connection)
        return info;
    const QString driver = connection->database().driverName();
    info.DataAccess = QStringLiteral("Qt SQL (%1)").arg(driver);
    // Version is assigned only when the query succeeds: name "X" and answer "3.1" give "X 3.1". If
    // the query throws, the name alone remains.
    try {
        info.Version = connection->dialect().name() + QLatin1Char(' ') +
                       connection->scalar(connection->dialect().versionQuery()).toString();
    } catch (const Exception&) {
        info.Version = connection->dialect().name();
    }
    info.Provider = driver;
    const QList<VxDataSet*> registered = archive.DataSets();
    // A data set can be both registered and a child of the archive, and the set counts it once:
    // registered A and B with children B and C make three candidates.
    QSet<VxDataSet*> dataSets(registered.cbegin(), registered.cend());
    for (VxDataSet* dataSet : archive.findChildren<VxDataSet*>())
        dataSets.insert(dataSet);
    for (VxDataSet* dataSet : dataSets)
        if (dataSet->Active() && dataSet->Connection() == connection)
            ++info.ActiveComponents;
    return info;
}

SysInfoPickLists ReadSysInfoPickLists(TDModul& DataModule) {
    const auto config = settings();
    const QString common = config->CommonFilesPath;
    SysInfoPickLists info;
    info.TodoTypes = fileEntry(common + QStringLiteral("todotype.itm"));
    info.TodoNames = fileEntry(common + QStringLiteral("todoname.itm"));
    info.TodoPriorities = fileEntry(common + QStringLiteral("todoprt.itm"));
    if (TVxDBFields* fields = DataModule.DocArchive()->DBFields()) {
        for (int i = 0; i < fields->ItemCount(); ++i) {
            try {
                const TVxDBField* field = fields->Items(i);
                // Only global lists are reported. The caption is for display while the file is
                // named after FieldName, so a field NAME1 with the caption "Customer" is looked up
                // as NAME1.itm.
                if (field->HasStoredPickList() && field->GlobalList)
                    info.Fields.append({field->GetCaption(), fileEntry(common + field->FieldName +
                                                                       QStringLiteral(".itm"))});
            } catch (const Exception&) {
                continue; // one field's error skips only that field
            }
        }
    }
    info.Users = fileEntry(UsersItmFile());
    return info;
}

SysInfoDirWatch ReadSysInfoDirWatch(TDModul& DataModule) {
    const auto config = settings();
    SysInfoDirWatch info;
    info.Watch = config->Watch;
    // With watching off nothing else is read, so ProcessingOn stays true by default and says
    // nothing about a monitor.
    if (!info.Watch)
        return info;
    const CaptureServices::DirMonitorState monitor = DataModule.Capture().DirMonitor();
    info.Path = config->DirWatchPath;
    info.MonitorExists = monitor.Exists;
    info.MonitorActive = monitor.Active;
    info.ProcessingOn = monitor.ProcessingOn;
    // The monitor's own path is kept beside the configured one, because the two are read from
    // different sources and may differ.
    info.MonitorPath = monitor.Path;
    info.WatchSubTrees = config->WatchSubTrees;
    info.DirList = config->DirWatchDirList;
    info.ImportFilter = config->ImportFilter;
    info.IgnoreExt = config->IgnoreExt;
    info.AcceptorMachines = config->AcceptorMachines;
    info.WorkTime = config->WorkTime;
    info.ExecMacroExt = config->ExecMacroExt;
    if (!info.ExecMacroExt.isEmpty()) {
        const QString adminIni = config->AdminIniFile.isEmpty()
                                     ? config->CommonFilesPath + QStringLiteral("admin.ini")
                                     : config->AdminIniFile;
        const QString nativeIni = toNativePath(adminIni);
        // The macro file is looked for beside the administrator file, not always in the common
        // folder: "D:/adm/my.ini" leads to "D:/adm/dwmacro.ini".
        info.MacroFile = QFileInfo(nativeIni).path() + QStringLiteral("/dwmacro.ini");
        QFile file(info.MacroFile);
        // A file that cannot be opened leaves MacroLines none, while an empty one gives a single
        // empty line. A final line break adds an empty last entry: "a", "b" and a break after each
        // make three entries.
        if (file.open(QIODevice::ReadOnly | QIODevice::Text))
            info.MacroLines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    }
    return info;
}

SysInfoOperatingSystem ReadSysInfoOperatingSystem() {
    SysInfoOperatingSystem info;
    info.WindowsFolder = GetWindowsFolder();
    info.SystemFolder = GetSystemFolder();
    info.Documents = GetSpecialFolder(CSIDL_PERSONAL);
    info.Domain = program().UserDomain;
    info.UserName = program().UserName;
    info.DomainUserName = program().DomainUserName;
    info.ComputerName = program().ComputerName;
    info.Processor = GetProcessorText();
    return info;
}

SysInfoDeveloper ReadSysInfoDeveloper(TDModul& DataModule, const QStringList& Arguments) {
    SysInfoDeveloper info;
    // The caller supplies the arguments; they are not fetched from the application here.
    info.Arguments = Arguments;
    info.UserName = program().UserName;
    info.ComputerName = program().ComputerName;
    info.SearchCount = DataModule.DocArchive()->ExecuteCount();
    info.IgnoreList = DataModule.Capture().DirWatchIgnoreList();
    return info;
}

// Reads everything anew on each call and lets exceptions from the readers through. MissingFile
// reaches only the general, archive, full-text and pick-list reports; the other categories leave
// it untouched, so the caller must initialise it.
QStringList BuildSysInfoReport(SysInfoCategory Category, TDModul& DataModule,
                               const QStringList& Arguments, bool& MissingFile) {
    switch (Category) {
    case SysInfoCategory::General:
        return SysInfoGeneralReport(ReadSysInfoGeneral(), MissingFile);
    case SysInfoCategory::Databases:
        return SysInfoDatabasesReport(ReadSysInfoDatabases(DataModule));
    case SysInfoCategory::Archive:
        return SysInfoArchiveReport(ReadSysInfoArchive(DataModule), MissingFile);
    case SysInfoCategory::FullTextIndex:
        return SysInfoFullTextReport(ReadSysInfoFullText(DataModule), MissingFile);
    case SysInfoCategory::Enumerations:
        return SysInfoEnumerationsReport(ReadSysInfoEnumerations(DataModule));
    case SysInfoCategory::DocTypes:
        return SysInfoDocTypesReport(ReadSysInfoDocTypes(DataModule));
    case SysInfoCategory::System:
        return SysInfoSystemReport(ReadSysInfoSystem(DataModule));
    case SysInfoCategory::PickLists:
        return SysInfoPickListsReport(ReadSysInfoPickLists(DataModule), MissingFile);
    case SysInfoCategory::DirWatch:
        return SysInfoDirWatchReport(ReadSysInfoDirWatch(DataModule));
    case SysInfoCategory::ImportQueue:
        return SysInfoImportQueueReport(DataModule.Capture().ImportTodoListText());
    case SysInfoCategory::OperatingSystem:
        return SysInfoOperatingSystemReport(ReadSysInfoOperatingSystem());
    case SysInfoCategory::Developer:
        return SysInfoDeveloperReport(ReadSysInfoDeveloper(DataModule, Arguments));
    }
    // Reached only by a value outside the enumeration, such as 12 cast from a tree index, and
    // gives an empty report. The switch has no default, so a compiler can warn about a category
    // without a case.
    return {};
}
