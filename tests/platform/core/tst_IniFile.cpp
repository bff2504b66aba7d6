/*
 * Checks that IniFile edits an INI text line by line and leaves alone whatever a change does not
 * touch: comments, spacing, line breaks, encoding and duplicate sections. Tests of lookup and
 * placement work in memory through setText and text. Tests of bytes write a fixture into m_dir,
 * load it by path, save it and compare the file on disk. Many expectations are whole texts, so a
 * stray blank line or a lost break fails them too.
 */
#include "platform/core/IniFile.h"

#include "tests/support/TestProcess.h"
#include "tests/support/VxTestMain.h"

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestIniFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();

    void testUntouchedFileSavesByteIdentical_data();
    void testUntouchedFileSavesByteIdentical();
    void testChangesKeepEverythingElse_data();
    void testChangesKeepEverythingElse();
    void testWriteStringPlacesNewLines_data();
    void testWriteStringPlacesNewLines();
    void testLookupIgnoresCase();
    void testFirstDuplicateWins();
    void testKeysAndSectionValues();
    void testDeleteKeyAndEraseSection();
    void testClearSectionKeepsItsPlace();
    void testCopiesAreIndependent();
    void testWindows1252FileStaysWindows1252();
    void testWindows1252FileSwitchesToUtf8WhenAValueDoesNotFit();
    void testWindowsFileFormsAreReadAndKept_data();
    void testWindowsFileFormsAreReadAndKept();
    void testUtf8FileStaysUtf8_data();
    void testUtf8FileStaysUtf8();
    void testReadIntegerAndBool_data();
    void testReadIntegerAndBool();
    void testFloatUsesSystemNumberFormat();
    void testLineBreaksCannotInjectLines();
    void testSaveFailureLeavesNothingBehind();
    void testSaveKeepsPermissions();
    void testLoadOfMissingFileGivesEmptyContent();
    void testSetTextRoundTrip_data();
    void testSetTextRoundTrip();

private:
    QString writeFile(const QString& name, const QByteArray& bytes);
    static QByteArray readFile(const QString& path);

    // Owns the folder of the current test; replacing or destroying it removes the folder with its
    // files.
    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

// Comments, blank lines, a line without "=", odd spacing, a key before the first
// section and a duplicate section: everything a save must keep.
QStringList fixtureLines() {
    // "[Options]" and "[options]" count as the same section, and both hold a DocPath. Lookups must
    // answer from the first one, while saving has to keep both.
    return {"; admin settings",
            "Owner=nobody",
            "",
            "[Options]",
            "; paths",
            "DocPath = C:\\Daten\\Dokumente  ",
            "Unknown line without equals",
            "Quoted=\"  a ; b  \"",
            "",
            "[Fremd]",
            "Something=else",
            "[options]",
            "DocPath=second",
            "Late=1"};
}

// The last line gets a line break too, so a fixture without one has to be joined directly.
QByteArray joined(const QStringList& lines, const QString& lineBreak) {
    return (lines.join(lineBreak) + lineBreak).toUtf8();
}

