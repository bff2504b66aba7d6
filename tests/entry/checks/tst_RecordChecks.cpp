/*
 * Sets up a fresh runtime for each test row, brings the archive's document query into a given
 * state, scripts the answers to the expected boxes and then calls one check. Results are read from
 * the return value, the record, the recorded boxes and process starts, and the files on disk.
 * Answers have to be scripted before the call that shows the box, and in the order of the boxes.
 * The record helpers share one current row, so appendRecord() comes before setField(), and a
 * second record needs the first one posted or cancelled.
 */
#include "RuntimeFixture.h"
#include "archive/VxDBFields.h"
#include "archive/fulltext/FullTextRetrieval.h"
#include "entry/checks/RecordChecks.h"
#include "foundation/program/VxMessages.h"
#include "tests/support/VxTestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

using vxtest::scriptedUi;

namespace {

// init() stores this as the configuration's error message, so the expected texts that end with it
// also prove that the checks append the configured text and not a fixed one.
const QString AdminText = QStringLiteral("Bitte wenden Sie sich an Ihren Administrator.");

// Builds the expected box text. Caption and name go into a single arg() call, which replaces both
// places in one pass, so a "%2" inside the caption would stay as it is.
QString mandatoryText(const QString& caption, const QString& name) {
    return QStringLiteral("Das Feld \"%1\" (%2) ist ein Pflichtfeld. Geben Sie bitte die "
                          "entsprechenden Daten ein.\r")
               .arg(caption, name) +
           AdminText;
}

} // namespace

// The record editor's checks on a real archive and type database of the test
// engine: the edited record is the archive's document query, the boxes are
// answered by the scripted user interface, and the import command runs
// through the document-type runtime with a recording process starter.
class TestRecordChecks : public QObject, public vxtest::RuntimeFixture {
    Q_OBJECT

    int m_run = 0;
    QString m_docs;    // the document folder of the type "Brief", ends in "/"
    QString m_program; // an existing file standing for the import program

