#include "converter/version5/Version5Fields.h"

#include "ArchiveFixture.h"
#include "archive/VxDBField.h"
#include "archive/VxDBFieldRows.h"
#include "archive/VxDBFields.h"
#include "foundation/files/ShellFileOps.h"
#include "platform/core/LegacyText.h"
#include "platform/core/Registry.h"
#include "platform/core/WindowsErrors.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/Version5Files.h"
#include "tests/support/VxTestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;
using vxtest::scriptedUi;
using vxtest::Version5FieldSection;

namespace {

const QString kOldSettingsKey = u"SOFTWARE\\Brannholt\\Vexaro Pro\\Settings"_s;

// The old installation's machine-wide settings; an empty value is not written.
void writeOldInstallation(const QString& applDatabase, const QString& commonFilesPath) {
    Registry registry;
    registry.setRootKey(RootKey::LocalMachine);
    if (!registry.openKey(kOldSettingsKey, true))
        qFatal("cannot write the machine hive");
    if (!applDatabase.isEmpty())
        registry.writeString(u"ApplDatabase"_s, applDatabase);
    if (!commonFilesPath.isEmpty())
        registry.writeString(u"CommonFilesPath"_s, commonFilesPath);
}

} // namespace

// The field descriptions, required fields, layout and pick lists of a
// version-5 folder taken into a fresh archive, on both engines. The folder
// lies two levels below the installation folder, whose files the search
// for shared files finds.
class TestVersion5Fields : public QObject, public vxtest::ArchiveFixture {
    Q_OBJECT

    std::unique_ptr<TVxArchive> m_archive;
    QString m_installation; // ends in "/"
    QString m_v5;           // m_installation + "daten/v5/"
    QStringList m_log;

    Version5FieldImport importer() {
        return Version5FieldImport(*m_archive, m_v5,
                                   [this](const QString& line) { m_log << line; });
    }
    void runAllSteps() {
        Version5FieldImport steps = importer();
        steps.ImportFieldFile();
        steps.RenameFields();
        steps.AddMissingDefinitions();
        steps.ImportRequiredFields();
        steps.CopyLayout();
        steps.ImportPickLists();
        steps.SaveFieldDefinitions();
    }
    QString docFld(const QString& field, const QString& column) {
        return stored(u"SELECT "_s + column + u" FROM DOCFLD WHERE FIELDNAME = ?"_s, {field})
            .toString();
    }
    int docFldRows(const QString& field) {
        return stored(u"SELECT COUNT(*) FROM DOCFLD WHERE FIELDNAME = ?"_s, {field}).toInt();
    }
    QString layoutTarget(const QString& name = u"archive.lay"_s) const {
        return m_common + u"Layouts/"_s + name;
    }

private Q_SLOTS:
    void initTestCase() { openDatabase(); }
    void init() {
        prepareArchive();
        vxtest::TestEnvironment::clearRegistry();
        m_archive = std::make_unique<TVxArchive>();
        openOn(*m_archive);
        m_installation = QDir(m_dir.path()).filePath(u"inst"_s) + u'/';
        QDir(m_installation).removeRecursively();
        m_v5 = m_installation + u"daten/v5/"_s;
        QDir().mkpath(m_v5);
        // Every folder has a layout unless a test takes it away.
        vxtest::writeVersion5Layout(m_v5, {u"[Layout]"_s});
        m_log.clear();
    }
    void cleanup() {
        m_archive.reset();
        QCOMPARE(scriptedUi().unexpected(), 0);
    }

