/*
 * Checks how TConfiguration collects its settings: machine values from the registry choose the
 * common folder, admin.ini and the word list are read from there, and the user's registry values
 * come last. A default-constructed object goes through all of these stores, so a test must fill
 * them before it creates one; objects made with false are driven by single read and write calls.
 * The later tests cover the word list, the folder helpers that ask program() for its
 * configuration, the exchange of that configuration, password scrambling and picture scaling. Each
 * case starts from the state that init() sets up: a cleared registry, an empty default common
 * folder and no configuration in program().
 */
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "foundation/shell/SpecialFolders.h"
#include "platform/core/Registry.h"

#include "tests/support/TestFixtures.h"
#include "tests/support/VxTestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using vxtest::fileContent;
using vxtest::writeFile;

using namespace Qt::Literals::StringLiterals;

namespace {

// Writes values under RegistryPathCfg of a hive: QString as string, int as DWORD.
void storeSettings(RootKey root, const QVariantMap& values) {
    Registry registry;
    registry.setRootKey(root);
    // A failed QVERIFY leaves only this helper. The calling test goes on but is already marked as
    // failed.
    QVERIFY(registry.openKey(program().RegistryPathCfg, true));
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // The type of the variant picks the type of the registry value.
        // testRegistryValueOfWrongTypeKeepsDefault() relies on this when it stores "5" as text.
        if (it.value().typeId() == QMetaType::QString)
            registry.writeString(it.key(), it.value().toString());
        else
            registry.writeInteger(it.key(), it.value().toInt());
    }
}

// Built from the same function that the settings use, so expected paths follow the test
// environment. testNothingStoredYet() confirms that its base lies under the test root.
QString defaultCommonFolder() {
    return GetCommonAppDataFolder() + u"Vexaro Pro/"_s;
}

} // namespace

