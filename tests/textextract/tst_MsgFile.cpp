/*
 * Checks the reading of .msg files against fixtures, against deliberately damaged files and
 * against the msgconvert tool. initTestCase fixes the time zone and copies the fixtures from the
 * resources to disk, and the other tests need both. Most tests take their input and expected
 * values from a table of rows and call ReadMsgFile, ReadMsgStreamText or GetMsgFileDate on a path
 * or an opened file. For the comparison with msgconvert, a small mail parser turns the tool's
 * output into fields that can be set against those of the reader. Errors in the container file are
 * told from errors in the message by the "STG: " prefix.
 */
#include "platform/compound/CompoundFile.h"
#include "platform/core/LegacyText.h"
#include "textextract/MsgFile.h"

#include "tests/support/TestFixtures.h"
#include "tests/support/TestProcess.h"
#include "tests/support/VxTestMain.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtEndian>

#include <algorithm>

#include <time.h>

// The fixtures are built by fixtures/msg/make_msg_fixtures.py and compiled in
// as resources, so that the test reads them whoever runs it.

namespace {

// Must give the same text as the format handed to `date` in testGetMsgFileDate, which compares the
// two as strings.
const QString DisplayFormat = QStringLiteral("dd.MM.yyyy hh:mm:ss");

QString fixture(const QString& name) {
    return vxtest::fixtureFolder() + u'/' + name;
}

// The order of the members matters: testFileErrors fills them by position, six texts and then the
// count.
struct MsgFields {
    QString body, headers, date, subject, from, to;
    int attachCount = 0;
};

// The count is the fourth argument of ReadMsgFile but the last member here. An exception passes
// through and takes the fields with it, so a test that inspects the outputs after an error has to
// call ReadMsgFile itself.
MsgFields readMsg(const QString& file) {
    MsgFields fields;
    ReadMsgFile(file, fields.body, fields.headers, fields.attachCount, fields.date, fields.subject,
                fields.from, fields.to);
    return fields;
}

// The date text the reader shows for a local date-time.
QString shownDate(const QDateTime& local) {
    return local.time() == QTime(0, 0) ? local.toString(QStringLiteral("dd.MM.yyyy"))
                                       : local.toString(DisplayFormat);
}

// Makes two bodies comparable that differ only in line break style or in breaks at the very end.
// Both sides must go through it, and a difference in trailing breaks therefore goes unnoticed.
QString withUnixLineBreaks(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    while (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

// What msgconvert wrote, as far as the comparison needs it. It prints its
// header texts as Latin-1, or all of its output as UTF-8 once a header holds a
// character beyond Latin-1; the body's bytes are in the part's charset.
struct Eml {
    QMap<QString, QString> headers; // by lower-case name, first occurrence
    QString body;
    int attachments = 0;
};

QMap<QString, QString> parseHeaders(const QString& block) {
    // Matches only the line break and leaves the blank after it in place, so "Subject: a\n b"
    // becomes "Subject: a b".
    static const QRegularExpression fold(QStringLiteral("\n(?=[ \t])"));
    QMap<QString, QString> headers;
    for (const QString& line : QString(block).remove(fold).split(u'\n')) {
        const qsizetype colon = line.indexOf(u':');
        const QString name = line.left(colon).trimmed().toLower();
        // A line without a colon (index -1) or with an empty name (index 0) is no header and is
        // dropped.
        if (colon > 0 && !headers.contains(name))
            headers.insert(name, line.mid(colon + 1).trimmed());
    }
    return headers;
}

// Finds a parameter inside a header value: "text/plain; charset=\"UTF-8\"" with "charset" gives
// UTF-8. The value ends at the first quote, semicolon or white space, and the result is empty when
// the parameter is absent. The name goes into the pattern unescaped, so it must be a plain word.
QString headerParameter(const QString& value, const QString& parameter) {
    const QRegularExpression pattern(parameter + QStringLiteral("=\"?([^\";\\s]+)"),
                                     QRegularExpression::CaseInsensitiveOption);
    return pattern.match(value).captured(1);
}

QString decodeBody(QByteArray bytes, const QString& charset, bool outputIsUtf8) {
    // In UTF-8 output each byte of the body was encoded as if it were a Latin-1 character, which
    // has to be undone first. An "ü" in a UTF-8 part is C3 BC and arrives as C3 83 C2 BC; this
    // step gives back C3 BC, which the charset below then turns into "ü".
    if (outputIsUtf8)
        bytes = QString::fromUtf8(bytes).toLatin1();
    if (charset.compare(QStringLiteral("UTF-8"), Qt::CaseInsensitive) == 0)
        return QString::fromUtf8(bytes);
    // Any other charset, also a missing one, is read as Windows-1252.
    return decodeWindows1252(bytes);
}

// Splits the mail at its first empty line, which must exist. For a multipart mail the body is the
// content of the first part alone; otherwise it is all that follows the headers.
Eml parseEml(QByteArray raw) {
    raw.replace("\r\n", "\n");
    const qsizetype split = raw.indexOf("\n\n");
    const QByteArray headerBytes = raw.left(split);
    // Both conditions are needed. Pure ASCII headers are valid UTF-8 too but say nothing about the
    // output, while a lone Latin-1 "ü" (FC) is a byte above 7F but no valid UTF-8.
    const bool outputIsUtf8 =
        isValidUtf8(headerBytes) &&
        std::any_of(headerBytes.cbegin(), headerBytes.cend(), [](char c) { return c & 0x80; });
    Eml eml;
    eml.headers = parseHeaders(outputIsUtf8 ? QString::fromUtf8(headerBytes)
                                            : QString::fromLatin1(headerBytes));
    QByteArray body = raw.mid(split + 2);
    QString charset = headerParameter(eml.headers.value("content-type"), "charset");
    const QString boundary = headerParameter(eml.headers.value("content-type"), "boundary");
    if (!boundary.isEmpty()) {
        const QByteArray delimiter = QByteArray("--") + boundary.toLatin1();
        const QByteArray partEnd = QByteArray("\n") + delimiter;
        // Has to be counted before the body is cut down to its first part below, since the
        // attachments are in later parts.
        eml.attachments = int(body.count("Content-Disposition: attachment"));
        // The 1 skips the line break after the delimiter, so the search for the empty line starts
        // at the part's own headers.
        const qsizetype partStart = body.indexOf(delimiter) + delimiter.size() + 1;
        const qsizetype partBody = body.indexOf("\n\n", partStart) + 2;
        // In a multipart mail the charset stands in the headers of the part, so it replaces the
        // one looked up in the mail's headers.
        charset = headerParameter(QString::fromLatin1(body.mid(partStart, partBody - partStart)),
                                  "charset");
        // The line break before the closing delimiter belongs to the delimiter, not to the text;
        // partEnd starts with it so that it is cut off too.
        body = body.mid(partBody, body.indexOf(partEnd, partBody) - partBody);
    }
    eml.body = decodeBody(body, charset, outputIsUtf8);
    return eml;
}

// Writes the result beside the input file, so that folder must be writable. The caller has to make
// sure first that the tool is installed.
Eml msgconvert(const QString& file) {
    const QString out = file + QStringLiteral(".eml");
    vxtest::runTool(QStringLiteral("msgconvert"), {QStringLiteral("--outfile"), out, file});
    return parseEml(vxtest::fileContent(out));
}

// The compound file with the last sector of a chain pointing back to its first
// (a damaged allocation table): the directory's chain, or the chain of the
// mini stream that holds the small streams. Assumes one FAT sector, as in the
// small fixtures.
QByteArray withLoopingChain(QByteArray file, bool directory) {
    constexpr qsizetype sectorSize = 512;
    // Reads through the reference at each call, so it also holds after file.data() has detached
    // the array.
    const auto at = [&file](qsizetype offset) {
        return qFromLittleEndian<quint32>(file.constData() + offset);
    };
    // The header takes the place of one sector, so sector n starts at (n + 1) * 512: sector 0 at
    // 512, sector 1 at 1024.
    const qsizetype fat = (1 + at(0x4C)) * sectorSize;
    const quint32 directoryStart = at(0x30);
    // The root entry comes first in the directory and holds the first sector of the mini stream,
    // so it is read at the start of the directory's first sector.
    const quint32 start = directory ? directoryStart : at((1 + directoryStart) * sectorSize + 0x74);
    quint32 last = start;
    // Each table entry is four bytes and names the next sector of the chain; the end marker lies
    // above the limit. The chain must still be intact here, as this walk itself would not end on a
    // loop.
    while (at(fat + 4 * last) < 0xFFFFFFF0u)
        last = at(fat + 4 * last);
    // Replaces the end marker: 1, 2, end becomes 1, 2, 1 and so on. A chain of a single sector
    // then points to itself.
    qToLittleEndian<quint32>(start, file.data() + fat + 4 * last);
    return file;
}

} // namespace

// Qt Test runs initTestCase once before the tests. A slot ending in _data fills the table for the
// slot of the same name, which then runs once for each row.
class TestMsgFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void testReadMsgFile_data();
    void testReadMsgFile();
    void testReadMsgStreamText_data();
    void testReadMsgStreamText();
    void testGetMsgFileDate_data();
    void testGetMsgFileDate();
    void testMessageWithoutTimeHasNoDate();
    void testFileErrors_data();
    void testFileErrors();
    void testReadOnlyFileIsRead();
    void testLoopingSectorChainEnds_data();
    void testLoopingSectorChainEnds();
    void testAgreesWithMsgconvert_data();
    void testAgreesWithMsgconvert();
};

void TestMsgFile::initTestCase() {
    // The expected local times below are those of this zone.
    qputenv("TZ", "Europe/Berlin");
    // The C library need not notice a changed TZ in all its time functions until this call.
    tzset();
    QVERIFY(QDir().mkpath(vxtest::fixtureFolder()));
    const QDir resources(QStringLiteral(":/msg"));
    // Without this check an empty resource folder would copy nothing and show up only later, as
    // failures in the tests that read the fixtures.
    QVERIFY(!resources.isEmpty());
    for (const QString& name : resources.entryList(QDir::Files)) {
        // QFile::copy does not overwrite, so a fixture left from an earlier run in the same folder
        // makes this fail.
        QVERIFY(QFile::copy(resources.filePath(name), fixture(name)));
        // The copy takes over the permissions of the resource, which is read-only.
        QVERIFY(vxtest::setFileMode(fixture(name), 0644));
    }
}

void TestMsgFile::testReadMsgFile_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("hasHeaders");
    QTest::addColumn<int>("attachCount");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");

