#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>

class IniFile;

// The one object that holds every setting of the program. It merges three stores:
// the machine settings (HKEY_LOCAL_MACHINE RegistryPathCfg), the shared settings
// of all workstations ("admin.ini" in the common files folder) and the user
// settings (HKEY_CURRENT_USER RegistryPathCfg). Every stored setting is a public
// field named after its key; where the key has the inverted sense the field
// carries the positive name (AllowEditAll for DisallowEditAll).
//
// The object is never re-read in place: a reload creates a new one and installs
// it with program().SetConfiguration (ProgramContext.h), which holds the current one.
class TConfiguration {
public:
    // With readStores: defaults, machine registry, admin.ini (when the file
    // exists), user registry and the word list, in this order. Without: only
    // the defaults.
    explicit TConfiguration(bool readStores = true);

    void SetDefaults();

    void ReadMachineSettings();
    // False when a key cannot be created or a value cannot be written.
    bool WriteMachineSettings() const;
    void ReadUserSettings();
    bool WriteUserSettings() const;

    // Reads every admin.ini key into the fields: from the given ini, or, without
    // one, from AdminIniFile; when neither is there, SetDefaults instead.
    void ReadAdminIni(const IniFile* ini = nullptr);
    // Lays an archive's own options over the fields. The keys that grant rights
    // ([Developer], [Secure], the administrator password) are ignored: whoever
    // can write an archive must not be able to raise anyone's level with it.
    void ApplyArchiveOptions(const IniFile& options);
    // Writes the written keys and line sections back into AdminIniFile, keeping
    // everything else in the file. A step that fails with an exception of ours
    // (EAdminIniError) does not stop the others: the file is saved (atomically)
    // and the first such failure raised after the save. A failed save raises
    // EAdminIniError as well.
    void WriteAdminIni();
    // Loads admin.ini, sets one value and saves at once; false when it cannot be saved.
    bool WriteAdminIniValue(const QString& section, const QString& key, const QString& value);

    // Rebuilds FtiWordChars when the value differs from IgnoreDigits.
    void SetFtiIgnoreDigits(bool value);
    // Reads "searchword.lst" or "stopword.lst" of CommonFilesPath into FtiWordList.
    void LoadFtiWordList();
    // "." + word + "." occurs in FtiWordList; the full-text index asks this for
    // every word, so it is answered from a hashed set.
    bool IsFtiListedWord(const QString& word) const;
    // The character belongs to an indexed word (FtiWordChars).
    bool IsFtiWordChar(QChar c) const;

    // The administrator password, held only as a salted hash of its upper-cased
    // text. An empty text removes the password.
    void SetAdminPass(const QString& text);
    bool CheckAdminPass(const QString& text) const;
    bool HasAdminPass() const { return !m_adminPass.isEmpty(); }
    // The stored form as it goes to admin.ini (a hash, or an old scrambled value
    // until the next write); never the password itself.
    QString GetAdminPass() const { return m_adminPass; }

    // The developer-mode suffix typed directly after the administrator password.
    // Held as a salted hash of its upper-cased text in DeveloperPasswordSuffix;
    // an empty text switches developer mode by password off. A suffix longer
    // than MaxDeveloperSuffixLength is refused.
    void SetDeveloperPasswordSuffix(const QString& suffix);
    // The entry is the administrator password followed by the suffix (letters
    // a to z without regard to case); with no password stored, the suffix alone.
    // The suffix's length is not stored, so every ending up to
    // MaxDeveloperSuffixLength is tried: a check costs at most that many hash
    // runs and one more for the password, however long the entry.
    bool CheckDeveloperEntry(const QString& entry) const;
    static constexpr qsizetype MaxDeveloperSuffixLength = 16;

    // ---- Machine settings (HKEY_LOCAL_MACHINE RegistryPathCfg)
    bool FirstRun = true;
    QString CommonFilesPath; // ends in "/"
    QString DocDataBase;
    QString ApplDataBase;
    bool OpenLastDB = true;
    bool AutoCAD = false;
    bool MegaCAD = false;

