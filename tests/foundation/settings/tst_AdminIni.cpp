#include "foundation/program/ProgramContext.h"
#include "foundation/settings/AdminIniSchema.h"
#include "foundation/settings/Configuration.h"
#include "platform/core/IniFile.h"

#include "tests/support/TestFixtures.h"
#include "tests/support/VxTestMain.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

using vxtest::fileText;
using vxtest::writeFile;

using vxtest::iniOf;

using namespace Qt::Literals::StringLiterals;

namespace {

template <class... Ts> struct overloaded : Ts... { using Ts::operator()...; };

QString nameOf(const AdminIniKey& row) {
    return QString::fromLatin1(row.section) + u'/' + QString::fromLatin1(row.key);
}

const AdminIniKey* findRow(const QString& sectionAndKey) {
    for (const AdminIniKey& row : AdminIniKeys()) {
        if (nameOf(row).compare(sectionAndKey, Qt::CaseInsensitive) == 0)
            return &row;
    }
    return nullptr;
}

// The field behind a key, as a variant (invalid for keys that no field holds).
QVariant fieldValue(const TConfiguration& config, const AdminIniKey& row) {
    return std::visit(overloaded{
                          [](std::monostate) { return QVariant(); },
                          [&](bool TConfiguration::*field) { return QVariant(config.*field); },
                          [&](int TConfiguration::*field) { return QVariant(config.*field); },
                          [&](QString TConfiguration::*field) { return QVariant(config.*field); },
                          [&](double TConfiguration::*field) { return QVariant(config.*field); },
                      },
                      row.field);
}

QVariant fieldValue(const TConfiguration& config, const QString& sectionAndKey) {
    const AdminIniKey* row = findRow(sectionAndKey);
    return row ? fieldValue(config, *row) : QVariant();
}

// A value other than the default that survives the key's rules unchanged.
void setOtherValue(TConfiguration& config, const AdminIniKey& row) {
    const QString key = QString::fromLatin1(row.key);
    std::visit(overloaded{
                   [](std::monostate) {},
                   [&](bool TConfiguration::*field) { config.*field = !(config.*field); },
                   [&](int TConfiguration::*field) { config.*field += 7; },
                   [&](QString TConfiguration::*field) {
                       if (row.flags & DottedList)
                           config.*field = u".odt.ods."_s;
                       else if (row.flags & TrailingBackslash)
                           config.*field = u"X:\\Ablage "_s + key + u'\\';
                       else if (row.flags & LowerCase)
                           config.*field = u".wert"_s + key.toLower();
                       else
                           config.*field = u"Wert für "_s + key;
                   },
                   [&](double TConfiguration::*field) { config.*field = 7.25; },
               },
               row.field);
}

// The keys that are read but never written back.
const QStringList expectedNotWritten = {
    u"DataBase/SearchOperatorOR"_s,
    u"DataBase/DefaultSearchMode"_s,
    u"DataBase/QuoteChar"_s,
    u"DataBase/CursorLocation"_s,
    u"DataBase/CursorType"_s,
    u"DataBase/LockType"_s,
    u"DataBase/CacheSize"_s,
    u"FullTextIndex/OleToTxt"_s,
    u"FullTextIndex/UpdateOnActivate"_s,
    u"FullTextIndex/SearchLike"_s,
    u"FullTextIndex/DeleteVxftiFile"_s,
    u"FullTextIndex/UseSearchWords"_s,
    u"View/MenuAssociateFiles"_s,
    u"Document/CmdFileNameEx"_s,
    u"Document/UseSystemPopupMenu"_s,
    u"Document/WarningExecuteCount"_s,
    u"Document/AcroPdfShowToolbar"_s,
    u"Document/WebFileHandling"_s,
    u"PrintEx/UsePrintEx"_s,
    u"eMail/WaitAfterSent"_s,
    u"Import/BrowserDDE"_s,
    u"Import/BrowserEditClass"_s,
    u"Import/ShowDlgDocScanner"_s,
    u"Import/ShowDlgFax"_s,
    u"Import/TimerInterval"_s,
    u"DirWatch/AllowCancel"_s,
    u"DirWatch/MaxFileListCount"_s,
    u"DirWatch/MaxIgnoredFiles"_s,
    u"ImportFax/TimerInterval"_s,
    u"ImportFax/AllowCancel"_s,
    u"Secure/EditUserName"_s,
    u"Secure/DefineAccessRights"_s,
    u"Secure/AllowOwnerToUnlock"_s,
    u"ToDo/TimerInterval"_s,
    u"ToDo/TimerFistInterval"_s,
    u"ToDo/RemindSoundFile"_s,
    u"Developer/KorbLinse"_s,
    u"Developer/AdminActive"_s,
    u"V7/Active"_s,
    u"V7/MultiSelectCombos"_s,
};

} // namespace