// UTF-16LE with its byte order mark, as Notepad's "Unicode" writes it.
QByteArray utf16LeWithBom(const QString& text) {
    QByteArray bytes("\xFF\xFE");
    for (const QChar c : text) {
        // The low byte comes first: U+00FC becomes FC 00.
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

} // namespace

// Runs before every test function and every data row, so each row starts with an empty folder.
void TestIniFile::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QString TestIniFile::writeFile(const QString& name, const QByteArray& bytes) {
    const QString path = m_dir->filePath(name);
    QFile file(path);
    // Ends the whole run, since QVERIFY returns without a value and cannot stand in a function
    // that returns a string.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the fixture %s", qPrintable(path));
    return path;
}

QByteArray TestIniFile::readFile(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as empty. The callers compare with content that is not
    // empty, so such a failure still shows.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestIniFile::testUntouchedFileSavesByteIdentical_data() {
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("LF") << joined(fixtureLines(), "\n");
    QTest::newRow("CR LF") << joined(fixtureLines(), "\r\n");
    QTest::newRow("no final line break") << fixtureLines().join('\n').toUtf8();
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF" + joined(fixtureLines(), "\n"));
    // C4 would open a two-byte sequence in UTF-8, but "n" cannot continue it. The bytes are
    // therefore not valid UTF-8 and have to be taken as Windows-1252, where 80 is the euro sign.
    QTest::newRow("Windows-1252") << QByteArray("[Options]\r\nDocPath = C:\\Daten \r\n"
                                                "\xC4nderung=\x80 5\r\n");
}

void TestIniFile::testUntouchedFileSavesByteIdentical() {
    QFETCH(QByteArray, bytes);
    const QString path = writeFile("admin.ini", bytes);

    IniFile ini(path);
    // The same text again leaves the line as it stands, spacing and all.
    ini.writeString("OPTIONS", "docpath", ini.readString("Options", "DocPath"));
    QVERIFY(ini.save());
    QCOMPARE(readFile(path), bytes);
}

void TestIniFile::testChangesKeepEverythingElse_data() {
    QTest::addColumn<QString>("lineBreak");
    QTest::newRow("LF") << "\n";
    QTest::newRow("CR LF") << "\r\n";
}

void TestIniFile::testChangesKeepEverythingElse() {
    QFETCH(QString, lineBreak);
    const QString path = writeFile("admin.ini", joined(fixtureLines(), lineBreak));

    IniFile ini(path);
    // The line is rebuilt as key=value: the blanks around "=" and at the end go, but the key keeps
    // the spelling of the file, "DocPath", not that of the call.
    ini.writeString("options", "docpath", "D:\\Neu");
    // Goes below Quoted, the last key line of the first [Options], and so before the blank line
    // that separates the next section.
    ini.writeString("Options", "NewKey", "v");
    // An unknown section is added at the end of the file, set off by one blank line.
    ini.writeString("Neu", "A", "1");
    QVERIFY(ini.save());

    const QStringList expected = {"; admin settings",
                                  "Owner=nobody",
                                  "",
                                  "[Options]",
                                  "; paths",
                                  "DocPath=D:\\Neu",
                                  "Unknown line without equals",
                                  "Quoted=\"  a ; b  \"",
                                  "NewKey=v",
                                  "",
                                  "[Fremd]",
                                  "Something=else",
                                  "[options]",
                                  "DocPath=second",
                                  "Late=1",
                                  "",
                                  "[Neu]",
                                  "A=1"};
    QCOMPARE(QString::fromUtf8(readFile(path)), QString::fromUtf8(joined(expected, lineBreak)));
}

void TestIniFile::testWriteStringPlacesNewLines_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("after");

    // With no line before it, the new header gets no blank line in front.
    QTest::newRow("empty file") << ""
                                << "N"
                                << "[N]\nk=v\n";
    QTest::newRow("new section after a blank line") << "[A]\nx=1\n"
                                                    << "N"
                                                    << "[A]\nx=1\n\n[N]\nk=v\n";
    // The blank line already there serves as the separator, so no second one is added.
    QTest::newRow("file already ends in a blank line") << "[A]\nx=1\n\n"
                                                       << "N"
                                                       << "[A]\nx=1\n\n[N]\nk=v\n";
    // The text has no line break to copy, so LF is used, and the result again ends without one.
    QTest::newRow("file of one header") << "[A]"
                                        << "N"
                                        << "[A]\n\n[N]\nk=v";
    QTest::newRow("file of one comment") << "; c\n"
                                         << "N"
                                         << "; c\n\n[N]\nk=v\n";
    // The new key follows x=1 directly. The comment and blank line after it stay behind the key,
    // in front of [B].
    QTest::newRow("new key after the last key line") << "[A]\nx=1\n; c\n\n[B]\n"
                                                     << "a"
                                                     << "[A]\nx=1\nk=v\n; c\n\n[B]\n";
    // Without a key line to follow, the new key goes right below the header, before the comment.
    QTest::newRow("section without keys") << "[A]\n; c\n[B]\n"
                                          << "A"
                                          << "[A]\nk=v\n; c\n[B]\n";
}

void TestIniFile::testWriteStringPlacesNewLines() {
    QFETCH(QString, before);
    QFETCH(QString, section);
    QFETCH(QString, after);

    IniFile ini;
    ini.setText(before);
    ini.writeString(section, "k", "v");
    QCOMPARE(ini.text(), after);
}