    QTest::newRow("sent mail: date of the first Date line, verbatim; 8-bit body whole")
        << "sent-headers.msg"
        << "Sehr geehrte Damen und Herren,\r\nanbei das Angebot.\r\nGrüße" << true << 0
        << "Tue, 03 Mar 2020 10:11:12 +0100"
        << "Angebot Nr. 4711 \u2013 Grüße"
        << "hans.mueller@example.de"
        << "Erika Mustermann; Max Beispiel";
    // The stored time is 14:05:06 UTC, as testGetMsgFileDate_data has it; in February the zone is
    // one hour ahead, hence 15:05:06.
    QTest::newRow("unsent: date of the first time property in order; sender without @")
        << "unsent-property-date.msg"
        << "Entwurf mit Umlauten: äöü\r\nZweite Zeile" << false << 0 << "03.02.2021 15:05:06"
        << "Entwurf"
        << "Hans Müller"
        << "Erika Mustermann";
    // Stored as 22:00 UTC on 14 June; with two hours of summer time this is exactly 00:00 on the
    // 15th, and the time is left out.
    QTest::newRow("local midnight: the date alone") << "midnight-date.msg"
                                                    << "Text" << false << 0 << "15.06.2021"
                                                    << "Mitternacht" << QString() << QString();
    QTest::newRow("no Date line and no time property: no date")
        << "no-date.msg" << QString() << true << 0 << QString() << "Ohne Datum" << QString()
        << QString();
    QTest::newRow("one slot in two streams: the later stream wins")
        << "later-stream-wins.msg"
        << "Body" << false << 0 << "24.12.2022 18:30:00"
        << "Новая тема"
        << "neu@example.org" << QString();
    QTest::newRow("two attachments, three recipients")
        << "attachments.msg"
        << "Siehe Anhang." << false << 2 << "06.05.2023 09:08:09"
        << "Zwei Anhänge"
        << "hans.mueller@example.de"
        << "Anna A; Bert B; Carla C";
    // Value 0 stands for 30.12.1899 at midnight, so here too the date appears without a time.
    QTest::newRow("time beyond the calendar: date value 0; attachment named in upper case")
        << "edge-values.msg" << QString() << false << 1 << "30.12.1899"
        << "Grenzwerte" << QString() << QString();
}