class TestAdminIni : public QObject {
    Q_OBJECT

private:
    QString m_folder;
    QString adminIni() const { return m_folder + u"admin.ini"_s; }

    // An object with defaults only, reading and writing admin.ini in the test folder.
    TConfiguration freshConfiguration() const {
        TConfiguration config(false);
        config.AdminIniFile = adminIni();
        return config;
    }

    IniFile writtenFile() const {
        IniFile ini(adminIni());
        return ini;
    }

private Q_SLOTS:
    void init() {
        m_folder = vxtest::TestEnvironment::instance().root() + u"/common/"_s;
        QDir(m_folder).removeRecursively();
        QVERIFY(QDir().mkpath(m_folder));
        program().QuoteChar = u'\'';
        program().AdminLevelActive = false;
        program().DeveloperModeActive = false;
    }

    void testTableAndNotWrittenListAgree() {
        QSet<QString> notWrittenInTable;
        for (const AdminIniKey& row : AdminIniKeys()) {
            if (!row.written())
                notWrittenInTable.insert(nameOf(row));
        }
        const QSet<QString> expected(expectedNotWritten.cbegin(), expectedNotWritten.cend());
        QCOMPARE(notWrittenInTable, expected);
    }

    void testWrittenKeyRoundTrips_data() {
        QTest::addColumn<QString>("key");
        for (const AdminIniKey& row : AdminIniKeys()) {
            if (row.written() && row.field.index() != 0)
                QTest::newRow(qPrintable(nameOf(row))) << nameOf(row);
        }
    }

    void testWrittenKeyRoundTrips() {
        QFETCH(QString, key);
        const AdminIniKey& row = *findRow(key);
        TConfiguration written = freshConfiguration();
        const QVariant defaultValue = fieldValue(written, row);
        setOtherValue(written, row);
        // Keys whose reading depends on another key need that key's other value too.
        if (key == u"Document/DefaultForExistingFile"_s)
            written.AllowEditFilename = false;
        if (key == u"ImportFax/CreateTodo"_s)
            written.ShowDlgSendTo = false; // ShowDlgFax, which is not written, follows it
        const QVariant expected = fieldValue(written, row);
        QVERIFY(expected != defaultValue);
        written.WriteAdminIni();

        TConfiguration read = freshConfiguration();
        read.ReadAdminIni();
        QCOMPARE(fieldValue(read, row), expected);
    }

    void testNotWrittenKeysNeverAppear() {
        TConfiguration config = freshConfiguration();
        config.ImportFaxDefaultFields = QStringList{u"Name=Fax"_s};
        config.WriteAdminIni();
        const IniFile ini = writtenFile();
        for (const QString& name : expectedNotWritten) {
            const QString section = name.section(u'/', 0, 0);
            const QString key = name.section(u'/', 1);
            QVERIFY2(!ini.valueExists(section, key), qPrintable(name));
        }
        QVERIFY(!ini.sectionExists(u"LockedDocuments"_s));
        QVERIFY(!ini.sectionExists(u"ExtensionCompatibility"_s));
    }

    void testEveryWrittenKeyIsWritten() {
        TConfiguration config = freshConfiguration();
        config.WriteAdminIni();
        const IniFile ini = writtenFile();
        for (const AdminIniKey& row : AdminIniKeys()) {
            if (row.written())
                QVERIFY2(
                    ini.valueExists(QString::fromLatin1(row.section), QString::fromLatin1(row.key)),
                    qPrintable(nameOf(row)));
        }
    }

    void testInstallSectionIsWritten() {
        program().ProgramVersion = u"6.0.1.2"_s;
        writeFile(adminIni(), "[Install]\r\nFirstClient=1\r\n");
        TConfiguration config = freshConfiguration();
        config.WriteAdminIni();
        const IniFile ini = writtenFile();
        QCOMPARE(ini.readString(u"Install"_s, u"FirstClient"_s), u"0"_s);
        QCOMPARE(ini.readString(u"Install"_s, u"Version"_s), u"6.0.1.2"_s);
    }