    // A reference to the archive's own query and not a copy: what a check changes in it is what
    // the test reads back afterwards.
    VxDataSet& record() { return *m_archive->QueryDoc(); }
    void setField(const QString& name, const QString& value) {
        record().FieldByName(name).SetAsString(value);
    }
    // A new record of the type, as the editor gets it for modes 1 and 2.
    void appendRecord(const QString& applName = QStringLiteral("Brief"),
                      const QString& name = QStringLiteral("Angebot")) {
        // The record stays in its unposted state after this, as the checks expect it. PROJECT,
        // TEMPLATE and FILENAME are not set here; tests that depend on them set them or rely on
        // what a new record holds.
        record().Append();
        setField(QStringLiteral("APPLNAME"), applName);
        setField(QStringLiteral("NAME"), name);
    }
    // Turns the meaning round, because the field stores whether it may be empty. QVERIFY leaves
    // only this helper when the field is missing: the test is marked as failed, but its remaining
    // lines still run.
    void setMandatory(const QString& fieldName, bool mandatory = true) {
        TVxDBField* field = m_archive->DBFields()->FindField(fieldName);
        QVERIFY(field);
        field->AllowEmpty = !mandatory;
    }
    // Puts the file below the folder of the current run, so that files left by an earlier row
    // cannot influence names or existence checks. A failure ends the program, since the QVERIFY
    // macros return without a value and cannot be used in a function that returns a string.
    QString writeTestFile(const QString& relativePath) {
        const QString path = m_dir.filePath(QStringLiteral("run%1/").arg(m_run) + relativePath);
        if (!vxtest::writeFile(path, "Inhalt"))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    // Reads the protocol lines straight from the table, past the archive's own methods. The query
    // asks for no order, so a comparison of several lines must not depend on their sequence.
    QStringList protocolOf(int docId) {
        QStringList texts;
        QSqlQuery query =
            m_db->exec(QStringLiteral("SELECT PROTOCOL FROM DOCPRTCL WHERE DOCID = ?"), {docId});
        while (query.next())
            texts.append(query.value(0).toString());
        return texts;
    }
    // The one box shown; callers check the count first (QCOMPARE returns).
    const vxtest::ScriptedUserInterface::Shown& firstBox() {
        return scriptedUi().shown().constFirst();
    }
    // "Brief" takes "vxi" files with the import command "importieren", a
    // command line that gets the target first and the source after "--von".
    void addImportCommand() {
        addFileExt(QStringLiteral("Brief"), QStringLiteral("vxi"), QStringLiteral("importieren"));
        vxtest::CommandRow row;
        // Not the default command, so the import has to find it through the name that the "vxi"
        // extension carries.
        row.defaultCmd = false;
        row.applExe = m_program;
        // The file parameter is the target. With the params below, the start recorded for a
        // conversion is target, "--von", source.
        row.fileAsParam = true;
        row.params = QStringLiteral("--von {source}");
        addCommand(QStringLiteral("Brief"), QStringLiteral("importieren"), row);
    }

private Q_SLOTS:
    // The database is opened once for the whole class, while init() and cleanup() build and remove
    // the runtime around every single data row.
    void initTestCase() { openDatabase(); }
    void init() {
        // Counted up before any path is built, so that all paths of this row share one new folder,
        // such as "run3/".
        ++m_run;
        setUpRuntime();
        m_config->ErrorMessage = AdminText;
        // Only the name is made here, not the folder. testImportConversionDoesNothing() relies on
        // that when it checks that the folder still does not exist.
        m_docs = m_dir.filePath(QStringLiteral("run%1/docs/").arg(m_run));
        addType(QStringLiteral("Brief"), QStringLiteral("vxb"), QStringLiteral("D"), m_docs);
        addType(QStringLiteral("Bild"), QStringLiteral("png"), QStringLiteral("D"));
        m_program = writeTestFile(QStringLiteral("bin/prog"));
    }
    void cleanup() {
        // A failed comparison returns from the test at once and may leave the record in insert or
        // edit state, so it is cancelled while the archive still exists. The archive is tested
        // first because init() may have failed before it was created.
        if (m_archive && record().State() != DataSetState::dsBrowse)
            record().Cancel();
        tearDownRuntime();
        // Comes last, so that boxes raised during the teardown count as well.
        QCOMPARE(scriptedUi().unexpected(), 0);
    }
    // The connection is released here and not in cleanup(), since later rows still need it.
    void cleanupTestCase() { m_db.reset(); }

    // ---- Mandatory fields

    void testMandatoryFields_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("source");
        QTest::addColumn<bool>("skip");        // SkipMandatoryCheck before
        QTest::addColumn<bool>("templateBox"); // the template box is active
        QTest::addColumn<QString>("empty");    // mandatory fields left empty, ","-separated
        QTest::addColumn<int>("answer");       // to the box; mrNone: no box expected
        QTest::addColumn<QString>("reported"); // "caption|name" of the box
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("help");
        QTest::addColumn<bool>("passes");
        QTest::addColumn<bool>("skipAfter");
        // Buttons are compared as int, because the data columns hold plain numbers. The two sets
        // differ in Ignore, which is expected only for the folder import, mode 2 with source 10.
        const int okHelp = int(TMsgDlgButtons(mbOK) | mbHelp);
        const int okIgnoreHelp = int(TMsgDlgButtons(mbOK) | mbIgnore | mbHelp);
        QTest::newRow("edit, all filled")
            << 0 << 0 << false << true << "" << mrNone << "" << 0 << 0 << true << false;
        // The list names PROJECT first, but the box must report NAME: the order of the record's
        // fields decides, not the order in which they were emptied.
        QTest::newRow("edit, two empty: the first in the record's order")
            << 0 << 0 << false << true << "PROJECT,NAME" << mrOk << "Name|NAME" << okHelp << 8207
            << false << false;
        QTest::newRow("new, one empty") << 1 << 0 << false << true << "PROJECT" << mrOk
                                        << "Projekt|PROJECT" << okHelp << 8207 << false << false;
        // The flag goes in as true and the box still appears, because the source is 1 and not 10.
        // The flag must also come back as true, so the check may not reset it.
        QTest::newRow("drop import: the skip flag counts only in a folder import")
            << 2 << 1 << true << false << "NAME" << mrOk << "Name|NAME" << okHelp << 8207 << false
            << true;
        // OK means going back to the record: the check fails, and the flag stays false so that the
        // next file is asked about again.
        QTest::newRow("folder import, OK") << 2 << 10 << false << false << "NAME,PROJECT" << mrOk
                                           << "Name|NAME" << okIgnoreHelp << 8209 << false << false;
        QTest::newRow("folder import, Ignore")
            << 2 << 10 << false << false << "NAME" << mrIgnore << "Name|NAME" << okIgnoreHelp
            << 8209 << true << true;
        // Any answer between OK and Ignore is a case of its own: with Cancel this file passes, but
        // the flag stays false, so the following file asks again.
        QTest::newRow("folder import, box closed otherwise")
            << 2 << 10 << false << false << "NAME" << mrCancel << "Name|NAME" << okIgnoreHelp
            << 8209 << true << false;
        QTest::newRow("folder import, ignored before")
            << 2 << 10 << true << false << "NAME" << mrNone << "" << 0 << 0 << true << true;
        // This row and the next differ only in the state of the template box. An empty mandatory
        // TEMPLATE counts as missing only while the user could fill it in.
        QTest::newRow("empty TEMPLATE, box hidden or disabled")
            << 1 << 0 << false << false << "TEMPLATE" << mrNone << "" << 0 << 0 << true << false;
        QTest::newRow("empty TEMPLATE, box active")
            << 1 << 0 << false << true << "TEMPLATE" << mrOk << "Vorlage|TEMPLATE" << okHelp << 8207
            << false << false;
    }
    void testMandatoryFields() {
        QFETCH(int, mode);
        QFETCH(int, source);
        QFETCH(bool, skip);
        QFETCH(bool, templateBox);
        QFETCH(QString, empty);
        QFETCH(int, answer);
        QFETCH(QString, reported);
        QFETCH(int, buttons);
        QFETCH(int, help);
        QFETCH(bool, passes);
        QFETCH(bool, skipAfter);
        appendRecord();
        // All three fields are made mandatory and filled first, so that only the names listed in
        // the row can cause a box.
        for (const QString& name :
             {QStringLiteral("PROJECT"), QStringLiteral("TEMPLATE"), QStringLiteral("NAME")}) {
            setMandatory(name);
            setField(name, QStringLiteral("gesetzt"));
        }
        // Without SkipEmptyParts an empty list would still give one empty name, and setField()
        // would then look for a field without a name.
        for (const QString& name : empty.split(u',', Qt::SkipEmptyParts))
            setField(name, QString());
        // An answer is queued only when a box is expected.
        if (answer != mrNone)
            scriptedUi().answerNext(answer);
        // Handed over by reference as input and output: the check reads the earlier decision from
        // it and stores a new one in it.
        bool skipFlag = skip;
        QCOMPARE(CheckMandatoryFields(*m_archive, record(), {mode, source, templateBox}, skipFlag),
                 passes);
        QCOMPARE(skipFlag, skipAfter);
        if (answer == mrNone) {
            QVERIFY(scriptedUi().shown().isEmpty());
            return;
        }
        QCOMPARE(scriptedUi().shown().size(), 1);
        const auto& box = firstBox();
        // The row packs caption and name into one string: "Name|NAME" gives "Name" as section 0
        // and "NAME" as section 1.
        QCOMPARE(box.request.text,
                 mandatoryText(reported.section(u'|', 0, 0), reported.section(u'|', 1, 1)));
        QCOMPARE(box.request.type, mtInformation);
        QCOMPARE(int(box.request.buttons), buttons);
        QCOMPARE(box.request.helpContext, help);
    }

