#include "ArchiveFixture.h"
#include "archive/VxArchive.h"
#include "archive/fulltext/FullTextRetrieval.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "platform/data/VxDataSet.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/VxTestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

#include <random>

// What the archive stores for a fixed day of work: documents with text files
// posted through the real path (stamps, counters, protocol, the full-text
// index and its update thread), some of them changed and some deleted. The
// rows of every table are compared with a reference taken once: work on the
// speed of posting and indexing must not change a row, a value or an index
// word. Stamps, GUIDs and the test's folder are replaced by placeholders.
//
// After a change that is meant to change what is stored, write the reference
// anew with VX_WRITE_REFERENCE=1 and read its diff.
class TestStoredContent : public QObject, public vxtest::ArchiveFixture {
    Q_OBJECT

    static constexpr int kDocuments = 60;
    static constexpr unsigned kSeed = 20261218;

    std::unique_ptr<TVxArchive> m_archive;
    QString m_docs; // ends in "/"

    // German-looking text with umlauts, ß, numbers and words of the fields.
    static QString text(std::mt19937& random, int words) {
        static const QStringList stems{
            QStringLiteral("Rechnung"), QStringLiteral("Heizöl"),    QStringLiteral("Straße"),
            QStringLiteral("Angebot"),  QStringLiteral("Müller"),    QStringLiteral("Gebäude"),
            QStringLiteral("und"),      QStringLiteral("der"),       QStringLiteral("Übergabe"),
            QStringLiteral("Prüfung"),  QStringLiteral("Baustelle"), QStringLiteral("Fenster"),
            QStringLiteral("Dach"),     QStringLiteral("zwölf"),     QStringLiteral("Auftrag"),
            QStringLiteral("Ölwanne"),  QStringLiteral("Grüße"),     QStringLiteral("Maß")};
        static const QStringList endings{QString(), QStringLiteral("en"), QStringLiteral("s"),
                                         QStringLiteral("ung"), QStringLiteral("lich")};
        QString result;
        for (int i = 0; i < words; ++i) {
            const unsigned pick = random();
            if (pick % 13 == 0)
                result += QString::number(pick % 10000);
            else
                result += stems.at(int(pick % stems.size())) +
                          endings.at(int((pick / 7) % endings.size()));
            result += (pick % 11 == 0) ? QStringLiteral(".\n") : QStringLiteral(" ");
        }
        return result;
    }

    void postDocuments() {
        std::mt19937 random(kSeed);
        VxDataSet& query = *m_archive->QueryDoc();
        for (int i = 0; i < kDocuments; ++i) {
            const QString file = m_docs + QStringLiteral("dokument%1.txt").arg(i);
            QVERIFY(vxtest::writeFile(file, text(random, 20 + int(random() % 400)).toUtf8()));
            query.Append();
            query.FieldByName(QStringLiteral("APPLNAME")).SetAsString(QStringLiteral("Text"));
            query.FieldByName(QStringLiteral("NAME"))
                .SetAsString(QStringLiteral("Schreiben %1 an Müller").arg(i));
            query.FieldByName(QStringLiteral("PROJECT"))
                .SetAsString(QStringLiteral("Kunde %1\\Projekt %2").arg(i % 4).arg(i % 3));
            query.FieldByName(QStringLiteral("FILENAME")).SetAsString(QFileInfo(file).fileName());
            query.Post();
        }
    }

    // Every fifth document is renamed, every seventh deleted.
    void changeDocuments() {
        for (int docId = 1; docId <= kDocuments; ++docId) {
            if (docId % 5 != 0 && docId % 7 != 0)
                continue;
            QVERIFY(m_archive->LocateDocID(docId));
            VxDataSet& query = *m_archive->QueryDoc();
            if (docId % 7 == 0) {
                query.Delete();
                continue;
            }
            query.Edit();
            query.FieldByName(QStringLiteral("NAME"))
                .SetAsString(QStringLiteral("Geänderte Übergabe %1").arg(docId));
            query.Post();
        }
    }