void TestIniFile::testLookupIgnoresCase() {
    IniFile ini;
    ini.setText(QString::fromUtf8(joined(fixtureLines(), "\n")));

    QCOMPARE(ini.readString("OPTIONS", "docpath"), "C:\\Daten\\Dokumente");
    // Blanks around the section and key names passed in are ignored, as is their case.
    QCOMPARE(ini.readString(" options ", " DOCPATH "), "C:\\Daten\\Dokumente");
    QVERIFY(ini.sectionExists("fremd"));
    QVERIFY(ini.valueExists("FREMD", "something"));
    QVERIFY(!ini.valueExists("Fremd", "Nothing"));
    QCOMPARE(ini.readString("Fremd", "Nothing", "dflt"), "dflt");
    // Values are raw: no quote stripping, ";" is no comment inside a value.
    QCOMPARE(ini.readString("Options", "Quoted"), "\"  a ; b  \"");
    // Keys before the first section belong to no section.
    QVERIFY(!ini.valueExists("", "Owner"));
}

void TestIniFile::testFirstDuplicateWins() {
    IniFile ini;
    ini.setText("[A]\nx=first\nX=second\n[a]\nx=third\nonly=later\n");

    QCOMPARE(ini.sections(), QStringList{"A"});
    QCOMPARE(ini.readString("a", "x"), "first");
    // The second [a] is hidden as a whole: a key found only there does not count as a key of A.
    QVERIFY(!ini.valueExists("A", "only"));

    // A write changes the line that a read would find, here the first x, and leaves the later
    // duplicates as they are.
    ini.writeString("A", "x", "new");
    QCOMPARE(ini.text(), "[A]\nx=new\nX=second\n[a]\nx=third\nonly=later\n");
}

void TestIniFile::testKeysAndSectionValues() {
    IniFile ini;
    ini.setText(QString::fromUtf8(joined(fixtureLines(), "\n")));

    QCOMPARE(ini.sections(), (QStringList{"Options", "Fremd"}));
    // Only lines with "=" count as keys, so the loose line is missing here, as is the Late key of
    // the second [options].
    QCOMPARE(ini.keys("options"), (QStringList{"DocPath", "Quoted"}));
    // Unlike keys, this includes the loose line. Comments and blank lines are left out, and
    // "DocPath = C:\\Daten\\Dokumente  " comes back without the blanks around "=" and at the end.
    QCOMPARE(ini.sectionValues("options"),
             (QStringList{"DocPath=C:\\Daten\\Dokumente", "Unknown line without equals",
                          "Quoted=\"  a ; b  \""}));
    QVERIFY(ini.keys("Missing").isEmpty());
    QVERIFY(ini.sectionValues("Missing").isEmpty());
}

void TestIniFile::testClearSectionKeepsItsPlace() {
    IniFile ini;
    ini.setText("[A]\nx=1\n; note\n\n[B]\nz=1\n\n[a]\nw=1\n");

    // The blank line before [B] stays, the duplicate [a] goes, and new keys
    // land where the old ones stood.
    ini.clearSection("a");
    QCOMPARE(ini.text(), "[A]\n\n[B]\nz=1\n\n");
    // The section has no key left, so y goes right below the header; x then follows y as the last
    // key line. The order of the calls becomes the order in the file.
    ini.writeString("A", "y", "2");
    ini.writeString("A", "x", "1");
    QCOMPARE(ini.text(), "[A]\ny=2\nx=1\n\n[B]\nz=1\n\n");
    // Clearing an unknown section must not create it.
    ini.clearSection("Missing");
    QCOMPARE(ini.text(), "[A]\ny=2\nx=1\n\n[B]\nz=1\n\n");
}

void TestIniFile::testDeleteKeyAndEraseSection() {
    IniFile ini;
    ini.setText("[A]\nx=1\nY=2\nX=3\n[B]\nz=1\n[a]\nw=1\n");

    // Removes x=1 and also X=3. If only the first line went, the next read would find the value 3
    // instead of nothing.
    ini.deleteKey("a", "x");
    QCOMPARE(ini.text(), "[A]\nY=2\n[B]\nz=1\n[a]\nw=1\n");
    // An unknown section or key leaves the text unchanged.
    ini.deleteKey("Missing", "x");
    ini.deleteKey("A", "missing");
    QCOMPARE(ini.text(), "[A]\nY=2\n[B]\nz=1\n[a]\nw=1\n");

    // Both sections named A go, or the second would come to light.
    ini.eraseSection("a");
    QCOMPARE(ini.text(), "[B]\nz=1\n");
    QVERIFY(!ini.sectionExists("A"));
}

