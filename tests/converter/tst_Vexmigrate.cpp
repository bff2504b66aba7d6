// The conversion of a version-5 folder into a new archive, in process on
// both engines, and the converter's window with its argument checks.

#include "converter/conversion/Version5Conversion.h"
#include "converter/program/VexmigrateMain.h"

#include "ArchiveFixture.h"
#include "Version5Folder.h"
#include "foundation/database/VxDBUtil.h"
#include "platform/data/SqlDialect.h"
#include "tests/support/WidgetTestMain.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

#include <functional>

using namespace Qt::StringLiterals;
using vxtest::scriptedUi;

namespace {

const QString kBanner = u"******************* Fehler *********************"_s;
const QString kGroupFailed =
    u"*** NUMBER, NOTES, NAMES oder DOCGUID konnte nicht übernommen werden ***"_s;

} // namespace

class TestVexmigrate : public QObject, public vxtest::ArchiveFixture {
    Q_OBJECT

    QString m_v5;      // the version-5 folder, a blank in its path, ends in "/"
    QString m_archive; // the connection file of the new archive
    QStringList m_log;
    int m_progressMaximum = 0;
    int m_progress = 0;

    // Writes the folder, lets the case damage it, and converts it.
    bool convert(const vxtest::Version5Folder& folder = {},
                 const std::function<void()>& damage = {}) {
        folder.write(m_v5);
        if (damage)
            damage();
        Version5Conversion conversion(m_v5, m_archive);
        conversion.OnLog = [this](const QString& line) { m_log << line; };
        conversion.OnProgressMaximum = [this](int maximum) { m_progressMaximum = maximum; };
        conversion.OnProgressStep = [this](int count) { m_progress += count; };
        return conversion.Convert();
    }
    QStringList column(const QString& sql) {
        QStringList values;
        QSqlQuery query = m_db->exec(sql);
        while (query.next()) {
            QStringList row;
            for (int i = 0; i < query.record().count(); ++i)
                row << (query.value(i).isNull() ? u"<null>"_s : query.value(i).toString());
            values << row.join(u':');
        }
        return values;
    }
    bool hasColumn(const QString& table, const QString& name) {
        for (const FieldDef& field : m_db->tableFields(table))
            if (field.name.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }
    QString addColumnSql(const QString& name, int size) {
        return u"SQL für neues Feld: "_s + SqlAddColumn(u"DOCUMENT"_s,
                                                        m_db->dialect().quoteIdentifier(name),
                                                        SqlTypeName(ftString, size, *m_db));
    }
    // The log without the lines of the field, layout and pick-list steps.
    QStringList ownLines() const {
        QStringList lines = m_log;
        const qsizetype from = lines.indexOf(u"nicht-Standard Datenfelder..."_s);
        const qsizetype to = lines.indexOf(u"Daten kopieren"_s);
        if (from < 0 || to < 0)
            return lines;
        QStringList kept = lines.mid(0, from + 1);
        for (qsizetype i = from + 1; i < to; ++i)
            if (lines.at(i).startsWith(u"SQL für neues Feld: "_s))
                kept << lines.at(i);
        return kept + lines.mid(to);
    }

private Q_SLOTS:
    void initTestCase() { openDatabase(); }
    void init() {
        prepareArchive();
        m_v5 = QDir(m_dir.path()).filePath(u"alte Ablage/v5"_s) + u'/';
        QDir(m_v5).removeRecursively();
        m_archive = vxtest::writeConnectionFile(m_settings, m_dir.path());
        m_log.clear();
        m_progressMaximum = 0;
        m_progress = 0;
    }
    void cleanup() { QCOMPARE(scriptedUi().unexpected(), 0); }

    // The whole run: rows, ids, new columns, renamed values, the log.
    void testConversion() {
        QVERIFY2(convert(), qPrintable(m_log.join(u'\n')));
        QCOMPARE(column(u"SELECT DOCID FROM DOCUMENT ORDER BY DOCID"_s),
                 (QStringList{u"3"_s, u"7"_s, u"12"_s}));
        QCOMPARE(column(u"SELECT DOCNO FROM DOCUMENT ORDER BY DOCID"_s),
                 (QStringList{u"A-1"_s, u"A-2"_s, u"A-3"_s}));
        QCOMPARE(column(u"SELECT NOTES FROM DOCUMENT ORDER BY DOCID"_s),
                 (QStringList{u"Notiz eins"_s, u"<null>"_s, u"Notiz drei"_s}));
        QCOMPARE(column(u"SELECT MYNAMES FROM DOCUMENT ORDER BY DOCID"_s),
                 (QStringList{u"Müller"_s, u"Meier"_s, u"<null>"_s}));
        QCOMPARE(column(u"SELECT EXTRA FROM DOCUMENT ORDER BY DOCID"_s),
                 (QStringList{u"x1"_s, u"x2"_s, u"x3"_s}));
        QVERIFY(hasColumn(u"FLDTEMPL"_s, u"EXTRA"_s));
        QVERIFY(hasColumn(u"FLDTEMPL"_s, u"MYNAMES"_s));
        QVERIFY(!hasColumn(u"DOCUMENT"_s, u"NUMBER"_s));
        QVERIFY(!hasColumn(u"DOCUMENT"_s, u"NOTE"_s));
        QVERIFY(!hasColumn(u"DOCUMENT"_s, u"NAMES"_s));
        // The RTF text stays in DOCUMENT, the hostile one unchanged.
        QCOMPARE(column(u"SELECT RTFTEXT FROM DOCUMENT ORDER BY DOCID"_s),
                 (QStringList{u"{\\rtf1 Hallo}"_s, vxtest::HostileRtf, u"<null>"_s}));
        QCOMPARE(stored(u"SELECT COUNT(*) FROM DOCBLOBS"_s).toInt(), 0);

        const QStringList guids = column(u"SELECT DOCGUID FROM DOCUMENT"_s);
        const QRegularExpression guid(u"^\\{[0-9A-Fa-f-]{36}\\}$"_s);
        for (const QString& value : guids)
            QVERIFY2(guid.match(value).hasMatch(), qPrintable(value));
        QCOMPARE(QSet<QString>(guids.begin(), guids.end()).size(), 3);
        const QStringList todoGuids = column(u"SELECT TODOGUID FROM TODO ORDER BY TODOID"_s);
        QCOMPARE(todoGuids.size(), 2);
        QVERIFY(guid.match(todoGuids.at(0)).hasMatch());
        QVERIFY(todoGuids.at(0) != todoGuids.at(1));

        QCOMPARE(column(u"SELECT WORD, WORDID FROM FTIWORD ORDER BY WORDID"_s),
                 (QStringList{u"angebot:1"_s, u"brief:2"_s, u"rechnung:3"_s}));
        QCOMPARE(column(u"SELECT WORDID, DOCID FROM FTIWID ORDER BY WORDID, DOCID"_s),
                 (QStringList{u"1:7"_s, u"2:3"_s, u"2:7"_s, u"3:12"_s}));
        QCOMPARE(column(u"SELECT FILENAME FROM DOCVERS"_s), QStringList{u"/ablage/brief-1.doc"_s});
        QCOMPARE(column(u"SELECT PROTOCOL FROM DOCPRTCL"_s), QStringList{u"angelegt"_s});

        // IDENTNO said 5; the counter follows the converted DOCIDs.
        TVxArchive archive;
        openOn(archive);
        QCOMPARE(archive.GetNextID(u"DOCID"_s), 13);
        QVERIFY(archive.GetDBOption(u"Converted"_s).endsWith(u"converted from paradox archive"_s));
        archive.Close();

        // 3 + 3 + 2 + 1 + 2 + 1 + 3 + 5 rows and 30 fixed steps.
        QCOMPARE(m_progressMaximum, 50);
        QVERIFY(m_progress <= m_progressMaximum);

        QVERIFY(m_log.first().endsWith(u" Konvertiere altes Archiv "_s + m_v5 + u" nach "_s +
                                       m_archive));
        const QStringList expected{
            m_log.first(),
            u"Ermittle Datensatzanzahl der Quelle..."_s,
            u"öffne "_s + m_archive,
            u"öffne document.db"_s,
            u"nicht-Standard Datenfelder..."_s,
            addColumnSql(u"MYNAMES"_s, 40),
            addColumnSql(u"EXTRA"_s, 30),
            u"Daten kopieren"_s,
            u"Daten übernehmen, Tabelle DOCUMENT"_s,
            u"3 Datensätze bearbeitet"_s,
            u"Daten übernehmen, Tabelle: DOCVERS"_s,
            u"1 Datensätze bearbeitet"_s,
            u"Daten übernehmen, Tabelle: TODO"_s,
            u"2 Datensätze bearbeitet"_s,
            u"Daten übernehmen, Tabelle: DOCPRTCL"_s,
            u"1 Datensätze bearbeitet"_s,
            u"Daten übernehmen, Tabelle: FTIWORD"_s,
            u"3 Datensätze bearbeitet"_s,
            u"Daten übernehmen, Tabelle: FTIWID"_s,
            u"Datensatz \"2\" konnte nicht kopiert werden."_s,
            u"4 Datensätze bearbeitet"_s,
            u"Import/Konvertierung abgeschlossen"_s,
        };
        QCOMPARE(ownLines(), expected);
    }

    // More rows than one transaction takes: a failing row in a later
    // transaction is skipped alone.
    void testManyRows() {
        vxtest::Version5Folder folder;
        folder.moreFtiwidRows = 2500;
        QVERIFY2(convert(folder), qPrintable(m_log.join(u'\n')));
        QCOMPARE(stored(u"SELECT COUNT(*) FROM FTIWID"_s).toInt(), 4 + 2500);
        QCOMPARE(m_log.filter(u"konnte nicht kopiert werden"_s),
                 (QStringList{u"Datensatz \"2\" konnte nicht kopiert werden."_s,
                              u"Datensatz \"1000\" konnte nicht kopiert werden."_s}));
        QVERIFY(m_log.contains(u"2504 Datensätze bearbeitet"_s));
    }

    // Without NUMBER every row says so, and still gets its DOCGUID.
    void testWithoutNumber() {
        vxtest::Version5Folder folder;
        folder.withNumber = false;
        QVERIFY2(convert(folder), qPrintable(m_log.join(u'\n')));
        QCOMPARE(m_log.count(kGroupFailed), 3);
        QCOMPARE(column(u"SELECT DOCNO FROM DOCUMENT ORDER BY DOCID"_s),
                 (QStringList{u"<null>"_s, u"<null>"_s, u"<null>"_s}));
        const QStringList guids = column(u"SELECT DOCGUID FROM DOCUMENT"_s);
        QCOMPARE(QSet<QString>(guids.begin(), guids.end()).size(), 3);
        for (const QString& value : guids)
            QCOMPARE(value.size(), 38);
        QCOMPARE(column(u"SELECT NOTES FROM DOCUMENT ORDER BY DOCID"_s),
                 (QStringList{u"Notiz eins"_s, u"<null>"_s, u"Notiz drei"_s}));
    }

    // A value whose memo file is gone cannot be read: Error.log names its
    // column, the document is still copied without it, and the run ends
    // complete.
    void testUnreadableValueIsLogged() {
        const bool converted =
            convert({}, [this] { QVERIFY(QFile::resize(m_v5 + u"DOCUMENT.mb"_s, 0)); });
        QVERIFY2(converted, qPrintable(m_log.join(u'\n')));
        QVERIFY(errorLog().contains(u"Fieldvalue from \"RTFTEXT\" could not be read."_s));
        QCOMPARE(column(u"SELECT DOCID FROM DOCUMENT ORDER BY DOCID"_s),
                 (QStringList{u"3"_s, u"7"_s, u"12"_s}));
        QCOMPARE(column(u"SELECT RTFTEXT FROM DOCUMENT ORDER BY DOCID"_s),
                 (QStringList{u"<null>"_s, u"<null>"_s, u"<null>"_s}));
        QCOMPARE(column(u"SELECT DOCNO FROM DOCUMENT ORDER BY DOCID"_s),
                 (QStringList{u"A-1"_s, u"A-2"_s, u"A-3"_s}));
    }

    // The RTF text goes where the new archive keeps it, both ways, and only
    // there; an empty one is counted but writes nothing.
    void testRtfText_data() {
        QTest::addColumn<bool>("inV5Document");
        QTest::newRow("from DOCBLOBS to DOCUMENT") << false;
        QTest::newRow("from DOCUMENT to DOCBLOBS") << true;
    }
    void testRtfText() {
        QFETCH(bool, inV5Document);
        vxtest::Version5Folder folder;
        folder.withRtfInDocument = inV5Document;
        if (inV5Document) {
            // A new archive that keeps the text in DOCBLOBS.
            m_db->exec(u"ALTER TABLE DOCUMENT DROP COLUMN RTFTEXT"_s);
            m_db->exec(u"ALTER TABLE FLDTEMPL DROP COLUMN RTFTEXT"_s);
        }
        QVERIFY2(convert(folder), qPrintable(m_log.join(u'\n')));
        if (inV5Document) {
            QVERIFY(m_log.contains(u"kopiere RTFTEXT von DOCUMENT nach DOCBLOBS"_s));
            QCOMPARE(column(u"SELECT RTFTEXT FROM DOCBLOBS ORDER BY DOCID"_s),
                     (QStringList{u"{\\rtf1 Hallo}"_s, vxtest::HostileRtf}));
            // Moved, not kept twice: DOCUMENT gets no column of its own for it.
            QVERIFY(!hasColumn(u"DOCUMENT"_s, u"RTFTEXT"_s));
        } else {
            QVERIFY(m_log.contains(u"kopiere RTFTEXT von DOCBLOBS nach DOCUMENT"_s));
            QCOMPARE(column(u"SELECT RTFTEXT FROM DOCUMENT ORDER BY DOCID"_s),
                     (QStringList{u"{\\rtf1 aus DOCBLOBS}"_s, vxtest::HostileRtf, u"<null>"_s}));
        }
        const qsizetype at = m_log.indexOf(QRegularExpression(u"kopiere RTFTEXT .*"_s));
        QCOMPARE(m_log.value(at + 1), u"3 Datensätze bearbeitet"_s);
        QCOMPARE(column(u"SELECT COUNT(*) FROM DOCUMENT"_s), QStringList{u"3"_s});
    }

    // A column name from the old files that is no plain name ends the
    // conversion before any column is added.
    void testHostileColumnName() {
        vxtest::Version5Folder folder;
        folder.hostileColumn = "X\";DROP TABLE DOCUMENT";
        scriptedUi().answerNext(mrOk);
        QVERIFY(!convert(folder));
        const QString message =
            u"\"X\";DROP TABLE DOCUMENT\" ist kein gültiger Tabellen- oder Feldname."_s;
        QCOMPARE(m_log.mid(m_log.size() - 2), (QStringList{kBanner, message}));
        QVERIFY(m_log.filter(u"SQL für neues Feld"_s).isEmpty());
        QVERIFY(!hasColumn(u"DOCUMENT"_s, u"EXTRA"_s));
        QVERIFY(!hasColumn(u"DOCUMENT"_s, u"MYNAMES"_s));
        QCOMPARE(scriptedUi().shownTexts(), QStringList{message});
        QCOMPARE(scriptedUi().shown().first().request.type, mtError);
    }

    // A TODO header that claims 300,000 records where the file holds two:
    // the two are copied, the damage is logged once and reported in a box,
    // and no line is logged for a record that is not there.
    void testRecordCountBeyondBlocksIsReported() {
        scriptedUi().answerNext(mrOk);
        const bool converted = convert({}, [this] {
            const QString file = m_v5 + u"TODO.db"_s;
            QByteArray bytes = vxtest::fileContent(file);
            for (int i = 0; i < 4; ++i)
                bytes[6 + i] = char((300000 >> (8 * i)) & 0xFF);
            QVERIFY(vxtest::writeFile(file, bytes));
        });
        QVERIFY2(converted, qPrintable(m_log.join(u'\n')));
        const QString damage = u"Die Tabelle \"TODO.db\" ist beschädigt: Ihr Kopf nennt 300000 "
                               u"Datensätze, ihre Blöcke enthalten 2."_s;
        QCOMPARE(m_log.filter(u"beschädigt"_s).size(), 1);
        // Only FTIWID's duplicate row fails, as in every run.
        QCOMPARE(m_log.filter(u"konnte nicht kopiert werden"_s).size(), 1);
        const qsizetype at = m_log.indexOf(u"Daten übernehmen, Tabelle: TODO"_s);
        QCOMPARE(m_log.mid(at + 1, 2),
                 (QStringList{u"*** "_s + damage + u" ***"_s, u"2 Datensätze bearbeitet"_s}));
        QCOMPARE(stored(u"SELECT COUNT(*) FROM TODO"_s).toInt(), 2);
        QCOMPARE(scriptedUi().shown().size(), 1);
        QCOMPARE(scriptedUi().shown().first().request.type, mtWarning);
        QVERIFY(scriptedUi().shownTexts().first().contains(damage));
    }

    // Without FTIWID the copy stops after FTIWORD: the banner and the error
    // end the log, and the archive is not marked converted.
    void testMissingFtiwid() {
        vxtest::Version5Folder folder;
        folder.withFtiwid = false;
        scriptedUi().answerNext(mrOk);
        QVERIFY(!convert(folder));
        QCOMPARE(m_log.at(m_log.size() - 2), kBanner);
        QVERIFY(m_log.last().contains(u"FTIWID"_s));
        QCOMPARE(m_log.at(m_log.size() - 3), u"Daten übernehmen, Tabelle: FTIWID"_s);
        QVERIFY(!m_log.contains(u"Import/Konvertierung abgeschlossen"_s));
        QCOMPARE(scriptedUi().shownTexts(), QStringList{m_log.last()});
        QCOMPARE(stored(u"SELECT COUNT(*) FROM FTIWORD"_s).toInt(), 3);
        QCOMPARE(stored(u"SELECT COUNT(*) FROM DBOPTION WHERE OPTNAME = 'Converted'"_s).toInt(), 0);
    }

    // The window's checks: a box each, no conversion, no log.
    void testArgumentChecks_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        const QString info = u"Dieses Programm wird vom Vexaro für die Datenübernahme aus "
                             u"Version 5.0 verwendet. Eine andere Verwendung ist nicht "
                             u"vorgesehen. Das Programm wird jetzt beendet."_s;
        QTest::newRow("none") << QStringList() << int(mtInformation) << info;
        QTest::newRow("one") << QStringList{u"/tmp"_s} << int(mtInformation) << info;
        QTest::newRow("--help") << QStringList{u"--help"_s} << int(mtInformation) << info;
        QTest::newRow("an option before the paths")
            << QStringList{u"-x"_s, u"@dir"_s, u"@archive"_s} << int(mtInformation) << info;
        QTest::newRow("no folder, no slash")
            << QStringList{u"@dir/fehlt"_s, u"@archive"_s} << int(mtError)
            << u"Das Quellverzeichnis \"@dir/fehlt/\" ist nicht vorhanden."_s;
        QTest::newRow("no archive")
            << QStringList{u"@dir"_s, u"@dir/fehlt.vxp"_s} << int(mtError)
            << u"Die Zieldatenbank \"@dir/fehlt.vxp\" ist nicht vorhanden."_s;
    }
    void testArgumentChecks() {
        QFETCH(QStringList, arguments);
        QFETCH(int, type);
        QFETCH(QString, text);
        for (QString& argument : arguments)
            argument.replace(u"@archive"_s, m_archive).replace(u"@dir"_s, m_dir.path());
        text.replace(u"@dir"_s, m_dir.path());
        scriptedUi().answerNext(mrOk);
        TFormVexmigrateMain form(arguments);
        QCOMPARE(form.Run(), int(TFormVexmigrateMain::ecNotStarted));
        QCOMPARE(scriptedUi().shownTexts(), QStringList{text});
        QCOMPARE(int(scriptedUi().shown().first().request.type), type);
        QVERIFY(!QFileInfo::exists(TFormVexmigrateMain::LogFileName(m_archive)));
    }

