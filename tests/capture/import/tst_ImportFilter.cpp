#include "ImportFixture.h"
#include "capture/import/ImportFilter.h"
#include "foundation/program/ErrorLog.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/VxTestMain.h"

#include <QTest>

#include <unistd.h>

using namespace vxtest;

class TestImportFilter : public QObject, public ImportFixture {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { openDatabase(); }
    void init() {
        setUpImport();
        addType(QStringLiteral("PDF"), QStringLiteral("pdf"), QStringLiteral("D"));
    }
    void cleanup() { tearDownImport(); }

    void acceptsFile_data();
    void acceptsFile();
    void acceptsFileWithoutHost();
    void shortcutsFollowedInsideOrToTheOwnersFiles_data();
    void shortcutsFollowedInsideOrToTheOwnersFiles();
    void webDocType();
    void faxFileCount();
};

// Each row sets up the files, the settings and the arguments, and holds the
// rule that decides. Rows come in the rules' order; where two rules could
// decide, the row shows that the earlier one does.
void TestImportFilter::acceptsFile_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("ignoreExt");
    QTest::addColumn<QString>("extList");
    QTest::addColumn<QString>("owner"); // "me": the file's owner, else that name
    QTest::addColumn<bool>("accepted");
    const QString none;
    // 1: missing or hidden
    QTest::newRow("1 missing") << "missing.pdf" << none << none << none << false;
    QTest::newRow("1 hidden") << ".hidden.pdf" << none << none << none << false;
    QTest::newRow("1 dangling symlink") << "dangling.pdf" << none << none << none << false;
    // 2: hidden folder
    QTest::newRow("2 hidden folder") << ".dir/a.pdf" << none << none << none << false;
    QTest::newRow("2 visible folder") << "dir/a.pdf" << none << none << none << true;
    // 3: IgnoreExt, before the url rule and the extension list
    QTest::newRow("3 ignored") << "a.pdf"
                               << ".txt.pdf." << none << none << false;
    QTest::newRow("3 ignored, upper case") << "a.PDF"
                                           << ".pdf." << none << none << false;
    QTest::newRow("3 ignored url") << "a.url"
                                   << ".url." << none << none << false;
    QTest::newRow("3 no extension, list set") << "Makefile"
                                              << ".doc."
                                              << ".." << none << false;
    QTest::newRow("3 not listed") << "a.pdf"
                                  << ".doc." << none << none << true;
    // 4: the owner
    QTest::newRow("4 other owner") << "a.pdf" << none << none << "fremder" << false;
    QTest::newRow("4 own file") << "a.pdf" << none << none << "me" << true;
    // 5: the filter patterns, without case, on the name only
    QTest::newRow("5 tilde") << "~a.pdf" << none << none << none << false;
    QTest::newRow("5 backup") << "Backup Plan.pdf" << none << none << none << false;
    QTest::newRow("5 copy") << "Plan_COPY.pdf" << none << none << none << false;
    QTest::newRow("5 folder not matched") << "backup/a.pdf" << none << none << none << true;
    QTest::newRow("5 url filtered") << "~a.url" << none << none << none << false;
    // 6: shortcuts test their target
    QTest::newRow("6 symlink to pdf") << "link.xyz" << none << none << none << true;
    QTest::newRow("6 symlink to xyz") << "link.pdf" << none << none << none << false;
    QTest::newRow("6 lnk to pdf") << "entry.lnk" << none << none << none << true;
    // 7: internet shortcuts
    QTest::newRow("7 url, other list") << "a.url" << none << ".pdf." << none << true;
    // 8: the extension list
    QTest::newRow("8 listed") << "a.TIF" << none << ".pdf.tif." << none << true;
    QTest::newRow("8 not listed") << "a.pdf" << none << ".tif." << none << false;
    // 9: a registered type
    QTest::newRow("9 registered") << "a.pdf" << none << none << none << true;
    QTest::newRow("9 unregistered") << "a.xyz" << none << none << none << false;
    QTest::newRow("9 no extension") << "Makefile" << none << none << none << false;
}

