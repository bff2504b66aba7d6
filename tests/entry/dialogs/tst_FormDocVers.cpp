// The version editor "Dokumentversion" on a real archive of the test engine
// with real files in a private folder, driven through the scripted
// user-interface seam.

#include "entry/dialogs/FormDocVers.h"

#include "RuntimeFixture.h"
#include "entry/dialogs/wwwAdrDlgForm.h"
#include "foundation/databinding/DataSource.h"
#include "foundation/dbcontrols/DBControls.h"
#include "foundation/files/FileAttributes.h"
#include "tests/support/WidgetTestMain.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;
using vxtest::scriptedUi;

namespace {

// ShowModal's answer when the window stayed open after the driver's clicks.
constexpr TModalResult LeftOpen = 1000;

// A missing button records a failure and leaves only this helper; the calling handler carries on
// with its next statement.
void click(QWidget& form, const char* name) {
    QPushButton* button = form.findChild<QPushButton*>(QLatin1String(name));
    QVERIFY2(button, name);
    button->click();
}

// The file name is inserted last, so a percent sign in it cannot be taken for a placeholder. The
// caller compares only the start of the message with this text.
QString missingFileText(int docId, const QString& file) {
    return u"Dokument %1: Die zugeordnete Datei \"%2\" ist nicht vorhanden. Es kann keine "
           u"Version archiviert werden."_s.arg(docId)
               .arg(file);
}

} // namespace

// QObject must stay the first base class, as moc requires. The fixture brings the database,
// archive, configuration and macro engine that the tests use.
class TestFormDocVers : public QObject, public vxtest::RuntimeFixture {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_docs;
    // Points at the archive's version query, so it is bound after the runtime is set up and
    // dropped before the runtime is torn down.
    std::unique_ptr<DataSource> m_source;
    // The file behind the document in m_docId as init() creates it; testWebVersion switches
    // m_docId to a web document and leaves this path alone.
    QString m_docFile;
    int m_docId = 0;
    QStringList m_ignored;

