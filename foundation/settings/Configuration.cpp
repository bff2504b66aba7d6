#include "foundation/settings/Configuration.h"

#include "foundation/files/VxFileUtil.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/AdminIniSchema.h"
#include "foundation/settings/PasswordHash.h"
#include "foundation/settings/RegTool.h"
#include "foundation/shell/SpecialFolders.h"
#include "foundation/text/CommaText.h"

#include "platform/core/IniFile.h"
#include "platform/core/LegacyText.h"
#include "platform/core/NativePath.h"
#include "platform/core/Registry.h"
#include "platform/core/SharedFolderFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// ---- Registry

Registry openSettingsKey(RootKey root, bool& found) {
    Registry registry(RegAccess::Read);
    registry.setRootKey(root);
    found = registry.openKeyReadOnly(program().RegistryPathCfg);
    return registry;
}

QString programFolder() {
    return program().ProgramDir.isEmpty()
               ? QCoreApplication::applicationDirPath() + QLatin1Char('/')
               : program().ProgramDir;
}

QString defaultMenuBackground() {
    const QString image = programFolder() + QStringLiteral("menu.bmp");
    return QFileInfo::exists(image) ? image : QString();
}

// ---- Word list

QStringList linesOf(const QString& text) {
    QString unified = text;
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = unified.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the break at the end of the last line starts no new one
    return lines;
}

constexpr unsigned char umlautsAndSharpS[] = {196, 214, 220, 223, 228, 246, 252};

constexpr int scrambleOffset = 3;

QString commonFilesPathNow() {
    const std::shared_ptr<TConfiguration> configuration = program().Configuration();
    return configuration ? configuration->CommonFilesPath : DefaultCommonFilesPath();
}

} // namespace

TConfiguration::TConfiguration(bool readStores) {
    SetDefaults();
    if (!readStores)
        return;
    ReadMachineSettings();
    AdminIniFile = CommonFilesPath + QStringLiteral("admin.ini");
    if (QFileInfo::exists(nativeAdminIniFile()))
        ReadAdminIni();
    ReadUserSettings();
    LoadFtiWordList();
}

void TConfiguration::SetDefaults() {
    FirstRun = true;
    CommonFilesPath = DefaultCommonFilesPath();
    DocDataBase.clear();
    ApplDataBase.clear();
    OpenLastDB = true;
    AutoCAD = false;
    MegaCAD = false;

    ShowHint = true;
    HintShortCuts = true;
    LastOpenedDocDB.clear();
    LastOpenedApplDB.clear();
    LastOpenedDBs.clear();
    MenuLargeImages = false;
    MenuShowCaption = false;
    MenuAutoGray = false;
    MenuStyle = 3;
    MenuBckgrndImage = defaultMenuBackground();
    MenuAnimations = 0;
    MenuShowRecentFirst = false;
    UseSystemFont = true;
    MenuFont.clear();
    FormFont.clear();
    // Formed from the built-in folder: a configured CommonFilesPath does not move it.
    LayoutFile = CommonFilesPath + QStringLiteral("Layouts\\Layout.lay");

    AdminIniFile = CommonFilesPath + QStringLiteral("admin.ini");
    UserSettingsFound = false;
    ShowErrorToFile.clear();
    BarCustomizing = 2;
    FtiWordListFile.clear();
    FtiWordList = QStringLiteral(".");
    m_ftiWords.clear();

    SetAdminIniDefaults();
}

void TConfiguration::ReadMachineSettings() {
    bool found = false;
    const Registry registry = openSettingsKey(RootKey::LocalMachine, found);
    if (!found) {
        FirstRun = true;
        return;
    }
    FirstRun = RegReadStringDef(registry, QStringLiteral("Initialize"), QString())
                   .compare(QLatin1String("FirstRun"), Qt::CaseInsensitive) == 0;
    CommonFilesPath =
        RegReadStringDef(registry, QStringLiteral("CommonFilesPath"), CommonFilesPath);
    DocDataBase = RegReadStringDef(registry, QStringLiteral("DocDataBase"), DocDataBase);
    ApplDataBase = RegReadStringDef(registry, QStringLiteral("ApplDataBase"), ApplDataBase);
    OpenLastDB = RegReadBoolDef(registry, QStringLiteral("OpenLastDB"), OpenLastDB);
    AutoCAD = RegReadBoolDef(registry, QStringLiteral("AutoCAD"), AutoCAD);
    MegaCAD = RegReadBoolDef(registry, QStringLiteral("MegaCAD"), MegaCAD);
}