void TestImportFilter::acceptsFile() {
    QFETCH(QString, file);
    QFETCH(QString, ignoreExt);
    QFETCH(QString, extList);
    QFETCH(QString, owner);
    QFETCH(bool, accepted);
    makeFile(QStringLiteral("target.pdf"));
    makeFile(QStringLiteral("target.xyz"));
    makeLink(QStringLiteral("link.xyz"), m_files + QStringLiteral("target.pdf"));
    makeLink(QStringLiteral("link.pdf"), m_files + QStringLiteral("target.xyz"));
    makeLink(QStringLiteral("dangling.pdf"), m_files + QStringLiteral("gone.pdf"));
    makeFile(QStringLiteral("entry.lnk"), "[Desktop Entry]\nType=Link\nName=Ziel\nURL=file://" +
                                              m_files.toUtf8() + "target.pdf\n");
    const QString path = file == u"missing.pdf" || file.startsWith(u"link.") ||
                                 file == u"dangling.pdf" || file == u"entry.lnk"
                             ? m_files + file
                             : makeFile(file);
    m_config->IgnoreExt = ignoreExt;
    const bool checkOwner = !owner.isEmpty();
    if (checkOwner)
        program().UserName = owner == u"me" ? QFileInfo(path).owner().toUpper() : owner;
    QCOMPARE(ImportAcceptsFile(path, extList, checkOwner), accepted);
}

// A link in a shared folder is followed only to a file inside that folder or
// to a file of the link's owner; another user's file elsewhere is skipped
// with a line in Error.log. "fremd" files belong to another user (nobody).
void TestImportFilter::shortcutsFollowedInsideOrToTheOwnersFiles_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("own file outside") << "privat/eigen.pdf" << true;
    QTest::newRow("other's file outside") << "privat/fremd.pdf" << false;
    QTest::newRow("other's file inside") << "geteilt/unter/fremd.pdf" << true;
    QTest::newRow("other's file outside, named through \"..\"")
        << "geteilt/../privat/fremd.pdf" << false;
}

void TestImportFilter::shortcutsFollowedInsideOrToTheOwnersFiles() {
    QFETCH(QString, target);
    QFETCH(bool, accepted);
    makeFile(QStringLiteral("geteilt/.keep"));
    const QString targetFile = makeFile(target);
    if (QFileInfo(targetFile).fileName().startsWith(u"fremd") &&
        ::chown(QFile::encodeName(targetFile).constData(), 65534, 65534) != 0)
        QSKIP("files of another user need the right to give them away");
    const QString link = makeLink(QStringLiteral("geteilt/link.pdf"), targetFile);
    QFile::remove(ErrorLogFile());
    QCOMPARE(ImportAcceptsFile(link, {}, false), accepted);
    QCOMPARE(ImportMayFollowShortcut(link, m_files + QStringLiteral("geteilt")), accepted);
    const QString log = QFile::exists(ErrorLogFile()) ? fileText(ErrorLogFile()) : QString();
    QCOMPARE(log.contains(QStringLiteral("Verknüpfung \"%1\" übersprungen").arg(link)), !accepted);
}

// Without a data module no type can take the file; a list still decides.
void TestImportFilter::acceptsFileWithoutHost() {
    const QString file = makeFile(QStringLiteral("a.pdf"));
    SetImportHost(nullptr);
    QVERIFY(!ImportAcceptsFile(file, {}, false));
    QVERIFY(ImportAcceptsFile(file, QStringLiteral(".pdf."), false));
}

// The first web type is made current; without one, one is registered.
void TestImportFilter::webDocType() {
    QVERIFY(LocateWebDocType(*m_types));
    QCOMPARE(m_types->GetDocClassType(), dctWeb);
    const QString registered = m_types->GetApplName();
    QVERIFY(m_types->LocateApplName(QStringLiteral("PDF")));
    QVERIFY(LocateWebDocType(*m_types));
    QCOMPARE(m_types->GetApplName(), registered);
    QCOMPARE(m_types->ApplNames().count(registered), 1);
}

void TestImportFilter::faxFileCount() {
    m_config->SourceFileMask = m_files + QStringLiteral("fax/*.tif");
    QCOMPARE(FaxImportFileCount(), 0); // the folder is missing
    makeFile(QStringLiteral("fax/a.tif"));
    makeFile(QStringLiteral("fax/B.TIF"));
    makeFile(QStringLiteral("fax/.hidden.tif"));
    makeFile(QStringLiteral("fax/c.pdf"));
    makeFile(QStringLiteral("fax/sub.tif/d.tif"));
    QCOMPARE(FaxImportFileCount(), 3);
    m_config->SourceFileMask.clear();
    QCOMPARE(FaxImportFileCount(), 0);
}

VX_TEST_MAIN(TestImportFilter)
#include "tst_ImportFilter.moc"
