#include "foundation/settings/AdminIniSchema.h"

#include "foundation/program/ProgramContext.h"
#include "foundation/settings/PasswordHash.h"

#include "platform/core/IniFile.h"

#include <QDebug>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>

namespace {

QString text(const char* latin1) {
    return QString::fromLatin1(latin1);
}

QString sectionOf(const AdminIniKey& row) {
    return text(row.section);
}

QString keyOf(const AdminIniKey& row) {
    return text(row.key);
}

// A path ending in either separator counts as ended; only "\" is added, as the
// stored values are written the Windows way.
QString withTrailingBackslash(const QString& path) {
    if (path.endsWith(QLatin1Char('\\')) || path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('\\');
}

QString dottedAtBothEnds(const QString& list) {
    if (list.isEmpty())
        return list;
    QString dotted = list;
    if (!dotted.startsWith(QLatin1Char('.')))
        dotted.prepend(QLatin1Char('.'));
    if (!dotted.endsWith(QLatin1Char('.')))
        dotted.append(QLatin1Char('.'));
    return dotted;
}

// The value is written in the system locale's format, but files travel between
// machines with different locales: both decimal separators are accepted.
double readAnyDecimal(const IniFile& ini, const QString& section, const QString& key,
                      double defaultValue) {
    const QString value = ini.readString(section, key).trimmed();
    bool ok = false;
    QLocale system = QLocale::system();
    system.setNumberOptions(QLocale::RejectGroupSeparator);
    double number = system.toDouble(value, &ok);
    if (!ok)
        number =
            QLocale::c().toDouble(QString(value).replace(QLatin1Char(','), QLatin1Char('.')), &ok);
    return ok ? number : defaultValue;
}

int readInteger(const IniFile& ini, const AdminIniKey& row, int defaultValue) {
    const int value = ini.readInteger(sectionOf(row), keyOf(row), defaultValue);
    if ((row.flags & ByteRange) && (value < 0 || value > 255))
        return defaultValue;
    return value;
}

template <class... Ts> struct overloaded : Ts... { using Ts::operator()...; };
template <class... Ts> overloaded(Ts...) -> overloaded<Ts...>; // clang 14 needs the guide

void readPlain(TConfiguration& config, const IniFile& ini, const AdminIniKey& row) {
    const QString section = sectionOf(row);
    const QString key = keyOf(row);
    std::visit(overloaded{
                   [](std::monostate) {},
                   [&](bool TConfiguration::*field) {
                       if (row.flags & Inverted)
                           config.*field = !ini.readBool(section, key, !(config.*field));
                       else
                           config.*field = ini.readBool(section, key, config.*field);
                   },
                   [&](int TConfiguration::*field) {
                       config.*field = readInteger(ini, row, config.*field);
                   },
                   [&](QString TConfiguration::*field) {
                       QString value = ini.readString(section, key, config.*field);
                       if (row.flags & LowerCase)
                           value = value.toLower();
                       if (row.flags & TrailingBackslash)
                           value = withTrailingBackslash(value);
                       config.*field = value;
                   },
                   [&](double TConfiguration::*field) {
                       config.*field = readAnyDecimal(ini, section, key, config.*field);
                   },
               },
               row.field);
}

void writePlain(TConfiguration& config, IniFile& ini, const AdminIniKey& row) {
    const QString section = sectionOf(row);
    const QString key = keyOf(row);
    std::visit(
        overloaded{
            [](std::monostate) {},
            [&](bool TConfiguration::*field) {
                const bool value = config.*field;
                ini.writeBool(section, key, (row.flags & Inverted) ? !value : value);
            },
            [&](int TConfiguration::*field) { ini.writeInteger(section, key, config.*field); },
            [&](QString TConfiguration::*field) {
                QString value = config.*field;
                if (row.flags & LowerCase)
                    value = value.toLower();
                if (row.flags & DottedList)
                    value = dottedAtBothEnds(value);
                ini.writeString(section, key, value);
            },
            [&](double TConfiguration::*field) { ini.writeFloat(section, key, config.*field); },
        },
        row.field);
}

void applyDefault(TConfiguration& config, const AdminIniKey& row) {
    std::visit(
        overloaded{
            [](std::monostate) {},
            [&](bool TConfiguration::*field) { config.*field = std::get<bool>(row.defaultValue); },
            [&](int TConfiguration::*field) { config.*field = std::get<int>(row.defaultValue); },
            [&](QString TConfiguration::*field) {
                config.*field = QString::fromUtf8(std::get<const char*>(row.defaultValue));
            },
            [&](double TConfiguration::*field) {
                config.*field = std::get<double>(row.defaultValue);
            },
        },
        row.field);
}

// name=value lines: the part before the first "=" is the key.
void writeNameValueLines(IniFile& ini, const QString& section, const QStringList& lines) {
    for (const QString& line : lines) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            ini.writeString(section, line, QString());
        else
            ini.writeString(section, line.left(equals), line.mid(equals + 1));
    }
}

void writeIndexedLines(IniFile& ini, const QString& section, const QStringList& lines) {
    for (qsizetype i = 0; i < lines.size(); ++i)
        ini.writeString(section, QString::number(i), lines.at(i));
}

// The values of every key=value line: the keys only number the lines, so a
// repeated key (or one differing only in case) is a line of its own.
QStringList valuesOf(const IniFile& ini, const QString& section) {
    QStringList values;
    const QStringList lines = ini.sectionValues(section);
    for (const QString& line : lines) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals > 0)
            values.append(line.mid(equals + 1));
    }
    return values;
}