    // Ignore answers for the rest of the folder import: the next file with
    // empty mandatory fields passes without a box.
    void testIgnorePassesEveryFurtherFileOfTheFolderImport() {
        setMandatory(QStringLiteral("PROJECT"));
        bool skip = false;
        // The same values as the folder import rows above: mode 2, source 10, template box not
        // active.
        const MandatoryCheckContext folderImport{2, 10, false};
        // PROJECT is the mandatory field here and appendRecord() never sets it, so each of the
        // records in this test lacks it.
        appendRecord(QStringLiteral("Brief"), QString());
        scriptedUi().answerNext(mrIgnore);
        QVERIFY(CheckMandatoryFields(*m_archive, record(), folderImport, skip));
        QVERIFY(skip);
        // The record is dropped before the next one is appended. What carries over to the next
        // file is the flag alone, which the caller has to keep for the whole import.
        record().Cancel();
        for (int file = 0; file < 2; ++file) {
            appendRecord(QStringLiteral("Brief"), QString());
            QVERIFY(CheckMandatoryFields(*m_archive, record(), folderImport, skip));
            record().Cancel();
        }
        // Still the one box of the first file, although two more files with an empty PROJECT were
        // checked.
        QCOMPARE(scriptedUi().shown().size(), 1);
    }

    // ---- Document type

