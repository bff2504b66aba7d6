#pragma once

#include <QChar>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <memory>

class TConfiguration;
class UserInterface;

// The built-in registry root, the maker's and product's key.
inline constexpr const char* DefaultRegistryPath = "SOFTWARE\\Brannholt\\Vexaro\\";

// The shared things of one run of the program: its names and places, who runs it
// where, the flags of the run and the settings object (TConfiguration). There
// is one, reached through program(); InitializeProgram fills it at start-up.
// Until then every value holds its built-in default, so code and tests that run
// without a start-up see sensible values. Only the main thread changes the
// values; the settings object is handed out thread-safe.
class ProgramContext {
public:
    ProgramContext() = default;
    ProgramContext(const ProgramContext&) = delete;
    ProgramContext& operator=(const ProgramContext&) = delete;

    // ---- Names and places
    QString ProgramName = QStringLiteral("Vexaro");         // the product name
    QString ProgramNameSuffix = QStringLiteral("Pro");      // the edition word
    QString FullProgramName = QStringLiteral("Vexaro Pro"); // ProgramName + " " + ProgramNameSuffix
    QString ProgramVersion; // the program file's version, four dotted numbers
    // The registry root of all settings, ends in "\"; the two paths built on it.
    QString RegistryPath = QString::fromLatin1(DefaultRegistryPath);
    QString RegistryPathCfg = RegistryPath + QStringLiteral("Settings");
    QString ComponentSettingsPath = RegistryPath + QStringLiteral("Component Settings\\");
    QString ProgramTempPath; // the program's own temporary folder, ends in "/"; empty until set
    // The product's home page and shop addresses ({self:urlhome}, {self:urlshop}).
    QString UrlHome;
    QString UrlShop;
    bool IsWinNT = true; // kept for callers that choose between platform generations

    // Sets RegistryPath and the two paths built on it (RegistryPathCfg,
    // ComponentSettingsPath). The path is taken as given: no "\" is added.
    void SetRegistryPath(const QString& path);
    // Sets ProgramName, ProgramNameSuffix and FullProgramName.
    void SetProgramNames(const QString& name, const QString& suffix);

    // ---- Who runs the program where, read by InitializeUserGlobals. UserName is
    // replaced later by the login and by the macro command that sets it.
    QString ProgramDir;     // folder of the program file, with trailing "/"
    QString ComputerName;   // GetLocalComputerName
    QString UserName;       // GetWindowsUserName: the account's name without its domain
    QString UserDomain;     // GetUserDomainName
    QString DomainUserName; // UserDomain + "\" + UserName, or UserName without a domain

    // Reads the five values above from the system.
    void InitializeUserGlobals();
    // Sets UserName, UserDomain and DomainUserName from an account name as the
    // user database gives it ("alice", "alice@example.org", "EXAMPLE\alice").
    void SetUserAccount(const QString& accountName);

    // ---- The flags of the run
    // Whether this run is the main program; the converter leaves it false. Set
    // before any archive opens: options tables created while it is set say so
    // (DBOPTION IsVXP "T"), and APPLNAME is writable only outside it.
    bool IsMainProgram = false;
    // The sorted list of known user names (the contents of "users.itm").
    QStringList UserList;
    // The character that quotes text values in SQL (admin.ini [DataBase] QuoteChar):
    // always the apostrophe, which QuoteSqlString uses whatever this holds.
    QChar QuoteChar = QLatin1Char('\'');
    // The administrator level and developer mode of this run. Their start values
    // may come from admin.ini [Developer]; the administrator login changes them.
    bool AdminLevelActive = false;
    bool DeveloperModeActive = false;
    // The internal text editor changed the text of the current internal
    // document; cleared when the document query moves to another record. The
    // full-text index then indexes the document's text again.
    bool InternalTextModified = false;
    // A document was opened through its type's command since the program was
    // last activated; the main window clears it when the program is activated again.
    bool DocumentOpened = false;

    // ---- The settings object
    // Configuration() hands out the current object; whoever holds the pointer
    // keeps that object alive, so a reload (a new object put in place) never
    // leaves a dangling reference behind. Fields are changed only in the main
    // thread; a thread that reads settings takes a copy when it starts
    // (std::make_shared<TConfiguration>(*program().Configuration())) and uses that.
    std::shared_ptr<TConfiguration> Configuration() const; // null until one is set; thread-safe
    void SetConfiguration(std::shared_ptr<TConfiguration> configuration);
    // Creates a new object that reads all stores again and puts it in place.
    std::shared_ptr<TConfiguration> RecreateConfiguration();

private:
    mutable QMutex m_configurationMutex;
    std::shared_ptr<TConfiguration> m_configuration;
};

// The program's one context.
ProgramContext& program();

// What a program tells the start-up about itself.
struct ProgramStartOptions {
    bool mainProgram = false;               // the desktop program; the converter leaves it false
    UserInterface* userInterface = nullptr; // installed when given (not owned)
};

// The start-up of each program, the desktop program and the converter alike:
// once, with the application object and before any other code of the program
// runs. Sets IsMainProgram and ProgramVersion, reads who runs the program where
// (InitializeUserGlobals), makes the private temporary folder (ProgramTempPath
// = DefaultProgramTempPath), installs the user interface and creates the settings
// object from all stores (RecreateConfiguration), which also takes QuoteChar,
// AdminLevelActive and DeveloperModeActive from admin.ini.
void InitializeProgram(const ProgramStartOptions& options);

// The version of the running program file in four dotted numbers.
QString RunningProgramVersion();

// The program's temporary folder as start-up sets it: a folder of this user's
// own in the system's temporary folder ("<temp>/Vexaro-<uid>/").
QString DefaultProgramTempPath();

// ProgramTempPath (DefaultProgramTempPath while it is empty), made when missing
// and private to the user (EnsurePrivateFolder); ends in "/". Empty when it
// cannot be made private: nothing may then be written there.
QString ProgramTempFolder();