void TestIniFile::testCopiesAreIndependent() {
    IniFile original;
    original.setText("[A]\nx=1\n");
    // All three kinds of change are made on the copy: x becomes 2, y=3 is added, then x is
    // deleted. None of them may reach the original.
    IniFile copy = original;
    copy.writeString("A", "x", "2");
    copy.writeString("A", "y", "3");
    copy.deleteKey("A", "x");
    QCOMPARE(original.text(), "[A]\nx=1\n");
    QCOMPARE(copy.text(), "[A]\ny=3\n");
}

void TestIniFile::testWindows1252FileStaysWindows1252() {
    // The literal is split after \xDF because the "e" that follows is a hex digit and would be
    // read as part of the escape.
    const QByteArray bytes("[Adresse]\r\nName=M\xFCller\r\nStra\xDF"
                           "e=Hauptstra\xDF"
                           "e\r\n\xC4nderung=5 \x80\r\n");
    const QString path = writeFile("adresse.ini", bytes);

    IniFile ini(path);
    QCOMPARE(ini.encoding(), LegacyEncoding::Windows1252);
    QCOMPARE(ini.readString("ADRESSE", "name"), "M\u00fcller");
    QCOMPARE(ini.readString("adresse", "Stra\u00dfe"), "Hauptstra\u00dfe");
    // Case is ignored beyond ASCII too: the file has a capital A umlaut (C4) and the lookup a
    // small one. Byte 80 arrives as U+20AC.
    QCOMPARE(ini.readString("Adresse", "\u00e4nderung"), "5 \u20ac");

    ini.writeString("Adresse", "Ort", "K\u00f6ln");
    QVERIFY(ini.save());
    // The old bytes stay as they are, and the new line takes both the encoding and the CR LF of
    // the file: U+00F6 is written as F6.
    QCOMPARE(readFile(path), QByteArray(bytes + "Ort=K\xF6ln\r\n"));
}

void TestIniFile::testWindows1252FileSwitchesToUtf8WhenAValueDoesNotFit() {
    const QByteArray bytes("[Adresse]\nName=M\xFCller\n");
    const QString path = writeFile("adresse.ini", bytes);

    IniFile ini(path);
    // The key would fit into Windows-1252, as its U+00DF is DF there, but the Greek letters of the
    // value have no place in it.
    ini.writeString("Adresse", "Gru\u00df", "\u03b1\u03b2");
    // The switch happens with the write, not only when the file is saved.
    QCOMPARE(ini.encoding(), LegacyEncoding::Utf8);
    QVERIFY(ini.save());
    // The whole file is converted, not just the new line: the umlaut in Name goes from FC to C3
    // BC. No byte order mark is added.
    QCOMPARE(readFile(path),
             QByteArray("[Adresse]\nName=M\xC3\xBCller\nGru\xC3\x9F=\xCE\xB1\xCE\xB2\n"));

    const IniFile reread(path);
    QCOMPARE(reread.readString("Adresse", "Name"), "M\u00fcller");
    QCOMPARE(reread.readString("Adresse", "Gru\u00df"), "\u03b1\u03b2");
}