    void testDocType_data() {
        QTest::addColumn<QString>("applName");
        QTest::addColumn<QString>("fileName"); // FILENAME; "%file" an existing file
        QTest::addColumn<QString>("boxText");  // the file-name box; "%file" that file
        QTest::addColumn<int>("answer");       // mrNone: no box expected
        QTest::addColumn<bool>("passes");
        // With no type or an unknown one the check fails with an error box and not with the
        // question. The box text column has no effect in these two rows.
        QTest::newRow("no type") << ""
                                 << "[automatisch]"
                                 << "[automatisch]" << int(mrOk) << false;
        QTest::newRow("unknown type") << "Fax"
                                      << "[automatisch]"
                                      << "[automatisch]" << int(mrOk) << false;
        QTest::newRow("plain automatic name asks nothing")
            << "Bild"
            << "[automatisch]"
            << "[automatisch]" << int(mrNone) << true;
        // Yes accepts the foreign extension for this document, and the check passes.
        QTest::newRow("automatic jpg on a type without jpg, Yes")
            << "Bild"
            << "[automatisch].jpg"
            << "[automatisch].jpg" << int(mrYes) << true;
        QTest::newRow("automatic jpg on a type without jpg, No")
            << "Bild"
            << "[automatisch].jpg"
            << "[automatisch].jpg" << int(mrNo) << false;
        QTest::newRow("automatic name with the type's extension")
            << "Bild"
            << "[automatisch].png"
            << "[automatisch].png" << int(mrNone) << true;
        QTest::newRow("existing file of another extension, No") << "Bild"
                                                                << "%file"
                                                                << "%file" << int(mrNo) << false;
        // The same extension as in the row above, but no such file exists. The check then passes
        // without asking, so the extension of a full path matters only if the file is there.
        QTest::newRow("missing file of another extension")
            << "Bild"
            << "/nicht/vorhanden/scan.jpg"
            << "/nicht/vorhanden/scan.jpg" << int(mrNone) << true;
        // "bild" must find the type "Bild"; the test reads the name back from the type table in
        // its stored spelling.
        QTest::newRow("type name in other letter case")
            << "bild"
            << "[automatisch].png"
            << "[automatisch].png" << int(mrNone) << true;
    }
    void testDocType() {
        QFETCH(QString, applName);
        QFETCH(QString, fileName);
        QFETCH(QString, boxText);
        QFETCH(int, answer);
        QFETCH(bool, passes);
        const QString file = writeTestFile(QStringLiteral("eingang/scan.jpg"));
        // Data rows are built before the run folder of their test exists, so they carry "%file"
        // and the real path is put in here.
        fileName.replace(QStringLiteral("%file"), file);
        boxText.replace(QStringLiteral("%file"), file);
        appendRecord(applName);
        setField(QStringLiteral("FILENAME"), fileName);
        // Starts on another type on purpose. The comparison at the end would prove nothing if
        // "Bild" were already current before the check.
        QVERIFY(m_types->LocateApplName(QStringLiteral("Brief")));
        if (answer != mrNone)
            scriptedUi().answerNext(answer);
        QCOMPARE(CheckDocType(*m_archive, record(), boxText), passes);
        if (answer == mrNone) {
            QVERIFY(scriptedUi().shown().isEmpty());
        } else if (passes || answer == mrNo) {
            QCOMPARE(scriptedUi().shown().size(), 1);
            const auto& box = firstBox();
            // The expected text names "Bild" even for the row that enters "bild".
            QCOMPARE(box.request.text, UnregisteredExtensionText(boxText, QStringLiteral("Bild")));
            QCOMPARE(int(box.request.buttons), int(mbYesNo));
        } else {
            QCOMPARE(scriptedUi().shown().size(), 1);
            const auto& box = firstBox();
            QCOMPARE(box.request.text,
                     QStringLiteral("Der Dokumenttyp muss ausgewählt werden!\r") + AdminText);
            QCOMPARE(box.request.type, mtError);
            QCOMPARE(int(box.request.buttons), int(mbOK));
        }
        // A known type has become the current type, whatever the answer.
        if (!applName.isEmpty() && applName != u"Fax")
            QCOMPARE(m_types->GetApplName(), QStringLiteral("Bild"));
    }

    // The question names the automatic name's extension, not "[automatisch]".
    void testAutomaticNameQuestionText() {
        appendRecord(QStringLiteral("Bild"));
        setField(QStringLiteral("FILENAME"), QStringLiteral("[automatisch].jpg"));
        // Without this text being spelled out, the comparisons in testDocType() would follow any
        // change in UnregisteredExtensionText(), as they build their expected text with it.
        scriptedUi().answerNext(mrYes);
        QVERIFY(CheckDocType(*m_archive, record(), QStringLiteral("[automatisch].jpg")));
        QCOMPARE(scriptedUi().shown().size(), 1);
        QCOMPARE(firstBox().request.text,
                 QStringLiteral("\".jpg\"-Dateien sind für den Dokumenttyp \"Bild\" nicht "
                                "registriert.\rMöchten Sie dem Dokument \".jpg\" wirklich den "
                                "Dokumenttyp \"Bild\" zuordnen?"));
    }

    // ---- A new document without a file