    // ---- User settings (HKEY_CURRENT_USER RegistryPathCfg)
    // The application's hint switches: the main window applies them to its hint
    // handling after start-up and hands their current state back before writing.
    bool ShowHint = true;
    bool HintShortCuts = true;
    QString LastOpenedDocDB;
    QString LastOpenedApplDB;
    QStringList LastOpenedDBs;
    bool MenuLargeImages = false;
    bool MenuShowCaption = false;
    bool MenuAutoGray = false;
    int MenuStyle = 3;
    QString MenuBckgrndImage;
    int MenuAnimations = 0;
    bool MenuShowRecentFirst = false;
    bool UseSystemFont = true;
    QString MenuFont;
    QString FormFont;
    QString LayoutFile;

    // ---- Fields that no store holds
    QString AdminIniFile;
    bool FirstClient = true;
    bool UserSettingsFound = false;
    QString ShowErrorToFile;
    int BarCustomizing = 2;
    QString FtiWordListFile;
    // ".word.word." as read by LoadFtiWordList, which also fills the hashed set
    // behind IsFtiListedWord: change the list only through it.
    QString FtiWordList = QStringLiteral(".");
    std::array<bool, 256> FtiWordChars{}; // indexed by the code-page-1252 byte value
    bool DataBaseCursorSettings = false;
    QStringList BrowserList;
    // admin.ini [Developer] PasswordSuffix: a yescrypt hash of the upper-cased
    // suffix (SetDeveloperPasswordSuffix); empty = developer mode by password off.
    QString DeveloperPasswordSuffix;

    // ---- admin.ini keys; their defaults are in the admin.ini table (AdminIniSchema.h)
    // ---- [DataBase]
    bool Protocol{};
    bool ShowDocCount{};
    bool NoUppercase{};
    bool LoadAllRecords{};
    bool BNF_WorkAround{};
    bool SysChar2WildeCard{};
    QString SearchOperatorOR{};
    int DefaultSearchMode{};

    // ---- [FullTextIndex]
    bool DuvuvoZazudar{};
    int CreateMode{};
    bool IgnoreDigits{};
    int IgnoreLength{};
    QString FileTypes;
    int MaxFileSize{};
    bool OleToTxt{};
    bool UpdateOnActivate{};
    bool SearchLike{};
    bool DeleteVxftiFile{};
    bool UseSearchWords{};

    // ---- [Optimize]
    bool ShowIcon{};
    bool EnableAct{};
    bool PrjPreselect{};
    bool AllowAllProjects{};
    bool DocUpdateEditDate{};

    // ---- [View]
    int DropDownCount{};
    bool MenuAssociateFiles{};

    // ---- [Admin]
    QString ErrorMessage;

    // ---- [Document]
    QString DefaultFilePath;
    QString DefaultFileName;
    QString DocVersFileName;
    QString CmdFileNameEx;
    bool AllowEditFilename{};
    bool DefaultForExistingFile{};
    QString DocTypeIgnoreDFEF;
    bool ConfirmExistingFile{};
    bool CreateDocNumber{};
    bool AllowEditDocNumber{};
    QString MenuCreateDocNumber;
    QString DefaultDocNumber;
    bool PrevCreateOle{};
    bool UseSystemPopupMenu{};
    int WarningExecuteCount{};
    bool AcroPdfShowToolbar{};
    int WebFileHandling{};

    // ---- [ArchDoc]
    QString ArchDocFilePath;
    bool FileCompress{};

    // ---- [PrintEx]
    bool UsePrintEx{};

    // ---- [eMail]: names of the document fields that receive the parts of an e-mail
    QString FieldFrom;
    QString FieldTo;
    QString FieldSubject;
    QString FieldBody;
    QString FieldClient;
    QString FieldMailer;
    int WaitAfterSent{};