    QString docsPath(const QString& name) const { return m_docs->filePath(name); }
    // Hidden files are listed too, so a leftover reservation or partial copy would show up in the
    // comparisons. The list is sorted by name, and folders are not part of it.
    QStringList docsFiles() const {
        return QDir(m_docs->path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // The callback captures this test object and collects the paths the form reports, in place of
    // the real ignore list of the folder watch.
    std::unique_ptr<TFormDocVers> newForm(TVxArchive& archive, DataSource& source) {
        auto form = std::make_unique<TFormDocVers>(archive, source);
        form->AddIgnoredFile = [this](const QString& file) { m_ignored << file; };
        return form;
    }
    // A new version as the main window begins it: the highest number read,
    // the versions opened, the row appended.
    bool beginNewVersion(TVxArchive& archive, TFormDocVers& form) {
        // With no version stored the first number is 1, as the stored rows show. The number is
        // only a proposal: another user may take it before OK. The result is false when the form
        // refuses to start, for example because the document's file is missing.
        const int highest = archive.GetMaxDocVers(m_docId);
        archive.SelectDocVersions(m_docId);
        form.NewVersion = true;
        return form.AppendVersion(m_docId, highest + 1);
    }
    // ShowModal with drive acting on the window; LeftOpen when it stays open
    // (the driver then cancels it).
    TModalResult run(TFormDocVers& form, std::function<void(TFormDocVers&)> drive) {
        // Captured by reference in the handler, which is safe to read afterwards because ShowModal
        // runs the handler before it returns.
        bool leftOpen = false;
        scriptedUi().answerNextDialog([drive, &leftOpen](QWidget& dialog) {
            auto& shown = static_cast<TFormDocVers&>(dialog);
            drive(shown);
            // A click that closed the window has set mrOk or mrCancel. Another result means the
            // form refused, for example for an empty name.
            if (shown.result() == mrOk || shown.result() == mrCancel)
                return TModalResult(shown.result());
            leftOpen = true;
            // The window must still be ended, so it is rejected and the form sees a normal cancel.
            // The test gets LeftOpen instead, which keeps a refused OK apart from a click on
            // Abbrechen.
            shown.reject();
            return mrCancel;
        });
        const TModalResult answer = form.ShowModal();
        return leftOpen ? LeftOpen : answer;
    }
    // Sends real key presses instead of setting the text, so the input takes the same way into the
    // bound field as a user's typing.
    static void typeName(TFormDocVers& form, const QString& name) {
        QTest::keyClicks(form.DBEditName(), name);
    }
    QStringList protocol() {
        QStringList texts;
        QSqlQuery query = m_db->exec(u"SELECT PROTOCOL FROM DOCPRTCL WHERE DOCID = ?"_s, {m_docId});
        while (query.next())
            texts << query.value(0).toString();
        // The query sets no order, so the texts are sorted to make the comparisons independent of
        // the row order.
        texts.sort();
        return texts;
    }
    QStringList storedVersions() {
        QStringList rows;
        QSqlQuery query = m_db->exec(
            u"SELECT DOCVERS, NAME, FILENAME FROM DOCVERS WHERE DOCID = ? ORDER BY DOCVERS"_s,
            {m_docId});
        // Gives rows such as "1|Stand|" followed by the file path. Name and file go into one arg
        // call, so a placeholder-like text in the name is not replaced by the file.
        while (query.next())
            rows << u"%1|%2|%3"_s.arg(query.value(0).toInt())
                        .arg(query.value(1).toString(), query.value(2).toString());
        return rows;
    }
    // The archive asks this callback to expand macros in a text such as the version file name. The
    // engine is held by reference and must exist for as long as the archive converts texts.
    void useMacroEngineOf(TVxArchive& archive, MacroEngine& engine) {
        archive.OnConvertCmdStr = [&engine](QObject*, const QString& text, QString& value) {
            value = engine.ConvertCmdString(text);
        };
    }

private Q_SLOTS:
    void initTestCase() { openDatabase(); }
    void init() {
        // Comes first because it provides the archive and engine that the next line connects; the
        // folder must also exist before docsPath() can be used.
        setUpRuntime();
        useMacroEngineOf(*m_archive, *m_engine);
        m_docs = std::make_unique<QTemporaryDir>();
        QVERIFY(m_docs->isValid());
        m_ignored.clear();
        // Two document types cover the two cases: Brief is a file document with the kind D, Link
        // is a web document with the kind W.
        addType(u"Brief"_s, u"pdf"_s, u"D"_s);
        addType(u"Link"_s, QString(), u"W"_s);
        m_docFile = docsPath(u"brief.pdf"_s);
        // The file has to be there before a version is begun, as AppendVersion refuses a file
        // document whose file is missing.
        QVERIFY(vxtest::writeFile(m_docFile, "Inhalt des Dokuments"));
        m_docId = postDocument(u"Brief"_s, m_docFile);
        m_source = std::make_unique<DataSource>();
        m_source->SetDataSet(m_archive->QueryDocVers());
    }
    void cleanup() {
        // The source lets go of the version query before the fixture is torn down.
        m_source.reset();
        // Read-only copies would keep the folder from being removed.
        for (const QString& name : docsFiles())
            SetFileReadOnly(docsPath(name), false);
        m_docs.reset();
        tearDownRuntime();
    }

    // The expanded DocVersFileName is made unique: a file of that name is
    // never overwritten. The copy is read-only as the box is ticked, goes on
    // the folder watch's ignore list and is protocolled.
    void testNewVersionCopiesToUniqueName_data() {
        QTest::addColumn<bool>("nameTaken");
        QTest::addColumn<QString>("expectedName");
        QTest::newRow("free name") << false << "brief_Vers1.pdf";
        // The expected name is not version 11. The expanded name brief_Vers1.pdf is taken, so a 1
        // is added to its base name, giving brief_Vers11.pdf, while the stored version number
        // stays 1.
        QTest::newRow("name taken") << true << "brief_Vers11.pdf";
    }
    void testNewVersionCopiesToUniqueName() {
        QFETCH(bool, nameTaken);
        QFETCH(QString, expectedName);
        const QString taken = docsPath(u"brief_Vers1.pdf"_s);
        if (nameTaken)
            QVERIFY(vxtest::writeFile(taken, "alte Fassung"));
        auto form = newForm(*m_archive, *m_source);
        QVERIFY(beginNewVersion(*m_archive, *form));
        // Until OK the field holds only this marker; the real name is worked out when the version
        // is stored.
        QCOMPARE(m_archive->QueryDocVers()->FieldByName(u"FILENAME"_s).AsString(),
                 u"[automatisch]");

        // Starts with the value that would fail, so the check also fails if the handler does not
        // run.
        bool readOnlyTicked = false;
        bool compressEnabled = true;
        const TModalResult answer = run(*form, [&](TFormDocVers& shown) {
            readOnlyTicked = shown.CBReadOnly()->isEnabled() && shown.CBReadOnly()->isChecked();
            compressEnabled = shown.CBCompressed()->isEnabled();
            typeName(shown, u"Erste Fassung"_s);
            click(shown, "BtnOK");
        });
        QCOMPARE(answer, mrOk);
        const QString target = docsPath(expectedName);
        QVERIFY(readOnlyTicked);
        // Whether compression is offered depends on the volume the document lies on, so the
        // expectation is computed on the test machine instead of being fixed.
        QCOMPARE(compressEnabled, VolumeSupportsCompression(m_docFile));
        QCOMPARE(vxtest::fileText(target), u"Inhalt des Dokuments");
        QVERIFY(IsFileReadOnly(target));
        if (nameTaken)
            QCOMPARE(vxtest::fileText(taken), u"alte Fassung");
        QCOMPARE(storedVersions(), QStringList{u"1|Erste Fassung|"_s + target});
        QCOMPARE(protocol(), QStringList{u"Dokumentversion 1 archiviert, Datei: "_s + target});
        QVERIFY(m_ignored.contains(target));
    }

    // A web document's version points to its address; the link-address
    // dialog changes it only when closed with OK. No file is written.
    void testWebVersion_data() {
        QTest::addColumn<int>("linkAnswer");
        QTest::addColumn<QString>("expected");
        QTest::newRow("OK") << int(mrOk) << "https://example.org/neu";
        QTest::newRow("Abbrechen") << int(mrCancel) << "https://example.org/alt";
    }
    void testWebVersion() {
        QFETCH(int, linkAnswer);
        QFETCH(QString, expected);
        // The helpers work on m_docId, so replacing it makes beginNewVersion, storedVersions and
        // protocol refer to the web document.
        m_docId = postDocument(u"Link"_s, u"https://example.org/alt"_s, u"Seite"_s, u"W"_s);
        const QStringList filesBefore = docsFiles();
        auto form = newForm(*m_archive, *m_source);
        QVERIFY(beginNewVersion(*m_archive, *form));
        QString linkShown;
        bool boxesEnabled = true;
        const TModalResult answer = run(*form, [&](TFormDocVers& shown) {
            boxesEnabled = shown.CBReadOnly()->isEnabled() || shown.CBCompressed()->isEnabled();
            // Queued from inside the outer handler, because the answer queued before ShowModal
            // belongs to the version window. BrowseClick then opens the link dialog, which takes
            // this one.
            scriptedUi().answerNextDialog([&](QWidget& dialog) {
                auto& link = static_cast<TwwwAdrDlgForm&>(dialog);
                linkShown = link.EditURL()->text();
                // The new address is typed in both rows; only the modal answer differs, so the
                // Abbrechen row shows that the edit is discarded.
                link.EditURL()->setText(u"https://example.org/neu"_s);
                return TModalResult(linkAnswer);
            });
            shown.BrowseClick();
            typeName(shown, u"Stand"_s);
            click(shown, "BtnOK");
        });
        QCOMPARE(answer, mrOk);
        QCOMPARE(linkShown, u"https://example.org/alt");
        QVERIFY(!boxesEnabled);
        QCOMPARE(storedVersions(), QStringList{u"1|Stand|"_s + expected});
        QCOMPARE(protocol(), QStringList{u"Dokumentversion 1 archiviert, Datei: "_s + expected});
        QCOMPARE(docsFiles(), filesBefore);
    }

    // A version made from an existing file keeps that file and copies nothing.
    void testVersionFromFileCopiesNothing() {
        // A second folder, so that the list of the document folder would reveal an unwanted copy.
        QTemporaryDir elsewhere;
        const QString dropped = elsewhere.filePath(u"Scan vom Montag.pdf"_s);
        QVERIFY(vxtest::writeFile(dropped, "gescannt"));
        auto form = newForm(*m_archive, *m_source);
        QVERIFY(beginNewVersion(*m_archive, *form));
        // Called after the row is appended, since it fills that row: the file's base name becomes
        // the name "Scan vom Montag" and its path the file name. That is why OK works here without
        // typing a name.
        form->TakeVersionFile(dropped);
        const TModalResult answer = run(*form, [](TFormDocVers& shown) { click(shown, "BtnOK"); });
        QCOMPARE(answer, mrOk);
        QCOMPARE(storedVersions(), QStringList{u"1|Scan vom Montag|"_s + dropped});
        QCOMPARE(vxtest::fileText(dropped), u"gescannt");
        QCOMPARE(docsFiles(), QStringList{u"brief.pdf"_s});
        // Clears a possible read-only bit so that the local temporary folder can be removed;
        // cleanup() does this only for the document folder.
        SetFileReadOnly(dropped, false);
    }

    // An empty NAME keeps the window open with the mandatory-field message;
    // nothing is stored or copied.
    void testEmptyNameIsRefused() {
        auto form = newForm(*m_archive, *m_source);
        QVERIFY(beginNewVersion(*m_archive, *form));
        const TModalResult answer = run(*form, [](TFormDocVers& shown) {
            // Three blanks count as empty, so the mandatory check cannot be met with spaces.
            QTest::keyClicks(shown.DBEditName(), u"   "_s);
            click(shown, "BtnOK");
        });
        QCOMPARE(answer, LeftOpen);
        // Comparing the whole list also proves that no second message followed.
        QCOMPARE(scriptedUi().shownTexts(),
                 QStringList{u"Das Feld \"Name\" (NAME) ist ein Pflichtfeld. Geben Sie bitte die "
                             u"entsprechenden Daten ein."_s});
        QCOMPARE(storedVersions(), QStringList());
        QCOMPARE(docsFiles(), QStringList{u"brief.pdf"_s});
        QVERIFY(protocol().isEmpty());
    }

    // A file document whose file is missing starts no version; a web
    // document has no file to miss.
    void testMissingDocumentFileRefusesToStart() {
        // init() has already posted the document, so the record now points to a file that is gone.
        QVERIFY(QFile::remove(m_docFile));
        auto form = newForm(*m_archive, *m_source);
        QVERIFY(!beginNewVersion(*m_archive, *form));
        QCOMPARE(scriptedUi().shown().size(), 1);
        QVERIFY(scriptedUi().shownTexts().first().startsWith(missingFileText(m_docId, m_docFile)));
        // The refused start must leave the query browsing, with no half-appended row that a later
        // step could post.
        QCOMPARE(m_archive->QueryDocVers()->State(), DataSetState::dsBrowse);
        QCOMPARE(storedVersions(), QStringList());
    }

    // Editing a version: a chosen new name moves the file only when OK posts
    // the row; Abbrechen leaves row and file as they were; a move that fails
    // keeps both and the window open.
    void testEditedVersionFileMovesOnOk_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("OK") << "ok";
        QTest::newRow("Abbrechen") << "cancel";
        QTest::newRow("move fails") << "fails";
    }
    void testEditedVersionFileMovesOnOk() {
        QFETCH(QString, how);
        const QString oldFile = docsPath(u"brief_Vers1.pdf"_s);
        // The version is inserted directly by SQL, so the test starts from a stored row and a
        // matching file without going through the form first.
        QVERIFY(vxtest::writeFile(oldFile, "Fassung 1"));
        m_db->exec(u"INSERT INTO DOCVERS (DOCID, DOCVERS, NAME, FILENAME, USERNAME) "
                   u"VALUES (?, 1, 'Fassung', ?, 'anna')"_s,
                   {m_docId, oldFile});
        // The failing target treats brief.pdf as a folder. It is an ordinary file, so nothing can
        // be created below it, whatever rights the test runs with.
        const QString newFile =
            how == u"fails" ? docsPath(u"brief.pdf/neu.pdf"_s) : docsPath(u"Fassung eins.pdf"_s);
        m_archive->SelectDocVersions(m_docId);
        // The caller puts the query into edit mode before the form is made, and NewVersion is
        // false so that OK changes this row and makes no copy.
        m_archive->QueryDocVers()->Edit();
        auto form = newForm(*m_archive, *m_source);
        form->NewVersion = false;
        // Supplies the file that BrowseClick will pick, so it has to be queued before the window
        // runs.
        scriptedUi().answerNextFiles({newFile});
        bool movedBeforeOk = true;
        const TModalResult answer = run(*form, [&](TFormDocVers& shown) {
            shown.BrowseClick();
            movedBeforeOk = !QFile::exists(oldFile);
            click(shown, how == u"cancel" ? "BtnCancel" : "BtnOK");
        });
        QVERIFY(!movedBeforeOk);
        // The file and the row must agree in all three cases: only a successful OK leads to the
        // new name, otherwise the old one stays in both places.
        const QString stored = how == u"ok" ? newFile : oldFile;
        QCOMPARE(answer, how == u"ok" ? mrOk : how == u"cancel" ? mrCancel : LeftOpen);
        QCOMPARE(storedVersions(), QStringList{u"1|Fassung|"_s + stored});
        QCOMPARE(vxtest::fileText(stored), u"Fassung 1");
        // The other path must not exist: after a move nothing is left at the old name, and without
        // one nothing has appeared at the new name.
        QCOMPARE(QFile::exists(how == u"ok" ? oldFile : newFile), false);
        QCOMPARE(protocol(), how == u"ok"
                                 ? QStringList{u"Dokumentversion 1, Datensatz bearbeitet"_s}
                                 : QStringList());
        if (how == u"fails")
            QVERIFY(scriptedUi().shownTexts().join(u'\n').contains(
                u"Datei konnte nicht verschoben werden."_s));
    }

    // Editing: the read-only box shows the version file's bit and OK sets
    // the bit as the box says; without the file both boxes are disabled and
    // nothing changes.
    void testEditedVersionAttributes_data() {
        QTest::addColumn<bool>("fileThere");
        QTest::addColumn<bool>("readOnlyBefore");
        // The box is clicked once, so each row with a file ends with the opposite bit: read-only
        // becomes writable and the other way round.
        QTest::newRow("read-only file, box cleared") << true << true;
        QTest::newRow("writable file, box ticked") << true << false;
        QTest::newRow("no file") << false << false;
    }
    void testEditedVersionAttributes() {
        QFETCH(bool, fileThere);
        QFETCH(bool, readOnlyBefore);
        const QString file = docsPath(u"brief_Vers1.pdf"_s);
        // In the row without a file the record still names one, which is the case that disables
        // the boxes.
        if (fileThere) {
            QVERIFY(vxtest::writeFile(file, "Fassung 1"));
            SetFileReadOnly(file, readOnlyBefore);
        }
        m_db->exec(u"INSERT INTO DOCVERS (DOCID, DOCVERS, NAME, FILENAME, USERNAME) "
                   u"VALUES (?, 1, 'Fassung', ?, 'anna')"_s,
                   {m_docId, file});
        m_archive->SelectDocVersions(m_docId);
        m_archive->QueryDocVers()->Edit();
        auto form = newForm(*m_archive, *m_source);
        form->NewVersion = false;
        bool enabled = false;
        bool ticked = false;
        const TModalResult answer = run(*form, [&](TFormDocVers& shown) {
            enabled = shown.CBReadOnly()->isEnabled();
            ticked = shown.CBReadOnly()->isChecked();
            // A missing file leaves the box disabled, and the window is then confirmed without
            // touching it.
            if (enabled)
                shown.CBReadOnly()->click();
            click(shown, "BtnOK");
        });
        QCOMPARE(answer, mrOk);
        QCOMPARE(enabled, fileThere);
        QCOMPARE(ticked, readOnlyBefore);
        if (fileThere)
            QCOMPARE(IsFileReadOnly(file), !readOnlyBefore);
        // Expected in all three rows: OK posts and protocols the edit even if there is no file to
        // change.
        QCOMPARE(protocol(), QStringList{u"Dokumentversion 1, Datensatz bearbeitet"_s});
    }

    // A version file that cannot be made keeps the window open with the
    // message; no row, no file and no reservation are left behind.
    void testFailedCopyKeepsTheWindowOpen() {
        // The pattern uses brief.pdf, an ordinary file, as a folder in the target path, so the
        // copy cannot be created even though the document's own file is readable.
        m_config->DocVersFileName = u"{Doc:FileName,FilePath}brief.pdf/{Doc:FileName,Name}"
                                    u"_Vers{DocVers:DocVers}.pdf"_s;
        auto form = newForm(*m_archive, *m_source);
        QVERIFY(beginNewVersion(*m_archive, *form));
        const TModalResult answer = run(*form, [](TFormDocVers& shown) {
            typeName(shown, u"Stand"_s);
            click(shown, "BtnOK");
        });
        QCOMPARE(answer, LeftOpen);
        QVERIFY(
            scriptedUi().shownTexts().contains(u"Dokumentversion konnte nicht erstellt werden."_s));
        QCOMPARE(storedVersions(), QStringList());
        QCOMPARE(docsFiles(), QStringList{u"brief.pdf"_s});
        // After the refused OK and the cancel that run() adds, the query is browsing again and
        // holds no pending row.
        QCOMPARE(m_archive->QueryDocVers()->State(), DataSetState::dsBrowse);
    }

    // Two versions begun at once, here by two users, get two numbers: the
    // second OK finds its number taken and moves up before naming its file.
    void testTwoVersionsBegunAtOnceGetTwoNumbers() {
        // A second archive on the same database plays the other user. It is placed on the same
        // document and gets its own macro engine, so its names are expanded from its own rows.
        TVxArchive other;
        openOn(other);
        other.SelectAllDocuments();
        QVERIFY(other.LocateDocID(m_docId));
        MacroEngine otherEngine;
        RegisterMacroCommandFamilies(otherEngine);
        otherEngine.Databases = {&other, m_types.get()};
        useMacroEngineOf(other, otherEngine);
        DataSource otherSource;
        otherSource.SetDataSet(other.QueryDocVers());

        auto first = newForm(*m_archive, *m_source);
        auto second = newForm(other, otherSource);
        // Both versions are begun before either is confirmed, so both read the same highest number
        // and propose 1. The first OK stores 1, and the second has to move to 2.
        QVERIFY(beginNewVersion(*m_archive, *first));
        QVERIFY(beginNewVersion(other, *second));
        for (TFormDocVers* form : {first.get(), second.get()})
            QCOMPARE(run(*form,
                         [](TFormDocVers& shown) {
                             typeName(shown, u"Stand"_s);
                             click(shown, "BtnOK");
                         }),
                     mrOk);
        const QString one = docsPath(u"brief_Vers1.pdf"_s);
        // The name shows the order of the steps: had the file been named before the number moved
        // up, it would have been brief_Vers11.pdf, the unique form of the taken name.
        const QString two = docsPath(u"brief_Vers2.pdf"_s);
        // The outer parentheses are needed because the commas in the braces would otherwise split
        // the macro's arguments.
        QCOMPARE(storedVersions(), (QStringList{u"1|Stand|"_s + one, u"2|Stand|"_s + two}));
        QCOMPARE(protocol(), (QStringList{u"Dokumentversion 1 archiviert, Datei: "_s + one,
                                          u"Dokumentversion 2 archiviert, Datei: "_s + two}));
        // Detaches the local source from the second archive's query while both still exist.
        otherSource.SetDataSet(nullptr);
    }

    // With AllowEditFilename off the browse button only informs, whatever
    // the administrator level.
    void testLockedFileNames() {
        m_config->AllowEditFilename = false;
        program().AdminLevelActive = true;
        // The program object is shared by the tests, and a failing comparison returns early. The
        // guard resets the administrator flag in that case too.
        const auto restore = qScopeGuard([] { program().AdminLevelActive = false; });
        auto form = newForm(*m_archive, *m_source);
        QVERIFY(beginNewVersion(*m_archive, *form));
        // Called directly without ShowModal: the lock has to work in the handler itself, before a
        // file dialog is requested.
        form->BrowseClick();
        QCOMPARE(scriptedUi().fileRequests().size(), 0);
        QCOMPARE(scriptedUi().shown().size(), 1);
        const MessageRequest& box = scriptedUi().shown().first().request;
        QVERIFY(box.text.startsWith(
            u"Der Administraotor hat Änderungen an den Dateinamen untersagt.\r"_s));
        QCOMPARE(box.helpContext, 1994);
        QCOMPARE(box.buttons, TMsgDlgButtons(mbOK) | mbHelp);
        QCOMPARE(m_archive->QueryDocVers()->FieldByName(u"FILENAME"_s).AsString(),
                 u"[automatisch]");
        // No window was run, so the appended row is still pending and is dropped here before
        // cleanup.
        m_archive->QueryDocVers()->Cancel();
    }
};

VX_TEST_MAIN_WIDGETS(TestFormDocVers)
#include "tst_FormDocVers.moc"