    void testNewDocumentPossible_data() {
        QTest::addColumn<bool>("newCommand");
        QTest::addColumn<QString>("templateValue"); // "%file" an existing file
        QTest::addColumn<bool>("passes");
        QTest::newRow("type with new command") << true << "" << true;
        QTest::newRow("no new command, no template") << false << "" << false;
        QTest::newRow("no new command, template file") << false << "%file" << true;
        // TEMPLATE may hold a template's name instead of a path. "Briefbogen" is found in the
        // type's template rows and leads to a file that exists.
        QTest::newRow("no new command, type's template with its file")
            << false << "Briefbogen" << true;
        // "Leer" is a known template too, but its file "fehlt.vxb" is never written, so knowing
        // the name is not enough.
        QTest::newRow("no new command, type's template without its file")
            << false << "Leer" << false;
        QTest::newRow("no new command, missing template file")
            << false << "/nicht/vorhanden/vorlage.vxb" << false;
    }
    void testNewDocumentPossible() {
        QFETCH(bool, newCommand);
        QFETCH(QString, templateValue);
        QFETCH(bool, passes);
        const QString file = writeTestFile(QStringLiteral("vorlagen/brief.vxb"));
        templateValue.replace(QStringLiteral("%file"), file);
        // Has to come before SetApplFieldValue() below, which takes no type name and so works on
        // the current type.
        QVERIFY(m_types->LocateApplName(QStringLiteral("Brief")));
        VxDataSet& templates = *m_types->TableTemplate();
        const QList<std::pair<QString, QString>> rows{
            {QStringLiteral("Briefbogen"), file},
            {QStringLiteral("Leer"), m_dir.filePath(QStringLiteral("fehlt.vxb"))}};
        // Both templates are stored in every row, so the outcome depends on the value in TEMPLATE
        // and not on which templates exist.
        for (const auto& [name, templateFile] : rows) {
            templates.Append();
            templates.FieldByName(QStringLiteral("APPLNAME")).SetAsString(QStringLiteral("Brief"));
            templates.FieldByName(QStringLiteral("TEMPLATENAME")).SetAsString(name);
            templates.FieldByName(QStringLiteral("TEMPLATEFILE")).SetAsString(templateFile);
            templates.Post();
        }
        // Replaces the visible commands that addType() gave the type, which include the new
        // command according to the first data row.
        if (!newCommand)
            m_types->SetApplFieldValue(QStringLiteral("VISIBLECMDS"), QStringLiteral("OP"));
        appendRecord();
        setField(QStringLiteral("TEMPLATE"), templateValue);
        if (!passes)
            scriptedUi().answerNext(mrOk);
        QCOMPARE(CheckNewDocumentPossible(*m_archive, record()), passes);
        if (passes) {
            QVERIFY(scriptedUi().shown().isEmpty());
            return;
        }
        QCOMPARE(scriptedUi().shown().size(), 1);
        const auto& box = firstBox();
        QCOMPARE(box.request.text,
                 QStringLiteral("Mit dem Dokumenttyp \"Brief\" können keine neuen Dokumente "
                                "erstellt, sondern nur bestehende übernommen werden."));
        QCOMPARE(box.request.type, mtError);
        QCOMPARE(int(box.request.buttons), int(TMsgDlgButtons(mbOK) | mbHelp));
        QCOMPARE(box.request.helpContext, 90007);
    }

    // ---- Import conversion of an existing file

    // Yes: the file's name with the type's extension in the type's folder,
    // made unique, becomes FILENAME; the command gets target and source; the
    // protocol line waits for the new record's DOCID.
    void testImportConversionRunsTheImportCommand() {
        addImportCommand();
        // The name contains a space, so the comparison of the parameters also shows that each path
        // arrives as one argument.
        const QString source = writeTestFile(QStringLiteral("eingang/alt datei.vxi"));
        // Occupies the first choice for the target: "alt datei.vxi" would become "alt datei.vxb"
        // in the type's folder, so the conversion has to move on to "alt datei1.vxb".
        const QString taken = writeTestFile(QStringLiteral("docs/alt datei.vxb"));
        appendRecord();
        // The current type is deliberately not the record's, so the import has to find "Brief"
        // from the record itself.
        QVERIFY(m_types->LocateApplName(QStringLiteral("Bild")));
        scriptedUi().answerNext(mrYes);
        QString pending;
        QVERIFY(ConfirmImportConversion(*m_archive, record(), source, &pending));
        const QString target = m_docs + QStringLiteral("alt datei1.vxb");
        QCOMPARE(scriptedUi().shown().size(), 1);
        const auto& box = firstBox();
        // The question shows the plain target name, although that file exists. The number is added
        // for the final name only, which FILENAME and the command receive.
        QCOMPARE(box.request.text, source + QStringLiteral("\r wird konvertiert zu") + taken +
                                       QStringLiteral("\rMöchten Sie fortfahren?"));
        QCOMPARE(int(box.request.buttons), int(mbYesNo));
        QCOMPARE(record().FieldByName(QStringLiteral("FILENAME")).AsString(), target);
        QCOMPARE(m_starts.size(), 1);
        QCOMPARE(m_starts.at(0).exeName, m_program);
        QCOMPARE(m_starts.at(0).params, (QStringList{target, QStringLiteral("--von"), source}));
        // The engine's macro source is the imported file, which is what "{source}" in the
        // command's parameters was replaced with.
        QCOMPARE(m_engine->MacroSource, source);
        QCOMPARE(pending, QStringLiteral("Datei importiert von: ") + source);
        // The source has to remain in place. The starter only records the call, so no converted
        // file is made either.
        QVERIFY(QFileInfo::exists(source));
        // The record posts with the converted file's name; the caller writes
        // the line then.
        record().Post();
        // Read after Post(), when the record has its number. Until then the line could not be
        // stored and was kept in the pending string.
        const int docId = m_archive->NewDocID();
        m_archive->WriteProtocol(docId, pending);
        QCOMPARE(protocolOf(docId), QStringList{pending});
    }

