// The dialog "Dokumentattribute definieren" on a real new archive of the
// engine of this test entry: adding, renaming, retyping and deleting a field
// through its controls, the protected fields, and the reminder's counter.
#include "entry/fields/FormEditFields.h"

#include "ArchiveFixture.h"
#include "archive/VxDBFields.h"
#include "entry/fields/FieldEditorTables.h"
#include "foundation/database/VxDBUtil.h"

#include "tests/support/WidgetTestMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

// Drives the field dialog through its real controls against an archive database and then looks at
// the result from outside. Each test gets a prepared archive, an archive object opened on it and a
// separate database connection, which reads the tables directly instead of believing the dialog. A
// test queues the answers to the expected questions, clicks, and then compares columns, field
// list, layout file and controls. The form keeps a plain pointer to the archive object, so the
// form must go first. A box nobody queued an answer for fails the test in cleanup.
class TestFormEditFields : public QObject, public vxtest::ArchiveFixture {
    Q_OBJECT

    std::unique_ptr<TVxArchive> m_archive;
    // Declared after the archive so that it is also destroyed before it, should cleanup not have
    // run.
    std::unique_ptr<TFormEditFields> m_form;

    // Controls are found by object name, so renaming one in the dialog breaks the tests at run
    // time, not when compiling. qFatal ends the whole run, since callers use the result at once
    // and QVERIFY cannot return from a function with a return value.
    template <typename T> T* child(const char* name) {
        T* widget = m_form->findChild<T*>(QLatin1String(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }
    QLineEdit* edit(const char* name) { return child<QLineEdit>(name); }
    QPushButton* button(const char* name) { return child<QPushButton>(name); }
    QListWidget* list() { return child<QListWidget>("ListBoxFields"); }

    void openForm() {
        m_form = std::make_unique<TFormEditFields>();
        // The archive must be assigned before Prepare(), which throws otherwise.
        m_form->CurrDocArchive = m_archive.get();
        m_form->Prepare();
    }
    void select(const QString& entry) {
        const QList<QListWidgetItem*> items = list()->findItems(entry, Qt::MatchExactly);
        // A failing QVERIFY2 leaves just this helper. The test is marked as failed, but its caller
        // goes on with the old selection.
        QVERIFY2(items.size() == 1, qPrintable(entry));
        list()->setCurrentItem(items.first());
    }
    void type(const char* name, const QString& text) {
        QLineEdit* field = edit(name);
        // The selected text is replaced by the first key. Real key events are used because they
        // make the line edit report the text as edited by the user, which setText() does not.
        field->selectAll();
        QTest::keyClicks(field, text);
    }
    // Every document table's column of that name: its declared type, or empty.
    QStringList columnTypes(const QString& column) {
        QStringList types;
        // The order of the tables is the order of the result, and testFailedChangeIsReported
        // depends on it. A table without the column yields an empty string, so the list has three
        // entries either way.
        for (const QString& table :
             {QStringLiteral("DOCUMENT"), QStringLiteral("FLDTEMPL"), QStringLiteral("DOCARCH")}) {
            QString found;
            for (const FieldDef& field : m_db->tableFields(table)) {
                // Just the first word of the declared type counts, in upper case, so additions
                // after a blank do not disturb the comparison: "varchar(40) NOT NULL" would give
                // "VARCHAR(40)".
                if (field.name.compare(column, Qt::CaseInsensitive) == 0)
                    found = field.declaredType.section(QLatin1Char(' '), 0, 0).toUpper();
            }
            types << found;
        }
        return types;
    }
    static void writeLayout(const QString& fileName) {
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A label and an edit both refer to NOTE1, so a rename has two places to update in the
        // file.
        file.write("[Main.EditFields]\r\n"
                   "VxLayCompo_1_1=TLabel,1,8,8,60,16,Notiz,Doc,NOTE1,,,0\r\n"
                   "VxLayCompo_110_1=TDBEdit,110,80,8,120,21,Notiz,Doc,NOTE1,,,0\r\n");
    }
    // Adds NOTE1 (text of 40) through the dialog, answering Yes.
    void addNote1() {
        button("BtnNew")->click();
        type("EditName", QStringLiteral("note1"));
        type("EditSize", QStringLiteral("40"));
        type("EditCaption", QStringLiteral("Notiz"));
        // The answer has to be queued before the click, because the question is asked and answered
        // while click() is still running.
        vxtest::scriptedUi().answerNext(mrYes);
        button("BtnDoChanges")->click();
    }

private Q_SLOTS:
    void initTestCase() { openDatabase(); }
    void init() {
        prepareArchive();
        // A test that fails halfway returns before its own reset, so the mode is switched off here
        // for the next one.
        program().DeveloperModeActive = false;
        m_archive = std::make_unique<TVxArchive>();
        openOn(*m_archive);
        // Opened anew for each test after the archive has been prepared; cleanup leaves it open,
        // and cleanupTestCase releases the last one.
        m_db = DbConnection::open(m_settings);
    }
    void cleanup() {
        // The form goes before the archive it points to.
        m_form.reset();
        m_archive.reset();
        m_types.reset();
        // Error boxes count here as well, so a test that expects one must queue an answer for it.
        QCOMPARE(vxtest::scriptedUi().unexpected(), 0);
    }
    void cleanupTestCase() { m_db.reset(); }

    void testPreparingNeedsTheArchive() {
        m_form = std::make_unique<TFormEditFields>();
        try {
            m_form->Prepare();
            QFAIL("prepared without an archive");
        } catch (const Exception& error) {
            QCOMPARE(error.message(),
                     QStringLiteral("Entwickler: TFormEditFields.CurrDocArchive vor FormShow "
                                    "zuweisen!"));
        }
    }

    // Add, rename (values kept in every table), retype and delete, each
    // through the controls, the reminder's counter balanced after each.
    void testFieldLifeCycle() {
        openForm();
        // Taken once the form is open, as the level to which each change has to return. A change
        // that raised the counter without lowering it again would show as a difference.
        const int reminder = m_archive->TodoPopupNesting();
        addNote1();
        QCOMPARE(vxtest::scriptedUi().shownTexts().last(),
                 QStringLiteral("Möchten Sie das neue Datenbankfeld \"NOTE1\" hinzufügen?"));
        // The name was typed in lower case but arrives in upper case, in the question and in the
        // three tables alike.
        QCOMPARE(columnTypes("NOTE1"), QStringList(3, QStringLiteral("VARCHAR(40)")));
        QVERIFY(m_form->FieldsChanged());
        QCOMPARE(m_archive->TodoPopupNesting(), reminder);
        const TVxDBField* note = m_archive->DBFields()->FindField("NOTE1");
        QVERIFY(note);
        QCOMPARE(note->Caption, QStringLiteral("Notiz"));
        QCOMPARE(list()->currentItem()->text(), QStringLiteral("NOTE1"));
        QVERIFY(!button("BtnDoChanges")->isEnabled());

        // The stored value tells a true rename from dropping the column and adding an empty one.
        // FLDTEMPL is filled separately because its row is given a TEMPLATENAME and no APPLNAME.
        for (const char* table : {"DOCUMENT", "DOCARCH"})
            m_db->exec(QStringLiteral("INSERT INTO %1 (DOCID, APPLNAME, NOTE1) VALUES (900, "
                                      "'Brief', 'Wert')")
                           .arg(QLatin1String(table)));
        m_db->exec("INSERT INTO FLDTEMPL (TEMPLATENAME, DOCID, NOTE1) VALUES ('Default', 900, "
                   "'Wert')");
        const QString layoutFile = m_dir.filePath(QStringLiteral("archive.lay"));
        writeLayout(layoutFile);
        // Makes sure that the archive uses the very file just written; otherwise the layout checks
        // after the rename would look at the wrong one.
        QCOMPARE(m_archive->GetLayoutFileName(), layoutFile);
        // NOTE1 is still the current entry after being added, so typing a new name here means a
        // rename.
        type("EditName", QStringLiteral("NOTE2"));
        vxtest::scriptedUi().answerNext(mrYes);
        button("BtnDoChanges")->click();
        QVERIFY(vxtest::scriptedUi().shownTexts().last().startsWith(
            "Möchten Sie den Datenbank-Feldnamen wirklich ändern?"));
        QCOMPARE(columnTypes("NOTE1"), QStringList(3, QString()));
        QCOMPARE(columnTypes("NOTE2"), QStringList(3, QStringLiteral("VARCHAR(40)")));
        for (const char* table : {"DOCUMENT", "FLDTEMPL", "DOCARCH"})
            QCOMPARE(m_db->scalar(QStringLiteral("SELECT NOTE2 FROM %1 WHERE DOCID = 900")
                                      .arg(QLatin1String(table)))
                         .toString(),
                     QStringLiteral("Wert"));
        QVERIFY(m_archive->DBFields()->FindField("NOTE2"));
        QVERIFY(!m_archive->DBFields()->FindField("NOTE1"));
        QVERIFY(m_form->LayoutChanged());
        const QString layout = vxtest::fileText(layoutFile);
        // The commas keep the search to the whole field name in a layout line. As NOTE1 must be
        // gone, both the label and the edit have to be rewritten.
        QVERIFY2(layout.contains(",Doc,NOTE2,") && !layout.contains(",Doc,NOTE1,"),
                 qPrintable(layout));
        QCOMPARE(m_archive->TodoPopupNesting(), reminder);

        // The box lists the types in the order of the fdt constants, so the constant can serve as
        // the index.
        child<QComboBox>("ComboboxFieldType")->setCurrentIndex(fdtMemo);
        vxtest::scriptedUi().answerNext(mrYes);
        button("BtnDoChanges")->click();
        QCOMPARE(vxtest::scriptedUi().shownTexts().last(),
                 QStringLiteral("Änderungen des Feldtypen können zu Datenverlusten führen!  "
                                "Möchten Sie fortfahren?"));
        // The name of the memo type depends on the engine, so the expected value comes from
        // SqlTypeName and not from a literal.
        const QString memo = SqlTypeName(ftMemo, 0, *m_db).section(' ', 0, 0);
        QCOMPARE(columnTypes("NOTE2"), QStringList(3, memo));
        QCOMPARE(child<QComboBox>("ComboboxFieldType")->currentIndex(), int(fdtMemo));

        const int rows = list()->count();
        vxtest::scriptedUi().answerNext(mrYes);
        button("BtnDelete")->click();
        QCOMPARE(columnTypes("NOTE2"), QStringList(3, QString()));
        QVERIFY(!m_archive->DBFields()->FindField("NOTE2"));
        QCOMPARE(list()->count(), rows - 1);
        // NOTE2 stood last. With 20 rows before, 19 remain and the last index is 18, which is 20 -
        // 2.
        QCOMPARE(list()->currentRow(), rows - 2); // the new last entry
        QCOMPARE(m_archive->TodoPopupNesting(), reminder);
    }

    // A failed change is reported, the query reopened, the counter balanced.
    void testFailedChangeIsReported() {
        openForm();
        // The column is added behind the open dialog's back and in one table alone, so the
        // dialog's own attempt to add NOTE1 is bound to fail.
        m_db->exec(QStringLiteral("ALTER TABLE FLDTEMPL ADD NOTE1 ") +
                   SqlTypeName(ftString, 5, *m_db));
        const int reminder = m_archive->TodoPopupNesting();
        button("BtnNew")->click();
        type("EditName", QStringLiteral("NOTE1"));
        type("EditCaption", QStringLiteral("Notiz"));
        // Two answers in the order of the boxes: Yes to adding the field, then OK to the error
        // that follows.
        vxtest::scriptedUi().answerNext(mrYes);
        vxtest::scriptedUi().answerNext(mrOk); // the error box
        button("BtnDoChanges")->click();
        QCOMPARE(vxtest::scriptedUi().shown().last().request.type, mtError);
        const QString short5 = SqlTypeName(ftString, 5, *m_db).section(' ', 0, 0).toUpper();
        // In the order of columnTypes(): DOCUMENT and DOCARCH have no NOTE1 left over, and
        // FLDTEMPL still has the short column made above.
        QCOMPARE(columnTypes("NOTE1"), QStringList({QString(), short5, QString()}));
        QVERIFY(m_archive->QueryDoc()->Active());
        QCOMPARE(m_archive->TodoPopupNesting(), reminder);
        QVERIFY(!m_archive->DBFields()->FindField("NOTE1"));
    }

    // Built-in columns keep their properties outside developer mode; APPLNAME
    // cannot be hidden; a text of one character shows as Boolean.
    void testProtectedFields() {
        openForm();
        select(QStringLiteral("[DOCNO]"));
        QVERIFY(!edit("EditName")->isEnabled());
        QVERIFY(!child<QComboBox>("ComboboxFieldType")->isEnabled());
        QVERIFY(!button("BtnDelete")->isEnabled());
        // isHidden() tells whether the control itself was hidden, while isVisible() would also
        // depend on its parents being on screen.
        QVERIFY(!child<QLabel>("LabelProtected")->isHidden());
        QVERIFY(edit("EditCaption")->isEnabled());
        select(QStringLiteral("[APPLNAME]"));
        QVERIFY(!child<QCheckBox>("CheckBoxHidden")->isEnabled());
        QCOMPARE(child<QComboBox>("ComboBoxStyle")->currentText(),
                 QStringLiteral("Nur Auswahl aus Liste"));
        QVERIFY(!child<QCheckBox>("CheckBoxMandatory")->isEnabled());
        select(QStringLiteral("FAVORITE"));
        QCOMPARE(child<QComboBox>("ComboboxFieldType")->currentText(),
                 QStringLiteral("Logisch (Ja, Nein)"));

        // The old form is dropped and a new one opened under developer mode, so the test does not
        // require an open dialog to follow the switch.
        m_form.reset();
        program().DeveloperModeActive = true;
        openForm();
        select(QStringLiteral("[DOCNO]"));
        QVERIFY(edit("EditName")->isEnabled());
        QVERIFY(child<QLabel>("LabelProtected")->isHidden());
        program().DeveloperModeActive = false;
    }

    // Unapplied changes are asked about when another column is chosen; No
    // keeps the entry.
    void testSelectingAnotherColumnAsks() {
        openForm();
        list()->setCurrentRow(1);
        type("EditCaption", QStringLiteral("Neu"));
        QVERIFY(button("BtnDoChanges")->isEnabled());
        vxtest::scriptedUi().answerNext(mrNo);
        // The No sends the list back to row 1 with the typed caption intact. The final comparison
        // expects two questions in all, so this return must not ask again.
        list()->setCurrentRow(2);
        QCOMPARE(list()->currentRow(), 1);
        QCOMPARE(edit("EditCaption")->text(), QStringLiteral("Neu"));
        vxtest::scriptedUi().answerNext(mrYes);
        list()->setCurrentRow(2);
        QCOMPARE(list()->currentRow(), 2);
        QVERIFY(!button("BtnDoChanges")->isEnabled());
        QCOMPARE(vxtest::scriptedUi().shownTexts(),
                 QStringList(2, QStringLiteral("Änderungen verwerfen?")));
    }

    // The developer's report of the longest values, opened by the desktop.
    void testFieldSizeReport() {
        program().DeveloperModeActive = true;
        // exchange() sets the new path and hands back the old one for restoring. The path is given
        // a closing slash, and the report is later expected directly in that folder.
        const QString tempPath = std::exchange(program().ProgramTempPath, m_dir.path() + '/');
        // The text has 5 + 1 + 7 = 13 characters but 14 bytes in UTF-8, so the 13 expected in the
        // report shows that characters are counted.
        m_db->exec("INSERT INTO DOCUMENT (DOCID, APPLNAME, NAME) VALUES (900, 'Brief', 'Zwölf "
                   "Zeichen')");
        openForm();
        QString opened;
        // Takes the place of opening the file on the desktop and records the name. It refers to a
        // local variable, so it must not be called after this test has returned.
        m_form->OnOpenFile = [&opened](const QString& fileName) { opened = fileName; };
        QVERIFY(!button("BtnDevFieldSize")->isHidden());
        button("BtnDevFieldSize")->click();
        program().ProgramTempPath = tempPath;
        program().DeveloperModeActive = false;
        QCOMPARE(opened, m_dir.filePath("GetFieldMaxSize.txt"));
        const QStringList lines = vxtest::fileText(opened).split('\n');
        QCOMPARE(lines.mid(0, 3),
                 QStringList({QString(40, '-'), "Tabelle DOCUMENT:", QString(40, '-')}));
        QVERIFY(lines.contains("NAME = 13"));
        QVERIFY(lines.contains("Tabelle DOCARCH:"));
    }

    // "DB-L&ogin" connects again, asking the server's login through the seam.
    void testDbLogin() {
        openForm();
        QVERIFY(!button("BtnDbLogin")->isHidden()); // opened through a connection file
        select(QStringLiteral("[NAME]"));
        // MariaDB asks for a login and the other case does not, so the login is queued for the
        // server alone and the number of requests must match.
        const bool server = m_settings.engine == DbEngine::MariaDB;
        if (server)
            vxtest::scriptedUi().answerNextLogin(m_settings.user, m_settings.password);
        button("BtnDbLogin")->click();
        QCOMPARE(vxtest::scriptedUi().loginRequests().size(), server ? 1 : 0);
        // Connecting again counts as a change of the fields, although no column was touched. The
        // entry chosen before must be current again afterwards.
        QVERIFY(m_form->FieldsChanged());
        QVERIFY(m_archive->IsConnected());
        QVERIFY(m_archive->QueryDoc()->Active());
        QCOMPARE(list()->currentItem()->text(), QStringLiteral("[NAME]"));
        QVERIFY(vxtest::scriptedUi().shownTexts().isEmpty());
    }

    // Shrinking a text column asks; No changes nothing.
    void testShrinkAsks() {
        openForm();
        addNote1();
        // 30 is below the 40 that addNote1() gave the column. After No the edit stays pending, so
        // the apply button remains enabled while the tables keep VARCHAR(40).
        type("EditSize", QStringLiteral("30"));
        vxtest::scriptedUi().answerNext(mrNo);
        button("BtnDoChanges")->click();
        QCOMPARE(vxtest::scriptedUi().shownTexts().last(),
                 QStringLiteral("Möglicher Datenverlust, da die Länge des Feldes gekürzt wurde. "
                                "Möchten Sie fortfahren?"));
        QCOMPARE(columnTypes("NOTE1"), QStringList(3, QStringLiteral("VARCHAR(40)")));
        QVERIFY(button("BtnDoChanges")->isEnabled());
    }

    void testNewFieldName() {
        openForm();
        addNote1();
        button("BtnNew")->click();
        // The dialog proposes a name and a size of its own. Aborting discards them and goes back
        // to NOTE1, the entry that was current before the click.
        QCOMPARE(edit("EditName")->text(), QStringLiteral("NEWFIELD1"));
        QCOMPARE(edit("EditSize")->text(), QStringLiteral("30"));
        QCOMPARE(child<QTabWidget>("PageControl")->currentIndex(), 1);
        button("BtnAbortChanges")->click();
        QCOMPARE(list()->currentItem()->text(), QStringLiteral("NOTE1"));
    }
};

VX_TEST_MAIN_WIDGETS(TestFormEditFields)
#include "tst_FormEditFields.moc"