// Forms Windows reads: each is read, saved untouched byte for byte, and saved
// with a new key in the same form.
void TestIniFile::testWindowsFileFormsAreReadAndKept_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("withNewKey");

    // The new key belongs to [A] and so lands before [B]. A reader that did not know a lone CR as
    // a line break would see the whole file as one line.
    QTest::newRow("CR only") << QByteArray("[A]\rx=1\ry=Gr\xC3\xBC\xC3\x9F"
                                           "e\r[B]\r")
                             << QByteArray("[A]\rx=1\ry=Gr\xC3\xBC\xC3\x9F"
                                           "e\rz=neu\r[B]\r");
    QTest::newRow("CR only, Windows-1252, no final line break")
        << QByteArray("[A]\rx=1\ry=Gr\xFC\xDF"
                      "e\r[B]")
        << QByteArray("[A]\rx=1\ry=Gr\xFC\xDF"
                      "e\rz=neu\r[B]");
    QTest::newRow("UTF-16LE with BOM, CR LF")
        << utf16LeWithBom("[A]\r\nx=1\r\ny=Gr\u00fc\u00dfe\r\n[B]\r\n")
        << utf16LeWithBom("[A]\r\nx=1\r\ny=Gr\u00fc\u00dfe\r\nz=neu\r\n[B]\r\n");
    QTest::newRow("UTF-16LE with BOM, no final line break")
        << utf16LeWithBom("[A]\r\nx=1\r\ny=Gr\u00fc\u00dfe\r\n[B]")
        << utf16LeWithBom("[A]\r\nx=1\r\ny=Gr\u00fc\u00dfe\r\nz=neu\r\n[B]");
    // The Ctrl-Z character, 1A, stands on a line of its own below [B] and keeps its place at the
    // end when a key is added to [A].
    QTest::newRow("UTF-16LE with BOM, CR only, Ctrl-Z")
        << utf16LeWithBom("[A]\rx=1\ry=Gr\u00fc\u00dfe\r[B]\r\u001a")
        << utf16LeWithBom("[A]\rx=1\ry=Gr\u00fc\u00dfe\rz=neu\r[B]\r\u001a");
    // Here [A] is the last section, so the new key has to go in front of the Ctrl-Z line.
    QTest::newRow("Ctrl-Z after the last line")
        << QByteArray("[B]\r\n[A]\r\nx=1\r\ny=Gr\xC3\xBC\xC3\x9F"
                      "e\r\n\x1A")
        << QByteArray("[B]\r\n[A]\r\nx=1\r\ny=Gr\xC3\xBC\xC3\x9F"
                      "e\r\nz=neu\r\n\x1A");
    // Here the Ctrl-Z is attached to the last value. It is no part of the value read, but the line
    // keeps it when z is added below. It then stands in the middle of the file, and z must still
    // be found behind it.
    QTest::newRow("Ctrl-Z after the last value, Windows-1252")
        << QByteArray("[B]\r\n[A]\r\nx=1\r\ny=Gr\xFC\xDF"
                      "e\x1A")
        << QByteArray("[B]\r\n[A]\r\nx=1\r\ny=Gr\xFC\xDF"
                      "e\x1A\r\nz=neu");
}

void TestIniFile::testWindowsFileFormsAreReadAndKept() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, withNewKey);
    const QString path = writeFile("windows.ini", bytes);

    IniFile ini(path);
    // Some rows put [B] first, so the order is levelled before the comparison.
    QStringList sections = ini.sections();
    sections.sort();
    QCOMPARE(sections, (QStringList{"A", "B"}));
    QCOMPARE(ini.keys("A"), (QStringList{"x", "y"}));
    QCOMPARE(ini.sectionValues("A"), (QStringList{"x=1", "y=Gr\u00fc\u00dfe"}));
    QCOMPARE(ini.readInteger("A", "x", 0), 1);
    QCOMPARE(ini.readString("A", "y"), "Gr\u00fc\u00dfe");
    // Saved once before any change, to show that loading alone alters no byte.
    QVERIFY(ini.save());
    QCOMPARE(readFile(path), bytes);

    ini.writeString("A", "z", "neu");
    QVERIFY(ini.save());
    QCOMPARE(readFile(path), withNewKey);
    // A fresh object reads the saved bytes, so the new key has to survive detection of encoding
    // and line breaks again.
    QCOMPARE(IniFile(path).readString("A", "z"), "neu");
}

void TestIniFile::testUtf8FileStaysUtf8_data() {
    QTest::addColumn<QByteArray>("prefix");
    QTest::addColumn<QByteArray>("content");

    QTest::newRow("without BOM") << QByteArray() << QByteArray("[A]\nName=M\xC3\xBCller\n");
    QTest::newRow("with BOM") << QByteArray("\xEF\xBB\xBF")
                              << QByteArray("[A]\nName=M\xC3\xBCller\n");
    // Plain ASCII is valid UTF-8, so an umlaut written later is UTF-8 too.
    QTest::newRow("plain ASCII") << QByteArray() << QByteArray("[A]\nName=x\n");
}