    // A run of the window: the folder gets its "/", the log lands beside
    // the archive, the paths fit their labels.
    void testWindowRun() {
        vxtest::Version5Folder().write(m_v5);
        QString folder = m_v5;
        folder.chop(1);
        TFormVexmigrateMain form({folder, m_archive});
        QCOMPARE(form.Run(), int(TFormVexmigrateMain::ecConverted));
        const QString logFile = TFormVexmigrateMain::LogFileName(m_archive);
        QCOMPARE(QFileInfo(logFile).fileName(), u"archive.log"_s);
        const QStringList lines = vxtest::fileText(logFile).split(u'\n', Qt::SkipEmptyParts);
        QVERIFY(lines.first().endsWith(u" Konvertiere altes Archiv "_s + m_v5 + u" nach "_s +
                                       m_archive));
        QCOMPARE(lines.last(), u"Import/Konvertierung abgeschlossen"_s);
        QCOMPARE(form.findChild<QPlainTextEdit*>(u"MemoLog"_s)->toPlainText().split(u'\n'), lines);
        QCOMPARE(form.findChild<QLabel*>(u"LabelInfo"_s)->text(), lines.last());
        auto* labelSrc = form.findChild<QLabel*>(u"LabelSrc"_s);
        QVERIFY(labelSrc->fontMetrics().horizontalAdvance(labelSrc->text()) <= labelSrc->width());
        prepareArchive(); // the run read the settings again
    }

