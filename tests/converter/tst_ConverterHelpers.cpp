// The converter's forms of the shared-layer helpers: the list of files a
// folder watcher passes over, the file listing of the template import and
// the mail-message text of the full-text index.

#include "converter/shared/ConverterHelpers.h"

#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "foundation/text/ThreadStringList.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/VxTestMain.h"

#include <QDir>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

QStringList entries(TThreadStringList& list) {
    QStringList texts;
    StringObjectList* inner = list.LockList();
    for (int i = 0; i < inner->Count(); ++i)
        texts << inner->Strings(i);
    list.UnlockList();
    return texts;
}

QStringList numbered(int count) {
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << u"datei%1.pdf"_s.arg(i);
    return names;
}

} // namespace

class TestConverterHelpers : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::shared_ptr<TConfiguration> m_config;

private Q_SLOTS:
    void init() {
        m_config = std::make_shared<TConfiguration>(false);
        m_config->CommonFilesPath = m_dir.path() + u'/';
        program().SetConfiguration(m_config);
        IgnoredFileList = nullptr;
    }
    void cleanup() { IgnoredFileList = nullptr; }

    void testAddIgnoredFile_data() {
        QTest::addColumn<QStringList>("before"); // newest first
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("after");
        QStringList full = numbered(40);
        QStringList shifted = QStringList{u"neu.pdf"_s} + full.mid(0, 39);
        QTest::newRow("40 entries: the oldest goes") << full << 40 << u"Neu.PDF"_s << shifted;
        QTest::newRow("below the cap") << numbered(2) << 40 << u"X.doc"_s
                                       << QStringList{u"x.doc"_s, u"datei0.pdf"_s, u"datei1.pdf"_s};
        QTest::newRow("a name twice is held twice")
            << QStringList{u"a.doc"_s} << 40 << u"A.doc"_s << QStringList{u"a.doc"_s, u"a.doc"_s};
        QTest::newRow("another cap") << numbered(3) << 3 << u"n.txt"_s
                                     << QStringList{u"n.txt"_s, u"datei0.pdf"_s, u"datei1.pdf"_s};
    }
    void testAddIgnoredFile() {
        QFETCH(QStringList, before);
        QFETCH(int, maximum);
        QFETCH(QString, name);
        QFETCH(QStringList, after);
        m_config->MaxIgnoredFiles = maximum;
        TThreadStringList list;
        StringObjectList* inner = list.LockList();
        for (const QString& entry : before)
            inner->Add(entry);
        list.UnlockList();
        IgnoredFileList = &list;
        AddIgnoredFile(name);
        QCOMPARE(entries(list), after);
        IgnoredFileList = nullptr;
    }

    void testAddIgnoredFileWithoutList() {
        AddIgnoredFile(u"egal.pdf"_s); // nothing to do, nothing fails
        QVERIFY(IgnoredFileList == nullptr);
    }

    void testDefaultCap() { QCOMPARE(TConfiguration(false).MaxIgnoredFiles, 40); }

    void testListFileNames_data() {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<int>("attributes");
        QTest::addColumn<QStringList>("expected"); // sorted for the comparison
        QTest::newRow("no match") << u"*.xyz"_s << faAnyFile << QStringList();
        QTest::newRow("extension without case")
            << u"*.dot"_s << faAnyFile
            << QStringList{u".versteckt.dot"_s, u"Brief.DOT"_s, u"Vertrag.dot"_s, u"ordner.dot"_s};
        QTest::newRow("hidden and folders need their attributes")
            << u"*.dot"_s << 0 << QStringList{u"Brief.DOT"_s, u"Vertrag.dot"_s};
        QTest::newRow("folders with the attribute")
            << u"*"_s << faAnyFile
            << QStringList{u"."_s,           u".."_s,           u".versteckt.dot"_s, u"Brief.DOT"_s,
                           u"Vertrag.dot"_s, u"liesmich.txt"_s, u"ordner.dot"_s};
        QTest::newRow("plain files only")
            << u"*"_s << 0 << QStringList{u"Brief.DOT"_s, u"Vertrag.dot"_s, u"liesmich.txt"_s};
        QTest::newRow("missing folder") << u"fehlt/*.dot"_s << faAnyFile << QStringList();
    }
    void testListFileNames() {
        QFETCH(QString, mask);
        QFETCH(int, attributes);
        QFETCH(QStringList, expected);
        const QString folder = m_dir.path() + u"/Template/"_s;
        QDir().mkpath(folder + u"ordner.dot"_s);
        for (const QString& file :
             {u"Brief.DOT"_s, u"Vertrag.dot"_s, u"liesmich.txt"_s, u".versteckt.dot"_s})
            QVERIFY(vxtest::writeFile(folder + file, "x"));
        QStringList list{u"schon da"_s};
        ListFileNames(folder + mask, attributes, list);
        QCOMPARE(list.takeFirst(), u"schon da"_s);
        list.sort();
        QCOMPARE(list, expected);
    }

    void testMsgFileToText() {
        const QString msg = m_dir.path() + u"/nachricht.msg"_s;
        QVERIFY(vxtest::writeFile(msg, "kein Outlook hier"));
        QVERIFY(!MsgFileToText(msg, m_dir.path() + u"/nachricht.txt"_s));
        QVERIFY(!QFileInfo::exists(m_dir.path() + u"/nachricht.txt"_s));
    }

    // The full-text index's path for mail messages: the failure is logged
    // and the index reads the message file itself; other files pass.
    void testTextFileForIndex_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("logged");
        QTest::newRow("message file") << u"Post.MSG"_s << true;
        QTest::newRow("other file") << u"brief.txt"_s << false;
    }
    void testTextFileForIndex() {
        QFETCH(QString, name);
        QFETCH(bool, logged);
        const QString file = m_dir.path() + u'/' + name;
        QVERIFY(vxtest::writeFile(file, "x"));
        QFile::remove(ErrorLogFile());
        QString textFile;
        QVERIFY(!ConverterCreateTextFile(file, nullptr, textFile));
        QVERIFY(textFile.isEmpty());
        QCOMPARE(vxtest::fileText(ErrorLogFile())
                     .contains(file + u" konnte zur Indexierung nicht in Textdatei konvertiert "
                                      u"werden"_s),
                 logged);
    }
};

VX_TEST_MAIN(TestConverterHelpers)
#include "tst_ConverterHelpers.moc"