    // A value read from admin.ini: the field behind the key after reading.
    void testReadingRules_data() {
        QTest::addColumn<QString>("iniText");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("expected");

        QTest::newRow("inverted DisallowDeleteAll")
            << u"[Secure]\nDisallowDeleteAll=1"_s << u"Secure/DisallowDeleteAll"_s
            << QVariant(false);
        QTest::newRow("inverted DisallowEditAll 0")
            << u"[Secure]\nDisallowEditAll=0"_s << u"Secure/DisallowEditAll"_s << QVariant(true);
        QTest::newRow("inverted EditUserName")
            << u"[Secure]\nEditUserName=1"_s << u"Secure/EditUserName"_s << QVariant(false);
        QTest::newRow("file names editable forces DefaultForExistingFile off")
            << u"[Document]\nAllowEditFilename=1\nDefaultForExistingFile=1"_s
            << u"Document/DefaultForExistingFile"_s << QVariant(false);
        QTest::newRow("file names fixed reads DefaultForExistingFile")
            << u"[Document]\nAllowEditFilename=0\nDefaultForExistingFile=1"_s
            << u"Document/DefaultForExistingFile"_s << QVariant(true);
        QTest::newRow("CreateTodo off while the fax dialog shows")
            << u"[Import]\nShowDlgFax=1\n[ImportFax]\nCreateTodo=1"_s << u"ImportFax/CreateTodo"_s
            << QVariant(false);
        QTest::newRow("CreateTodo on without fax dialog")
            << u"[Import]\nShowDlgFax=0\n[ImportFax]\nCreateTodo=1"_s << u"ImportFax/CreateTodo"_s
            << QVariant(true);
        QTest::newRow("CreateTodo off when ShowDlgFax follows ShowDlgSendTo")
            << u"[Import]\nShowDlgSendTo=1\n[ImportFax]\nCreateTodo=1"_s
            << u"ImportFax/CreateTodo"_s << QVariant(false);
        QTest::newRow("scanner dialog follows ShowDlgSendTo")
            << u"[Import]\nShowDlgSendTo=0"_s << u"Import/ShowDlgDocScanner"_s << QVariant(false);
        QTest::newRow("fax dialog follows ShowDlgSendTo")
            << u"[Import]\nShowDlgSendTo=0"_s << u"Import/ShowDlgFax"_s << QVariant(false);
        QTest::newRow("fax dialog own value wins") << u"[Import]\nShowDlgSendTo=0\nShowDlgFax=1"_s
                                                   << u"Import/ShowDlgFax"_s << QVariant(true);
        QTest::newRow("empty watch path")
            << u"[DirWatch]\nPath="_s << u"DirWatch/Path"_s << QVariant(u"\\"_s);
        QTest::newRow("missing watch path")
            << u"[DirWatch]\nWatch=1"_s << u"DirWatch/Path"_s << QVariant(u"\\"_s);
        QTest::newRow("watch path gets a backslash")
            << u"[DirWatch]\nPath=C:\\Scan"_s << u"DirWatch/Path"_s << QVariant(u"C:\\Scan\\"_s);
        QTest::newRow("watch path with slash keeps it")
            << u"[DirWatch]\nPath=/srv/scan/"_s << u"DirWatch/Path"_s << QVariant(u"/srv/scan/"_s);
        QTest::newRow("document folder gets a backslash")
            << u"[Document]\nDefaultFilePath={OS:MyFiles}\\Neu"_s << u"Document/DefaultFilePath"_s
            << QVariant(u"{OS:MyFiles}\\Neu\\"_s);
        QTest::newRow("archive folder into ArchDocFilePath")
            << u"[ArchDoc]\nFilePath=Z:\\Arch"_s << u"ArchDoc/FilePath"_s
            << QVariant(u"Z:\\Arch\\"_s);
        QTest::newRow("IgnoreExt lower-cased") << u"[Import]\nIgnoreExt=.TMP.Bak"_s
                                               << u"Import/IgnoreExt"_s << QVariant(u".tmp.bak"_s);
        QTest::newRow("ExecMacroExt lower-cased")
            << u"[DirWatch]\nExecMacroExt=.VBS"_s << u"DirWatch/ExecMacroExt"_s
            << QVariant(u".vbs"_s);
        QTest::newRow("Boolean any number but 0 is true")
            << u"[DataBase]\nProtocol=2"_s << u"DataBase/Protocol"_s << QVariant(true);
        QTest::newRow("Boolean non-number gives the default")
            << u"[DataBase]\nShowDocCount=ja"_s << u"DataBase/ShowDocCount"_s << QVariant(true);
        QTest::newRow("integer non-number gives the default")
            << u"[View]\nDropDownCount=viele"_s << u"View/DropDownCount"_s << QVariant(8);
        QTest::newRow("byte beyond 255 keeps the default")
            << u"[FullTextIndex]\nCreateMode=300"_s << u"FullTextIndex/CreateMode"_s << QVariant(2);
        QTest::newRow("WebFileHandling non-number is 1")
            << u"[Document]\nWebFileHandling=x"_s << u"Document/WebFileHandling"_s << QVariant(1);
        QTest::newRow("WorkTime with comma")
            << u"[DirWatch]\nWorkTime=7,5"_s << u"DirWatch/WorkTime"_s << QVariant(7.5);
        QTest::newRow("WorkTime with point")
            << u"[DirWatch]\nWorkTime=7.5"_s << u"DirWatch/WorkTime"_s << QVariant(7.5);
        QTest::newRow("WorkTime malformed")
            << u"[DirWatch]\nWorkTime=sieben"_s << u"DirWatch/WorkTime"_s << QVariant(-1.0);
        QTest::newRow("to-do timer into its own field")
            << u"[ToDo]\nTimerInterval=1000\n[Import]\nTimerInterval=500"_s
            << u"ToDo/TimerInterval"_s << QVariant(1000);
        QTest::newRow("fax timer into its own field")
            << u"[ImportFax]\nTimerInterval=1000\n[Import]\nTimerInterval=500"_s
            << u"ImportFax/TimerInterval"_s << QVariant(1000);
        QTest::newRow("section and key without case")
            << u"[document]\ndefaultfilename=abc"_s << u"Document/DefaultFileName"_s
            << QVariant(u"abc"_s);
    }