void TestIniFile::testUtf8FileStaysUtf8() {
    QFETCH(QByteArray, prefix);
    QFETCH(QByteArray, content);
    const QString path = writeFile("a.ini", prefix + content);

    IniFile ini(path);
    QCOMPARE(ini.encoding(), LegacyEncoding::Utf8);
    ini.writeString("A", "Ort", "K\u00f6ln \u20ac");
    QVERIFY(ini.save());
    // The prefix must come back unchanged: a byte order mark is kept where there was one and not
    // added where there was none.
    QCOMPARE(readFile(path), QByteArray(prefix + content + "Ort=K\xC3\xB6ln \xE2\x82\xAC\n"));
}

// Rows that are no number carry 0 in the last column, which the test does not use: it expects the
// default there.
void TestIniFile::testReadIntegerAndBool_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<int>("number");

    QTest::newRow("decimal") << "42" << true << 42;
    QTest::newRow("zero") << "0" << true << 0;
    QTest::newRow("negative") << "-7" << true << -7;
    QTest::newRow("plus sign") << "+7" << true << 7;
    QTest::newRow("blanks around") << "  5  " << true << 5;
    QTest::newRow("dollar hex") << "$1F" << true << 31;
    QTest::newRow("0x hex") << "0x1F" << true << 31;
    QTest::newRow("0X hex, lower digits") << "0X1f" << true << 31;
    QTest::newRow("hex zero") << "$0" << true << 0;
    // Hex digits are taken as a 32-bit pattern, so eight F give -1, while the decimal 2147483648
    // below is refused as too large. $100000000 needs 33 bits and is refused as well.
    QTest::newRow("hex all bits") << "$FFFFFFFF" << true << -1;
    QTest::newRow("int max") << "2147483647" << true << 2147483647;
    // 2147483648 does not fit an int, so the literal is written as long long and converted after
    // the sign is applied.
    QTest::newRow("int min") << "-2147483648" << true << int(-2147483648LL);
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("text") << "ja" << false << 0;
    QTest::newRow("trailing text") << "12abc" << false << 0;
    QTest::newRow("fraction") << "1.5" << false << 0;
    QTest::newRow("decimal too large") << "2147483648" << false << 0;
    QTest::newRow("hex too large") << "$100000000" << false << 0;
    QTest::newRow("dollar alone") << "$" << false << 0;
    QTest::newRow("0x alone") << "0x" << false << 0;
    QTest::newRow("sign alone") << "-" << false << 0;
    QTest::newRow("bad hex digit") << "$1G" << false << 0;
    QTest::newRow("blank inside") << "1 2" << false << 0;
}

void TestIniFile::testReadIntegerAndBool() {
    QFETCH(QString, value);
    QFETCH(bool, isNumber);
    QFETCH(int, number);

    IniFile ini;
    ini.setText("[S]\nK=" + value + "\n");
    // 77 is no row's number, so getting it back proves that the default was used.
    QCOMPARE(ini.readInteger("S", "K", 77), isNumber ? number : 77);
    // Asked with both defaults to tell a parsed value from a default. "-7" gives true and "0"
    // gives false both times, while "ja" gives back whichever default was passed.
    QCOMPARE(ini.readBool("S", "K", false), isNumber && number != 0);
    QCOMPARE(ini.readBool("S", "K", true), !isNumber || number != 0);
    QCOMPARE(ini.readInteger("S", "Missing", 77), 77);
    QCOMPARE(ini.readBool("S", "Missing", true), true);
}

void TestIniFile::testFloatUsesSystemNumberFormat() {
    // The expected text follows the locale of the machine: a decimal comma gives 1234567,25. No
    // separators for thousands may appear.
    const QString decimalPoint = QLocale::system().decimalPoint();
    IniFile ini;
    ini.writeFloat("DirWatch", "WorkTime", 1234567.25);
    QCOMPARE(ini.readString("DirWatch", "WorkTime"), QString("1234567" + decimalPoint + "25"));
    // .25 is exact in binary, so the value can be compared without a tolerance.
    QCOMPARE(ini.readFloat("DirWatch", "WorkTime", 0), 1234567.25);

    ini.writeBool("DirWatch", "On", true);
    ini.writeInteger("DirWatch", "Count", -3);
    QCOMPARE(ini.readString("DirWatch", "On"), "1");
    QCOMPARE(ini.readString("DirWatch", "Count"), "-3");

    ini.writeString("DirWatch", "WorkTime", "abc");
    // Text that is no number gives the default, just like a missing key.
    QCOMPARE(ini.readFloat("DirWatch", "WorkTime", 2.5), 2.5);
    QCOMPARE(ini.readFloat("DirWatch", "Missing", 2.5), 2.5);
}