    // A record that has its DOCID gets the protocol line at once.
    void testImportConversionProtocolOfAStoredRecord() {
        addImportCommand();
        const QString source = writeTestFile(QStringLiteral("eingang/alt.vxi"));
        appendRecord();
        // Posting gives the record its DOCID, and Edit() opens it again because the import writes
        // to FILENAME.
        record().Post();
        const int docId = m_archive->NewDocID();
        record().Edit();
        scriptedUi().answerNext(mrYes);
        QString pending;
        QVERIFY(ConfirmImportConversion(*m_archive, record(), source, &pending));
        // The counterpart to the new record: the line is already in the table, and a caller that
        // wrote a pending line as well would store it twice.
        QVERIFY(pending.isEmpty());
        QCOMPARE(protocolOf(docId), QStringList{QStringLiteral("Datei importiert von: ") + source});
        // No file of that name is in the folder here, so the target keeps its plain name without a
        // number.
        QCOMPARE(record().FieldByName(QStringLiteral("FILENAME")).AsString(),
                 m_docs + QStringLiteral("alt.vxb"));
        QCOMPARE(m_starts.size(), 1);
    }

    void testImportConversionDoesNothing_data() {
        QTest::addColumn<QString>("file"); // below the run's folder; "" a missing file
        QTest::addColumn<int>("answer");   // mrNone: no question expected
        QTest::addColumn<bool>("passes");
        // The only row that reaches the question. Here false tells the caller to stop, while the
        // other rows return true because there is nothing to convert.
        QTest::newRow("answered No") << "eingang/alt.vxi" << int(mrNo) << false;
        QTest::newRow("the type's own extension") << "eingang/alt.vxb" << int(mrNone) << true;
        QTest::newRow("further extension without import command")
            << "eingang/alt.vxw" << int(mrNone) << true;
        QTest::newRow("extension of no type") << "eingang/alt.txt" << int(mrNone) << true;
        QTest::newRow("missing file") << "" << int(mrNone) << true;
    }
    void testImportConversionDoesNothing() {
        QFETCH(QString, file);
        QFETCH(int, answer);
        QFETCH(bool, passes);
        addImportCommand();
        // Registers a further extension without a command, which must be accepted as it is and
        // must not borrow the import command of "vxi".
        addFileExt(QStringLiteral("Brief"), QStringLiteral("vxw"));
        // The missing file keeps the extension "vxi", so that its absence is the only reason for
        // not asking.
        const QString source =
            file.isEmpty() ? m_dir.filePath(QStringLiteral("fehlt.vxi")) : writeTestFile(file);
        appendRecord();
        if (answer != mrNone)
            scriptedUi().answerNext(answer);
        QString pending;
        QCOMPARE(ConfirmImportConversion(*m_archive, record(), source, &pending), passes);
        QCOMPARE(scriptedUi().shown().size(), answer == mrNone ? 0 : 1);
        // The value a new record starts with, since appendRecord() does not set this field. It
        // shows that a refused import leaves the record alone.
        QCOMPARE(record().FieldByName(QStringLiteral("FILENAME")).AsString(),
                 QStringLiteral("[automatisch]"));
        QVERIFY(m_starts.isEmpty());
        QVERIFY(pending.isEmpty());
        // The target folder may not be created before the user has agreed and a conversion is
        // really due.
        QVERIFY(!QFileInfo::exists(m_docs));
    }

    // ---- Import buttons