    void testReadingRules() {
        QFETCH(QString, iniText);
        QFETCH(QString, key);
        QFETCH(QVariant, expected);
        TConfiguration config = freshConfiguration();
        const IniFile ini = iniOf(iniText);
        config.ReadAdminIni(&ini);
        QCOMPARE(fieldValue(config, key), expected);
    }

    void testWebFileHandlingIgnoresCurrentValue() {
        TConfiguration config = freshConfiguration();
        config.WebFileHandling = 5;
        const IniFile ini = iniOf(u"[Document]\nAllowEditFilename=1"_s);
        config.ReadAdminIni(&ini);
        QCOMPARE(config.WebFileHandling, 1);
    }

    void testOtherKeysKeepCurrentValueWhenMissing() {
        TConfiguration config = freshConfiguration();
        config.DropDownCount = 20;
        const IniFile ini = iniOf(u"[View]\nMenuAssociateFiles=1"_s);
        config.ReadAdminIni(&ini);
        QCOMPARE(config.DropDownCount, 20);
        QVERIFY(config.MenuAssociateFiles);
    }

    void testWritingRules_data() {
        QTest::addColumn<QString>("fileTypes");
        QTest::addColumn<QString>("written");
        QTest::newRow("no dots") << u"doc.pdf"_s << u".doc.pdf."_s;
        QTest::newRow("dots at both ends") << u".doc.pdf."_s << u".doc.pdf."_s;
        QTest::newRow("dot in front only") << u".doc"_s << u".doc."_s;
        QTest::newRow("empty") << QString() << QString();
    }

    void testWritingRules() {
        QFETCH(QString, fileTypes);
        QFETCH(QString, written);
        TConfiguration config = freshConfiguration();
        config.FileTypes = fileTypes;
        config.IgnoreExt = u".TMP"_s;
        config.ExecMacroExt = u".VBS"_s;
        config.WriteAdminIni();
        const IniFile ini = writtenFile();
        QVERIFY(ini.valueExists(u"FullTextIndex"_s, u"FileTypes"_s));
        QCOMPARE(ini.readString(u"FullTextIndex"_s, u"FileTypes"_s), written);
        QCOMPARE(ini.readString(u"Import"_s, u"IgnoreExt"_s), u".tmp"_s);
        QCOMPARE(ini.readString(u"DirWatch"_s, u"ExecMacroExt"_s), u".vbs"_s);
    }