void TestMsgFile::testReadMsgFile() {
    QFETCH(QString, file);
    QFETCH(QString, body);
    QFETCH(bool, hasHeaders);
    QFETCH(int, attachCount);
    QFETCH(QString, date);
    QFETCH(QString, subject);
    QFETCH(QString, from);
    QFETCH(QString, to);

    const MsgFields fields = readMsg(fixture(file));
    QCOMPARE(fields.body, body);
    // Only the presence of headers is compared, not their text.
    QCOMPARE(!fields.headers.isEmpty(), hasHeaders);
    QCOMPARE(fields.attachCount, attachCount);
    QCOMPARE(fields.date, date);
    QCOMPARE(fields.subject, subject);
    QCOMPARE(fields.from, from);
    QCOMPARE(fields.to, to);
    if (hasHeaders) // the headers' last character survives as well
        QVERIFY(fields.headers.endsWith(QStringLiteral("\r\n")));
}

void TestMsgFile::testReadMsgStreamText_data() {
    QTest::addColumn<QString>("stream");
    QTest::addColumn<QString>("expected");

    // Built with an explicit length, because a text literal turned into a QString would end at the
    // zero.
    const QString nul(1, QChar(u'\0'));
    QTest::newRow("8-bit without terminator: every byte") << "__substg1.0_8001001E"
                                                          << "Grüße";
    QTest::newRow("8-bit with terminator: dropped") << "__substg1.0_8002001E"
                                                    << "Grüße";
    // A null QString compares equal to an empty one, so these rows accept either.
    QTest::newRow("8-bit empty") << "__substg1.0_8003001E" << QString();
    QTest::newRow("8-bit terminator only") << "__substg1.0_8004001E" << QString();
    // The euro sign tells the code pages apart: byte 80 is "€" in Windows-1252 but a control
    // character in Latin-1.
    QTest::newRow("8-bit is Windows-1252; inner zero kept")
        << "__substg1.0_8005001E" << QStringLiteral("€ 5,- a") + nul + "b";
    QTest::newRow("UTF-16 without terminator: every character") << "__substg1.0_8006001F"
                                                                << "Grüße €";
    QTest::newRow("UTF-16 with terminator: dropped") << "__substg1.0_8007001F"
                                                     << "Grüße €";
    QTest::newRow("UTF-16 odd last byte: no character") << "__substg1.0_8008001F"
                                                        << "ab";
    // Exactly one terminator is removed; a further zero counts as text.
    QTest::newRow("UTF-16 two zeros: one dropped") << "__substg1.0_8009001F"
                                                   << "a" + nul;
    QTest::newRow("UTF-16 empty") << "__substg1.0_800A001F" << QString();
    QTest::newRow("UTF-16 beyond any 8-bit code page") << "__substg1.0_800B001F"
                                                       << "Привет 日本";
    // The zero kept between the letters shows that the bytes are taken one by one; as UTF-16, 61
    // 00 would be the single letter "a".
    QTest::newRow("only type 001F is UTF-16") << "__substg1.0_800C101F"
                                              << "a" + nul + "b";
    // A missing stream is expected to give empty text, not an exception, which would fail the
    // test.
    QTest::newRow("no such stream") << "__substg1.0_9999001E" << QString();
}