    // Shown, the window runs the conversion by itself and then stays with
    // its summary until the user closes it; CloseAtEnd closes it at once.
    void testSummaryStaysUntilClosed_data() {
        QTest::addColumn<bool>("closeAtEnd");
        QTest::newRow("for the user") << false;
        QTest::newRow("nobody to read it") << true;
    }
    void testSummaryStaysUntilClosed() {
        QFETCH(bool, closeAtEnd);
        vxtest::Version5Folder().write(m_v5);
        TFormVexmigrateMain form({m_v5, m_archive});
        form.CloseAtEnd = closeAtEnd;
        auto* summary = form.findChild<QLabel*>(u"LabelSummary"_s);
        auto* close = form.findChild<QPushButton*>(u"BtnClose"_s);
        form.show();
        QTRY_VERIFY_WITH_TIMEOUT(form.ExitCodeOfRun() == TFormVexmigrateMain::ecConverted, 60000);
        QCoreApplication::processEvents();
        // The warnings: the FTIWID row the copy skips and a line of the
        // field import.
        QCOMPARE(summary->text(),
                 u"Konvertierung abgeschlossen. Tabellen: 6, Datensätze: 14, davon Dokumente: 3, "
                 u"Warnungen: 2.\nProtokoll: archive.log"_s);
        QCOMPARE(form.isVisible(), !closeAtEnd);
        if (!closeAtEnd) {
            QVERIFY(close->isVisible());
            close->click();
            QVERIFY(!form.isVisible());
        }
        prepareArchive();
    }

    // A failed run counts what it wrote and its warnings.
    void testSummaryOfAFailedRun() {
        vxtest::Version5Folder folder;
        folder.withFtiwid = false;
        folder.write(m_v5);
        scriptedUi().answerNext(mrOk); // the error box
        TFormVexmigrateMain form({m_v5, m_archive});
        QCOMPARE(form.Run(), int(TFormVexmigrateMain::ecFailed));
        QVERIFY2(form.findChild<QLabel*>(u"LabelSummary"_s)
                     ->text()
                     .startsWith(u"Konvertierung abgebrochen. Tabellen: 5, Datensätze: 10, "
                                 u"davon Dokumente: 3"_s),
                 qPrintable(form.findChild<QLabel*>(u"LabelSummary"_s)->text()));
        prepareArchive();
    }
};

VX_TEST_MAIN_WIDGETS(TestVexmigrate)
#include "tst_Vexmigrate.moc"