    void testDisallowDeleteAllWrittenBack() {
        writeFile(adminIni(), "[Secure]\r\nDisallowDeleteAll=1\r\n");
        TConfiguration config = freshConfiguration();
        config.ReadAdminIni();
        QVERIFY(!config.AllowDeleteAll);
        config.WriteAdminIni();
        QCOMPARE(writtenFile().readString(u"Secure"_s, u"DisallowDeleteAll"_s), u"1"_s);
        QCOMPARE(writtenFile().readString(u"Secure"_s, u"DisallowEditAll"_s), u"0"_s);
    }

    void testWorkTimeWrittenInSystemLocale() {
        TConfiguration config = freshConfiguration();
        config.WorkTime = 7.5;
        config.WriteAdminIni();
        const QString text = writtenFile().readString(u"DirWatch"_s, u"WorkTime"_s);
        QCOMPARE(text, QLocale::system().toString(7.5));
    }

    void testUnknownSectionsKept() {
        const QByteArray original = "; Notizen des Administrators\r\n"
                                    "[MyNotes]\r\n"
                                    "Telefon=0815 / 4711\r\n"
                                    "Raum=B 12\r\n"
                                    "[DataBase]\r\n"
                                    "Protocol=1\r\n"
                                    "Unbekannt=bleibt\r\n";
        writeFile(adminIni(), original);
        TConfiguration config = freshConfiguration();
        config.ReadAdminIni();
        config.WriteAdminIni();
        const IniFile ini = writtenFile();
        QCOMPARE(ini.readString(u"MyNotes"_s, u"Telefon"_s), u"0815 / 4711"_s);
        QCOMPARE(ini.readString(u"MyNotes"_s, u"Raum"_s), u"B 12"_s);
        QCOMPARE(ini.readString(u"DataBase"_s, u"Unbekannt"_s), u"bleibt"_s);
        QVERIFY(
            fileText(adminIni()).startsWith(u"; Notizen des Administrators\r\n[MyNotes]\r\n"_s));
    }

    void testNewAdminIniSharesTheFoldersGroupWrite_data() {
        QTest::addColumn<bool>("groupWritableFolder");
        QTest::newRow("group-writable folder") << true;
        QTest::newRow("private folder") << false;
    }
    void testNewAdminIniSharesTheFoldersGroupWrite() {
        QFETCH(bool, groupWritableFolder);
        const vxtest::UmaskOverride umask(022);
        QVERIFY(vxtest::setFileMode(m_folder, groupWritableFolder ? 02775 : 0755));
        freshConfiguration().WriteAdminIni();
        QCOMPARE(vxtest::fileMode(adminIni()) & 0060, groupWritableFolder ? 0060u : 0040u);
    }

    void testWriteAdminIniValue() {
        writeFile(adminIni(), "[MyNotes]\r\nA=1\r\n");
        TConfiguration config = freshConfiguration();
        QVERIFY(config.WriteAdminIniValue(u"View"_s, u"MenuAssociateFiles"_s, u"1"_s));
        const IniFile ini = writtenFile();
        QCOMPARE(ini.readString(u"View"_s, u"MenuAssociateFiles"_s), u"1"_s);
        QCOMPARE(ini.readString(u"MyNotes"_s, u"A"_s), u"1"_s);
    }

    void testWriteFailsWhenFileCannotBeSaved() {
        // A regular file where the folder should be: nobody can create admin.ini there.
        writeFile(m_folder + u"blocker"_s, "x");
        TConfiguration config(false);
        config.AdminIniFile = m_folder + u"blocker/admin.ini"_s;
        QVERIFY_THROWS_EXCEPTION(EAdminIniError, config.WriteAdminIni());
        QVERIFY(!config.WriteAdminIniValue(u"View"_s, u"DropDownCount"_s, u"9"_s));
    }

    void testUnreadableFileIsNotReplaced() {
        // admin.ini exists but cannot be read (a folder): writing must not replace it.
        QVERIFY(QDir().mkpath(adminIni()));
        TConfiguration config = freshConfiguration();
        QVERIFY_THROWS_EXCEPTION(EAdminIniError, config.WriteAdminIni());
        QVERIFY(QFileInfo(adminIni()).isDir());
    }

    void testMissingFileGivesDefaults() {
        TConfiguration config = freshConfiguration();
        config.CommonFilesPath = m_folder;
        config.Protocol = true;
        config.ImportDefaultFields.clear();
        config.AdminIniFile = m_folder + u"fehlt.ini"_s;
        config.ReadAdminIni();
        QVERIFY(!config.Protocol);
        QCOMPARE(config.ImportDefaultFields.size(), 4);
        QCOMPARE(config.CommonFilesPath, m_folder); // machine settings stay
    }