    // ---- [Import]
    QString BrowserEditClass;
    bool ShowDlgDnD{};
    bool ShowDlgCapture{};
    bool ShowDlgDirWatch{};
    bool ShowDlgSendTo{};
    bool ShowDlgDocScanner{};
    bool ShowDlgFax{};
    QString SoundFile;
    QString IgnoreExt;
    int TimerInterval{};

    // ---- [DirWatch]
    int FileOperation{};
    bool Watch{};
    bool PathPersonal{};
    QString DirWatchPath;
    bool WatchSubTrees{};
    bool DirWatchDuvuvoZazudar{};
    bool OnlyOwnerFiles{};
    QString AcceptorMachines;
    bool DirWatchAllowCancel{};
    QString ExecMacroExt;
    int MaxFileListCount{};
    int MaxIgnoredFiles{}; // the files a folder watcher is told to pass over
    double WorkTime{};

    // ---- [ImportFax]
    int Mode{};
    int FaxTimerInterval{};
    QString SourceFileMask;
    QString UserOrComputer;
    bool CreateTodo{};
    bool FaxAllowCancel{};

    // ---- [Secure] (AdminPass: SetAdminPass, CheckAdminPass)
    bool OnlyWinUser{};
    bool NoEditUserName{};
    bool DefineAccessRights{};
    bool AllowEditAll{};
    bool AllowDeleteAll{};
    bool AllowDeleteFile{};
    bool AllowOwnerToUnlock{};

    // ---- [ToDo]
    int TodoTimerInterval{};
    int TimerFistInterval{};
    QString RemindSoundFile;

    // ---- [V7]
    bool V7Active{};
    bool MultiSelectCombos{};

    // ---- Sections of lines, named after the section
    QStringList ImportDefaultFields;                   // name=macro text
    QStringList ImportFilter;                          // file masks
    std::optional<QStringList> ImportFaxDefaultFields; // only when [ImportFax] Mode is not 0
    QStringList DirWatchDirList;                       // folders, sorted
    QStringList ProtectedActions;                      // action name=users or groups
    QStringList LockedDocuments;                       // name=value, lower case
    QStringList ExtensionCompatibility;                // extension=comma list of extensions

private:
    friend struct AdminIniRules;

    void SetAdminIniDefaults();
    void ReadAdminIniFrom(const IniFile& ini, bool archiveOptions);
    void ReadLineSections(const IniFile& ini, bool archiveOptions);
    void WriteLineSections(IniFile& ini) const;
    QString nativeAdminIniFile() const;
    void RebuildFtiWordChars();

    QString m_adminPass; // [Secure] AdminPass as stored
    QSet<QString> m_ftiWords;
};

// ---- Shared folders and files, built on the current program().Configuration()'s
// CommonFilesPath (on the default common files folder when none is set yet).
// The parts below CommonFilesPath are written the Windows way; convert them
// with toNativePath before touching the disk.
QString DefaultCommonFilesPath(); // the common application-data folder + FullProgramName + "/"
QString ArchiveFolder();          // CommonFilesPath + "Archive\"
QString LayoutFolder();           // CommonFilesPath + "Layouts\"
// CommonFilesPath + "users.itm"; when the file is missing and the folder exists,
// an empty "users.itm" (lower case) is created there. Never raises.
QString UsersItmFile();
QString AttributeIniFile(); // CommonFilesPath + "Template\Attribute.ini"

// ---- The reversible scramble of passwords stored by earlier versions. Only
// used to read such values; new passwords are stored as hashes.
QString ScramblePassword(const QString& text);
QString UnscramblePassword(const QString& text);

// Fits a picture of width x height into a box of maxWidth x maxHeight keeping
// its aspect ratio; without enlarge a picture smaller than the box in both
// directions keeps its size. Results rounded half to even.
void ScaleToFit(int maxWidth, int maxHeight, int width, int height, bool enlarge, int& newWidth,
                int& newHeight);