    void testFieldFileKeys_data() {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("expected");
        const QStringList none;
        QTest::newRow("no keys: caption") << none << u"CAPTION"_s << u"Ordner"_s;
        QTest::newRow("no keys: visible") << none << u"VISIBLE"_s << u"T"_s;
        QTest::newRow("no keys: may be empty") << none << u"ALLOWEMPTY"_s << u"T"_s;
        QTest::newRow("no keys: search menu") << none << u"SHOWINSEARCHMENU"_s << u"F"_s;
        QTest::newRow("no keys: tab") << none << u"DBEDITTABSH"_s << u"6"_s;
        QTest::newRow("no keys: edit style") << none << u"EDITSTYLE"_s << u"0"_s;
        QTest::newRow("no keys: update list") << none << u"UPDATELIST"_s << u"F"_s;
        QTest::newRow("no keys: file path") << none << u"FILEPATH"_s << u""_s;
        QTest::newRow("no keys: global list") << none << u"GLOBALLIST"_s << u"F"_s;
        QTest::newRow("caption") << QStringList{u"Caption=Akte"_s} << u"CAPTION"_s << u"Akte"_s;
        QTest::newRow("umlaut caption")
            << QStringList{u"Caption=Größe"_s} << u"CAPTION"_s << u"Größe"_s;
        QTest::newRow("0 is false") << QStringList{u"Visible=0"_s} << u"VISIBLE"_s << u"F"_s;
        QTest::newRow("any number is true")
            << QStringList{u"ShowInSearchMenu=-3"_s} << u"SHOWINSEARCHMENU"_s << u"T"_s;
        QTest::newRow("no number: default")
            << QStringList{u"AllowEmpty=nein"_s} << u"ALLOWEMPTY"_s << u"T"_s;
        QTest::newRow("tab") << QStringList{u"DBEditTabSh=2"_s} << u"DBEDITTABSH"_s << u"2"_s;
        QTest::newRow("tab no number")
            << QStringList{u"DBEditTabSh=x"_s} << u"DBEDITTABSH"_s << u"6"_s;
        QTest::newRow("file path")
            << QStringList{u"FilePath=C:\\Akten"_s} << u"FILEPATH"_s << u"C:\\Akten"_s;
        QTest::newRow("update list") << QStringList{u"UpdateList=1"_s} << u"UPDATELIST"_s << u"T"_s;
        QTest::newRow("key in other case")
            << QStringList{u"caption=klein"_s} << u"CAPTION"_s << u"klein"_s;
    }
    void testFieldFileKeys() {
        QFETCH(QStringList, keys);
        QFETCH(QString, column);
        QFETCH(QString, expected);
        vxtest::writeVersion5FieldFile(m_v5, {{u"Ordner"_s, keys}});
        runAllSteps();
        QCOMPARE(docFld(u"ORDNER"_s, column), expected);
        QCOMPARE(m_log.first(), u"Feldbeschreibungen importieren..."_s + m_v5 + u"document.fld"_s);
    }

    // The sections replace the new archive's definitions; columns of the
    // document table that the file leaves out get the archive's own.
    void testFieldFileReplacesDefinitionsAndCompletesColumns() {
        vxtest::writeVersion5FieldFile(
            m_v5, {{u"NAME"_s, {u"Caption=Titel"_s}}, {u"AKTE"_s, {u"Visible=0"_s}}});
        runAllSteps();
        QCOMPARE(docFld(u"NAME"_s, u"CAPTION"_s), u"Titel"_s);
        QCOMPARE(docFld(u"AKTE"_s, u"VISIBLE"_s), u"F"_s);
        QCOMPARE(docFld(u"DOCGUID"_s, u"CAPTION"_s), u"GUID"_s);
        QCOMPARE(docFld(u"DOCGUID"_s, u"VISIBLE"_s), u"F"_s);
        // The sections first, then the completed columns in column order.
        const QStringList names = m_archive->DBFields()->Names();
        QCOMPARE(names.mid(0, 3), (QStringList{u"NAME"_s, u"AKTE"_s, u"DOCID"_s}));
        for (const VxField* column : m_archive->QueryDoc()->Fields())
            QCOMPARE(docFldRows(column->FieldName()), 1);
        QCOMPARE(stored(u"SELECT COUNT(*) FROM DOCFLD"_s).toInt(), names.size());
    }

    void testRenamedFieldKeepsItsDescription_data() {
        QTest::addColumn<QString>("oldName");
        QTest::addColumn<QString>("newName");
        QTest::newRow("NUMBER") << u"NUMBER"_s << u"DOCNO"_s;
        QTest::newRow("NOTE") << u"NOTE"_s << u"NOTES"_s;
        QTest::newRow("NAMES") << u"Names"_s << u"MYNAMES"_s;
    }
    void testRenamedFieldKeepsItsDescription() {
        QFETCH(QString, oldName);
        QFETCH(QString, newName);
        vxtest::writeVersion5FieldFile(
            m_v5, {{oldName, {u"Caption=Eigener Text"_s, u"DBEditTabSh=3"_s, u"AllowEmpty=0"_s}},
                   {u"NAME"_s, {}}});
        Version5FieldImport steps = importer();
        steps.ImportFieldFile();
        steps.RenameFields();
        QCOMPARE(m_archive->DBFields()->Names(), (QStringList{u"NAME"_s, newName}));
        steps.AddMissingDefinitions();
        steps.SaveFieldDefinitions();
        QCOMPARE(docFldRows(oldName.toUpper()), 0);
        QCOMPARE(docFld(newName, u"CAPTION"_s), u"Eigener Text"_s);
        QCOMPARE(docFld(newName, u"DBEDITTABSH"_s), u"3"_s);
        QCOMPARE(docFld(newName, u"ALLOWEMPTY"_s), u"F"_s);
    }