    void testDefaults() {
        const TConfiguration config = freshConfiguration();
        QCOMPARE(config.ImportDefaultFields,
                 QStringList({u"Name={Source:Name}"_s, u"Project={Source:DirPart,2,100}"_s,
                              u"State=Normal"_s, u"CATEGORY=Datenübernahme"_s}));
        QCOMPARE(config.ImportFilter, QStringList({u"~*"_s, u"backup*"_s, u"sicherungskopie von*"_s,
                                                   u"*_copy*"_s, u"*_vers*"_s}));
        QCOMPARE(config.ExtensionCompatibility, QStringList{u".tif=.001"_s});
        QVERIFY(!config.ImportFaxDefaultFields.has_value());
        QCOMPARE(config.FileTypes, u".doc.eml.htm.html.msg.pdf.rtf.txt.sxc.sxd.sxi.sxw.xls."_s);
        QCOMPARE(config.BrowserList, QStringList({u"iexplore"_s, u"netscape"_s, u"netscape6"_s,
                                                  u"Firefox"_s, u"mozilla"_s, u"opera"_s}));
        QVERIFY(config.AllowEditAll);
        QVERIFY(config.NoEditUserName);
        QCOMPARE(config.WorkTime, -1.0);
        QCOMPARE(config.DeveloperPasswordSuffix, QString());
    }

    // ---- Sections of lines

    void testImportDefaultFieldsMissingSectionEmptiesList() {
        TConfiguration config = freshConfiguration();
        const IniFile ini = iniOf(u"[DataBase]\nProtocol=1"_s);
        config.ReadAdminIni(&ini);
        QVERIFY(config.ImportDefaultFields.isEmpty());
        QCOMPARE(config.ImportFilter.size(), 5); // kept without its section
    }

    void testLineSectionsRead() {
        TConfiguration config = freshConfiguration();
        const IniFile ini = iniOf(u"[ImportDefaultFields]\nName={Source:Name}\nState=Neu\n"
                                  "[ImportFilter]\nx=*.tmp\ny=~*\n"
                                  "[DirWatchDirList]\n0=/srv/scan/b\n1=/srv/scan/A\n"
                                  "[ProtectedActions]\nActDocDelete=(vxAdmin)\n"
                                  "[LockedDocuments]\nState=Gesperrt\n"
                                  "[ExtensionCompatibility]\n.jpg=.jpeg,.jpe\n"
                                  "[ImportFaxDefaultFields]\nName=Fax\n"_s);
        config.ReadAdminIni(&ini);
        QCOMPARE(config.ImportDefaultFields,
                 QStringList({u"Name={Source:Name}"_s, u"State=Neu"_s}));
        QCOMPARE(config.ImportFilter, QStringList({u"*.tmp"_s, u"~*"_s}));
        QCOMPARE(config.DirWatchDirList, QStringList({u"/srv/scan/A"_s, u"/srv/scan/b"_s}));
        QCOMPARE(config.ProtectedActions, QStringList{u"ActDocDelete=(vxAdmin)"_s});
        QCOMPARE(config.LockedDocuments, QStringList{u"state=gesperrt"_s});
        QCOMPARE(config.ExtensionCompatibility, QStringList{u".jpg=.jpeg,.jpe"_s});
        QVERIFY(!config.ImportFaxDefaultFields.has_value()); // fax import is off
    }

    void testEveryLineOfAListSectionIsRead_data() {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("repeated key")
            << u"Maske=~*\nMaske=*.tmp\n"_s << QStringList({u"~*"_s, u"*.tmp"_s});
        QTest::newRow("keys differing in case") << u"Maske=~*\nMASKE=*.tmp\nmaske=*.bak\n"_s
                                                << QStringList({u"~*"_s, u"*.tmp"_s, u"*.bak"_s});
        QTest::newRow("lines without a key")
            << u"; Kommentar\n=*.alt\nMaske=~*\nohne\n"_s << QStringList({u"~*"_s});
    }
    void testEveryLineOfAListSectionIsRead() {
        QFETCH(QString, lines);
        QFETCH(QStringList, values);
        TConfiguration config = freshConfiguration();
        const IniFile ini = iniOf(u"[ImportFilter]\n"_s + lines + u"[DirWatchDirList]\n"_s + lines);
        config.ReadAdminIni(&ini);
        QCOMPARE(config.ImportFilter, values);
        QStringList folders = values;
        folders.sort(Qt::CaseInsensitive);
        QCOMPARE(config.DirWatchDirList, folders);
    }