void TestMsgFile::testReadMsgStreamText() {
    QFETCH(QString, stream);
    QFETCH(QString, expected);

    const std::unique_ptr<CompoundFile> file =
        CompoundFile::open(fixture(QStringLiteral("string-streams.msg")));
    QVERIFY(file);
    QCOMPARE(ReadMsgStreamText(*file, stream), expected);
}

void TestMsgFile::testGetMsgFileDate_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("utc");

    QTest::newRow("0039 before 3007 and 3008, whatever the stream order")
        << "unsent-property-date.msg"
        << "2021-02-03T14:05:06Z";
    QTest::newRow("0E06 before 0039") << "midnight-date.msg"
                                      << "2021-06-14T22:00:00Z";
    // This row covers summer time, two hours ahead of UTC; the February row above covers winter
    // time with one hour.
    QTest::newRow("winter and summer time") << "attachments.msg"
                                            << "2023-05-06T07:08:09Z";
    QTest::newRow("a sent mail has its time too") << "sent-headers.msg"
                                                  << "2020-03-03T09:11:12Z";
}

// The local time is the one `date` gives for that instant in the zone.
void TestMsgFile::testGetMsgFileDate() {
    QFETCH(QString, file);
    QFETCH(QString, utc);

    const QDateTime date = GetMsgFileDate(fixture(file));
    const QDateTime instant = QDateTime::fromString(utc, Qt::ISODate);
    // Checks the instant by itself, apart from its conversion to local time, which is compared
    // with the system's own below.
    QCOMPARE(date.toUTC(), instant);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Berlin"));
    // The @ form passes seconds since 1970, so no zone is involved in the input. For
    // 2021-02-03T14:05:06Z it is @1612361106, and the output is 03.02.2021 15:05:06.
    const QString local = vxtest::runTool(
        QStringLiteral("date"),
        {QStringLiteral("-d"), QStringLiteral("@") + QString::number(instant.toSecsSinceEpoch()),
         QStringLiteral("+%d.%m.%Y %H:%M:%S")},
        environment);
    QCOMPARE(date.toString(DisplayFormat), local);
}