    void testImportButtonQuestions_data() {
        QTest::addColumn<bool>("all"); // "A&lle übernehmen", else "&Abbrechen"
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("answer"); // mrNone: no question expected
        QTest::addColumn<bool>("result");
        QTest::newRow("all, Yes") << true << 3 << int(mrYes) << true;
        QTest::newRow("all, No") << true << 3 << int(mrNo) << false;
        // Cancelling asks only from two files on; with one or none the result is true at once, as
        // if the user had said Yes.
        QTest::newRow("cancel, one file") << false << 1 << int(mrNone) << true;
        QTest::newRow("cancel, none counted") << false << 0 << int(mrNone) << true;
        QTest::newRow("cancel, two files, Yes") << false << 2 << int(mrYes) << true;
        // Two digits, to show that the count itself is put into the text.
        QTest::newRow("cancel, 17 files, No") << false << 17 << int(mrNo) << false;
    }
    void testImportButtonQuestions() {
        QFETCH(bool, all);
        QFETCH(int, count);
        QFETCH(int, answer);
        QFETCH(bool, result);
        if (answer != mrNone)
            scriptedUi().answerNext(answer);
        QCOMPARE(all ? ConfirmImportAll(count) : ConfirmImportCancel(count), result);
        if (answer == mrNone) {
            QVERIFY(scriptedUi().shown().isEmpty());
            return;
        }
        const QString question =
            all ? QStringLiteral(
                      "Sollen alle Dokumente ohne weitere Bearbeitung importiert werden?")
                : QStringLiteral("Möchten Sie den Import der Dokumente abbrechen?");
        QCOMPARE(scriptedUi().shown().size(), 1);
        const auto& box = firstBox();
        // The number goes into the first sentence only, because arg() is applied before the
        // question is appended.
        QCOMPARE(box.request.text,
                 QStringLiteral("Es sind noch mindestens %1 Dateien zu importieren.\r").arg(count) +
                     question);
        QCOMPARE(int(box.request.buttons), int(mbYesNo));
    }

    // ---- A discarded fax

    void testDiscardFax_data() {
        QTest::addColumn<int>("answer");
        // "folder": a discarded fax of that name already; "file": a file named
        // "Verworfen"; "gone": the fax was removed before the answer.
        QTest::addColumn<QString>("inTheWay");
        QTest::addColumn<int>("result");      // DiscardAnswer
        QTest::addColumn<QString>("movedTo"); // below the fax folder; "" stays
        QTest::newRow("Yes keeps it") << int(mrYes) << "" << int(DiscardAnswer::Keep) << "";
        QTest::newRow("Cancel refuses closing")
            << int(mrCancel) << "" << int(DiscardAnswer::Refuse) << "";
        QTest::newRow("No moves it, folder created")
            << int(mrNo) << "" << int(DiscardAnswer::Discarded) << "Verworfen/Fax 0815.pdf";
        // The number is added to the end of the base name: "Fax 0815" becomes "Fax 08151", and the
        // extension follows unchanged.
        QTest::newRow("No moves it under a free name")
            << int(mrNo) << "folder" << int(DiscardAnswer::Discarded) << "Verworfen/Fax 08151.pdf";
        // A plain file already has the folder's name, so the folder cannot be created. A failed
        // move counts as Keep, not as Discarded.
        QTest::newRow("No, folder cannot be made: reported, the file stays")
            << int(mrNo) << "file" << int(DiscardAnswer::Keep) << "";
        QTest::newRow("No, the file has gone meanwhile: reported")
            << int(mrNo) << "gone" << int(DiscardAnswer::Keep) << "";
    }
    void testDiscardFax() {
        QFETCH(int, answer);
        QFETCH(QString, inTheWay);
        QFETCH(int, result);
        QFETCH(QString, movedTo);
        const QString fax = writeTestFile(QStringLiteral("fax/Fax 0815.pdf"));
        // Ends in "/", so that the relative names of the data rows can be appended directly.
        const QString folder = QFileInfo(fax).path() + u'/';
        QString earlier;
        if (inTheWay == u"folder")
            earlier = writeTestFile(QStringLiteral("fax/Verworfen/Fax 0815.pdf"));
        else if (inTheWay == u"file")
            writeTestFile(QStringLiteral("fax/Verworfen"));
        else if (inTheWay == u"gone")
            QVERIFY(QFile::remove(fax));
        const bool fails = inTheWay == u"file" || inTheWay == u"gone";
        // Answers are used in the order they are queued: the first goes to the question, the
        // second to the error box that follows a failed move.
        scriptedUi().answerNext(answer);
        if (fails)
            scriptedUi().answerNext(mrOk); // the error box
        QCOMPARE(int(AskDiscardFax(fax)), result);
        // Read directly and not after a count of one, because the failing rows show two boxes.
        const auto& box = scriptedUi().shown().constFirst();
        QCOMPARE(box.request.text,
                 QStringLiteral("Soll die Datei \"%1\" später importiert werden?").arg(fax));
        QCOMPARE(int(box.request.buttons), int(mbYesNoCancel | mbHelp));
        QCOMPARE(box.request.helpContext, 4702);
        // The fax is still in its place exactly when it was not moved and the test did not remove
        // it itself.
        QCOMPARE(QFileInfo::exists(fax), movedTo.isEmpty() && inTheWay != u"gone");
        if (!movedTo.isEmpty())
            QCOMPARE(vxtest::fileText(folder + movedTo), QStringLiteral("Inhalt"));
        // The fax discarded earlier must survive, so the move may not overwrite it.
        if (!earlier.isEmpty())
            QVERIFY(QFileInfo::exists(earlier));
        if (fails) {
            QCOMPARE(scriptedUi().shown().size(), 2);
            const auto& error = scriptedUi().shown().at(1);
            QCOMPARE(error.request.type, mtError);
            // Only the beginning and the end of the text are fixed; what stands between them is
            // left open. The whole text is printed if the comparison fails.
            QVERIFY2(error.request.text.startsWith(
                         QStringLiteral("Die Datei \"%1\" konnte nicht nach \"%2\" verschoben "
                                        "werden.\r")
                             .arg(fax, folder + QStringLiteral("Verworfen/Fax 0815.pdf"))),
                     qPrintable(error.request.text));
            QVERIFY(error.request.text.endsWith(u'\r' + AdminText));
            QVERIFY(!QFileInfo::exists(folder + QStringLiteral("Verworfen/Fax 0815.pdf")));
        } else {
            QCOMPARE(scriptedUi().shown().size(), 1);
        }
    }

