/*
 * Turns encoded words and whole mail files into text and NAME=value lines and compares the results
 * with fixed tables, with Python and with iconv. The decoders are tested from both ends:
 * DecodeMimeWords on complete words, DecodeQuotedPrintable and DecodeBase64 on their bare content.
 * ReadMailHeaderFields then runs over fixture files, files written on the spot and an Outlook
 * message, usually through readFields(), which fixes clock and zone so that dates compare as plain
 * text. Tests share the scripted user interface and the program() object, so init() resets both
 * before each run and cleanup() checks that no unexpected call was counted.
 */
#include "capture/mail/MailHeaders.h"
#include "capture/mail/MimeWords.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "textextract/MsgFile.h"

#include "tests/support/TestFixtures.h"
#include "tests/support/TestProcess.h"
#include "tests/support/VxTestMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

// The mail's header values as record fields, and the encoded words in them.
// Python's email.header makes encoded words and decodes them as the oracle;
// iconv says what the Windows-1252 bytes are.

namespace {

// MAIL_FIXTURES_DIR has to expand to a string literal, because the slash is joined to it at
// compile time.
QString mailFixture(const QString& name) {
    return QStringLiteral(MAIL_FIXTURES_DIR "/") + name;
}

// Stands in for the current time. Rows whose mail yields no date of its own therefore expect
// 02.01.2026 03:04:05.
const QDateTime kNow(QDate(2026, 1, 2), QTime(3, 4, 5), QTimeZone::utc());
// The names are given by position: sender, recipients, subject, program, mailer. A swapped pair
// would still compile and only show up as values under the wrong name.
const MailFieldNames kAllFields{QStringLiteral("ABSENDER"), QStringLiteral("EMPFAENGER"),
                                QStringLiteral("BETREFF"), QStringLiteral("PROGRAMM"),
                                QStringLiteral("MAILER")};

// ReadMailHeaderFields edits the list it is given. Taking values by copy keeps the caller's list
// as it was, and exceptions pass straight through, which the failure tests rely on.
QStringList readFields(const QString& file, QStringList values = {},
                       const MailFieldNames& fields = kAllFields) {
    ReadMailHeaderFields(file, values, fields, kNow, QTimeZone::utc());
    return values;
}

// Encoded words made by email.header, each with what decode_header and
// make_header read from it, as JSON: [[encoded, decoded], ...].
const char* const kPythonSamples = R"PY(
import json
from email.charset import BASE64, QP, Charset
from email.header import Header, decode_header, make_header

def cs(name, enc):
    c = Charset(name)
    c.header_encoding = enc
    return c

texts = {
    "iso-8859-1": "Grüße aus Köln, Straße 5 ½",
    "windows-1252": "Grüße – 50 € für „Straße“",
    "utf-8": "Grüße, Ελληνικά und 日本語 😀",
    "iso-8859-15": "Œuvre für 20 € in Köln",
}
headers = []
for name, text in texts.items():
    for enc in (QP, BASE64):
        headers.append(Header(text, cs(name, enc)).encode())
        # Long enough to be folded into adjacent words with a blank between.
        headers.append(Header(text * 4, cs(name, enc)).encode())
two = Header()
two.append("Grüße", cs("iso-8859-1", QP))
two.append("€ 5 und Straße", cs("utf-8", BASE64))
headers.append(two.encode())
headers.append("Re: " + Header("Köln", cs("utf-8", QP)).encode() + " und Bonn")
print(json.dumps([[h, str(make_header(decode_header(h)))] for h in headers]))
)PY";

} // namespace