// GetMsgFileDate has no way to return "no date" here and is expected to throw, whereas ReadMsgFile
// gives an empty date text for the same fixture.
void TestMsgFile::testMessageWithoutTimeHasNoDate() {
    try {
        GetMsgFileDate(fixture(QStringLiteral("no-date.msg")));
        QFAIL("a message without time properties gave a date");
    } catch (const EMsgFileError& error) {
        // The file itself is readable, so the error must not carry the prefix that testFileErrors
        // demands for a broken container.
        QVERIFY(!error.message().startsWith(QStringLiteral("STG: ")));
    }
}

void TestMsgFile::testFileErrors_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");

    QTest::newRow("mail text saved as .msg")
        << "mail.msg" << QByteArray("From: a@example.de\r\n\r\nText\r\n");
    QTest::newRow("empty file") << "empty.msg" << QByteArray();
    // The eight bytes are the right signature, so a check of the signature alone would accept this
    // file; the rest of the header is absent.
    QTest::newRow("only the signature")
        << "signature.msg" << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
    // 3000 is 5 * 512 + 440, so the file breaks off inside a sector. The fixture is read while the
    // table is built, which works because initTestCase has already run.
    QTest::newRow("truncated compound file")
        << "truncated.msg" << vxtest::fileContent(fixture("attachments.msg")).left(3000);
    QTest::newRow("missing file") << "missing.msg" << QByteArray();
}

void TestMsgFile::testFileErrors() {
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    const QString path = vxtest::environment().tempFolder() + u'/' + file;
    // The missing file must not be created, or the row would only repeat the one for the empty
    // file.
    if (file != QStringLiteral("missing.msg"))
        QVERIFY(vxtest::writeFile(path, content));

    // Each field starts with a value that differs from its cleared state; with empty fields the
    // checks after the call would pass even if nothing were reset.
    MsgFields fields{"body", "headers", "date", "subject", "from", "to", 7};
    try {
        ReadMsgFile(path, fields.body, fields.headers, fields.attachCount, fields.date,
                    fields.subject, fields.from, fields.to);
        QFAIL("no error for a file that is no compound file");
    } catch (const EMsgFileError& error) {
        QVERIFY2(error.message().startsWith(QStringLiteral("STG: ")), qPrintable(error.message()));
    }
    // the outputs start empty, also when the file cannot be read
    QCOMPARE(fields.body + fields.headers + fields.date + fields.subject + fields.from + fields.to,
             QString());
    QCOMPARE(fields.attachCount, 0);

    // Both entry points must report an unreadable file with the same exception type.
    QVERIFY_THROWS_EXCEPTION(EMsgFileError, GetMsgFileDate(path));
}

// Archived mail is often read-only; the test runs as an ordinary user, for
// whom the mode bits hold.
void TestMsgFile::testReadOnlyFileIsRead() {
    const QString folder = vxtest::environment().tempFolder() + QStringLiteral("/archived");
    const QString path = folder + QStringLiteral("/sent.msg");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::copy(fixture(QStringLiteral("sent-headers.msg")), path));
    QVERIFY(vxtest::setFileMode(path, 0444));
    // Must come after the copy, which needs a writable folder. With mode 0555 the reader cannot
    // create any file beside the mail either.
    QVERIFY(vxtest::setFileMode(folder, 0555));

    const MsgFields fields = readMsg(path);
    QCOMPARE(fields.subject, QStringLiteral("Angebot Nr. 4711 \u2013 Grüße"));
    QCOMPARE(fields.date, QStringLiteral("Tue, 03 Mar 2020 10:11:12 +0100"));
    QCOMPARE(GetMsgFileDate(path).toUTC(),
             QDateTime::fromString(QStringLiteral("2020-03-03T09:11:12Z"), Qt::ISODate));
    // Reading must not have changed the mode to gain access.
    QCOMPARE(vxtest::fileMode(path) & 0777, 0444u);
    // Files in a folder without write permission cannot be deleted, so the mode is restored for
    // the later clean-up.
    QVERIFY(vxtest::setFileMode(folder, 0755));
}

