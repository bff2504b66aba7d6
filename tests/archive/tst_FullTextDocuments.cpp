#include "ArchiveFixture.h"
#include "archive/VxArchive.h"
#include "archive/fulltext/FullTextRetrieval.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "platform/data/VxDataSet.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/TestProcess.h"
#include "tests/support/VxTestMain.h"
#include "textextract/ConversionTools.h"
#include "textextract/fulltext/FtiTextExtractionServices.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QStandardPaths>

// Documents of every kind the converter reads, posted to an archive whose
// index reads file contents (CreateMode 2), and found again by a word of
// their text: the whole path from the post through the converter, the text
// file and the update thread to the search.
class TestFullTextDocuments : public QObject, public vxtest::ArchiveFixture {
    Q_OBJECT

    std::unique_ptr<TVxArchive> m_archive;
    QString m_docs;              // ends in "/"
    QMap<QString, int> m_docIds; // by file name

    TFullTextRetrieval& index() { return *m_archive->FullTextRetrieval(); }

    void post(const QString& fileName) {
        VxDataSet& query = *m_archive->QueryDoc();
        query.Append();
        query.FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("Dokument"));
        query.FieldByName(QStringLiteral("APPLNAME")).SetAsString(QStringLiteral("Brief"));
        query.FieldByName(QStringLiteral("FILENAME")).SetAsString(m_docs + fileName);
        query.Post();
        m_docIds.insert(fileName, m_archive->NewDocID());
    }
    void copyFixture(const QString& source, const QString& name) {
        QVERIFY2(QFile::copy(source, m_docs + name), qPrintable(source));
    }
    void zipFolder(const QString& folder, const QString& name, const QString& entries) {
        vxtest::runTool(
            QStringLiteral("sh"),
            {QStringLiteral("-c"),
             QStringLiteral("cd '%1' && zip -q -X '%2' %3").arg(folder, m_docs + name, entries)});
    }

    // One document of each kind; the words below are each in one document only.
    void makeDocuments() {
        {
            QPdfWriter writer(m_docs + QStringLiteral("rechnung.pdf"));
            QPainter painter(&writer);
            painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 12));
            painter.drawText(QPointF(200, 400), QStringLiteral("Rechnungsbetrag Heizöl"));
        }
        QVERIFY(vxtest::writeFile(m_docs + QStringLiteral("seite.htm"),
                                  "<html><body><p>Dachrinne</p></body></html>"));
        QVERIFY(vxtest::writeFile(m_docs + QStringLiteral("notiz.rtf"),
                                  "{\\rtf1\\ansi\\ansicpg1252 Kellerfenster\\par}"));
        QVERIFY(vxtest::writeFile(m_docs + QStringLiteral("rtfbrief.doc"),
                                  "{\\rtf1\\ansi\\ansicpg1252 Gartenzaun\\par}"));
        copyFixture(QStringLiteral(WORD_FIXTURES_DIR "/plain-table.doc"),
                    QStringLiteral("tabelle.doc"));
        copyFixture(QStringLiteral(PROPSET_FIXTURES_DIR "/properties.doc"),
                    QStringLiteral("bericht.doc"));
        copyFixture(QStringLiteral(XLS_FIXTURES_DIR "/workbook.xls"), QStringLiteral("liste.xls"));
        copyFixture(QStringLiteral(MSG_FIXTURES_DIR "/sent-headers.msg"),
                    QStringLiteral("mail.msg"));
        const QString zip = m_docs + QStringLiteral("zip/");
        QVERIFY(vxtest::writeFile(zip + QStringLiteral("content.xml"),
                                  QStringLiteral("<office:document-content><text:p>Treppengeländer"
                                                 "</text:p></office:document-content>")
                                      .toUtf8()));
        zipFolder(zip, QStringLiteral("text.sxw"), QStringLiteral("content.xml"));
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        const QString jpeg = m_docs + QStringLiteral("foto.jpg");
        QVERIFY(image.save(jpeg, "JPG"));
        vxtest::runTool(QStringLiteral("exiftool"),
                        {QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                         QStringLiteral("-Comment=Richtfestkrone"), jpeg});
    }

private Q_SLOTS:
    void initTestCase() {
        openDatabase();
        InstallFtiTextExtraction();
        // pdftotext, but no office suite: every document goes through our readers.
        const QString tools = m_dir.filePath(QStringLiteral("tools"));
        QVERIFY(QDir().mkpath(tools));
        const QString pdfToText = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        QVERIFY(!pdfToText.isEmpty());
        QVERIFY(QFile::link(pdfToText, tools + QStringLiteral("/pdftotext")));
        conversionToolSettings().searchPath = QStringList{tools};
    }
    void init() {
        prepareArchive();
        addType(QStringLiteral("Brief"), QString(), QStringLiteral("D"));
        m_docs = m_dir.filePath(QStringLiteral("docs")) + u'/';
        QDir(m_docs).removeRecursively();
        QVERIFY(QDir().mkpath(m_docs));
        program().ProgramTempPath = m_dir.filePath(QStringLiteral("temp")) + u'/';
    }
    void cleanup() {
        m_archive.reset();
        m_types.reset();
        QCOMPARE(vxtest::scriptedUi().unexpected(), 0);
    }
    void cleanupTestCase() { m_db.reset(); }

    // Posted once, all together, as a user files them; each kind is found by a
    // word that only its document holds.
    void testEveryKindIsFoundByItsWords() {
        m_config->CreateMode = 2;
        m_config->V7Active = true;
        m_config->FileTypes += QStringLiteral("jpg.");
        makeDocuments();
        m_archive = std::make_unique<TVxArchive>();
        openOn(*m_archive);
        for (const QString& name : QDir(m_docs).entryList(QDir::Files, QDir::Name))
            post(name);
        index().FinishUpdates();
        const std::pair<const char*, const char*> found[] = {
            {"heizoel", "rechnung.pdf"},
            {"dachrinne", "seite.htm"},
            {"kellerfenster", "notiz.rtf"},
            {"gartenzaun", "rtfbrief.doc"},     // an RTF file named .doc
            {"schraubendreher", "tabelle.doc"}, // a table cell
            {"heizungsanlage", "bericht.doc"},  // the text
            {"pruefbericht", "bericht.doc"},    // the title
            {"suedfluegel", "bericht.doc"},     // a custom property
            {"uebersicht", "liste.xls"},        // a cell of the second sheet
            {"received", "mail.msg"},           // the transport headers
            {"herren", "mail.msg"},             // the body
            {"treppengelaender", "text.sxw"},
            {"richtfestkrone", "foto.jpg"},
        };
        for (const auto& [word, document] : found)
            QVERIFY2(
                index().SearchDocIDs(u'.' + QLatin1String(word) + u'.', QStringLiteral("AND")) ==
                    QStringLiteral("DOCID=%1").arg(m_docIds.value(QLatin1String(document))),
                word);
        // Every text file is gone again.
        QCOMPARE(QDir(program().ProgramTempPath).entryList(QDir::Files), QStringList());
    }
};

VX_TEST_MAIN_GUI(TestFullTextDocuments)
#include "tst_FullTextDocuments.moc"