    // "../x" would otherwise become a DOCFLD row and a pick-list file
    // outside the common folder.
    void testSectionWithoutPlainFieldNameIsSkipped() {
        vxtest::writeVersion5FieldFile(
            m_v5, {{u"../x"_s, {u"EditStyle=2"_s}}, {u"MIT LEER"_s, {}}, {u"GUT"_s, {}}});
        runAllSteps();
        QCOMPARE(docFldRows(u"GUT"_s), 1);
        QCOMPARE(docFldRows(u"../X"_s), 0);
        QCOMPARE(docFldRows(u"MIT LEER"_s), 0);
        QVERIFY(!QFileInfo::exists(QDir(m_dir.path()).filePath(u"x.itm"_s)));
        QCOMPARE(
            m_log.mid(1, 2),
            (QStringList{u"*** Feldbeschreibung \"../x\" übergangen: kein gültiger Feldname ***"_s,
                         u"*** Feldbeschreibung \"MIT LEER\" übergangen: kein gültiger "
                         u"Feldname ***"_s}));
    }

    void testRequiredFieldsInAnyCase() {
        vxtest::writeVersion5RequiredFields(m_v5, {u"project"_s, u"Category"_s, u"GIBTESNICHT"_s},
                                            u"REQFIELD.ITM"_s);
        runAllSteps();
        QCOMPARE(docFld(u"PROJECT"_s, u"ALLOWEMPTY"_s), u"F"_s);
        QCOMPARE(docFld(u"CATEGORY"_s, u"ALLOWEMPTY"_s), u"F"_s);
        QCOMPARE(docFld(u"STATE"_s, u"ALLOWEMPTY"_s), u"T"_s);
        QCOMPARE(docFldRows(u"GIBTESNICHT"_s), 0);
        QVERIFY(
            !m_log.contains(u"*** Pflichtfeld-Definitionen konnten nicht übernommen werden ***"_s));
    }

    // Where the files of the old installation are sought: the folder, then
    // the old installation's settings when it left them, else the two
    // folders above.
    void testFindVersion5File_data() {
        QTest::addColumn<QString>("fileAt");       // below the test folder; empty: nowhere
        QTest::addColumn<QString>("applDatabase"); // empty: no old installation
        QTest::addColumn<QString>("commonFiles");
        QTest::addColumn<QString>("expected"); // below the test folder; "" stays empty
        QTest::newRow("in the folder, other case")
            << u"inst/daten/v5/ReqField.ITM"_s << u""_s << u""_s << u"inst/daten/v5/ReqField.ITM"_s;
        QTest::newRow("parent") << u"inst/daten/reqfield.itm"_s << u""_s << u""_s
                                << u"inst/daten/reqfield.itm"_s;
        QTest::newRow("above the parent")
            << u"inst/REQFIELD.itm"_s << u""_s << u""_s << u"inst/REQFIELD.itm"_s;
        QTest::newRow("nowhere: above the parent")
            << u""_s << u""_s << u""_s << u"inst/reqfield.itm"_s;
        QTest::newRow("beside the type database")
            << u"alt/typen/reqfield.itm"_s << u"alt/typen/typen.apl"_s << u"alt/common"_s
            << u"alt/typen/reqfield.itm"_s;
        QTest::newRow("common folder") << u"alt/common/reqfield.itm"_s << u"alt/typen/typen.apl"_s
                                       << u"alt/common"_s << u"alt/common/reqfield.itm"_s;
        QTest::newRow("installation: parents not searched")
            << u"inst/daten/reqfield.itm"_s << u"alt/typen/typen.apl"_s << u"alt/common/"_s
            << u"alt/common/reqfield.itm"_s;
        QTest::newRow("installation without values")
            << u"inst/daten/reqfield.itm"_s << u"-"_s << u""_s << u""_s;
    }
    void testFindVersion5File() {
        QFETCH(QString, fileAt);
        QFETCH(QString, applDatabase);
        QFETCH(QString, commonFiles);
        QFETCH(QString, expected);
        const QDir base(m_dir.path());
        QDir(base.filePath(u"alt"_s)).removeRecursively();
        if (!fileAt.isEmpty())
            vxtest::writeVersion5Lines(base.filePath(fileAt), {u"NAME"_s});
        if (applDatabase == u"-"_s)
            writeOldInstallation({}, {}); // the key alone
        else if (!applDatabase.isEmpty())
            writeOldInstallation(base.filePath(applDatabase), base.filePath(commonFiles));
        QCOMPARE(FindVersion5File(u"reqfield.itm"_s, m_v5),
                 expected.isEmpty() ? QString() : base.filePath(expected));
    }