    void testFaxDefaultFieldsOnlyWithFaxMode() {
        TConfiguration config = freshConfiguration();
        const IniFile ini = iniOf(u"[ImportFax]\nMode=1\n[ImportFaxDefaultFields]\nName=Fax\n"_s);
        config.ReadAdminIni(&ini);
        QVERIFY(config.ImportFaxDefaultFields.has_value());
        QCOMPARE(*config.ImportFaxDefaultFields, QStringList{u"Name=Fax"_s});
    }

    void testLineSectionsWritten() {
        writeFile(adminIni(), "[ImportFilter]\r\nalt=*.alt\r\n"
                              "[ImportFaxDefaultFields]\r\nBleibt=ja\r\n"
                              "[ProtectedActions]\r\nActAlt=x\r\n");
        TConfiguration config = freshConfiguration();
        config.ImportDefaultFields = {u"Name={Source:Name}"_s, u"Project=Eingang"_s};
        config.ImportFilter = {u"~*"_s, u"*.bak"_s};
        config.DirWatchDirList = {u"/srv/a"_s, u"/srv/b"_s};
        config.ProtectedActions = {u"ActDocDelete=(vxAdmin)"_s};
        config.ImportFaxDefaultFields = QStringList{u"Name=Fax"_s};
        config.WriteAdminIni();

        const IniFile ini = writtenFile();
        QCOMPARE(ini.sectionValues(u"ImportDefaultFields"_s),
                 QStringList({u"Name={Source:Name}"_s, u"Project=Eingang"_s}));
        QCOMPARE(ini.sectionValues(u"ImportFilter"_s), QStringList({u"0=~*"_s, u"1=*.bak"_s}));
        QCOMPARE(ini.sectionValues(u"DirWatchDirList"_s),
                 QStringList({u"0=/srv/a"_s, u"1=/srv/b"_s}));
        QCOMPARE(ini.sectionValues(u"ProtectedActions"_s),
                 QStringList{u"ActDocDelete=(vxAdmin)"_s});
        // The fax fields are added to the section, not written over it.
        QCOMPARE(ini.sectionValues(u"ImportFaxDefaultFields"_s),
                 QStringList({u"Bleibt=ja"_s, u"Name=Fax"_s}));
    }

    // ---- Values that no field holds

    void testBrowserDDEExtendsBrowserList() {
        TConfiguration config = freshConfiguration();
        const IniFile ini = iniOf(u"[Import]\nBrowserDDE=vivaldi"_s);
        config.ReadAdminIni(&ini);
        config.ReadAdminIni(&ini);
        QCOMPARE(config.BrowserList.size(), 7);
        QCOMPARE(config.BrowserList.last(), u"vivaldi"_s);
    }

    void testCursorSettingsPresence_data() {
        QTest::addColumn<QString>("iniText");
        QTest::addColumn<bool>("expected");
        QTest::newRow("none") << u"[DataBase]\nProtocol=1"_s << false;
        QTest::newRow("CursorLocation") << u"[DataBase]\nCursorLocation=2"_s << true;
        QTest::newRow("CacheSize empty") << u"[DataBase]\nCacheSize="_s << true;
        QTest::newRow("other section") << u"[View]\nLockType=1"_s << false;
    }

    void testCursorSettingsPresence() {
        QFETCH(QString, iniText);
        QFETCH(bool, expected);
        TConfiguration config = freshConfiguration();
        const IniFile ini = iniOf(iniText);
        config.ReadAdminIni(&ini);
        QCOMPARE(config.DataBaseCursorSettings, expected);
    }

    void testQuoteChar_data() {
        QTest::addColumn<QString>("iniText");
        QTest::addColumn<QChar>("expected");
        QTest::newRow("missing key keeps apostrophe")
            << u"[DataBase]\nProtocol=1"_s << QChar(u'\'');
        QTest::newRow("apostrophe") << u"[DataBase]\nQuoteChar='"_s << QChar(u'\'');
        // SQLite reads "NAME" as the column: only the apostrophe quotes values.
        QTest::newRow("double quote read as apostrophe")
            << u"[DataBase]\nQuoteChar=\""_s << QChar(u'\'');
        QTest::newRow("first character") << u"[DataBase]\nQuoteChar=\"'"_s << QChar(u'\'');
        QTest::newRow("empty keeps apostrophe") << u"[DataBase]\nQuoteChar="_s << QChar(u'\'');
        QTest::newRow("no text delimiter") << u"[DataBase]\nQuoteChar=("_s << QChar(u'\'');
    }