void TestMsgFile::testLoopingSectorChainEnds_data() {
    QTest::addColumn<bool>("directory");
    QTest::newRow("directory") << true;
    QTest::newRow("mini stream") << false;
}

// A chain is followed only as far as its size needs, so a loop ends: no hang,
// and the message reads as before.
void TestMsgFile::testLoopingSectorChainEnds() {
    QFETCH(bool, directory);
    const QString path = vxtest::environment().tempFolder() + QStringLiteral("/looping.msg");
    QVERIFY(vxtest::writeFile(
        path, withLoopingChain(vxtest::fileContent(fixture("sent-headers.msg")), directory)));

    const MsgFields fields = readMsg(path);
    QCOMPARE(fields.subject, QStringLiteral("Angebot Nr. 4711 \u2013 Grüße"));
    QCOMPARE(fields.date, QStringLiteral("Tue, 03 Mar 2020 10:11:12 +0100"));
}

// With sameDate false only the date is left out of the comparison; the other fields must still
// agree.
void TestMsgFile::testAgreesWithMsgconvert_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("sameDate");

    // msgconvert prefers 0039 to every other time and reads "Date:" without a
    // blank: the dates of the last two files differ by design.
    QTest::newRow("sent mail") << "sent-headers.msg" << true;
    QTest::newRow("unsent message") << "unsent-property-date.msg" << true;
    QTest::newRow("later stream wins") << "later-stream-wins.msg" << true;
    QTest::newRow("attachments") << "attachments.msg" << true;
    QTest::newRow("midnight") << "midnight-date.msg" << false;
    QTest::newRow("no date") << "no-date.msg" << false;
}

void TestMsgFile::testAgreesWithMsgconvert() {
    QFETCH(QString, file);
    QFETCH(bool, sameDate);
    if (!vxtest::haveTool(QStringLiteral("msgconvert")))
        QSKIP("msgconvert (libemail-outlook-message-perl) is not installed");

    const MsgFields ours = readMsg(fixture(file));
    const Eml eml = msgconvert(fixture(file));

    QCOMPARE(ours.subject, eml.headers.value("subject"));
    const QString oracleFrom = eml.headers.value("from");
    static const QRegularExpression nameAndAddress(QStringLiteral("^(.*?) ?<([^>]*)>$"));
    const QRegularExpressionMatch sender = nameAndAddress.match(oracleFrom);
    // Without angle brackets the whole header counts as the name, and the address captured below
    // is empty.
    const QString senderName = sender.hasMatch() ? sender.captured(1) : oracleFrom;
    const QString senderAddress = sender.captured(2);
    // The reader gives the address if it has one with an @, and otherwise the name, so the
    // expected value is chosen by the same rule.
    QCOMPARE(ours.from, senderAddress.contains(u'@') ? senderAddress : senderName);
    static const QRegularExpression address(QStringLiteral(" <[^>]*>"));
    // Brings the recipients into the reader's form: "Anna <a@x>, Bert <b@x>" becomes "Anna, Bert"
    // and then "Anna; Bert". This relies on names that contain no comma followed by a blank.
    QCOMPARE(ours.to, QString(eml.headers.value("to"))
                          .remove(address)
                          .replace(QStringLiteral(", "), QStringLiteral("; ")));
    QCOMPARE(withUnixLineBreaks(ours.body), withUnixLineBreaks(eml.body));
    QCOMPARE(ours.attachCount, eml.attachments);
    // Comes last, so that the rows with differing dates still go through all the comparisons
    // above.
    if (!sameDate)
        return;
    const QString oracleDate = eml.headers.value("date");
    // Without headers the reader shows a stored time in local form, so msgconvert's date is parsed
    // and converted to the same form. With headers the reader shows the Date line verbatim, and
    // the texts must match as they are.
    if (ours.headers.isEmpty())
        QCOMPARE(ours.date,
                 shownDate(QDateTime::fromString(oracleDate, Qt::RFC2822Date).toLocalTime()));
    else
        QCOMPARE(ours.date, oracleDate);
}

// The class with Q_OBJECT is declared in this source file and not in a header, so the moc output
// has to be included after it.
VX_TEST_MAIN(TestMsgFile)
#include "tst_MsgFile.moc"
