/*
 * Writes small desktop entries into a test folder and checks what is read back from them: the
 * stored form of an application, whether a string is a desktop file id, and the finished argument
 * list. A dummy program is created once before the tests, so that Exec lines can name something
 * that exists. The entries are written anew for each row and removed after it, so no row sees
 * another's entry. Placeholders in the expected values are filled in at run time, because the
 * folders are known only then.
 */
#include "platform/core/MimeApps.h"

#include "tests/support/TestFixtures.h"
#include "tests/support/VxTestMain.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// The applications of desktop entries in the test's own data folder: how an
// entry's application is stored, and the command its Exec line gives for
// documents.
class TestMimeApps : public QObject {
    Q_OBJECT

private:
    QString applications() const { return vxtest::environment().dataHome() + u"/applications/"_s; }
    QString binFolder() const { return vxtest::environment().root() + u"/bin"_s; }
    // An entry in the test's data folder; "<bin>" in its Exec line stands for
    // the test's program folder.
    QString writeEntry(const QString& id, const QString& exec, const QByteArray& moreKeys = {}) {
        // Exec follows moreKeys directly, so extra keys must end with their own line feed, as in
        // "Icon=vxsymbol\n". The Exec text goes into the file without further escaping.
        const QString file = applications() + id;
        vxtest::writeFile(
            file, "[Desktop Entry]\nType=Application\nName=Anzeige\n" + moreKeys +
                      "Exec=" + QString(exec).replace(u"<bin>"_s, binFolder()).toUtf8() + "\n");
        return file;
    }

private Q_SLOTS:
    // Runs once before the first test. The script needs its execute permission, as the rows
    // distinguish a program that can be run from a missing one.
    void initTestCase() {
        const QString program = binFolder() + u"/vxprog"_s;
        QVERIFY(vxtest::writeFile(program, "#!/bin/sh\n"));
        QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));
    }
    // Qt Test calls this after each row as well as after each plain test. The dummy program isn't
    // in this folder and stays for the next row.
    void cleanup() { QDir(applications()).removeRecursively(); }

    void testDesktopEntryApplication_data() {
        QTest::addColumn<QString>("exec");
        QTest::addColumn<QString>("application"); // "<id>" the entry's id
        // The document code says nothing about which program it is, so the plain program path is
        // enough.
        QTest::newRow("program and document code") << u"<bin>/vxprog %U"_s << u"<bin>/vxprog"_s;
        QTest::newRow("program alone") << u"<bin>/vxprog"_s << u"<bin>/vxprog"_s;
        // The expected path is looked up when the rows are built, since the place of sh differs
        // between systems.
        QTest::newRow("program on PATH") << u"sh %f"_s << QStandardPaths::findExecutable(u"sh"_s);
        // The program here is just a launcher, and the application is named in its arguments. The
        // path alone would lose that, so the entry's id is stored.
        QTest::newRow("Flatpak")
            << u"<bin>/vxprog run --branch=stable --command=tabelle org.a.App @@u %U @@"_s
            << u"<id>"_s;
        QTest::newRow("Snap")
            << u"env BAMF_DESKTOP_FILE_HINT=/var/lib/snapd/desktop/applications/x_x.desktop "
               "/snap/bin/x %U"_s
            << u"<id>"_s;
        // An option other than a document code also counts: the bare path would start the program
        // without it.
        QTest::newRow("program with options") << u"<bin>/vxprog --calc %U"_s << u"<id>"_s;
        QTest::newRow("program missing") << u"<bin>/fehlt %U"_s << QString();
        // A missing launcher gives an empty string, not the id, even though the line has arguments
        // worth keeping.
        QTest::newRow("launcher missing") << u"/nirgends/flatpak run org.a.App %U"_s << QString();
    }
    void testDesktopEntryApplication() {
        QFETCH(QString, exec);
        QFETCH(QString, application);
        const QString id = u"vxtest-anzeige.desktop"_s;
        writeEntry(id, exec);
        QCOMPARE(desktopEntryApplication(id),
                 application.replace(u"<bin>"_s, binFolder()).replace(u"<id>"_s, id));
    }

    void testDesktopFileIdsAndMissingEntries() {
        QCOMPARE(desktopEntryApplication(u"vxtest-fehlt.desktop"_s), QString());
        QVERIFY(isDesktopFileId(u"org.gnome.Evince.desktop"_s));
        QVERIFY(!isDesktopFileId(u"/usr/share/applications/org.gnome.Evince.desktop"_s));
        // The suffix alone is no id; a name has to stand before it. The rows around it show that a
        // path is none either, even one that ends in .desktop.
        QVERIFY(!isDesktopFileId(u".desktop"_s));
        QVERIFY(!isDesktopFileId(u"/usr/bin/evince"_s));
        QVERIFY(!isInstalledDesktopId(u"vxtest-fehlt.desktop"_s));
        writeEntry(u"vxtest-anzeige.desktop"_s, u"<bin>/vxprog %U"_s);
        QVERIFY(isInstalledDesktopId(u"vxtest-anzeige.desktop"_s));
    }

    void testDesktopEntryCommand_data() {
        QTest::addColumn<QString>("exec"); // as the file holds it
        QTest::addColumn<QByteArray>("moreKeys");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("command"); // "<entry>" the entry's file
        // The blank in the path shows that a document stays one argument and isn't split again
        // after it is put in.
        const QStringList doc{u"/daten/mein bericht.ods"_s};
        QTest::newRow("file code")
            << u"vxprog %f"_s << QByteArray() << doc << QStringList{u"vxprog"_s, doc.first()};
        // The list code turns into one argument per document, so "b c" stays whole.
        QTest::newRow("list code, several arguments")
            << u"vxprog --neu %F"_s << QByteArray() << QStringList{u"a"_s, u"b c"_s}
            << QStringList{u"vxprog"_s, u"--neu"_s, u"a"_s, u"b c"_s};
        // The forwarding marks @@u and @@ are ordinary words here and must stay around the
        // document.
        QTest::newRow("Flatpak")
            << u"/usr/bin/flatpak run --branch=stable --arch=x86_64 --command=tabelle "
               "--file-forwarding org.a.App @@u %U @@"_s
            << QByteArray() << doc
            << QStringList{u"/usr/bin/flatpak"_s,
                           u"run"_s,
                           u"--branch=stable"_s,
                           u"--arch=x86_64"_s,
                           u"--command=tabelle"_s,
                           u"--file-forwarding"_s,
                           u"org.a.App"_s,
                           u"@@u"_s,
                           doc.first(),
                           u"@@"_s};
        QTest::newRow("Snap")
            << u"env BAMF_DESKTOP_FILE_HINT=/var/lib/snapd/desktop/applications/x_x.desktop "
               "/snap/bin/x %U"_s
            << QByteArray() << doc
            << QStringList{u"env"_s,
                           u"BAMF_DESKTOP_FILE_HINT=/var/lib/snapd/desktop/applications/"
                           "x_x.desktop"_s,
                           u"/snap/bin/x"_s, doc.first()};
        QTest::newRow("no arguments")
            << u"vxprog %U"_s << QByteArray() << QStringList() << QStringList{u"vxprog"_s};
        // Without a code the documents go to the end of the command, so that they aren't lost.
        QTest::newRow("no document code") << u"vxprog --neu"_s << QByteArray() << doc
                                          << QStringList{u"vxprog"_s, u"--neu"_s, doc.first()};
        // The first document replaces the code inside its word, and the second follows as a word
        // of its own, still ahead of --ende.
        QTest::newRow("code within a word")
            << u"vxprog --datei=%f --ende"_s << QByteArray() << QStringList{u"a"_s, u"b"_s}
            << QStringList{u"vxprog"_s, u"--datei=a"_s, u"b"_s, u"--ende"_s};
        QTest::newRow("quoted program and argument")
            << u"\"/opt/Mein Programm/prog\" \"--titel=Ein \\\\\"Wort\\\\\"\" %f"_s << QByteArray()
            << doc
            << QStringList{u"/opt/Mein Programm/prog"_s, u"--titel=Ein \"Wort\""_s, doc.first()};
        // Quotation marks with nothing between them still make an argument, which must not be
        // dropped as a blank.
        QTest::newRow("quoted empty argument") << u"vxprog \"\" %f"_s << QByteArray() << doc
                                               << QStringList{u"vxprog"_s, QString(), doc.first()};
        QTest::newRow("percent sign") << u"vxprog --anteil=50%% %f"_s << QByteArray() << doc
                                      << QStringList{u"vxprog"_s, u"--anteil=50%"_s, doc.first()};
        // %i gives two arguments, --icon and the icon's name. %c gives the entry's Name and %k the
        // path of its file, both also within a word.
        QTest::newRow("icon, name and file")
            << u"vxprog %i --name=%c --eintrag=%k %f"_s << QByteArray("Icon=vxsymbol\n") << doc
            << QStringList{u"vxprog"_s,
                           u"--icon"_s,
                           u"vxsymbol"_s,
                           u"--name=Anzeige"_s,
                           u"--eintrag=<entry>"_s,
                           doc.first()};
        // The code disappears altogether; an empty argument in its place would reach the program
        // as a document.
        QTest::newRow("icon code without an icon")
            << u"vxprog %i %f"_s << QByteArray() << doc << QStringList{u"vxprog"_s, doc.first()};
        QTest::newRow("deprecated codes")
            << u"vxprog %d %m %f"_s << QByteArray() << doc << QStringList{u"vxprog"_s, doc.first()};
        // Codes are replaced in the Exec line, not in what is put in for them. A document named
        // "50% %f" must come through without a second round of replacement, unquoting or variable
        // expansion.
        QTest::newRow("arguments stay as they are")
            << u"vxprog %U"_s << QByteArray() << QStringList{u"50% %f $HOME \"x\""_s}
            << QStringList{u"vxprog"_s, u"50% %f $HOME \"x\""_s};
        QTest::newRow("no Exec key") << QString() << QByteArray() << doc << QStringList();
    }
    void testDesktopEntryCommand() {
        QFETCH(QString, exec);
        QFETCH(QByteArray, moreKeys);
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, command);
        const QString file = writeEntry(u"vxtest-anzeige.desktop"_s, exec, moreKeys);
        // writeEntry has written an empty "Exec=" line by now. The row is about an entry that
        // lacks the key, so the file is written again without it.
        if (exec.isEmpty())
            vxtest::writeFile(file, "[Desktop Entry]\nType=Application\nName=Anzeige\n");
        QCOMPARE(desktopEntryCommand(file, arguments),
                 command.replaceInStrings(u"<entry>"_s, file));
    }
};

VX_TEST_MAIN(TestMimeApps)
#include "tst_MimeApps.moc"