QStringList lowerCased(QStringList lines) {
    for (QString& line : lines)
        line = line.toLower();
    return lines;
}

QString nameOfLine(const QString& line) {
    return line.section(QLatin1Char('='), 0, 0).trimmed();
}

} // namespace

// The special rules; a friend of TConfiguration for the fields it keeps private.
struct AdminIniRules {
    static void readFirstClient(TConfiguration& c, const IniFile& ini, const AdminIniKey& row) {
        c.FirstClient = ini.readBool(sectionOf(row), keyOf(row), true) && c.FirstRun;
    }
    static void writeFirstClient(TConfiguration&, IniFile& ini, const AdminIniKey& row) {
        ini.writeString(sectionOf(row), keyOf(row), QStringLiteral("0"));
    }
    static void notRead(TConfiguration&, const IniFile&, const AdminIniKey&) {}
    static void writeVersion(TConfiguration&, IniFile& ini, const AdminIniKey& row) {
        ini.writeString(sectionOf(row), keyOf(row), program().ProgramVersion);
    }
    // Only the apostrophe quotes text values on both engines: SQLite reads "…"
    // as a column name where such a column exists, so NAME = "NAME" would
    // match every row. Any other setting is logged and read as the apostrophe.
    static void readQuoteChar(TConfiguration&, const IniFile& ini, const AdminIniKey& row) {
        const QString value = ini.readString(sectionOf(row), keyOf(row));
        program().QuoteChar = QLatin1Char('\'');
        if (!value.isEmpty() && value.front() != QLatin1Char('\''))
            qWarning().noquote() << QStringLiteral(
                                        "ReadAdminIni: [%1] %2=%3 wird nicht verwendet; Texte in "
                                        "SQL werden immer mit ' begrenzt.")
                                        .arg(sectionOf(row), keyOf(row), value);
    }
    static void readCursorSetting(TConfiguration& c, const IniFile& ini, const AdminIniKey& row) {
        if (ini.valueExists(sectionOf(row), keyOf(row)))
            c.DataBaseCursorSettings = true;
    }
    static void readIgnoreDigits(TConfiguration& c, const IniFile& ini, const AdminIniKey& row) {
        c.SetFtiIgnoreDigits(ini.readBool(sectionOf(row), keyOf(row), c.IgnoreDigits));
    }
    static void readDefaultForExistingFile(TConfiguration& c, const IniFile& ini,
                                           const AdminIniKey& row) {
        c.DefaultForExistingFile = !c.AllowEditFilename && ini.readBool(sectionOf(row), keyOf(row),
                                                                        c.DefaultForExistingFile);
    }
    static void readWebFileHandling(TConfiguration& c, const IniFile& ini, const AdminIniKey& row) {
        c.WebFileHandling = readInteger(ini, row, 1);
    }
    static void readBrowserDDE(TConfiguration& c, const IniFile& ini, const AdminIniKey& row) {
        const QString browser = ini.readString(sectionOf(row), keyOf(row));
        if (!browser.isEmpty() && !c.BrowserList.contains(browser))
            c.BrowserList.append(browser);
    }
    static void readLikeShowDlgSendTo(TConfiguration& c, const IniFile& ini,
                                      const AdminIniKey& row) {
        c.*std::get<bool TConfiguration::*>(row.field) =
            ini.readBool(sectionOf(row), keyOf(row), c.ShowDlgSendTo);
    }
    static void readFaxMode(TConfiguration& c, const IniFile& ini, const AdminIniKey& row) {
        c.Mode = readInteger(ini, row, 0);
    }
    static void readCreateTodo(TConfiguration& c, const IniFile& ini, const AdminIniKey& row) {
        c.CreateTodo = ini.readBool(sectionOf(row), keyOf(row), c.CreateTodo) && !c.ShowDlgFax;
    }
    static void readAdminPass(TConfiguration& c, const IniFile& ini, const AdminIniKey& row) {
        c.m_adminPass = ini.readString(sectionOf(row), keyOf(row), c.m_adminPass);
    }
    // A value of an earlier version (scrambled) is replaced by the hash form.
    static void writeAdminPass(TConfiguration& c, IniFile& ini, const AdminIniKey& row) {
        if (!c.m_adminPass.isEmpty() && !IsPasswordHash(c.m_adminPass)) {
            const QString hash =
                HashPassword(PasswordCaseFolded(UnscramblePassword(c.m_adminPass)));
            if (hash.isEmpty())
                throw EAdminIniError(QStringLiteral("Das Administrator-Passwort konnte nicht "
                                                    "verschlüsselt werden."));
            c.m_adminPass = hash;
        }
        ini.writeString(sectionOf(row), keyOf(row), c.m_adminPass);
    }
    static void readDeveloperMode(TConfiguration&, const IniFile& ini, const AdminIniKey& row) {
        program().DeveloperModeActive =
            ini.readBool(sectionOf(row), keyOf(row), program().DeveloperModeActive);
    }
    static void readAdminLevel(TConfiguration&, const IniFile& ini, const AdminIniKey& row) {
        program().AdminLevelActive =
            ini.readBool(sectionOf(row), keyOf(row), program().AdminLevelActive);
    }
    // Only the hash form counts; anything else leaves the suffix as it was.
    static void readPasswordSuffix(TConfiguration& c, const IniFile& ini, const AdminIniKey& row) {
        const QString value = ini.readString(sectionOf(row), keyOf(row), c.DeveloperPasswordSuffix);
        if (value.isEmpty() || IsPasswordHash(value))
            c.DeveloperPasswordSuffix = value;
    }
    static void writePasswordSuffix(TConfiguration& c, IniFile& ini, const AdminIniKey& row) {
        ini.writeString(sectionOf(row), keyOf(row), c.DeveloperPasswordSuffix);
    }
};