void TestIniFile::testLineBreaksCannotInjectLines() {
    IniFile ini;
    // CR and LF each become one blank, so every CR LF in the value reads back as two. The text
    // stays on the line of its key.
    ini.writeString("A", "Key", "x\r\n[Evil]\r\nAdmin=1");
    ini.writeString("A", "Other\nAdmin", "1");
    // The section name keeps its inner brackets and must read back as the single name "B [Evil]".
    ini.writeString("B\n[Evil]", "k", "v");

    // Parsing the text again shows what a later load would see, where a break left in a name or
    // value would turn into lines of its own.
    IniFile reread;
    reread.setText(ini.text());
    QCOMPARE(reread.sections(), (QStringList{"A", "B [Evil]"}));
    QCOMPARE(reread.keys("A"), (QStringList{"Key", "Other Admin"}));
    QCOMPARE(reread.readString("A", "Key"), "x  [Evil]  Admin=1");
    QVERIFY(!reread.sectionExists("Evil"));
}

void TestIniFile::testSaveFailureLeavesNothingBehind() {
    const QString blocker = writeFile("blocker", "not a folder");
    IniFile ini;
    ini.writeString("A", "k", "v");
    // blocker is a file, so no path below it can be created, whatever the permissions of the user.
    ini.setFileName(blocker + "/admin.ini");

    QVERIFY(!ini.save());
    // Hidden entries are listed too, so a temporary file left by the failed save would show up.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
             QStringList{"blocker"});
    QCOMPARE(readFile(blocker), QByteArray("not a folder"));

    // Without a file name there is nowhere to save to, which counts as a failure as well.
    ini.setFileName({});
    QVERIFY(!ini.save());
}

void TestIniFile::testSaveKeepsPermissions() {
    const QString path = writeFile("admin.ini", "[A]\nk=v\n");
    // 640 differs from the 644 that new files commonly get, so a save that puts a new file in
    // place of the old one has to carry the mode over.
    vxtest::runTool("chmod", {"640", path});

    IniFile ini(path);
    ini.writeString("A", "k", "changed");
    QVERIFY(ini.save());
    QCOMPARE(vxtest::runTool("stat", {"-c", "%a", path}), "640");
    QCOMPARE(readFile(path), QByteArray("[A]\nk=changed\n"));
}

void TestIniFile::testLoadOfMissingFileGivesEmptyContent() {
    IniFile ini;
    // Content is set first so that the failed load has something to clear; old values must not
    // remain under the new file name.
    ini.setText("[A]\nk=v\n");
    ini.setFileName(m_dir->filePath("missing.ini"));
    QVERIFY(!ini.load());
    QVERIFY(ini.text().isEmpty());
    QVERIFY(ini.sections().isEmpty());
}

void TestIniFile::testSetTextRoundTrip_data() {
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << "";
    QTest::newRow("LF") << "[A]\nx=1\n";
    QTest::newRow("CR LF") << "[A]\r\nx = 1\r\n\r\n; c\r\n";
    QTest::newRow("no final line break") << "[A]\nx=1";
    // The two CR in a row are a blank line between x and the comment, and must not be merged.
    QTest::newRow("CR only") << "[A]\rx = 1\r\r; c\r";
    QTest::newRow("CR only, no final line break") << "[A]\rx=1";
    QTest::newRow("blank lines only") << "\n\n";
    QTest::newRow("lines before any section") << "; c\nloose\n[A]\n";
    // The blanks outside and inside the brackets are part of the line and come back as they were.
    QTest::newRow("indented header") << "  [ A ]  \nx=1\n";
}

void TestIniFile::testSetTextRoundTrip() {
    QFETCH(QString, text);
    IniFile ini;
    ini.setText(text);
    // Nothing was changed, so text has to give back the same characters, including whether the
    // last line ended in a break.
    QCOMPARE(ini.text(), text);
}

VX_TEST_MAIN(TestIniFile)
#include "tst_IniFile.moc"