    QString placeholder(const QVariant& value, const FieldDef& field) const {
        if (value.isNull())
            return QStringLiteral("NULL");
        if (field.type == FieldType::DateTime)
            return QStringLiteral("<stamp>");
        QString shown = field.type == FieldType::Blob
                            ? QString::fromLatin1(value.toByteArray().toHex())
                            : value.toString();
        static const QRegularExpression guid(
            QStringLiteral("\\{?[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-"
                           "[0-9A-Fa-f]{12}\\}?"));
        shown.replace(guid, QStringLiteral("<guid>"));
        static const QRegularExpression stamp(
            QStringLiteral("\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d(:\\d\\d)?"));
        shown.replace(stamp, QStringLiteral("<stamp>"));
        shown.replace(m_dir.path(), QStringLiteral("<dir>"));
        shown.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
        return shown;
    }

    // Each table's rows as lines in sorted order (the engines return them in
    // an order of their own), columns by name.
    QString dump() {
        QStringList tables = m_db->tableNames();
        tables.sort(Qt::CaseInsensitive);
        QString out;
        for (const QString& table : tables) {
            if (table.startsWith(QStringLiteral("sqlite_"), Qt::CaseInsensitive))
                continue;
            QList<FieldDef> fields = m_db->tableFields(table);
            std::sort(fields.begin(), fields.end(),
                      [](const FieldDef& a, const FieldDef& b) { return a.name < b.name; });
            QStringList rows;
            QSqlQuery query = m_db->exec(QStringLiteral("SELECT * FROM %1").arg(table));
            while (query.next()) {
                QStringList values;
                for (const FieldDef& field : fields)
                    values.append(field.name + u'=' + placeholder(query.value(field.name), field));
                rows.append(values.join(QStringLiteral(" | ")));
            }
            rows.sort();
            out += QStringLiteral("== %1 (%2 rows)\n").arg(table.toUpper()).arg(rows.size());
            for (const QString& row : rows)
                out += row + u'\n';
        }
        return out;
    }

    static QString referenceFile() {
        return QStringLiteral(VX_SOURCE_DIR "/tests/archive/data/stored-content.txt");
    }

private Q_SLOTS:
    void initTestCase() { openDatabase(); }
    void init() {
        prepareArchive();
        addType(QStringLiteral("Text"), QStringLiteral("txt"), QStringLiteral("D"));
        // The files are named relative to the working folder: the words of a
        // file name are indexed, and the test's folder has a name of chance.
        m_docs = m_dir.filePath(QStringLiteral("docs")) + u'/';
        QVERIFY(QDir().mkpath(m_docs));
        program().ProgramTempPath = m_dir.filePath(QStringLiteral("temp")) + u'/';
        QVERIFY(QDir().mkpath(program().ProgramTempPath));
        QVERIFY(QDir::setCurrent(m_docs));
    }
    void cleanup() {
        m_archive.reset();
        m_types.reset();
        QCOMPARE(vxtest::scriptedUi().unexpected(), 0);
    }
    void cleanupTestCase() { m_db.reset(); }

    void testADayOfWorkStoresTheReferenceRows() {
        m_config->CreateMode = 2; // the files' words too
        m_archive = std::make_unique<TVxArchive>();
        openOn(*m_archive);
        postDocuments();
        m_archive->FullTextRetrieval()->FinishUpdates();
        changeDocuments();
        m_archive->FullTextRetrieval()->FinishUpdates();
        m_archive.reset();

        const QString stored = dump();
        if (qEnvironmentVariableIntValue("VX_WRITE_REFERENCE") == 1)
            QVERIFY(vxtest::writeFile(referenceFile(), stored.toUtf8()));
        const QString reference = QString::fromUtf8(vxtest::fileContent(referenceFile()));
        if (stored == reference)
            return;
        // The first line that differs, with its table.
        const QStringList got = stored.split(u'\n');
        const QStringList expected = reference.split(u'\n');
        QString table;
        for (qsizetype i = 0; i < std::max(got.size(), expected.size()); ++i) {
            const QString line = i < got.size() ? got.at(i) : QString();
            if (line.startsWith(QStringLiteral("== ")))
                table = line;
            if (line != expected.value(i))
                QFAIL(qPrintable(QStringLiteral("%1, line %2:\n stored:    %3\n reference: %4")
                                     .arg(table)
                                     .arg(i + 1)
                                     .arg(line, expected.value(i))));
        }
    }
};

VX_TEST_MAIN(TestStoredContent)
#include "tst_StoredContent.moc"