    // ---- The full-text update thread before a replacement

    void testHoldAndReleaseIndexThread() {
        TFullTextRetrieval& index = *m_archive->FullTextRetrieval();
        QVERIFY(HoldIndexThreadForReplace(*m_archive));
        // A successful hold leaves the index disabled once, and the caller has to balance it with
        // ReleaseIndexThread(), which brings the count back to zero.
        QCOMPARE(index.DisableCount(), 1);
        ReleaseIndexThread(*m_archive);
        QCOMPARE(index.DisableCount(), 0);
        QVERIFY(scriptedUi().shown().isEmpty());
    }

    void testHoldFailsWhileTheThreadIsBlocked() {
        if (vxtest::testEngine() != DbEngine::SQLite)
            QSKIP("the write lock that blocks the thread is SQLite's");
        TFullTextRetrieval& index = *m_archive->FullTextRetrieval();
        // The test's connection holds the file's write lock, so the thread
        // cannot end; it lets it go however the test ends.
        m_db->beginTransaction();
        // A shared pointer calls its deleter even for a null pointer, so this runs on every way
        // out, also when a failed QVERIFY returns early. The test for an open transaction is
        // needed because the normal path has already rolled back by then.
        const std::shared_ptr<void> release(nullptr, [this](void*) {
            if (m_db->inTransaction())
                m_db->rollback();
        });
        // Gives the thread work that ends in a database write, where it then waits for the lock.
        for (int i = 0; i < 20; ++i)
            index.Queue().Add({4, 1, ftoAddWord, QStringLiteral("wort%1").arg(i)});
        index.StartUpdateThread();
        // An empty queue means that the thread has taken the words. That it still runs afterwards
        // shows that it is held up, and only then is the hold below sure to meet a blocked thread.
        QTRY_VERIFY(index.Queue().IsEmpty());
        QVERIFY(index.UpdateThreadRunning());
        scriptedUi().answerNext(mrOk);
        QVERIFY(!HoldIndexThreadForReplace(*m_archive));
        // A failed hold undoes its own disabling, so the caller must not release after it.
        QCOMPARE(index.DisableCount(), 0);
        QCOMPARE(scriptedUi().shown().size(), 1);
        const auto& box = firstBox();
        QCOMPARE(box.request.type, mtError);
        QCOMPARE(box.request.text,
                 QStringLiteral("Der Aktualisierungsprozess der Volltextindexierung konnte nicht "
                                "angehalten werden. Versuchen Sie es bitte erneut.\r") +
                     AdminText);
        // The lock has to go first, because FinishUpdates() needs the thread to get its words
        // written.
        m_db->rollback();
        index.FinishUpdates();
    }
};

VX_TEST_MAIN(TestRecordChecks)
#include "tst_RecordChecks.moc"