class TestTConfiguration : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        vxtest::TestEnvironment::clearRegistry();
        QDir(defaultCommonFolder()).removeRecursively();
        QVERIFY(QDir().mkpath(defaultCommonFolder()));
        // Without this the folder helpers would go on using the common folder of a configuration
        // set by an earlier test.
        program().SetConfiguration(nullptr);
    }

    // ---- Stores and their order

    void testNothingStoredYet() {
        // Takes away the folder that init() has just made, so that neither registry nor disk holds
        // anything.
        QDir(defaultCommonFolder()).removeRecursively();
        const TConfiguration config;
        QVERIFY(config.FirstRun);
        QVERIFY(config.FirstClient);
        QVERIFY(!config.UserSettingsFound);
        QVERIFY(GetCommonAppDataFolder().startsWith(vxtest::TestEnvironment::instance().root()));
        QCOMPARE(config.CommonFilesPath, defaultCommonFolder());
        QCOMPARE(config.AdminIniFile, defaultCommonFolder() + u"admin.ini"_s);
        // The default joins the folder, which ends in a slash, with a relative part that keeps its
        // backslash. Comparisons must use this mixed form.
        QCOMPARE(config.LayoutFile, defaultCommonFolder() + u"Layouts\\Layout.lay"_s);
        QCOMPARE(config.FtiWordListFile, defaultCommonFolder() + u"stopword.lst"_s);
        // A missing word list leaves the single dot that otherwise opens and closes the list.
        QCOMPARE(config.FtiWordList, u"."_s);
        QCOMPARE(config.BarCustomizing, 2);
        QVERIFY(config.OpenLastDB);
        QCOMPARE(config.MenuStyle, 3);
    }

    void testFirstRunAndFirstClient_data() {
        QTest::addColumn<bool>("machineKey");
        // An invalid variant and a null string mean that nothing is stored at all, which differs
        // from an empty value or an empty file.
        QTest::addColumn<QVariant>("initialize"); // invalid: no value
        QTest::addColumn<QString>("adminIni");    // null: no file
        QTest::addColumn<bool>("firstRun");
        QTest::addColumn<bool>("firstClient");

        // FirstRun is true without a machine key, or when Initialize says so in any letter case.
        // FirstClient is true in every row without admin.ini; where the file exists, its
        // FirstClient key counts only on a first run, and there a missing key means true.
        QTest::newRow("no key, no admin.ini") << false << QVariant() << QString() << true << true;
        QTest::newRow("FirstRun in lower case")
            << true << QVariant(u"firstrun"_s) << QString() << true << true;
        // An existing key with an empty Initialize, with none or with another text means that the
        // machine has been set up. WriteMachineSettings() leaves it empty for this reason.
        QTest::newRow("empty Initialize") << true << QVariant(u""_s) << QString() << false << true;
        QTest::newRow("no Initialize value") << true << QVariant() << QString() << false << true;
        QTest::newRow("other Initialize")
            << true << QVariant(u"Yes"_s) << QString() << false << true;
        QTest::newRow("first run, admin.ini says set up")
            << true << QVariant(u"FirstRun"_s) << u"[Install]\r\nFirstClient=0\r\n"_s << true
            << false;
        QTest::newRow("first run, admin.ini without the key")
            << true << QVariant(u"FirstRun"_s) << u"[View]\r\nDropDownCount=8\r\n"_s << true
            << true;
        // The file says 1, but the machine is already set up, so the result is false.
        QTest::newRow("not first run, admin.ini says first client")
            << true << QVariant(u""_s) << u"[Install]\r\nFirstClient=1\r\n"_s << false << false;
    }

    void testFirstRunAndFirstClient() {
        QFETCH(bool, machineKey);
        QFETCH(QVariant, initialize);
        QFETCH(QString, adminIni);
        QFETCH(bool, firstRun);
        QFETCH(bool, firstClient);
        if (machineKey) {
            // An unrelated value that is always stored, so that the row without Initialize still
            // has a machine key with content.
            QVariantMap values{{u"OpenLastDB"_s, 1}};
            if (initialize.isValid())
                values.insert(u"Initialize"_s, initialize.toString());
            storeSettings(RootKey::LocalMachine, values);
        }
        if (!adminIni.isNull())
            writeFile(defaultCommonFolder() + u"admin.ini"_s, adminIni.toUtf8());
        const TConfiguration config;
        QCOMPARE(config.FirstRun, firstRun);
        QCOMPARE(config.FirstClient, firstClient);
    }

    // Machine settings choose the common folder; admin.ini and the word list are
    // read from there; the layout default does not move with it.
    void testAdminIniFollowsMachineCommonFolder() {
        const QString folder = vxtest::TestEnvironment::instance().root() + u"/shared/"_s;
        QDir(folder).removeRecursively();
        writeFile(folder + u"admin.ini"_s, "[DataBase]\r\nProtocol=1\r\n");
        writeFile(folder + u"stopword.lst"_s, "und\r\noder\r\n");
        // The two files set different options, which shows which one was read: Protocol must be on
        // and NoUppercase must stay off.
        writeFile(defaultCommonFolder() + u"admin.ini"_s, "[DataBase]\r\nNoUppercase=1\r\n");
        storeSettings(RootKey::LocalMachine, {{u"CommonFilesPath"_s, folder}});

        const TConfiguration config;
        QCOMPARE(config.CommonFilesPath, folder);
        QCOMPARE(config.AdminIniFile, folder + u"admin.ini"_s);
        QVERIFY(config.Protocol);
        QVERIFY(!config.NoUppercase);
        QCOMPARE(config.FtiWordList, u".und.oder."_s);
        QCOMPARE(config.LayoutFile, defaultCommonFolder() + u"Layouts\\Layout.lay"_s);
    }

    void testWordListFollowsAdminIni() {
        writeFile(defaultCommonFolder() + u"admin.ini"_s,
                  "[FullTextIndex]\r\nUseSearchWords=1\r\n");
        // Both lists exist, so the result shows the choice: UseSearchWords=1 leads to
        // searchword.lst. The option comes from admin.ini, which therefore has to be read before
        // the word list.
        writeFile(defaultCommonFolder() + u"stopword.lst"_s, "und\r\n");
        writeFile(defaultCommonFolder() + u"searchword.lst"_s, "vertrag\r\n");
        const TConfiguration config;
        QCOMPARE(config.FtiWordListFile, defaultCommonFolder() + u"searchword.lst"_s);
        QCOMPARE(config.FtiWordList, u".vertrag."_s);
    }

    void testUserSettingsComeLast() {
        writeFile(defaultCommonFolder() + u"admin.ini"_s, "[DataBase]\r\nProtocol=1\r\n");
        // The user's values replace the defaults, while Protocol, set only in admin.ini, must
        // survive this last step.
        storeSettings(RootKey::CurrentUser,
                      {{u"LayoutFile"_s, u"/srv/eigenes.lay"_s}, {u"MenuStyle"_s, 1}});
        const TConfiguration config;
        QVERIFY(config.UserSettingsFound);
        QCOMPARE(config.LayoutFile, u"/srv/eigenes.lay"_s);
        QCOMPARE(config.MenuStyle, 1);
        QVERIFY(config.Protocol);
    }

    void testRegistryValueOfWrongTypeKeepsDefault() {
        // Nothing is converted: the text "5" does not become the number 5, the text "0" does not
        // switch the system font off, and the number 7 does not become a font name.
        storeSettings(RootKey::CurrentUser,
                      {{u"MenuStyle"_s, u"5"_s}, {u"UseSystemFont"_s, u"0"_s}, {u"MenuFont"_s, 7}});
        const TConfiguration config;
        QCOMPARE(config.MenuStyle, 3);
        QVERIFY(config.UseSystemFont);
        QCOMPARE(config.MenuFont, QString());
    }

    void testMachineSettingsRoundTrip() {
        program().ProgramVersion = u"6.0.0.0"_s;
        TConfiguration written(false);
        written.CommonFilesPath = u"/srv/vexaro/"_s;
        written.DocDataBase = u"/srv/vexaro/Archive/Archiv.vxp"_s;
        written.ApplDataBase = u"/srv/vexaro/Typen.apl"_s;
        // The default is true, so only a value that really came back from the registry can make
        // the check below succeed.
        written.OpenLastDB = false;
        written.AutoCAD = true;
        written.MegaCAD = true;
        QVERIFY(written.WriteMachineSettings());

        TConfiguration read(false);
        read.ReadMachineSettings();
        QVERIFY(!read.FirstRun); // Initialize is written empty
        QCOMPARE(read.CommonFilesPath, written.CommonFilesPath);
        QCOMPARE(read.DocDataBase, written.DocDataBase);
        QCOMPARE(read.ApplDataBase, written.ApplDataBase);
        QVERIFY(!read.OpenLastDB);
        QVERIFY(read.AutoCAD);
        QVERIFY(read.MegaCAD);

        Registry registry(RegAccess::Read);
        registry.setRootKey(RootKey::LocalMachine);
        // Version and program paths are written to RegistryPath, not to the RegistryPathCfg key
        // that storeSettings() fills.
        QVERIFY(registry.openKeyReadOnly(program().RegistryPath));
        QCOMPARE(registry.readString(u"CurrentVersion"_s), u"6.0.0.0"_s);
        QCOMPARE(registry.readString(u"ExeName"_s), QCoreApplication::applicationFilePath());
        QVERIFY(registry.readString(u"Path"_s).endsWith(u'/'));
    }

    void testMachineSettingsWriteFailsWithoutRights() {
        // Needs a name: an unnamed object would be destroyed at the end of this statement, before
        // the write is tried.
        vxtest::UnwritableMachineHive unwritable;
        const TConfiguration config(false);
        QVERIFY(!config.WriteMachineSettings());
    }

    void testUserSettingsRoundTrip() {
        TConfiguration written(false);
        written.ShowHint = false;
        written.HintShortCuts = false;
        written.LastOpenedDocDB = u"/srv/a.vxp"_s;
        written.LastOpenedApplDB = u"/srv/t.apl"_s;
        // The list is stored as one text with separators, so names containing a blank, a comma or
        // quotation marks have to be quoted to come back unchanged.
        written.LastOpenedDBs = {u"/srv/a.vxp"_s, u"/srv/mit Leerzeichen, Komma.vxp"_s,
                                 u"\"zitiert\".vxp"_s};
        written.MenuLargeImages = true;
        written.MenuShowCaption = true;
        written.MenuAutoGray = true;
        // Like UseSystemFont below, this differs from the default, 3 here and true there, so a
        // value that was not stored would be noticed.
        written.MenuStyle = 1;
        written.MenuBckgrndImage = u"/srv/menu.png"_s;
        written.MenuAnimations = 2;
        written.MenuShowRecentFirst = true;
        written.UseSystemFont = false;
        written.MenuFont = u"Arial,9,B,0,0,0"_s;
        written.FormFont = u"Tahoma,8,,0,0,0"_s;
        written.LayoutFile = u"/srv/x.lay"_s;
        QVERIFY(written.WriteUserSettings());

        TConfiguration read(false);
        read.ReadUserSettings();
        QVERIFY(read.UserSettingsFound);
        QVERIFY(!read.ShowHint);
        QVERIFY(!read.HintShortCuts);
        QCOMPARE(read.LastOpenedDocDB, written.LastOpenedDocDB);
        QCOMPARE(read.LastOpenedApplDB, written.LastOpenedApplDB);
        QCOMPARE(read.LastOpenedDBs, written.LastOpenedDBs);
        QVERIFY(read.MenuLargeImages && read.MenuShowCaption && read.MenuAutoGray);
        QCOMPARE(read.MenuStyle, 1);
        QCOMPARE(read.MenuBckgrndImage, written.MenuBckgrndImage);
        QCOMPARE(read.MenuAnimations, 2);
        QVERIFY(read.MenuShowRecentFirst);
        QVERIFY(!read.UseSystemFont);
        QCOMPARE(read.MenuFont, written.MenuFont);
        QCOMPARE(read.FormFont, written.FormFont);
        QCOMPARE(read.LayoutFile, written.LayoutFile);
    }

    void testLastOpenedDBsCommaText() {
        storeSettings(RootKey::CurrentUser,
                      {{u"LastOpenedDBs"_s, u"a.vxp,\"b c.vxp\",d.vxp e.vxp"_s}});
        const TConfiguration config;
        QCOMPARE(config.LastOpenedDBs,
                 QStringList({u"a.vxp"_s, u"b c.vxp"_s, u"d.vxp"_s, u"e.vxp"_s}));
    }

    void testMenuAnimationsReadWithZeroDefault() {
        // Gives the user's key some content but no MenuAnimations. Reading then sets the field to
        // 0 and does not keep the 4 it held before.
        storeSettings(RootKey::CurrentUser, {{u"MenuStyle"_s, 2}});
        TConfiguration config(false);
        config.MenuAnimations = 4;
        config.ReadUserSettings();
        QCOMPARE(config.MenuAnimations, 0);
    }

    // ---- Word list and letters

    void testWordList_data() {
        QTest::addColumn<QByteArray>("content"); // null: no file
        QTest::addColumn<QString>("wordList");
        // Every line adds its word and a dot after the opening dot. The last word thus ends in a
        // dot as well, with or without a final line break.
        QTest::newRow("two lines") << QByteArray("der\r\ndie\r\n") << u".der.die."_s;
        QTest::newRow("no final break") << QByteArray("der\ndie") << u".der.die."_s;
        QTest::newRow("missing file") << QByteArray() << u"."_s;
        // An empty line is kept as an empty word, visible as two dots in a row.
        QTest::newRow("empty line") << QByteArray("der\r\n\r\ndie\r\n") << u".der..die."_s;
        // The lone byte E4 is not valid UTF-8 and is taken as Windows-1252, while C3 A4 in the
        // next row is read as one UTF-8 letter. The escapes end correctly only because "r" is not
        // a hexadecimal digit; a letter from a to f would become part of them.
        QTest::newRow("Windows-1252") << QByteArray("b\xe4r\r\n") << u".bär."_s;
        QTest::newRow("UTF-8") << QByteArray("b\xc3\xa4r\r\n") << u".bär."_s;
    }

    void testWordList() {
        QFETCH(QByteArray, content);
        QFETCH(QString, wordList);
        if (!content.isNull())
            writeFile(defaultCommonFolder() + u"stopword.lst"_s, content);
        TConfiguration config(false);
        config.LoadFtiWordList();
        QCOMPARE(config.FtiWordList, wordList);
    }

    void testListedWords_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("listed");
        QTest::newRow("first") << u"der"_s << true;
        QTest::newRow("last") << u"die"_s << true;
        // The text searched for is ".de.", with a dot on both sides, so the beginning of "der"
        // does not match.
        QTest::newRow("part of a word") << u"de"_s << false;
        QTest::newRow("other case") << u"Der"_s << false;
        QTest::newRow("umlaut") << u"für"_s << true;
        // The list reads ".der.die.für.", which contains ".der.die.", so two neighbours joined by
        // a dot count as listed. The lookup has to keep this property of the text search.
        QTest::newRow("across entries") << u"der.die"_s << true;
        QTest::newRow("empty") << QString() << false;
    }

    void testListedWords() {
        QFETCH(QString, word);
        QFETCH(bool, listed);
        writeFile(defaultCommonFolder() + u"stopword.lst"_s, "der\r\ndie\r\nf\xfcr\r\n");
        TConfiguration config(false);
        config.LoadFtiWordList();
        QCOMPARE(config.IsFtiListedWord(word), listed);
        // The hashed answer agrees with the text form.
        QCOMPARE(config.FtiWordList.contains(u'.' + word + u'.'), listed);
    }

    void testWordCharacters_data() {
        QTest::addColumn<QChar>("character");
        QTest::addColumn<bool>("withoutDigits");
        QTest::addColumn<bool>("withDigits");
        QTest::newRow("A") << QChar(u'A') << true << true;
        QTest::newRow("z") << QChar(u'z') << true << true;
        QTest::newRow("0") << QChar(u'0') << false << true;
        QTest::newRow("9") << QChar(u'9') << false << true;
        // Of the letters beyond A to Z tried here, Ä, ß and ü belong to words, but é does not,
        // although code page 1252 has it too.
        QTest::newRow("Ä") << QChar(u'Ä') << true << true;
        QTest::newRow("ß") << QChar(u'ß') << true << true;
        QTest::newRow("ü") << QChar(u'ü') << true << true;
        QTest::newRow("é") << QChar(u'é') << false << false;
        QTest::newRow("-") << QChar(u'-') << false << false;
        QTest::newRow("€") << QChar(u'€') << false << false;
    }

    void testWordCharacters() {
        QFETCH(QChar, character);
        QFETCH(bool, withoutDigits);
        QFETCH(bool, withDigits);
        TConfiguration config(false);
        // Digits are ignored by default, so the first comparison needs no call before it. The last
        // one, after switching back, shows that digits are taken out again and not only added.
        QVERIFY(config.IgnoreDigits);
        QCOMPARE(config.IsFtiWordChar(character), withoutDigits);
        config.SetFtiIgnoreDigits(false);
        QCOMPARE(config.IsFtiWordChar(character), withDigits);
        config.SetFtiIgnoreDigits(true);
        QCOMPARE(config.IsFtiWordChar(character), withoutDigits);
    }

    void testWordCharactersByCodePageByte() {
        TConfiguration config(false);
        // The table is indexed by the code page byte and not by the Unicode value. The two differ
        // for the euro sign, which is byte 128 but U+20AC.
        QVERIFY(config.FtiWordChars[196]); // Ä in code page 1252
        QVERIFY(config.FtiWordChars[223]); // ß
        QVERIFY(!config.FtiWordChars[128]);
        QVERIFY(!config.FtiWordChars['5']);
    }

    // ---- Folder helpers

    void testFolderHelpers() {
        auto config = std::make_shared<TConfiguration>(false);
        config->CommonFilesPath = u"/srv/vexaro/"_s;
        // The helpers take no argument and ask program() for the common folder, so the
        // configuration has to be set before they are called.
        program().SetConfiguration(config);
        QCOMPARE(ArchiveFolder(), u"/srv/vexaro/Archive\\"_s);
        QCOMPARE(LayoutFolder(), u"/srv/vexaro/Layouts\\"_s);
        QCOMPARE(AttributeIniFile(), u"/srv/vexaro/Template\\Attribute.ini"_s);
    }

    void testFolderHelpersWithoutConfiguration() {
        // init() has left program() without a configuration, and the default common folder is
        // expected.
        QCOMPARE(ArchiveFolder(), defaultCommonFolder() + u"Archive\\"_s);
    }

    void testUsersItmFileCreatedInExistingFolder() {
        const QString file = defaultCommonFolder() + u"users.itm"_s;
        // This call creates the file as well as returning its name, so it has to come before the
        // checks on the disk.
        QCOMPARE(UsersItmFile(), file);
        QVERIFY(QFileInfo(file).isFile());
        QCOMPARE(QFileInfo(file).size(), 0);
    }

    void testNewUsersItmSharesTheFoldersGroupWrite_data() {
        QTest::addColumn<bool>("groupWritableFolder");
        QTest::newRow("group-writable folder") << true;
        QTest::newRow("private folder") << false;
    }
    void testNewUsersItmSharesTheFoldersGroupWrite() {
        QFETCH(bool, groupWritableFolder);
        const QString folder = vxtest::TestEnvironment::instance().root() + u"/geteilt/"_s;
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
        // Set explicitly, because the mode of a folder made by mkpath() depends on the umask.
        // 02775 gives the group write access and passes the folder's group on to new files; 0755
        // keeps writing to the owner.
        QVERIFY(vxtest::setFileMode(folder, groupWritableFolder ? 02775 : 0755));
        auto config = std::make_shared<TConfiguration>(false);
        config->CommonFilesPath = folder;
        program().SetConfiguration(config);
        // This umask takes group write away from new files: 0666 becomes 0644. The file in the
        // shared folder can therefore reach 0060 in the group bits only if the right is added on
        // purpose, while the private folder keeps the plain 0040.
        const vxtest::UmaskOverride umask(022);
        QCOMPARE(UsersItmFile(), folder + u"users.itm"_s);
        QCOMPARE(vxtest::fileMode(folder + u"users.itm"_s) & 0060,
                 groupWritableFolder ? 0060u : 0040u);
    }

    void testUsersItmFileKeepsExistingFile() {
        const QString file = defaultCommonFolder() + u"users.itm"_s;
        writeFile(file, "anna\r\nbernd\r\n");
        QCOMPARE(UsersItmFile(), file);
        // The existing names must not be emptied by the code that creates a missing file.
        QCOMPARE(fileContent(file), QByteArray("anna\r\nbernd\r\n"));
    }

    void testUsersItmFileWithMissingFolderCreatesNothing() {
        const QString folder = vxtest::TestEnvironment::instance().root() + u"/fehlt/"_s;
        auto config = std::make_shared<TConfiguration>(false);
        config->CommonFilesPath = folder;
        program().SetConfiguration(config);
        // The name is returned even though the folder does not exist, and asking for it must not
        // create that folder.
        QCOMPARE(UsersItmFile(), folder + u"users.itm"_s);
        QVERIFY(!QFileInfo::exists(folder));
    }

    // ---- The settings holder

    void testReplacedConfigurationStaysAliveForItsHolders() {
        auto first = std::make_shared<TConfiguration>(false);
        first->ErrorMessage = u"alt"_s;
        program().SetConfiguration(first);
        const std::shared_ptr<TConfiguration> held = program().Configuration();
        // Drops the test's own pointer, so that once program() has moved on to the new object only
        // "held" keeps the old one alive.
        first.reset();

        // Must be written before RecreateConfiguration(), because the new object takes its message
        // from this file. "alt" was only ever set in memory.
        writeFile(defaultCommonFolder() + u"admin.ini"_s, "[Admin]\r\nErrorMessage=neu\r\n");
        const std::shared_ptr<TConfiguration> second = program().RecreateConfiguration();
        QCOMPARE(program().Configuration(), second);
        QCOMPARE(program().Configuration()->ErrorMessage, u"neu"_s);
        QCOMPARE(held->ErrorMessage, u"alt"_s);
    }

    // ---- Scramble and picture sizes

    void testScramble_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("letters") << u"ABC"_s;
        QTest::newRow("umlauts and blanks") << u"Geheim für alle"_s;
        QTest::newRow("empty") << QString();
    }

    void testScramble() {
        QFETCH(QString, text);
        const QString scrambled = ScramblePassword(text);
        QCOMPARE(scrambled.size(), text.size());
        // An empty text stays empty and is therefore left out of the check for a change.
        if (!text.isEmpty())
            QVERIFY(scrambled != text);
        QCOMPARE(UnscramblePassword(scrambled), text);
    }

    void testScrambleReversesOrder() {
        // The order is reversed and every code moved by the same offset.
        const QString scrambled = ScramblePassword(u"AB"_s);
        // "AB" becomes the moved B followed by the moved A, so both differences must be equal. The
        // second check rules out an offset of zero, which would pass the first one.
        QCOMPARE(scrambled.at(0).unicode() - u'B', scrambled.at(1).unicode() - u'A');
        QVERIFY(scrambled.at(0).unicode() != u'B');
    }

    void testScaleToFit_data() {
        QTest::addColumn<int>("maxWidth");
        QTest::addColumn<int>("maxHeight");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("enlarge");
        QTest::addColumn<int>("newWidth");
        QTest::addColumn<int>("newHeight");

        // The result keeps the proportions and must fit the box on both sides. A picture that
        // already fits changes only if enlarging is allowed: 100 x 50 then grows by 4 to 400 x
        // 200.
        QTest::newRow("small keeps size") << 400 << 400 << 100 << 50 << false << 100 << 50;
        QTest::newRow("small enlarged") << 400 << 400 << 100 << 50 << true << 400 << 200;
        QTest::newRow("wide shrunk") << 400 << 400 << 800 << 600 << false << 400 << 300;
        QTest::newRow("tall shrunk") << 400 << 400 << 600 << 800 << false << 300 << 400;
        QTest::newRow("one side larger") << 400 << 400 << 500 << 100 << false << 400 << 80;
        QTest::newRow("equal to box") << 400 << 400 << 400 << 400 << false << 400 << 400;
        // Fitting the width gives 100 x 25, too high for a box of 10. The height then decides: 200
        // * 10 / 50 = 40. The next row is the same case with the sides exchanged.
        QTest::newRow("width first, height too large")
            << 100 << 10 << 200 << 50 << false << 40 << 10;
        QTest::newRow("height first, width too large")
            << 10 << 100 << 50 << 200 << false << 10 << 40;
        // 5 * 5 / 10 = 2.5 goes to 2, and in the next row 7 * 7 / 14 = 3.5 goes to 4: a half goes
        // to the even neighbour, not always up.
        QTest::newRow("half rounded down to even") << 5 << 5 << 10 << 5 << false << 5 << 2;
        QTest::newRow("half rounded up to even") << 7 << 7 << 14 << 7 << false << 7 << 4;
        // A side of zero stays zero and must not be used as a divisor; the other side still fills
        // the box.
        QTest::newRow("zero height") << 400 << 400 << 100 << 0 << true << 400 << 0;
        QTest::newRow("zero width") << 400 << 400 << 0 << 100 << true << 0 << 400;
        // 800 * 161 / 320 is exactly 402.5 and becomes 402. The fraction 161 / 320 has no exact
        // binary form, so dividing first could miss the half and round the other way.
        QTest::newRow("exact half of a wide picture")
            << 800 << 600 << 320 << 161 << true << 800 << 402;
        QTest::newRow("exact half of a tall picture")
            << 600 << 800 << 161 << 320 << true << 402 << 800;
        // 2000000000 * 2 is 4000000000, above the 32-bit limit of 2147483647, so the product needs
        // a wider type even though the result, 1333333333, fits an int.
        QTest::newRow("products beyond 32 bits")
            << 2000000000 << 2000000000 << 3 << 2 << true << 2000000000 << 1333333333;
    }

    void testScaleToFit() {
        QFETCH(int, maxWidth);
        QFETCH(int, maxHeight);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, enlarge);
        QFETCH(int, newWidth);
        QFETCH(int, newHeight);
        // No row expects -1, so a result that ScaleToFit() leaves unset is noticed.
        int resultWidth = -1;
        int resultHeight = -1;
        ScaleToFit(maxWidth, maxHeight, width, height, enlarge, resultWidth, resultHeight);
        QCOMPARE(resultWidth, newWidth);
        QCOMPARE(resultHeight, newHeight);
    }
};

VX_TEST_MAIN(TestTConfiguration)

#include "tst_Configuration.moc"