bool TConfiguration::WriteMachineSettings() const {
    try {
        Registry registry(RegAccess::All);
        registry.setRootKey(RootKey::LocalMachine);
        if (!registry.openKey(program().RegistryPath, true))
            return false;
        registry.writeString(QStringLiteral("ExeName"), QCoreApplication::applicationFilePath());
        registry.writeString(QStringLiteral("Path"), programFolder());
        registry.writeString(QStringLiteral("CurrentVersion"), program().ProgramVersion);
        registry.closeKey();
        if (!registry.openKey(program().RegistryPathCfg, true))
            return false;
        registry.writeString(QStringLiteral("Initialize"), QString());
        registry.writeString(QStringLiteral("CommonFilesPath"), CommonFilesPath);
        registry.writeString(QStringLiteral("DocDataBase"), DocDataBase);
        registry.writeString(QStringLiteral("ApplDataBase"), ApplDataBase);
        registry.writeBool(QStringLiteral("OpenLastDB"), OpenLastDB);
        registry.writeBool(QStringLiteral("AutoCAD"), AutoCAD);
        registry.writeBool(QStringLiteral("MegaCAD"), MegaCAD);
        return true;
    } catch (const ERegistryException&) {
        return false;
    }
}

void TConfiguration::ReadUserSettings() {
    bool found = false;
    const Registry registry = openSettingsKey(RootKey::CurrentUser, found);
    UserSettingsFound = found;
    if (!found)
        return;
    ShowHint = RegReadBoolDef(registry, QStringLiteral("ShowHint"), ShowHint);
    HintShortCuts = RegReadBoolDef(registry, QStringLiteral("HintShortCuts"), HintShortCuts);
    LastOpenedDocDB =
        RegReadStringDef(registry, QStringLiteral("LastOpenedDocDB"), LastOpenedDocDB);
    LastOpenedApplDB =
        RegReadStringDef(registry, QStringLiteral("LastOpenedApplDB"), LastOpenedApplDB);
    if (registry.valueExists(QStringLiteral("LastOpenedDBs")))
        LastOpenedDBs =
            fromCommaText(RegReadStringDef(registry, QStringLiteral("LastOpenedDBs"), QString()));
    MenuLargeImages = RegReadBoolDef(registry, QStringLiteral("MenuLargeImages"), MenuLargeImages);
    MenuShowCaption = RegReadBoolDef(registry, QStringLiteral("MenuShowCaption"), MenuShowCaption);
    MenuAutoGray = RegReadBoolDef(registry, QStringLiteral("MenuAutoGray"), MenuAutoGray);
    MenuStyle = RegReadIntegerDef(registry, QStringLiteral("MenuStyle"), MenuStyle);
    MenuBckgrndImage =
        RegReadStringDef(registry, QStringLiteral("MenuBckgrndImage"), MenuBckgrndImage);
    MenuAnimations = RegReadIntegerDef(registry, QStringLiteral("MenuAnimations"), 0);
    MenuShowRecentFirst =
        RegReadBoolDef(registry, QStringLiteral("MenuShowRecentFirst"), MenuShowRecentFirst);
    UseSystemFont = RegReadBoolDef(registry, QStringLiteral("UseSystemFont"), UseSystemFont);
    MenuFont = RegReadStringDef(registry, QStringLiteral("MenuFont"), MenuFont);
    FormFont = RegReadStringDef(registry, QStringLiteral("FormFont"), FormFont);
    LayoutFile = RegReadStringDef(registry, QStringLiteral("LayoutFile"), LayoutFile);
}