class TestMailHeaders : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before every test function and again for every data row, so queued
    // answers and developer mode cannot leak from one row into the next.
    void init() {
        vxtest::scriptedUi().clear();
        program().DeveloperModeActive = false;
    }
    // A failed comparison here counts against the test that has just run, so a box nobody scripted
    // is reported where it arose.
    void cleanup() { QCOMPARE(vxtest::scriptedUi().unexpected(), 0); }

    // ---- Encoded words

    void decodeMimeWords_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Narrow literals become QString through UTF-8, so this source has to stay saved as UTF-8
        // for the umlauts to compare equal.
        QTest::newRow("iso-8859-1 Q, umlauts") << "=?iso-8859-1?q?Gr=FC=DFe?="
                                               << "Grüße";
        QTest::newRow("marker in upper case, text around")
            << "Re: =?ISO-8859-1?Q?Gr=FC=DFe?= von uns"
            << "Re: Grüße von uns";
        QTest::newRow("windows-1252 B") << "=?windows-1252?B?gCA1MA==?="
                                        << "€ 50";
        QTest::newRow("utf-8 B (decoded now)") << "=?UTF-8?B?R3LDvMOfZQ==?="
                                               << "Grüße";
        QTest::newRow("underscore is a blank") << "=?utf-8?q?a_b?="
                                               << "a b";
        QTest::newRow("empty Q word") << "x=?iso-8859-1?q?\?=y"
                                      << "xy";
        QTest::newRow("empty B word") << "=?iso-8859-1?b?\?="
                                      << "";
        // Seven characters are one group of four and three left over. Broken base64 does not
        // throw: the word is replaced by "error: " and its content.
        QTest::newRow("base64 of length 5") << "=?iso-8859-1?b?QUJDREU?="
                                            << "error: QUJDREU";
        QTest::newRow("base64 outside the alphabet") << "=?iso-8859-1?b?QU$D?="
                                                     << "error: QU$D";
        // The blank between two encoded words is only a separator and vanishes. Each word is
        // decoded by its own charset: C3 BC is ü in UTF-8, DF is ß in ISO-8859-1.
        QTest::newRow("adjacent words, blank dropped")
            << "=?utf-8?q?Gr=C3=BC?= =?iso-8859-1?q?=DFe?="
            << "Grüße";
        // A folded header puts a line break and a blank between the words, and this counts as the
        // same separator.
        QTest::newRow("adjacent words, folded") << "=?utf-8?q?a?=\r\n =?utf-8?q?b?="
                                                << "ab";
        // Here the blanks touch ordinary text, so they belong to the text and both survive.
        QTest::newRow("blank before text stays") << "=?utf-8?q?a?= b =?utf-8?q?c?="
                                                 << "a b c";
        // A word that cannot be decoded counts as text, so the blank after it is kept although a
        // decodable word follows.
        QTest::newRow("unknown charset stays") << "=?x-unknown?q?a?= =?utf-8?q?b?="
                                               << "=?x-unknown?q?a?= b";
        // The same content throws under iso-8859-1. An unknown charset has to win over broken
        // content, or one foreign word would make the whole header unreadable.
        QTest::newRow("unknown charset, broken Q text stays") << "=?x-unknown?q?a=G1?="
                                                              << "=?x-unknown?q?a=G1?=";
        // With a known charset this content gives the "error: " text; with an unknown one the word
        // must come back unchanged.
        QTest::newRow("unknown charset, base64 of length 5 stays") << "=?x-unknown?b?QUJDREU?="
                                                                   << "=?x-unknown?b?QUJDREU?=";
        QTest::newRow("unclosed word stays") << "=?utf-8?q?abc"
                                             << "=?utf-8?q?abc";
        QTest::newRow("unknown encoding stays") << "=?utf-8?x?abc?="
                                                << "=?utf-8?x?abc?=";
        QTest::newRow("no charset stays") << "=??q?abc?="
                                          << "=??q?abc?=";
        // A language may follow the charset after an asterisk. It must not become part of the
        // charset name, or the word would count as unknown and stay encoded.
        QTest::newRow("language suffix") << "=?utf-8*de?q?K=C3=B6ln?="
                                         << "Köln";
        QTest::newRow("koi8-r through a decoder") << "=?koi8-r?b?8NLJ18XU?="
                                                  << "Привет";
        // The opening and closing marks occur, but no charset, encoding and content lie between
        // them, so nothing may be changed.
        QTest::newRow("no words") << "Hallo =? Welt ?="
                                  << "Hallo =? Welt ?=";
    }
    void decodeMimeWords() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(DecodeMimeWords(text), expected);
    }

    // =G1 has a first digit that is not hexadecimal, and =4 ends after one digit. Unlike broken
    // base64, which comes back as "error: " text, both throw, so callers have to expect
    // EMimeDecode.
    void decodeMimeWords_brokenQuotedPrintable() {
        QVERIFY_THROWS_EXCEPTION(EMimeDecode, DecodeMimeWords("=?iso-8859-1?q?a=G1?="));
        QVERIFY_THROWS_EXCEPTION(EMimeDecode, DecodeMimeWords("=?iso-8859-1?q?a=4?="));
    }

    // What Python's email.header writes, read back as decode_header and
    // make_header read it.
    void decodeMimeWords_againstPython() {
        VX_REQUIRE_TOOL(vxtest::haveTool(QStringLiteral("python3")), "python3 is missing");
        // json.dumps escapes everything beyond ASCII, so the samples do not depend on the encoding
        // of Python's standard output.
        const QString out = vxtest::runTool(
            QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(kPythonSamples)});
        const QJsonArray samples = QJsonDocument::fromJson(out.toUtf8()).array();
        // Four texts, two encodings and two lengths make 16 headers; the one with two charsets and
        // the one with text around a word make 18. Output that is not JSON gives an empty array,
        // which fails here instead of passing a loop that never runs.
        QCOMPARE(samples.size(), 18);
        for (const QJsonValue& sample : samples) {
            const QString encoded = sample[0].toString();
            QCOMPARE(DecodeMimeWords(encoded), sample[1].toString());
        }
    }

    // Windows-1252's upper control range against iconv, under both names the
    // program reads as Windows-1252. The five bytes iconv does not know keep
    // one character each.
    void windows1252UpperControlRange() {
        VX_REQUIRE_TOOL(vxtest::haveTool(QStringLiteral("iconv")), "iconv is missing");
        for (int byte = 0x80; byte <= 0x9F; ++byte) {
            const QByteArray raw(1, char(byte));
            // For a byte it cannot convert, the helper's result starts with "<iconv failed". Such
            // bytes are only checked for their length below.
            const QByteArray oracle =
                vxtest::iconvBytes(raw, QStringLiteral("CP1252"), QStringLiteral("UTF-8"));
            // Two digits come out without padding because the loop starts at 0x80. Byte 0x80, for
            // example, gives =?windows-1252?q?=80?= and has to read as the euro sign.
            const QString hex = QString::number(byte, 16).toUpper();
            for (const char* charset : {"windows-1252", "iso-8859-1"}) {
                const QString decoded = DecodeMimeWords(
                    QStringLiteral("=?%1?q?=%2?=").arg(QLatin1String(charset), hex));
                // Checked for all 32 bytes, so a byte without a Windows-1252 character may neither
                // vanish nor turn into several characters.
                QCOMPARE(decoded.size(), 1);
                if (!oracle.startsWith("<iconv failed"))
                    QCOMPARE(decoded, QString::fromUtf8(oracle));
            }
        }
    }

    void decodeQuotedPrintable_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("hex both cases") << "=fc=DF" << QByteArray("\xfc\xdf");
        QTest::newRow("underscore") << "a_b" << QByteArray("a b");
        // The question mark ends an encoded word but means nothing at this level, so it passes
        // through like a letter.
        QTest::newRow("plain") << "abc?" << QByteArray("abc?");
        QTest::newRow("empty") << "" << QByteArray();
    }
    void decodeQuotedPrintable() {
        QFETCH(QString, text);
        QFETCH(QByteArray, expected);
        QCOMPARE(DecodeQuotedPrintable(text), expected);
    }

    // Valid input is empty or made of whole groups of four with padding only at the very end.
    // Anything else comes back complete behind "error: ", so a caller sees the bad text and gets
    // no partly decoded bytes.
    void decodeBase64_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("three bytes") << "QUJD" << QByteArray("ABC");
        QTest::newRow("one pad") << "QUI=" << QByteArray("AB");
        QTest::newRow("two pads") << "QQ==" << QByteArray("A");
        QTest::newRow("two groups") << "QUJDRA==" << QByteArray("ABCD");
        QTest::newRow("empty") << "" << QByteArray();
        QTest::newRow("length 5") << "QUJDR" << QByteArray("error: QUJDR");
        // Eight characters are a valid length, so a length check alone would let this pass; the
        // padding in the first group is what makes it wrong.
        QTest::newRow("pad in the middle") << "QQ==QUJD" << QByteArray("error: QQ==QUJD");
        QTest::newRow("pad before a letter") << "QU=D" << QByteArray("error: QU=D");
        // The minus sign belongs to the URL-safe variant of base64, which is not accepted here.
        QTest::newRow("outside the alphabet") << "QU-D" << QByteArray("error: QU-D");
    }
    void decodeBase64() {
        QFETCH(QString, text);
        QFETCH(QByteArray, expected);
        QCOMPARE(DecodeBase64(text), expected);
    }

    // ---- Header fields of mail files

    void readMailHeaderFields_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("expected");
        const QString date = QStringLiteral("15.03.2005 09:30:00");
        // PROGRAMM is among the requested names but missing from the result: a field without a
        // value gives no line, rather than an empty one.
        QTest::newRow("eml with MIME-Version and a PDF part")
            << mailFixture("plain.eml")
            << QStringList{"ABSENDER=Jürgen Straße <js@example.de>",
                           "EMPFAENGER=Müller€ Team",
                           "BETREFF=Grüße aus Köln",
                           "MAILER=Testmailer 1.0",
                           "MAILATTACHICO=T",
                           "CREATEDATE=" + date,
                           "EDITDATE=" + date};
        // In BETREFF== the first equals sign separates name and value, and the second already
        // belongs to the undecoded word. Both dates come from kNow.
        QTest::newRow("no MIME-Version: words stay, no date")
            << mailFixture("no-mime.eml")
            << QStringList{"ABSENDER=a@example.de",
                           "BETREFF==?iso-8859-1?q?Gr=FC=DFe_aus_K=F6ln?=", "MAILATTACHICO=F",
                           "CREATEDATE=02.01.2026 03:04:05", "EDITDATE=02.01.2026 03:04:05"};
        QTest::newRow("news article: newsgroups are the recipients")
            << mailFixture("news.nws")
            << QStringList{"ABSENDER=leser@example.de",
                           "EMPFAENGER=de.comp.lang.misc,de.test",
                           "BETREFF=Frage",
                           "MAILATTACHICO=F",
                           "CREATEDATE=" + date,
                           "EDITDATE=" + date};
        QTest::newRow("line feeds only: the body stays out")
            << mailFixture("lf-only.eml")
            << QStringList{"ABSENDER=a@example.de", "BETREFF=LF", "MAILATTACHICO=F",
                           "CREATEDATE=02.01.2026 03:04:05", "EDITDATE=02.01.2026 03:04:05"};
        QTest::newRow("empty lines first: the whole text")
            << mailFixture("no-header.eml")
            << QStringList{"ABSENDER=b@example.de", "BETREFF=Ganz", "MAILATTACHICO=F",
                           "CREATEDATE=02.01.2026 03:04:05", "EDITDATE=02.01.2026 03:04:05"};
    }
    // Both lists are sorted, so these rows say nothing about the order of the lines. The test with
    // existing values compares unsorted and covers that.
    void readMailHeaderFields() {
        QFETCH(QString, file);
        QFETCH(QStringList, expected);
        QStringList values = readFields(file);
        values.sort();
        expected.sort();
        QCOMPARE(values, expected);
    }

    // Lines of the same names (any case) are replaced; an empty mail value
    // removes its line; other lines stay; the subject goes to NAME when no
    // field is named for it; fields without a name get nothing.
    void readMailHeaderFields_existingValues() {
        const QStringList before{"name=alt", "Mailer=alt", "PROJEKT=P1", "MAILATTACHICO=T"};
        // Only the mailer has a field name. The sender therefore appears nowhere, and the subject
        // falls back to NAME.
        const QStringList values = readFields(mailFixture("no-mime.eml"), before,
                                              MailFieldNames{{}, {}, {}, {}, "MAILER"});
        // The order counts here. Replaced lines keep their place among the old ones, and the two
        // dates, new to the list, follow at the end. "Mailer=alt" is gone because this mail yields
        // no mailer.
        QCOMPARE(values, QStringList({"NAME==?iso-8859-1?q?Gr=FC=DFe_aus_K=F6ln?=", "PROJEKT=P1",
                                      "MAILATTACHICO=F", "CREATEDATE=02.01.2026 03:04:05",
                                      "EDITDATE=02.01.2026 03:04:05"}));
    }

    // The field names from admin.ini [eMail] through the settings object, the
    // current time and the system's zone.
    void readMailHeaderFields_settings_data() {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("no [eMail] section: the subject alone, to NAME")
            << "" << QStringList{"NAME=Frage"};
        QTest::newRow("FieldSubject empty: NAME")
            << "[eMail]\nFieldFrom=VON\nFieldSubject=\nFieldTo=AN\n"
            << QStringList{"AN=de.comp.lang.misc,de.test", "NAME=Frage", "VON=leser@example.de"};
        // FieldTo has no entry here, so the newsgroups are not reported. PROG and MAILER are named
        // but get no line, since this article yields no values for them.
        QTest::newRow("every field named")
            << "[eMail]\nFieldFrom=VON\nFieldSubject=BETREFF\nFieldClient=PROG\n"
               "FieldMailer=MAILER\n"
            << QStringList{"BETREFF=Frage", "VON=leser@example.de"};
    }
    // Puts a configuration built from the row's ini text into the program, reads the article with
    // the short form of the call and puts the old configuration back. That happens before the
    // comparisons, because a failing QCOMPARE leaves the function and later tests would otherwise
    // run with this row's settings.
    void readMailHeaderFields_settings() {
        QFETCH(QString, ini);
        QFETCH(QStringList, expected);
        const std::shared_ptr<TConfiguration> before = program().Configuration();
        auto configuration = std::make_shared<TConfiguration>(false);
        const IniFile adminIni = vxtest::iniOf(ini);
        configuration->ReadAdminIni(&adminIni);
        program().SetConfiguration(configuration);
        QStringList values;
        ReadMailHeaderFields(mailFixture("news.nws"), values);
        program().SetConfiguration(before);

        // The short call converts to the zone of the machine, so the expected date is converted as
        // well. 09:30 UTC reads 10:30:00 on a machine one hour ahead.
        const QString date = QDateTime(QDate(2005, 3, 15), QTime(9, 30), QTimeZone::utc())
                                 .toTimeZone(QTimeZone::systemTimeZone())
                                 .toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
        // These three lines do not depend on the configured names, so they are added to every row,
        // even the one with an empty ini.
        expected << "MAILATTACHICO=F"
                 << "CREATEDATE=" + date << "EDITDATE=" + date;
        values.sort();
        expected.sort();
        QCOMPARE(values, expected);
    }

    // Each kind of failure keeps its own exception type on the way out. The last ending of the
    // name picks the reader, so plain.eml.msg goes to the message reader.
    void readMailHeaderFields_failures() {
        QVERIFY_THROWS_EXCEPTION(EMimeDecode, readFields(mailFixture("bad-qp.eml")));
        QVERIFY_THROWS_EXCEPTION(EMailFileError, readFields(mailFixture("missing.eml")));
        QVERIFY_THROWS_EXCEPTION(EMsgFileError, readFields(mailFixture("plain.eml.msg")));
        // news.nws is a file, so nothing can lie below it. The capital letters show that the
        // ending is matched in any case.
        QVERIFY_THROWS_EXCEPTION(EMsgFileError, readFields(mailFixture("news.nws") + "/x.MSG"));
    }

    // The attachment marker is found wherever it lies in a big file, also
    // across the pieces it is read in; a marker of another case is none.
    void readMailHeaderFields_attachmentMarkerInPieces_data() {
        // The offsets assume pieces of 65536 bytes; with another piece size in the reader they
        // have to move too, or no row crosses a boundary any more. The marker has 26 bytes: at
        // 65536 - 10 it leaves 10 bytes in the first piece and 16 in the second, and at 65536 - 26
        // it just fits.
        QTest::addColumn<int>("offset");
        QTest::addColumn<QByteArray>("marker");
        QTest::addColumn<QString>("expected");
        const QByteArray marker("Content-Type: application/");
        QTest::newRow("inside the first piece") << 100 << marker << "T";
        QTest::newRow("across the first boundary") << 65536 - 10 << marker << "T";
        QTest::newRow("ends at the boundary") << 65536 - int(marker.size()) << marker << "T";
        QTest::newRow("starts at the boundary") << 65536 << marker << "T";
        QTest::newRow("at the end of a big file") << 3 * 65536 + 5 << marker << "T";
        QTest::newRow("other case") << 100 << QByteArray("content-type: application/") << "F";
    }
    void readMailHeaderFields_attachmentMarkerInPieces() {
        QFETCH(int, offset);
        QFETCH(QByteArray, marker);
        QFETCH(QString, expected);
        QByteArray content("Subject: gross\r\n\r\n");
        // The header takes 18 bytes and the filler makes up the rest, so the offset counts from
        // the start of the file and must be at least 18. For offset 100 that is 82 fillers.
        content += QByteArray(offset - content.size(), 'x');
        content += marker;
        const QString file = vxtest::fixtureFolder() + "/big.eml";
        QVERIFY(vxtest::writeFile(file, content));
        QVERIFY(readFields(file).contains("MAILATTACHICO=" + expected));
    }

    // A header line longer than a read counts once, by its beginning; the
    // rest of it is no line of its own, wherever the read stops.
    void readMailHeaderFields_overlongLine_data() {
        // The lengths lie just below and at 65536, and just below three times that, so that a read
        // can stop shortly before, at or after the end of the filler.
        QTest::addColumn<int>("length");
        for (int length : {65534, 65535, 65536, 3 * 65536 - 3})
            QTest::newRow(qPrintable(QString::number(length))) << length;
    }
    void readMailHeaderFields_overlongLine() {
        QFETCH(int, length);
        QByteArray longLine("X-Long: ");
        longLine += QByteArray(length - longLine.size(), 'a');
        // No line break follows longLine, so "Subject: falsch" is the tail of the X-Long line.
        // With length 65535 it starts at offset 65535 of that line; a reader that took the rest
        // for a new line would find a second subject there.
        const QByteArray content = "Subject: richtig\r\n" + longLine +
                                   "Subject: falsch\r\n\r\nContent-Type: application/pdf\r\n";
        const QString file = vxtest::fixtureFolder() + "/long.eml";
        QVERIFY(vxtest::writeFile(file, content));
        const QStringList values = readFields(file);
        QVERIFY(values.contains("BETREFF=richtig"));
        // The marker lies in the body, so this also shows that reading goes on properly after the
        // overlong line.
        QVERIFY(values.contains("MAILATTACHICO=T"));
    }

    // An Outlook message through the message reader: the program is
    // Outlook, the attachment count marks it; developer mode shows the box.
    void readMailHeaderFields_outlookMessage() {
        const QString file = QStringLiteral(MSG_FIXTURES_DIR "/attachments.msg");
        QString body, headers, date, subject, from, to;
        int count = 0;
        // Read directly first, only to get the date text. The expected lines and the box below use
        // it, so the test needs no fixed date of its own.
        ReadMsgFile(file, body, headers, count, date, subject, from, to);

        program().DeveloperModeActive = true;
        // The answer has to be queued before the call, since the box is opened while the fields
        // are being read.
        vxtest::scriptedUi().answerNext(mrOk);
        QStringList values = readFields(file);
        values.sort();
        QStringList expected{"ABSENDER=hans.mueller@example.de",
                             "EMPFAENGER=Anna A; Bert B; Carla C",
                             "BETREFF=Zwei Anhänge",
                             "PROGRAMM=Outlook",
                             "MAILATTACHICO=T",
                             "CREATEDATE=" + date,
                             "EDITDATE=" + date};
        expected.sort();
        QCOMPARE(values, expected);
        QCOMPARE(vxtest::scriptedUi().shownTexts(),
                 QStringList{"(Entwicklermodus)\nTo: Anna A; Bert B; Carla C\n"
                             "From: hans.mueller@example.de\nSubject: Zwei Anhänge\nDate: " +
                             date + "\nAnlagen: 2\nHeader:\n"});

        // init() does not run between the two halves of a test, so the mode and the recorded boxes
        // are reset by hand before the second read.
        program().DeveloperModeActive = false;
        vxtest::scriptedUi().clear();
        readFields(file);
        QVERIFY(vxtest::scriptedUi().shownTexts().isEmpty());
    }
};

// The moc include has to stay below the class: it holds the meta-object code for a Q_OBJECT class
// defined in a source file and needs the full definition.
VX_TEST_MAIN(TestMailHeaders)
#include "tst_MailHeaders.moc"