    void testLayoutCopyRenamesFirstReferencePerLine_data() {
        QTest::addColumn<bool>("utf8");
        QTest::newRow("Windows-1252") << false;
        QTest::newRow("UTF-8") << true;
    }
    void testLayoutCopyRenamesFirstReferencePerLine() {
        QFETCH(bool, utf8);
        const QStringList lines{u"[Größe]"_s, u"F1=10,20,Doc,NUMBER,Edit,Doc,NUMBER,"_s,
                                u"F2=1,2,doc,Number,"_s, u"F3=5,Doc,NOTE,7,Doc,NAMES,"_s,
                                u"F4=5,Doc,NOTES,6,Doc,NUMBERS,"_s};
        QFile::remove(m_v5 + u"document.lay"_s);
        const QString source = m_v5 + u"Document.LAY"_s;
        if (utf8)
            QVERIFY(vxtest::writeFile(source, (lines.join(u"\r\n"_s) + u"\r\n"_s).toUtf8()));
        else
            vxtest::writeVersion5Layout(m_v5, lines, u"Document.LAY"_s);
        importer().CopyLayout();

        const QString target = layoutTarget();
        QCOMPARE(m_log, (QStringList{u"kopiere Layout \""_s + source + u"\" nach \""_s + target +
                                     u"\""_s}));
        QCOMPARE(m_archive->GetDBOption(u"LayoutFile"_s), target);
        const QStringList expected{u"[Größe]"_s, u"F1=10,20,Doc,DOCNO,Edit,Doc,NUMBER,"_s,
                                   u"F2=1,2,Doc,DOCNO,"_s, u"F3=5,Doc,NOTES,7,Doc,MYNAMES,"_s,
                                   u"F4=5,Doc,NOTES,6,Doc,NUMBERS,"_s};
        const QString text = expected.join(u"\r\n"_s) + u"\r\n"_s;
        QCOMPARE(vxtest::fileContent(target), utf8 ? text.toUtf8() : encodeWindows1252(text));
        // The old folder keeps its file as it was.
        QVERIFY(vxtest::fileContent(source).contains("Doc,NUMBER,Edit"));
    }

    // Each archive of the same name gets its own copy and names it.
    void testSecondArchiveOfSameNameGetsNumberedLayout() {
        importer().CopyLayout();
        QCOMPARE(m_archive->GetDBOption(u"LayoutFile"_s), layoutTarget());
        m_archive.reset();

        const QString otherFolder = QDir(m_dir.path()).filePath(u"zweites"_s);
        QDir().mkpath(otherFolder);
        m_archive = std::make_unique<TVxArchive>();
        m_archive->SetApplDatabase(m_types.get());
        m_archive->SetDatabaseName(vxtest::writeConnectionFile(m_settings, otherFolder));
        m_archive->Open();
        vxtest::writeVersion5Layout(m_v5, {u"[Zweites]"_s});
        importer().CopyLayout();
        QCOMPARE(m_archive->GetDBOption(u"LayoutFile"_s), layoutTarget(u"archive1.lay"_s));
        QCOMPARE(vxtest::fileText(layoutTarget(u"archive1.lay"_s)), u"[Zweites]\r\n"_s);
        QCOMPARE(vxtest::fileText(layoutTarget()), u"[Layout]\r\n"_s);
    }