bool TConfiguration::WriteUserSettings() const {
    try {
        Registry registry(RegAccess::All);
        registry.setRootKey(RootKey::CurrentUser);
        if (!registry.openKey(program().RegistryPathCfg, true))
            return false;
        registry.writeBool(QStringLiteral("ShowHint"), ShowHint);
        registry.writeBool(QStringLiteral("HintShortCuts"), HintShortCuts);
        registry.writeString(QStringLiteral("LastOpenedDocDB"), LastOpenedDocDB);
        registry.writeString(QStringLiteral("LastOpenedApplDB"), LastOpenedApplDB);
        registry.writeString(QStringLiteral("LastOpenedDBs"), toCommaText(LastOpenedDBs));
        registry.writeBool(QStringLiteral("MenuLargeImages"), MenuLargeImages);
        registry.writeBool(QStringLiteral("MenuShowCaption"), MenuShowCaption);
        registry.writeBool(QStringLiteral("MenuAutoGray"), MenuAutoGray);
        registry.writeInteger(QStringLiteral("MenuStyle"), MenuStyle);
        registry.writeString(QStringLiteral("MenuBckgrndImage"), MenuBckgrndImage);
        registry.writeInteger(QStringLiteral("MenuAnimations"), MenuAnimations);
        registry.writeBool(QStringLiteral("MenuShowRecentFirst"), MenuShowRecentFirst);
        registry.writeBool(QStringLiteral("UseSystemFont"), UseSystemFont);
        registry.writeString(QStringLiteral("MenuFont"), MenuFont);
        registry.writeString(QStringLiteral("FormFont"), FormFont);
        registry.writeString(QStringLiteral("LayoutFile"), LayoutFile);
        return true;
    } catch (const ERegistryException&) {
        return false;
    }
}

QString TConfiguration::nativeAdminIniFile() const {
    return toNativePath(AdminIniFile);
}

// ---- Full-text word list and letters

void TConfiguration::SetFtiIgnoreDigits(bool value) {
    if (value == IgnoreDigits)
        return;
    IgnoreDigits = value;
    RebuildFtiWordChars();
}

void TConfiguration::RebuildFtiWordChars() {
    FtiWordChars.fill(false);
    for (int c = 'A'; c <= 'Z'; ++c)
        FtiWordChars[c] = true;
    for (int c = 'a'; c <= 'z'; ++c)
        FtiWordChars[c] = true;
    for (unsigned char c : umlautsAndSharpS)
        FtiWordChars[c] = true;
    if (!IgnoreDigits) {
        for (int c = '0'; c <= '9'; ++c)
            FtiWordChars[c] = true;
    }
}

bool TConfiguration::IsFtiWordChar(QChar c) const {
    // The letters of the set have the same numbers in Unicode and in code page 1252.
    return c.unicode() < FtiWordChars.size() && FtiWordChars[c.unicode()];
}

void TConfiguration::LoadFtiWordList() {
    FtiWordListFile = CommonFilesPath + (UseSearchWords ? QStringLiteral("searchword.lst")
                                                        : QStringLiteral("stopword.lst"));
    FtiWordList = QStringLiteral(".");
    m_ftiWords.clear();
    QFile file(toNativePath(FtiWordListFile));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QStringList lines = linesOf(decodeLegacyText(file.readAll()).text);
    for (const QString& line : lines)
        FtiWordList += line + QLatin1Char('.');
    const QStringList words = FtiWordList.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    m_ftiWords = QSet<QString>(words.cbegin(), words.cend());
}

bool TConfiguration::IsFtiListedWord(const QString& word) const {
    // Words that hold a dot or are empty span entries of the text: only the text answers.
    if (word.isEmpty() || word.contains(QLatin1Char('.')))
        return FtiWordList.contains(QLatin1Char('.') + word + QLatin1Char('.'));
    return m_ftiWords.contains(word);
}

// ---- Administrator password and developer suffix

void TConfiguration::SetAdminPass(const QString& text) {
    if (text.isEmpty()) {
        m_adminPass.clear();
        return;
    }
    const QString hash = HashPassword(PasswordCaseFolded(text));
    if (hash.isEmpty())
        throw EAdminIniError(
            QStringLiteral("Das Administrator-Passwort konnte nicht verschlüsselt werden."));
    m_adminPass = hash;
}

bool TConfiguration::CheckAdminPass(const QString& text) const {
    if (m_adminPass.isEmpty())
        return text.isEmpty();
    if (IsPasswordHash(m_adminPass))
        return VerifyPassword(PasswordCaseFolded(text), m_adminPass);
    // Stored by an earlier version in the scrambled form.
    return PasswordCaseFolded(text) == PasswordCaseFolded(UnscramblePassword(m_adminPass));
}

