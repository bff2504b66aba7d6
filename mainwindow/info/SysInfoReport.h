#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

class TDModul;

// The system report "System-Informationen": one category at a time, read from
// the running program into a snapshot (ReadSysInfo...) and laid out as text
// lines by pure functions (SysInfo...Report), so the layout is tested on
// fixed values. Labels are 24 characters wide.

// The categories by their index in the window's tree.
enum class SysInfoCategory : int {
    General = 0,
    Databases = 1,
    Archive = 2,
    FullTextIndex = 3,
    Enumerations = 4,
    DocTypes = 5,
    System = 6,
    PickLists = 7,
    DirWatch = 8,
    ImportQueue = 9,
    OperatingSystem = 10,
    Developer = 11,
};

// A file the report names, and whether it exists.
struct SysInfoFile {
    QString Path;
    bool Exists = false;
};

// What the connection and a data set keep of the cursor settings (without
// effect on the data layer).
struct SysInfoDataSet {
    bool ClientCursor = true;
    int BlockReadSize = 0;
    int CacheSize = 0;
    bool CanModify = false;
    int CursorType = 0; // TCursorType
    int LockType = 0;   // TADOLockType
    int MaxRecords = 0;
    int RecordSize = 0;
};

struct SysInfoGeneral {
    QString FullProgramName;
    QString VersionLong;
    QString ProgramFileDate; // date and time of the program file
    QString RegistryPath;
    std::optional<SysInfoFile> AdminIni; // only at the administrator level
    QString ProgramDir;
    QString ProgramFile;
    QString TempPath;
    QString CommonFilesPath;
    QString ArchivePath;
};

struct SysInfoDatabases {
    QString ArchiveName;
    QString DocTypesName;
};

// What the archive and the type database share in their reports.
struct SysInfoDatabase {
    QString Driver;
    QString DatabaseName;
    QString Folder;
    std::optional<QString> Created; // DBOPTION TableCreated; none when it cannot be read
    bool Connected = false;
    QString Connection; // the connection string without its password
    QStringList TableNames;
};

struct SysInfoArchive {
    SysInfoDatabase Db;
    std::optional<QString> SyncSource; // a synchronisation archive's source
    bool ClientCursor = true;
    bool Transactions = false;
    bool QueryOpen = false;
    int Documents = 0;
    int Versions = 0;
    int Archived = 0;
    QString Sql;
    SysInfoFile Layout;
    SysInfoDataSet QueryDoc;
};

struct SysInfoFullText {
    int CreateMode = 0;
    QString Statistics;
    bool UseSearchWords = false;
    SysInfoFile WordList;
    QString FileTypes;
};

struct SysInfoEnumerations {
    bool Opened = false; // the table IDENTNO could be read
    QString CommandText;
    QList<QPair<QString, QString>> Counters; // IDNAME, NEXTID, as far as they were read
    QString Error; // why reading the rows stopped; empty when all were read
    SysInfoDataSet Table;
};

struct SysInfoDocTypes {
    SysInfoDatabase Db;
    bool ApplOpen = false;
    SysInfoDataSet Appl;
};

struct SysInfoSystem {
    QString DataAccess; // what the data layer is
    QString Version;    // the engine's version
    QString Provider;   // the driver
    int ActiveComponents = 0;
    QString QuoteChar;
};

struct SysInfoPickLists {
    SysInfoFile TodoTypes;
    SysInfoFile TodoNames;
    SysInfoFile TodoPriorities;
    QList<QPair<QString, SysInfoFile>> Fields; // caption, global list file
    SysInfoFile Users;
};

struct SysInfoDirWatch {
    bool Watch = false;
    QString Path;
    bool MonitorExists = false;
    bool MonitorActive = false;
    bool ProcessingOn = true;
    QString MonitorPath;
    bool NtFunctions = true;
    bool WatchSubTrees = false;
    QStringList DirList;
    QStringList ImportFilter;
    QString IgnoreExt;
    QString AcceptorMachines;
    double WorkTime = 0;
    QString ExecMacroExt;
    QString MacroFile;
    std::optional<QStringList> MacroLines; // none when the file cannot be read
};

struct SysInfoOperatingSystem {
    QString WindowsFolder;
    QString SystemFolder;
    QString Documents;
    QString Domain;
    QString UserName;
    QString DomainUserName;
    QString ComputerName;
    QString Processor;
};

struct SysInfoDeveloper {
    QStringList Arguments;
    QString UserName;
    QString ComputerName;
    int SearchCount = 0;
    std::optional<QStringList> IgnoreList;
};

// ---- The reports. MissingFile, where given, is set when a listed file is missing.
QStringList SysInfoGeneralReport(const SysInfoGeneral& Info, bool& MissingFile);
QStringList SysInfoDatabasesReport(const SysInfoDatabases& Info);
QStringList SysInfoArchiveReport(const SysInfoArchive& Info, bool& MissingFile);
QStringList SysInfoFullTextReport(const SysInfoFullText& Info, bool& MissingFile);
QStringList SysInfoEnumerationsReport(const SysInfoEnumerations& Info);
QStringList SysInfoDocTypesReport(const SysInfoDocTypes& Info);
QStringList SysInfoSystemReport(const SysInfoSystem& Info);
// Clears MissingFile first: the hint lines follow when a list is missing.
QStringList SysInfoPickListsReport(const SysInfoPickLists& Info, bool& MissingFile);
QStringList SysInfoDirWatchReport(const SysInfoDirWatch& Info);
QStringList SysInfoImportQueueReport(const QString& TodoListText);
QStringList SysInfoOperatingSystemReport(const SysInfoOperatingSystem& Info);
QStringList SysInfoDeveloperReport(const SysInfoDeveloper& Info);
// The lines of the data-set block.
QStringList SysInfoDataSetReport(const SysInfoDataSet& Info);

// ---- Reading the running program (SysInfoSnapshot.cpp)
SysInfoGeneral ReadSysInfoGeneral();
SysInfoDatabases ReadSysInfoDatabases(TDModul& DataModule);
SysInfoArchive ReadSysInfoArchive(TDModul& DataModule);
SysInfoFullText ReadSysInfoFullText(TDModul& DataModule);
SysInfoEnumerations ReadSysInfoEnumerations(TDModul& DataModule);
SysInfoDocTypes ReadSysInfoDocTypes(TDModul& DataModule);
SysInfoSystem ReadSysInfoSystem(TDModul& DataModule);
SysInfoPickLists ReadSysInfoPickLists(TDModul& DataModule);
SysInfoDirWatch ReadSysInfoDirWatch(TDModul& DataModule);
SysInfoOperatingSystem ReadSysInfoOperatingSystem();
SysInfoDeveloper ReadSysInfoDeveloper(TDModul& DataModule, const QStringList& Arguments);

// A category's report read now; MissingFile as above.
QStringList BuildSysInfoReport(SysInfoCategory Category, TDModul& DataModule,
                               const QStringList& Arguments, bool& MissingFile);