    // Neither "document.fld" nor "reqfield.itm" nor "document.lay": the
    // archive's own definitions stay, two log lines and the system's error
    // text tell what is missing, and no layout is named.
    void testMissingFilesKeepTheArchiveAsItIs() {
        QFile::remove(m_v5 + u"document.lay"_s);
        const QString before = stored(u"SELECT COUNT(*) FROM DOCFLD"_s).toString();
        const QString captionBefore = docFld(u"PROJECT"_s, u"CAPTION"_s);
        scriptedUi().answerNext(mrOk);
        runAllSteps();

        QCOMPARE(stored(u"SELECT COUNT(*) FROM DOCFLD"_s).toString(), before);
        QCOMPARE(docFld(u"PROJECT"_s, u"CAPTION"_s), captionBefore);
        QCOMPARE(docFld(u"DOCNO"_s, u"ALLOWEMPTY"_s), u"T"_s);
        QCOMPARE(m_log, (QStringList{
                            u"Feldbeschreibungen importieren..."_s + m_v5 + u"document.fld"_s,
                            u"*** Pflichtfeld-Definitionen konnten nicht übernommen werden ***"_s,
                            u"kopiere Layout \""_s + m_v5 + u"document.lay\" nach \""_s +
                                layoutTarget() + u"\""_s,
                        }));
        QCOMPARE(scriptedUi().shown().size(), 1);
        QCOMPARE(scriptedUi().shown().first().request.type, mtError);
        QCOMPARE(scriptedUi().shown().first().request.text,
                 SystemErrorText(ERROR_FILE_NOT_FOUND).trimmed());
        QCOMPARE(m_archive->GetDBOption(u"LayoutFile"_s), QString());
        QVERIFY(!QFileInfo::exists(layoutTarget()));
    }

    void testLocalPickListGoesToItemLists() {
        vxtest::writeVersion5FieldFile(m_v5,
                                       {{u"CATEGORY"_s, {u"EditStyle=2"_s, u"GlobalList=1"_s}}});
        vxtest::writeVersion5PickList(m_v5, u"category.itm"_s, {u"Zürich"_s, u"Aachen"_s});
        runAllSteps();
        QCOMPARE(docFld(u"CATEGORY"_s, u"GLOBALLIST"_s), u"F"_s);
        QCOMPARE(ReadLocalPickList(*m_db, u"CATEGORY"_s), (QStringList{u"Zürich"_s, u"Aachen"_s}));
        QVERIFY(!QFileInfo::exists(m_common + u"CATEGORY.itm"_s));
    }

    // Without a list in the folder the field keeps a global list: the one in
    // the common folder joined by the installation's, without doubles, after
    // a backup of the old one.
    void testGlobalPickListJoinsInstallationList() {
        vxtest::writeVersion5FieldFile(m_v5, {{u"CATEGORY"_s, {u"EditStyle=2"_s}}});
        vxtest::writeVersion5PickList(m_common, u"CATEGORY.itm"_s, {u"Bern"_s, u"Aachen"_s});
        const QByteArray oldList = vxtest::fileContent(m_common + u"CATEGORY.itm"_s);
        vxtest::writeVersion5PickList(m_installation + u"daten/"_s, u"Category.ITM"_s,
                                      {u"aachen"_s, u"Zürich"_s, u"Bern"_s});
        runAllSteps();
        QCOMPARE(docFld(u"CATEGORY"_s, u"GLOBALLIST"_s), u"T"_s);
        QCOMPARE(ReadPickListFile(m_common + u"CATEGORY.itm"_s),
                 (QStringList{u"Aachen"_s, u"Bern"_s, u"Zürich"_s}));
        QCOMPARE(vxtest::fileContent(m_common + u"CATEGORY.~itm"_s), oldList);
        QVERIFY(!HasLocalPickList(*m_db, u"CATEGORY"_s));
    }

    // A renamed field's lists are sought under its new name only.
    void testRenamedFieldPickListUnderNewName_data() {
        QTest::addColumn<QString>("listFile");
        QTest::addColumn<bool>("taken");
        QTest::newRow("old name") << u"NAMES.itm"_s << false;
        QTest::newRow("new name") << u"mynames.itm"_s << true;
    }
    void testRenamedFieldPickListUnderNewName() {
        QFETCH(QString, listFile);
        QFETCH(bool, taken);
        vxtest::writeVersion5FieldFile(m_v5, {{u"NAMES"_s, {u"EditStyle=1"_s}}});
        vxtest::writeVersion5PickList(m_v5, listFile, {u"Meier"_s});
        vxtest::writeVersion5PickList(m_installation, listFile, {u"Schulz"_s});
        runAllSteps();
        QCOMPARE(docFld(u"MYNAMES"_s, u"GLOBALLIST"_s), taken ? u"F"_s : u"T"_s);
        QCOMPARE(ReadLocalPickList(*m_db, u"MYNAMES"_s),
                 taken ? QStringList{u"Meier"_s} : QStringList());
        QCOMPARE(ReadPickListFile(m_common + u"MYNAMES.itm"_s), QStringList());
        QVERIFY(!HasLocalPickList(*m_db, u"NAMES"_s));
    }
};

VX_TEST_MAIN(TestVersion5Fields)
#include "tst_Version5Fields.moc"