    void testQuoteChar() {
        QFETCH(QString, iniText);
        QFETCH(QChar, expected);
        TConfiguration config = freshConfiguration();
        const IniFile ini = iniOf(iniText);
        const QString value = ini.readString(u"DataBase"_s, u"QuoteChar"_s);
        if (!value.isEmpty() && !value.startsWith(u'\''))
            QTest::ignoreMessage(
                QtWarningMsg,
                qPrintable(u"ReadAdminIni: [DataBase] QuoteChar=%1 wird nicht "
                           "verwendet; Texte in SQL werden immer mit ' begrenzt."_s.arg(value)));
        else
            QTest::failOnWarning(QRegularExpression(u"QuoteChar"_s));
        config.ReadAdminIni(&ini);
        QCOMPARE(program().QuoteChar, expected);
    }

    void testDeveloperSectionSetsLevels() {
        TConfiguration config = freshConfiguration();
        const IniFile ini = iniOf(u"[Developer]\nAdminActive=1\nKorbLinse=1"_s);
        config.ReadAdminIni(&ini);
        QVERIFY(program().AdminLevelActive);
        QVERIFY(program().DeveloperModeActive);
        const IniFile without = iniOf(u"[View]\nDropDownCount=3"_s);
        config.ReadAdminIni(&without);
        QVERIFY(program().AdminLevelActive); // the current value is the default
    }

    // ---- An archive's own options

    void testArchiveOptionsOverrideSettings() {
        TConfiguration config = freshConfiguration();
        const IniFile options = iniOf(u"[Document]\nDefaultFileName={Doc:DocNo}\n"
                                      "[FullTextIndex]\nCreateMode=0"_s);
        config.ApplyArchiveOptions(options);
        QCOMPARE(config.DefaultFileName, u"{Doc:DocNo}"_s);
        QCOMPARE(config.CreateMode, 0);
    }

    void testArchiveOptionsGrantNoRights() {
        TConfiguration config = freshConfiguration();
        config.SetAdminPass(u"GEHEIM"_s);
        const QString storedPass = config.GetAdminPass();
        config.AllowDeleteAll = false;
        const IniFile options = iniOf(u"[Developer]\nAdminActive=1\nKorbLinse=1\n"
                                      "PasswordSuffix=$y$j9T$abc$def\n"
                                      "[Secure]\nAdminPass=\nDisallowDeleteAll=0\nOnlyWinUser=1"_s);
        config.ApplyArchiveOptions(options);
        QVERIFY(!program().AdminLevelActive);
        QVERIFY(!program().DeveloperModeActive);
        QCOMPARE(config.GetAdminPass(), storedPass);
        QVERIFY(config.CheckAdminPass(u"GEHEIM"_s));
        QVERIFY(!config.AllowDeleteAll);
        QVERIFY(!config.OnlyWinUser);
        QVERIFY(config.DeveloperPasswordSuffix.isEmpty());
    }

    void testArchiveOptionsCannotLiftProtection() {
        TConfiguration config = freshConfiguration();
        config.ProtectedActions = {u"ActDocDelete=(vxAdmin)"_s};
        const IniFile options =
            iniOf(u"[ProtectedActions]\nActDocDelete=\nActDocPrint=(vxAdmin)"_s);
        config.ApplyArchiveOptions(options);
        QCOMPARE(config.ProtectedActions,
                 QStringList({u"ActDocDelete=(vxAdmin)"_s, u"ActDocPrint=(vxAdmin)"_s}));
    }

    void testArchiveOptionsKeepListsTheyDoNotCarry() {
        TConfiguration config = freshConfiguration();
        config.DirWatchDirList = {u"/srv/scan"_s};
        const IniFile options = iniOf(u"[Document]\nCreateDocNumber=0"_s);
        config.ApplyArchiveOptions(options);
        QCOMPARE(config.ImportDefaultFields.size(), 4);
        QCOMPARE(config.DirWatchDirList, QStringList{u"/srv/scan"_s});
        const IniFile withList = iniOf(u"[ImportDefaultFields]\nState=Archiv"_s);
        config.ApplyArchiveOptions(withList);
        QCOMPARE(config.ImportDefaultFields, QStringList{u"State=Archiv"_s});
    }
};

VX_TEST_MAIN(TestAdminIni)

#include "tst_AdminIni.moc"