bool AdminIniKey::grantsRights() const {
    const QString name = text(section);
    return name.compare(QLatin1String("Secure"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("Developer"), Qt::CaseInsensitive) == 0;
}

const std::vector<AdminIniKey>& AdminIniKeys() {
    using T = TConfiguration;
    using R = AdminIniRules;
    const unsigned W = Written;
    static const std::vector<AdminIniKey> keys = {
        {"Install", "FirstClient", {}, {}, W, R::readFirstClient, R::writeFirstClient},
        {"Install", "Version", {}, {}, W, R::notRead, R::writeVersion},

        {"DataBase", "Protocol", &T::Protocol, false, W},
        {"DataBase", "ShowDocCount", &T::ShowDocCount, true, W},
        {"DataBase", "NoUppercase", &T::NoUppercase, false, W},
        {"DataBase", "LoadAllRecords", &T::LoadAllRecords, true, W},
        {"DataBase", "BNF_WorkAround", &T::BNF_WorkAround, false, W},
        {"DataBase", "SysChar2WildeCard", &T::SysChar2WildeCard, false, W},
        {"DataBase", "SearchOperatorOR", &T::SearchOperatorOR, "OR"},
        {"DataBase", "DefaultSearchMode", &T::DefaultSearchMode, 1, ByteRange},
        {"DataBase", "QuoteChar", {}, {}, 0, R::readQuoteChar},
        {"DataBase", "CursorLocation", {}, {}, 0, R::readCursorSetting},
        {"DataBase", "CursorType", {}, {}, 0, R::readCursorSetting},
        {"DataBase", "LockType", {}, {}, 0, R::readCursorSetting},
        {"DataBase", "CacheSize", {}, {}, 0, R::readCursorSetting},

        {"FullTextIndex", "DuvuvoZazudar", &T::DuvuvoZazudar, false, W},
        {"FullTextIndex", "CreateMode", &T::CreateMode, 2, W | ByteRange},
        {"FullTextIndex", "IgnoreDigits", &T::IgnoreDigits, true, W, R::readIgnoreDigits},
        {"FullTextIndex", "IgnoreLength", &T::IgnoreLength, 2, W},
        {"FullTextIndex", "FileTypes", &T::FileTypes,
         ".doc.eml.htm.html.msg.pdf.rtf.txt.sxc.sxd.sxi.sxw.xls.", W | DottedList},
        {"FullTextIndex", "MaxFileSize", &T::MaxFileSize, 2, W},
        {"FullTextIndex", "OleToTxt", &T::OleToTxt, true},
        {"FullTextIndex", "UpdateOnActivate", &T::UpdateOnActivate, true},
        {"FullTextIndex", "SearchLike", &T::SearchLike, true},
        {"FullTextIndex", "DeleteVxftiFile", &T::DeleteVxftiFile, true},
        {"FullTextIndex", "UseSearchWords", &T::UseSearchWords, false},

        {"Optimize", "ShowIcon", &T::ShowIcon, true, W},
        {"Optimize", "EnableAct", &T::EnableAct, true, W},
        {"Optimize", "PrjPreselect", &T::PrjPreselect, false, W},
        {"Optimize", "AllowAllProjects", &T::AllowAllProjects, true, W},
        {"Optimize", "DocUpdateEditDate", &T::DocUpdateEditDate, true, W},

        {"View", "DropDownCount", &T::DropDownCount, 8, W},
        {"View", "MenuAssociateFiles", &T::MenuAssociateFiles, false},

        {"Admin", "ErrorMessage", &T::ErrorMessage, "", W},

        {"Document", "DefaultFilePath", &T::DefaultFilePath,
         "{OS:MyFiles}\\Dokumente\\{Doc:Project}\\", W | TrailingBackslash},
        {"Document", "DefaultFileName", &T::DefaultFileName, "{Doc:Name,Validate}", W},
        {"Document", "DocVersFileName", &T::DocVersFileName,
         "{Doc:FileName,FilePath}{Doc:FileName,Name}_Vers{DocVers:DocVers}.{Doc:FileName,FileExt}",
         W},
        {"Document", "CmdFileNameEx", &T::CmdFileNameEx, ""},
        {"Document", "AllowEditFilename", &T::AllowEditFilename, true, W},
        {"Document", "DefaultForExistingFile", &T::DefaultForExistingFile, false, W,
         R::readDefaultForExistingFile},
        {"Document", "DocTypeIgnoreDFEF", &T::DocTypeIgnoreDFEF, "", W},
        {"Document", "ConfirmExistingFile", &T::ConfirmExistingFile, true, W},
        {"Document", "CreateDocNumber", &T::CreateDocNumber, true, W},
        {"Document", "AllowEditDocNumber", &T::AllowEditDocNumber, true, W},
        {"Document", "MenuCreateDocNumber", &T::MenuCreateDocNumber, "", W},
        {"Document", "DefaultDocNumber", &T::DefaultDocNumber, "{Doc:DocID}", W},
        {"Document", "PrevCreateOle", &T::PrevCreateOle, false, W},
        {"Document", "UseSystemPopupMenu", &T::UseSystemPopupMenu, false},
        {"Document", "WarningExecuteCount", &T::WarningExecuteCount, 15},
        {"Document", "AcroPdfShowToolbar", &T::AcroPdfShowToolbar, false},
        {"Document", "WebFileHandling", &T::WebFileHandling, 1, ByteRange, R::readWebFileHandling},

        {"ArchDoc", "FilePath", &T::ArchDocFilePath,
         "{OS:MyFiles}\\Archivierte Dokumente\\{Doc:Project}\\", W | TrailingBackslash},
        {"ArchDoc", "FileCompress", &T::FileCompress, true, W},

        {"PrintEx", "UsePrintEx", &T::UsePrintEx, false},

        {"eMail", "FieldFrom", &T::FieldFrom, "", W},
        {"eMail", "FieldTo", &T::FieldTo, "", W},
        {"eMail", "FieldSubject", &T::FieldSubject, "NAME", W},
        {"eMail", "FieldBody", &T::FieldBody, "", W},
        {"eMail", "FieldClient", &T::FieldClient, "", W},
        {"eMail", "FieldMailer", &T::FieldMailer, "", W},
        {"eMail", "WaitAfterSent", &T::WaitAfterSent, 0},

        {"Import", "BrowserDDE", {}, {}, 0, R::readBrowserDDE},
        {"Import", "BrowserEditClass", &T::BrowserEditClass, "Edit"},
        {"Import", "ShowDlgDnD", &T::ShowDlgDnD, false, W},
        {"Import", "ShowDlgCapture", &T::ShowDlgCapture, true, W},
        {"Import", "ShowDlgDirWatch", &T::ShowDlgDirWatch, true, W},
        {"Import", "ShowDlgSendTo", &T::ShowDlgSendTo, true, W},
        {"Import", "ShowDlgDocScanner", &T::ShowDlgDocScanner, true, 0, R::readLikeShowDlgSendTo},
        {"Import", "ShowDlgFax", &T::ShowDlgFax, true, 0, R::readLikeShowDlgSendTo},
        {"Import", "SoundFile", &T::SoundFile, "", W},
        {"Import", "IgnoreExt", &T::IgnoreExt, "", W | LowerCase},
        {"Import", "TimerInterval", &T::TimerInterval, 2000},

        {"DirWatch", "FileOperation", &T::FileOperation, 2, W | ByteRange},
        {"DirWatch", "Watch", &T::Watch, false, W},
        {"DirWatch", "PathPersonal", &T::PathPersonal, true, W},
        {"DirWatch", "Path", &T::DirWatchPath, "", W | TrailingBackslash},
        {"DirWatch", "WatchSubTrees", &T::WatchSubTrees, false, W},
        {"DirWatch", "DuvuvoZazudar", &T::DirWatchDuvuvoZazudar, false, W},
        {"DirWatch", "OnlyOwnerFiles", &T::OnlyOwnerFiles, false, W},
        {"DirWatch", "AcceptorMachines", &T::AcceptorMachines, "", W},
        {"DirWatch", "AllowCancel", &T::DirWatchAllowCancel, true},
        {"DirWatch", "ExecMacroExt", &T::ExecMacroExt, "", W | LowerCase},
        {"DirWatch", "MaxFileListCount", &T::MaxFileListCount, 40},
        {"DirWatch", "MaxIgnoredFiles", &T::MaxIgnoredFiles, 40},
        {"DirWatch", "WorkTime", &T::WorkTime, -1.0, W},

        {"ImportFax", "Mode", &T::Mode, 0, W | ByteRange, R::readFaxMode},
        {"ImportFax", "TimerInterval", &T::FaxTimerInterval, 120000},
        {"ImportFax", "SourceFileMask", &T::SourceFileMask, "", W},
        {"ImportFax", "UserOrComputer", &T::UserOrComputer, "", W},
        {"ImportFax", "CreateTodo", &T::CreateTodo, false, W, R::readCreateTodo},
        {"ImportFax", "AllowCancel", &T::FaxAllowCancel, true},

        {"Secure", "OnlyWinUser", &T::OnlyWinUser, false, W},
        {"Secure", "EditUserName", &T::NoEditUserName, true, Inverted},
        {"Secure", "DefineAccessRights", &T::DefineAccessRights, true},
        {"Secure", "DisallowEditAll", &T::AllowEditAll, true, W | Inverted},
        {"Secure", "DisallowDeleteAll", &T::AllowDeleteAll, true, W | Inverted},
        {"Secure", "DisallowDeleteFile", &T::AllowDeleteFile, true, W | Inverted},
        {"Secure", "AdminPass", {}, {}, W, R::readAdminPass, R::writeAdminPass},
        {"Secure", "AllowOwnerToUnlock", &T::AllowOwnerToUnlock, true},

        {"ToDo", "TimerInterval", &T::TodoTimerInterval, 60000},
        {"ToDo", "TimerFistInterval", &T::TimerFistInterval, 10000},
        {"ToDo", "RemindSoundFile", &T::RemindSoundFile, ""},

        {"Developer", "KorbLinse", {}, {}, 0, R::readDeveloperMode},
        {"Developer", "AdminActive", {}, {}, 0, R::readAdminLevel},
        {"Developer", "PasswordSuffix", {}, {}, W, R::readPasswordSuffix, R::writePasswordSuffix},

        {"V7", "Active", &T::V7Active, false},
        {"V7", "MultiSelectCombos", &T::MultiSelectCombos, false},
    };
    return keys;
}

const std::vector<AdminIniLineSection>& AdminIniLineSections() {
    static const std::vector<AdminIniLineSection> sections = {
        {"ImportDefaultFields", true},     {"ImportFilter", true},
        {"ImportFaxDefaultFields", true},  {"DirWatchDirList", true},
        {"ProtectedActions", true},        {"LockedDocuments", false},
        {"ExtensionCompatibility", false},
    };
    return sections;
}

// ---- TConfiguration's admin.ini routines

namespace {

const QStringList defaultImportDefaultFields = {
    QStringLiteral("Name={Source:Name}"), QStringLiteral("Project={Source:DirPart,2,100}"),
    QStringLiteral("State=Normal"), QStringLiteral("CATEGORY=Datenübernahme")};
const QStringList defaultImportFilter = {QStringLiteral("~*"), QStringLiteral("backup*"),
                                         QStringLiteral("sicherungskopie von*"),
                                         QStringLiteral("*_copy*"), QStringLiteral("*_vers*")};
const QStringList defaultBrowserList = {QStringLiteral("iexplore"),  QStringLiteral("netscape"),
                                        QStringLiteral("netscape6"), QStringLiteral("Firefox"),
                                        QStringLiteral("mozilla"),   QStringLiteral("opera")};

QStringList sortedFolders(QStringList folders) {
    folders.sort(Qt::CaseInsensitive);
    folders.removeDuplicates();
    return folders;
}

// Adds the entries for names the list does not hold yet; existing entries stay.
void addNewNames(QStringList& list, const QStringList& lines) {
    for (const QString& line : lines) {
        const QString name = nameOfLine(line);
        const bool known = std::any_of(list.cbegin(), list.cend(), [&name](const QString& entry) {
            return nameOfLine(entry).compare(name, Qt::CaseInsensitive) == 0;
        });
        if (!known)
            list.append(line);
    }
}

} // namespace

void TConfiguration::SetAdminIniDefaults() {
    for (const AdminIniKey& row : AdminIniKeys())
        applyDefault(*this, row);
    m_adminPass.clear();
    DeveloperPasswordSuffix.clear();
    FirstClient = true;
    DataBaseCursorSettings = false;
    BrowserList = defaultBrowserList;
    RebuildFtiWordChars();

    ImportDefaultFields = defaultImportDefaultFields;
    ImportFilter = defaultImportFilter;
    ImportFaxDefaultFields.reset();
    DirWatchDirList.clear();
    ProtectedActions.clear();
    LockedDocuments.clear();
    ExtensionCompatibility = {QStringLiteral(".tif=.001")};
}

void TConfiguration::ReadAdminIni(const IniFile* ini) {
    if (ini) {
        ReadAdminIniFrom(*ini, false);
        return;
    }
    IniFile file(nativeAdminIniFile());
    if (!QFileInfo::exists(file.fileName()) || !file.load()) {
        SetAdminIniDefaults();
        return;
    }
    ReadAdminIniFrom(file, false);
}

void TConfiguration::ApplyArchiveOptions(const IniFile& options) {
    ReadAdminIniFrom(options, true);
}

void TConfiguration::ReadAdminIniFrom(const IniFile& ini, bool archiveOptions) {
    for (const AdminIniKey& row : AdminIniKeys()) {
        if (archiveOptions && row.grantsRights())
            continue;
        if (row.read)
            row.read(*this, ini, row);
        else
            readPlain(*this, ini, row);
    }
    ReadLineSections(ini, archiveOptions);
}

// An archive's options hold only what the archive sets: a list section it does
// not carry keeps the administrator's list.
void TConfiguration::ReadLineSections(const IniFile& ini, bool archiveOptions) {
    auto present = [&ini](const char* section) { return ini.sectionExists(text(section)); };
    const bool readAlways = !archiveOptions;

    if (readAlways || present("ImportDefaultFields"))
        ImportDefaultFields = ini.sectionValues(QStringLiteral("ImportDefaultFields"));
    if (present("ImportFilter"))
        ImportFilter = valuesOf(ini, QStringLiteral("ImportFilter"));
    if (Mode == 0)
        ImportFaxDefaultFields.reset();
    else if (readAlways || present("ImportFaxDefaultFields") || !ImportFaxDefaultFields)
        ImportFaxDefaultFields = ini.sectionValues(QStringLiteral("ImportFaxDefaultFields"));
    if (readAlways || present("DirWatchDirList"))
        DirWatchDirList = sortedFolders(valuesOf(ini, QStringLiteral("DirWatchDirList")));
    if (present("ProtectedActions")) {
        const QStringList lines = ini.sectionValues(QStringLiteral("ProtectedActions"));
        // An archive may protect more actions, never lift a protection.
        if (archiveOptions)
            addNewNames(ProtectedActions, lines);
        else
            ProtectedActions = lines;
    }
    if (present("LockedDocuments"))
        LockedDocuments = lowerCased(ini.sectionValues(QStringLiteral("LockedDocuments")));
    if (present("ExtensionCompatibility"))
        ExtensionCompatibility = ini.sectionValues(QStringLiteral("ExtensionCompatibility"));
}

void TConfiguration::WriteLineSections(IniFile& ini) const {
    const QString importDefaultFields = QStringLiteral("ImportDefaultFields");
    ini.eraseSection(importDefaultFields);
    writeNameValueLines(ini, importDefaultFields, ImportDefaultFields);

    const QString importFilter = QStringLiteral("ImportFilter");
    ini.eraseSection(importFilter);
    writeIndexedLines(ini, importFilter, ImportFilter);

    if (ImportFaxDefaultFields)
        writeNameValueLines(ini, QStringLiteral("ImportFaxDefaultFields"), *ImportFaxDefaultFields);

    const QString dirWatchDirList = QStringLiteral("DirWatchDirList");
    ini.eraseSection(dirWatchDirList);
    writeIndexedLines(ini, dirWatchDirList, DirWatchDirList);

    const QString protectedActions = QStringLiteral("ProtectedActions");
    ini.eraseSection(protectedActions);
    writeNameValueLines(ini, protectedActions, ProtectedActions);
}

namespace {

QString cannotWriteText(const QString& fileName) {
    return QStringLiteral("In \"%1\" konnte nicht geschrieben werden.").arg(fileName);
}

// Loads the file when it exists; a file that exists but cannot be read must not
// be replaced by a file holding only what the program knows.
void loadForUpdate(IniFile& ini) {
    if (QFileInfo::exists(ini.fileName()) && !ini.load())
        throw EAdminIniError(cannotWriteText(ini.fileName()));
}

} // namespace

void TConfiguration::WriteAdminIni() {
    IniFile ini;
    ini.setFileName(nativeAdminIniFile());
    loadForUpdate(ini);

    // A step that fails must not cost the other keys their save: the first
    // failure is raised after it, later ones are logged. Anything that is not
    // ours propagates at once.
    std::exception_ptr failure;
    auto step = [&failure](auto&& action) {
        try {
            action();
        } catch (const Exception& error) {
            if (failure)
                qWarning().noquote() << "WriteAdminIni:" << error.message();
            else
                failure = std::current_exception();
        }
    };
    for (const AdminIniKey& row : AdminIniKeys()) {
        if (!row.written())
            continue;
        step([&] {
            if (row.write)
                row.write(*this, ini, row);
            else
                writePlain(*this, ini, row);
        });
    }
    step([&] { WriteLineSections(ini); });

    if (!ini.save())
        throw EAdminIniError(cannotWriteText(ini.fileName()));
    if (failure)
        std::rethrow_exception(failure);
}

bool TConfiguration::WriteAdminIniValue(const QString& section, const QString& key,
                                        const QString& value) {
    IniFile ini;
    ini.setFileName(nativeAdminIniFile());
    if (QFileInfo::exists(ini.fileName()) && !ini.load())
        return false;
    ini.writeString(section, key, value);
    return ini.save();
}
