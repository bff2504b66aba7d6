/*
 * Holds the program-wide context and fills it at start. InitializeProgram sets the user globals,
 * then the temp folder, then the user interface, and loads the configuration last. Readers get the
 * configuration as a shared pointer under a mutex, so it can be replaced while others still use
 * the old one.
 */
#include "foundation/program/ProgramContext.h"

#include "foundation/files/PrivateFolder.h"
#include "foundation/program/SystemNames.h"
#include "foundation/settings/Configuration.h"
#include "foundation/shell/ShellTypes.h"
#include "platform/core/UserInterface.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>

#include <utility>

#include <unistd.h>

namespace {

QString programFolder() {
    // /proc/self/exe works before (and without) an application object.
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return exe.isEmpty() ? QString() : QFileInfo(exe).absolutePath() + QLatin1Char('/');
}

} // namespace

// The path must end in a backslash, since the names are appended directly: "Software\X\" gives
// "Software\X\Settings".
void ProgramContext::SetRegistryPath(const QString& path) {
    RegistryPath = path;
    RegistryPathCfg = path + QStringLiteral("Settings");
    ComponentSettingsPath = path + QStringLiteral("Component Settings\\");
}

void ProgramContext::SetProgramNames(const QString& name, const QString& suffix) {
    ProgramName = name;
    ProgramNameSuffix = suffix;
    FullProgramName = name + QLatin1Char(' ') + suffix;
}

void ProgramContext::InitializeUserGlobals() {
    ProgramDir = programFolder();
    ComputerName = GetLocalComputerName();
    SetUserAccount(accountNameOfUid(geteuid()));
}

void ProgramContext::SetUserAccount(const QString& accountName) {
    // The domain goes only into DomainUserName: "alice@example.org" and
    // "EXAMPLE\alice" both run as UserName "alice".
    UserName = userOfAccountName(accountName);
    UserDomain = accountName.isEmpty() ? QString() : domainOfAccountName(accountName);
    // Without a domain this is the bare user name, with no leading backslash.
    DomainUserName = UserDomain.isEmpty() ? UserName : UserDomain + QLatin1Char('\\') + UserName;
}

std::shared_ptr<TConfiguration> ProgramContext::Configuration() const {
    QMutexLocker lock(&m_configurationMutex);
    return m_configuration;
}

void ProgramContext::SetConfiguration(std::shared_ptr<TConfiguration> configuration) {
    // Declared outside the locked block so that it outlives the lock; a destructor that asks for
    // Configuration() would otherwise block on the mutex.
    std::shared_ptr<TConfiguration> previous;
    {
        QMutexLocker lock(&m_configurationMutex);
        previous = std::exchange(m_configuration, std::move(configuration));
    }
    // The old object, when this was its last holder, goes outside the lock.
}

// The new object is complete before it is swapped in, so other threads see the old or the new one,
// never a half-loaded one.
std::shared_ptr<TConfiguration> ProgramContext::RecreateConfiguration() {
    auto configuration = std::make_shared<TConfiguration>(true);
    SetConfiguration(configuration);
    return configuration;
}

ProgramContext& program() {
    static ProgramContext context;
    return context;
}

// ProgramName must be set before this call, because the temp path is built from it.
void InitializeProgram(const ProgramStartOptions& options) {
    ProgramContext& context = program();
    context.IsMainProgram = options.mainProgram;
    context.ProgramVersion = RunningProgramVersion();
    context.InitializeUserGlobals();
    context.ProgramTempPath = DefaultProgramTempPath();
    EnsurePrivateFolder(context.ProgramTempPath);
    if (options.userInterface)
        setUserInterface(options.userInterface);
    // Last: reading the stores uses the values above, and its errors need the seam.
    context.RecreateConfiguration();
}

// For the name "App" and user id 1000 under /tmp this gives "/tmp/App-1000/"; the id keeps users
// of one machine apart.
QString DefaultProgramTempPath() {
    return QDir::tempPath() + u'/' + program().ProgramName + u'-' + QString::number(geteuid()) +
           u'/';
}

// The folder is ensured again on each call; an empty result means it could not be, and callers
// must check for that before adding a file name.
QString ProgramTempFolder() {
    QString folder = program().ProgramTempPath;
    if (folder.isEmpty())
        folder = DefaultProgramTempPath();
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return EnsurePrivateFolder(folder) ? folder : QString();
}

QString RunningProgramVersion() {
    return GetFileVersionText(QCoreApplication::applicationFilePath(), true);
}