void TConfiguration::SetDeveloperPasswordSuffix(const QString& suffix) {
    if (suffix.isEmpty()) {
        DeveloperPasswordSuffix.clear();
        return;
    }
    if (suffix.size() > MaxDeveloperSuffixLength)
        throw EAdminIniError(QStringLiteral("Das Entwickler-Passwort darf höchstens %1 Zeichen "
                                            "lang sein.")
                                 .arg(MaxDeveloperSuffixLength));
    const QString hash = HashPassword(PasswordCaseFolded(suffix));
    if (hash.isEmpty())
        throw EAdminIniError(
            QStringLiteral("Das Entwickler-Passwort konnte nicht verschlüsselt werden."));
    DeveloperPasswordSuffix = hash;
}

bool TConfiguration::CheckDeveloperEntry(const QString& entry) const {
    if (!IsPasswordHash(DeveloperPasswordSuffix))
        return false;
    // The suffix's length is not stored: try its possible endings, shortest first.
    const qsizetype firstStart = qMax<qsizetype>(0, entry.size() - MaxDeveloperSuffixLength);
    for (qsizetype start = entry.size() - 1; start >= firstStart; --start) {
        if (VerifyPassword(PasswordCaseFolded(entry.mid(start)), DeveloperPasswordSuffix))
            return CheckAdminPass(entry.left(start));
    }
    return false;
}

// ---- Shared folders and files

QString DefaultCommonFilesPath() {
    return GetCommonAppDataFolder() + program().FullProgramName + QLatin1Char('/');
}

QString ArchiveFolder() {
    return commonFilesPathNow() + QStringLiteral("Archive\\");
}

QString LayoutFolder() {
    return commonFilesPathNow() + QStringLiteral("Layouts\\");
}

QString UsersItmFile() {
    const QString folder = commonFilesPathNow();
    const QString name = folder + QStringLiteral("users.itm");
    if (!QFileInfo::exists(toNativePath(name)) && QDir(toNativePath(folder)).exists() &&
        CreateEmptyFile(toNativePath(name)))
        shareWithFolderGroup(toNativePath(name));
    return name;
}

QString AttributeIniFile() {
    return commonFilesPathNow() + QStringLiteral("Template\\Attribute.ini");
}

// ---- Password scramble of earlier versions

QString ScramblePassword(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (qsizetype i = text.size() - 1; i >= 0; --i)
        result += QChar(static_cast<char16_t>(text.at(i).unicode() + scrambleOffset));
    return result;
}

QString UnscramblePassword(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (qsizetype i = text.size() - 1; i >= 0; --i)
        result += QChar(static_cast<char16_t>(text.at(i).unicode() - scrambleOffset));
    return result;
}

// ---- Picture sizes

namespace {

// value * numerator / denominator rounded half to even, exactly: floating point
// would round 800 * 161 / 320 = 402.5 up. A zero denominator counts as a ratio
// of 1, as for a picture without width or height.
qint64 scaledExactly(qint64 value, qint64 numerator, qint64 denominator) {
    if (denominator == 0)
        return value;
    qint64 product = value * numerator;
    if (denominator < 0) {
        product = -product;
        denominator = -denominator;
    }
    const bool negative = product < 0;
    const qint64 magnitude = negative ? -product : product;
    qint64 quotient = magnitude / denominator;
    const qint64 twiceRemainder = 2 * (magnitude % denominator);
    if (twiceRemainder > denominator || (twiceRemainder == denominator && quotient % 2 != 0))
        ++quotient;
    return negative ? -quotient : quotient;
}

} // namespace

void ScaleToFit(int maxWidth, int maxHeight, int width, int height, bool enlarge, int& newWidth,
                int& newHeight) {
    if (!enlarge && width < maxWidth && height < maxHeight) {
        newWidth = width;
        newHeight = height;
        return;
    }
    qint64 fitWidth = maxWidth;
    qint64 fitHeight = maxHeight;
    if (qint64(height) - maxHeight < qint64(width) - maxWidth) {
        fitHeight = scaledExactly(maxWidth, height, width);
        if (fitHeight > maxHeight) {
            fitHeight = maxHeight;
            fitWidth = scaledExactly(maxHeight, width, height);
        }
    } else {
        fitWidth = scaledExactly(maxHeight, width, height);
        if (fitWidth > maxWidth) {
            fitWidth = maxWidth;
            fitHeight = scaledExactly(maxWidth, height, width);
        }
    }
    newWidth = int(fitWidth);
    newHeight = int(fitHeight);
}
