// RTF into and out of a QTextDocument: every kept feature round trip, hand
// written documents with the reader's rules and bounds, documents written by
// LibreOffice, and our output read by unrtf and LibreOffice.

#include "foundation/web/RtfDocument.h"

#include "platform/core/LegacyText.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/TestProcess.h"
#include "tests/support/VxTestMain.h"

#include <QDir>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <functional>

using namespace Qt::StringLiterals;
using vxtest::runTool;

namespace {

// One line for each block ("P" alignment, indents, tabs, bullet) and each of
// its fragments ("  " text, font, size, styles, colour): what the round trip
// must keep.
QStringList describeDocument(const QTextDocument& document) {
    // Two documents with equal lists have the same paragraphs and the same runs of text in the
    // same order. An empty paragraph gives its "P" line alone.
    QStringList lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat format = block.blockFormat();
        QString tabs;
        // Only the position of a tab enters the description; a change of its type would go
        // unnoticed.
        for (const QTextOption::Tab& tab : format.tabPositions())
            tabs += u' ' + QString::number(tab.position);
        // The numbers are Qt's flags: 1 left, 2 right, 4 centred, 8 justified. A block without a
        // horizontal flag counts as left, so an unset alignment and an explicit left one compare
        // equal.
        const int align = int(format.alignment() & Qt::AlignHorizontal_Mask);
        lines << u"P align=%1 first=%2 left=%3 right=%4 tabs=[%5]%6"_s
                     .arg(align == 0 ? int(Qt::AlignLeft) : align)
                     .arg(format.textIndent())
                     .arg(format.leftMargin())
                     .arg(format.rightMargin())
                     .arg(tabs, block.textList() ? u" bullet"_s : QString());
        // Qt joins neighbouring text of equal format into one fragment, so the number of lines
        // also shows whether the formatting changes at the same places.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat chr = it.fragment().charFormat();
            // A fragment without a font family leaves an empty field, seen as two spaces in a row.
            // The text is put in first, so sample texts must not hold place markers such as "%2".
            // "auto" means that no colour is set, which differs from an explicit black.
            lines << u"  \"%1\" %2 %3%4%5%6 %7"_s.arg(it.fragment().text())
                         .arg(chr.fontFamilies().toStringList().value(0))
                         .arg(chr.fontPointSize())
                         .arg(chr.fontWeight() > QFont::Medium ? u" b"_s : QString(),
                              chr.fontItalic() ? u" i"_s : QString(),
                              chr.fontUnderline() ? u" u"_s : QString(),
                              chr.hasProperty(QTextFormat::ForegroundBrush)
                                  ? chr.foreground().color().name()
                                  : u"auto"_s);
        }
    }
    return lines;
}

using DocumentMaker = std::function<void(QTextCursor&)>;

// Family and size are set even for plain text: an unset size would be described as 0, while the
// reader gives 12 where the RTF names none. 12 points are \fs24 in the file.
QTextCharFormat textFormat(const QString& family = u"Arial"_s, qreal size = 12) {
    QTextCharFormat format;
    format.setFontFamilies({family});
    format.setFontPointSize(size);
    format.setFontWeight(QFont::Normal);
    return format;
}

// A fresh format for each paragraph: handed to insertBlock, it keeps the new paragraph from taking
// over the alignment, indents and tabs of the one before.
QTextBlockFormat paragraph(Qt::Alignment align = Qt::AlignLeft) {
    QTextBlockFormat format;
    format.setAlignment(align);
    return format;
}

// The words (runs of letters and digits) of a text.
QStringList wordsOf(const QString& text) {
    // Line ends, tabs, bullets and punctuation all count as separators. Programs that lay out the
    // same text differently therefore still give equal word lists.
    static const QRegularExpression separators(u"[^\\p{L}\\p{N}]+"_s);
    return text.split(separators, Qt::SkipEmptyParts);
}

// The body text that unrtf writes, its own header lines left out; the text
// reader's configuration writes characters beyond Latin-1 as "&#N;", which
// are turned back here.
QString unrtfText(const QString& file) {
    const QString output = runTool(
        u"unrtf"_s, {u"-P"_s, QStringLiteral(RTF_FIXTURES_DIR "/unrtf"), u"--text"_s, file});
    // The 18 characters skipped are the row of dashes and its line end.
    const QString body = output.mid(output.indexOf(u"-----------------\n"_s) + 18);
    static const QRegularExpression reference(u"&#(\\d+);"_s);
    QString text;
    qsizetype last = 0;
    // Copies the text between two references unchanged and turns each reference into one UTF-16
    // unit: "12 &#8364; netto" becomes "12 € netto".
    for (auto it = reference.globalMatch(body); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        text += QStringView(body).sliced(last, match.capturedStart() - last);
        text += QChar(char16_t(match.captured(1).toUInt()));
        last = match.capturedEnd();
    }
    // The rest after the last reference. Without any reference last is still 0, and this is the
    // whole body.
    return text + QStringView(body).sliced(last);
}

QString readText(const QString& path) {
    return decodeLegacyText(vxtest::fileContent(path)).text;
}

// Opening a file makes no folders, so callers create the folder first. A short write counts as a
// failure.
bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// The reader and the writer are checked against each other in testRoundTrip, and each on its own
// against something independent: the reader by hand-written RTF and by LibreOffice's output, the
// writer by the control words it must contain and by two foreign readers. Fixed expectations
// matter here, since an error that writer and reader share would cancel out in a round trip.
class TestRtfDocument : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // soffice with a private profile; its output lands beside the source.
    void convertByOffice(const QString& source, const QString& target) {
        // The private profile keeps the run apart from an office that is already open and from the
        // user's settings. The part of the target before the first colon gives the file extension,
        // so "txt:Text (encoded):UTF8" turns vertrag.rtf into vertrag.txt.
        runTool(u"soffice"_s, {u"-env:UserInstallation=file://"_s + m_dir.filePath(u"profile"_s),
                               u"--headless"_s, u"--convert-to"_s, target, u"--outdir"_s,
                               QFileInfo(source).absolutePath(), source});
    }

private Q_SLOTS:
    // Each feature written and read back: the same blocks and fragments, and
    // the control words a reader of another program needs.
    void testRoundTrip_data() {
        // Each row holds a function that fills an empty document through a cursor, and pieces of
        // RTF that the writer's output must contain.
        QTest::addColumn<DocumentMaker>("make");
        QTest::addColumn<QStringList>("words");
        // Puts the styled word between two plain ones, so the style has to be switched off again
        // as well as on. The inner function copies the style because it runs long after this call
        // has returned.
        const auto styled = [](std::function<void(QTextCharFormat&)> style) {
            return DocumentMaker([style](QTextCursor& cursor) {
                cursor.insertText(u"vorher "_s, textFormat());
                QTextCharFormat format = textFormat();
                style(format);
                cursor.insertText(u"markiert"_s, format);
                cursor.insertText(u" nachher"_s, textFormat());
            });
        };
        // The space after the control word belongs to the check: "\b " does not match "\b0" or
        // "\blue255".
        QTest::newRow("bold") << styled([](QTextCharFormat& f) { f.setFontWeight(QFont::Bold); })
                              << QStringList{u"\\b "_s};
        QTest::newRow("italic") << styled([](QTextCharFormat& f) { f.setFontItalic(true); })
                                << QStringList{u"\\i "_s};
        QTest::newRow("underline") << styled([](QTextCharFormat& f) { f.setFontUnderline(true); })
                                   << QStringList{u"\\ul "_s};
        QTest::newRow("all three") << styled([](QTextCharFormat& f) {
            f.setFontWeight(QFont::Bold);
            f.setFontItalic(true);
            f.setFontUnderline(true);
        }) << QStringList{u"\\b\\i\\ul "_s};
        // \fs counts half points: 36 points give 72, and the plain text around it gives 12 * 2 =
        // 24.
        QTest::newRow("sizes") << styled([](QTextCharFormat& f) { f.setFontPointSize(36); })
                               << QStringList{u"\\fs72"_s, u"\\fs24"_s};
        // 10.5 * 2 = 21, so a half point survives; a writer that rounded to whole points first
        // would lose it.
        QTest::newRow("half point size")
            << styled([](QTextCharFormat& f) { f.setFontPointSize(10.5); })
            << QStringList{u"\\fs21"_s};
        QTest::newRow("fonts") << styled([](QTextCharFormat& f) {
            f.setFontFamilies({u"Times New Roman"_s});
        }) << QStringList{u"Times New Roman;"_s, u"Arial;"_s};
        // Text refers to a colour by its place in the colour table. The first and the third run
        // must both come back as #c80000 (200 is 0xc8), with the blue run between them.
        QTest::newRow("colours") << DocumentMaker([](QTextCursor& cursor) {
            QTextCharFormat red = textFormat();
            red.setForeground(QColor(200, 0, 0));
            QTextCharFormat blue = textFormat();
            blue.setForeground(QColor(0, 0, 255));
            cursor.insertText(u"rot "_s, red);
            cursor.insertText(u"blau "_s, blue);
            cursor.insertText(u"wieder rot"_s, red);
        }) << QStringList{u"\\red200\\green0\\blue0;\\red0\\green0\\blue255;"_s, u"\\cf2"_s};
        // Left is the default alignment, so no control word is demanded for it and its list of
        // words stays empty.
        for (const auto& [name, align, word] :
             {std::tuple{"left", Qt::AlignLeft, ""}, std::tuple{"right", Qt::AlignRight, "\\qr"},
              std::tuple{"centred", Qt::AlignHCenter, "\\qc"},
              std::tuple{"justified", Qt::AlignJustify, "\\qj"}}) {
            // A plain copy, since a lambda cannot capture a structured binding before C++20. It
            // also turns the single flag into the Qt::Alignment that paragraph() takes.
            const Qt::Alignment alignment = align;
            QTest::newRow(name) << DocumentMaker([alignment](QTextCursor& cursor) {
                cursor.setBlockFormat(paragraph(alignment));
                cursor.insertText(u"Absatz"_s, textFormat());
                // The second paragraph is left-aligned again, which shows that an alignment ends
                // with its paragraph.
                cursor.insertBlock(paragraph(), textFormat());
                cursor.insertText(u"links"_s, textFormat());
            })
                                << (QString::fromLatin1(word).isEmpty()
                                        ? QStringList()
                                        : QStringList{QString::fromLatin1(word)});
        }
        // RTF measures indents in twips, 20 to a point: -18 gives -360, 36 gives 720 and 72.5
        // gives 1450.
        QTest::newRow("indents") << DocumentMaker([](QTextCursor& cursor) {
            QTextBlockFormat format = paragraph();
            format.setTextIndent(-18);
            format.setLeftMargin(36);
            format.setRightMargin(72.5);
            cursor.setBlockFormat(format);
            cursor.insertText(u"eingerückt"_s, textFormat());
        }) << QStringList{u"\\fi-360\\li720\\ri1450"_s};
        // Tab stops are in twips as well: 36 * 20 = 720 and 144 * 20 = 2880. The tab character in
        // the text becomes the word \tab, and the space after it only ends that word.
        QTest::newRow("tabs") << DocumentMaker([](QTextCursor& cursor) {
            QTextBlockFormat format = paragraph();
            format.setTabPositions({QTextOption::Tab(36, QTextOption::LeftTab),
                                    QTextOption::Tab(144, QTextOption::LeftTab)});
            cursor.setBlockFormat(format);
            cursor.insertText(u"eins\tzwei\tdrei"_s, textFormat());
        }) << QStringList{u"\\tx720\\tx2880"_s, u"eins\\tab zwei"_s};
        // Ordinary paragraphs before and after the list show that the bullet does not spread to
        // its neighbours. createList takes in the paragraph where the cursor stands.
        QTest::newRow("bullets") << DocumentMaker([](QTextCursor& cursor) {
            cursor.insertText(u"Liste:"_s, textFormat());
            cursor.insertBlock(paragraph(), textFormat());
            cursor.createList(QTextListFormat::ListDisc);
            cursor.insertText(u"erster Punkt"_s, textFormat());
            cursor.insertBlock(paragraph(), textFormat());
            cursor.insertText(u"zweiter Punkt"_s, textFormat());
            cursor.insertBlock(paragraph(), textFormat());
            cursor.insertText(u"danach"_s, textFormat());
        }) << QStringList{u"\\pnlvlblt"_s};
        QTest::newRow("Windows-1252 and beyond")
            << DocumentMaker([](QTextCursor& cursor) {
                   cursor.insertText(u"Grüße € „x“ 請求書 \U0001F600"_s, textFormat());
               })
            << QStringList{u"Gr\\u252\\'fc\\u223\\'df"_s, u"\\u8364\\'80"_s, u"\\u-30005?"_s,
                           u"\\u-10179?"_s};
        // Backslash and braces are RTF's own syntax and must be escaped in text. The no-break
        // space becomes \~, and Qt's line separator, a break inside a paragraph, becomes \line.
        QTest::newRow("escapes, breaks, empty paragraphs")
            << DocumentMaker([](QTextCursor& cursor) {
                   cursor.insertText(u"a\\b {c} d\u00A0e"_s, textFormat());
                   cursor.insertText(QString(QChar(QChar::LineSeparator)) + u"neue Zeile"_s,
                                     textFormat());
                   cursor.insertBlock(paragraph(), textFormat());
                   // The second block in a row leaves an empty paragraph between the texts; the
                   // one inserted last leaves an empty paragraph at the very end. Both must
                   // survive the round trip.
                   cursor.insertBlock(paragraph(), textFormat());
                   cursor.insertText(u"nach leerem Absatz"_s, textFormat());
                   cursor.insertBlock(paragraph(), textFormat());
               })
            << QStringList{u"a\\\\b \\{c\\} d\\~e"_s, u"\\line "_s};
    }
    void testRoundTrip() {
        QFETCH(DocumentMaker, make);
        QFETCH(QStringList, words);
        QTextDocument original;
        QTextCursor cursor(&original);
        make(cursor);
        const QByteArray rtf = rtfOfDocument(original);
        // Checked before reading back, so a missing control word is reported together with the
        // whole RTF.
        for (const QString& word : words)
            QVERIFY2(rtf.contains(word.toLatin1()),
                     qPrintable(word + u" in "_s + QString::fromLatin1(rtf)));
        QTextDocument read;
        readRtfIntoDocument(rtf, read);
        // Compares descriptions, so properties that describeDocument does not print may differ
        // unnoticed. A newly supported feature has to be added there too.
        QCOMPARE(describeDocument(read), describeDocument(original));
        // And once more: reading our own output is stable.
        QCOMPARE(rtfOfDocument(read), rtf);
    }

    // Hand-written documents: the reader's rules, code pages and bounds.
    void testRead_data() {
        // The text column is the whole plain text, with "\n" between paragraphs. The lines column
        // need not be complete: it names only the lines that matter for the row.
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines"); // lines of describeDocument that must be there
        const QString japanese = u"請求書の送付"_s;
        QByteArray cp932;
        // The cast to quint8 matters where char is signed: a byte above 0x7f would otherwise be a
        // negative number and not give two hex digits.
        for (const char byte : vxtest::iconvBytes(japanese, u"CP932"_s))
            cp932 += "\\'" + QByteArray::number(quint8(byte), 16);
        QTest::newRow("ansicpg 1252")
            << QByteArray("{\\rtf1\\ansi\\ansicpg1252 \\'dcbergabe \\'80 \\'84x\\'93}")
            << u"Übergabe € „x“"_s << QStringList();
        QTest::newRow("ansicpg 932")
            << "{\\rtf1\\ansi\\ansicpg932 " + cp932 + "}" << japanese << QStringList();
        // No \ansicpg is given, so the font's character set alone must select the Cyrillic code
        // page, in which c4 ee e3 is "Дог".
        QTest::newRow("font character set 204")
            << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset204 Arial Cyr;}}"
                          "\\f1 \\'c4\\'ee\\'e3}")
            << u"Дог"_s << QStringList{u"  \"Дог\" Arial Cyr 12 auto"_s};
        QTest::newRow("unicode with fallbacks")
            << QByteArray("{\\rtf1\\uc2 \\u8364\\'80\\'80 x{\\uc0\\u8364 y}\\u8364??}")
            << u"€ x€y€"_s << QStringList();
        // Of the object only its \result group is kept. \bin3 takes the next three bytes as raw
        // data, so "xyz" is no text although it looks like it.
        QTest::newRow("pictures, objects and unknown groups dropped")
            << QByteArray("{\\rtf1 A{\\pict\\pngblip 89504e47}B{\\object{\\*\\objdata 0102}"
                          "{\\result C}}{\\*\\unbekannt D}{\\bin3 xyz}E}")
            << u"ABCE"_s << QStringList();
        // The closing \par ends the paragraph without opening an empty one: the text is "Mitte"
        // with no line after it.
        QTest::newRow("stored centred paragraph stays centred")
            << QByteArray("{\\rtf1\\pard\\qc Mitte\\par}") << u"Mitte"_s
            << QStringList{u"P align=4 first=0 left=0 right=0 tabs=[]"_s};
        // \li200 is 200 / 20 = 10 points. \pard resets only the paragraph, so \plain is needed as
        // well to return from bold Courier to the default font of \deff0 at 12 points.
        QTest::newRow("pard resets, plain resets")
            << QByteArray("{\\rtf1\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Courier;}}\\qr\\li200\\f1\\b "
                          "eins\\par\\pard\\plain zwei}")
            << u"eins\nzwei"_s
            << QStringList{u"P align=2 first=0 left=10 right=0 tabs=[]"_s,
                           u"  \"eins\" Courier 12 b auto"_s,
                           u"P align=1 first=0 left=0 right=0 tabs=[]"_s,
                           u"  \"zwei\" Arial 12 auto"_s};
        // The \listtext group holds a ready-made bullet for readers that do not know lists. Here
        // \ls1 already makes the paragraph a list item, so keeping the group would show the bullet
        // twice.
        QTest::newRow("bullets of the newer list kind")
            << QByteArray("{\\rtf1\\pard\\ls1{\\listtext\\'95\\tab}Punkt\\par\\pard danach}")
            << u"Punkt\ndanach"_s
            << QStringList{u"P align=1 first=0 left=0 right=0 tabs=[] bullet"_s,
                           u"P align=1 first=0 left=0 right=0 tabs=[]"_s};
        // The indent is held at 1584 points, which is 22 inches, and the size at 1638. The
        // document has no font table, hence the empty family between the two spaces.
        QTest::newRow("absurd sizes and indents clamped")
            << QByteArray("{\\rtf1\\li99999999999\\fs999999 gross}") << u"gross"_s
            << QStringList{u"P align=1 first=0 left=1584 right=0 tabs=[]"_s,
                           u"  \"gross\"  1638 auto"_s};
        // The text behind the deep groups must still appear, so the braces of dropped groups have
        // to be counted all the same.
        QTest::newRow("groups beyond the depth limit dropped")
            << QByteArray("{\\rtf1 vorn") + QByteArray(300, '{') + "tief" + QByteArray(300, '}') +
                   " hinten}"
            << u"vorn hinten"_s << QStringList();
        QTest::newRow("text after the document is no part of it")
            << QByteArray("{\\rtf1 drin}draussen") << u"drin"_s << QStringList();
        QTest::newRow("not RTF: UTF-8 text")
            << QByteArray("Grüße\nZeile 2") << u"Grüße\nZeile 2"_s << QStringList();
        // The bytes fc df are not valid UTF-8, which sets this row apart from the one before. The
        // literal is split because "\xdfe" would be read as one hex escape.
        QTest::newRow("not RTF: Windows-1252 text") << QByteArray("Gr\xfc\xdf"
                                                                  "e")
                                                    << u"Grüße"_s << QStringList();
        QTest::newRow("empty") << QByteArray() << QString() << QStringList();
        // The input ends inside a control word that lacks its number. What was read up to there is
        // kept, and the last \par adds no empty paragraph.
        QTest::newRow("cut off in the middle")
            << QByteArray("{\\rtf1\\b halb\\par\\fs") << u"halb"_s << QStringList();
    }
    void testRead() {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QTextDocument document;
        // The document starts with other content, so the comparison also shows that reading
        // replaces it and does not append.
        document.setPlainText(u"alter Inhalt"_s);
        readRtfIntoDocument(rtf, document);
        QCOMPARE(document.toPlainText(), text);
        const QStringList described = describeDocument(document);
        for (const QString& line : lines)
            QVERIFY2(described.contains(line), qPrintable(described.join(u'\n')));
    }

    // Reading builds no undo steps: undo-all cannot go back before the text.
    void testReadLeavesNoUndoStep() {
        // Undo must be enabled again after reading, or the user's later edits could not be undone.
        QTextDocument document;
        readRtfIntoDocument("{\\rtf1 Text}", document);
        QVERIFY(!document.isUndoAvailable());
        QVERIFY(document.isUndoRedoEnabled());
    }

    // LibreOffice writes the RTF of a flat ODF document the test wrote; bold,
    // sizes, alignment and indents come through.
    void testLibreOfficeWritten() {
        VX_REQUIRE_TOOL(vxtest::haveTool(u"soffice"_s), "soffice (LibreOffice) is not installed");
        const QString source = m_dir.filePath(u"office/absaetze.fodt"_s);
        QVERIFY(QDir().mkpath(QFileInfo(source).absolutePath()));
        // The raw string goes out byte for byte; its umlaut is UTF-8, as the XML declaration says.
        QVERIFY(writeBytes(source,
                           R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:automatic-styles>
  <style:style style:name="P1" style:family="paragraph"><style:paragraph-properties fo:text-align="center"/></style:style>
  <style:style style:name="P2" style:family="paragraph"><style:paragraph-properties fo:text-align="end"/></style:style>
  <style:style style:name="P3" style:family="paragraph"><style:paragraph-properties fo:text-align="justify"/></style:style>
  <style:style style:name="P4" style:family="paragraph"><style:paragraph-properties fo:margin-left="1in" fo:margin-right="0.5in" fo:text-indent="0.25in"/></style:style>
  <style:style style:name="T1" style:family="text"><style:text-properties fo:font-weight="bold" fo:font-size="18pt"/></style:style>
 </office:automatic-styles>
 <office:body><office:text>
  <text:p text:style-name="P1">Zentriert <text:span text:style-name="T1">Fettgross</text:span></text:p>
  <text:p text:style-name="P2">Rechts</text:p>
  <text:p text:style-name="P3">Blocksatz</text:p>
  <text:p text:style-name="P4">Eingerückt</text:p>
 </office:text></office:body>
</office:document>
)"));
        convertByOffice(source, u"rtf"_s);
        QTextDocument document;
        readRtfIntoDocument(vxtest::fileContent(m_dir.filePath(u"office/absaetze.rtf"_s)),
                            document);
        // Comparing the text first also makes sure that there are four paragraphs, which the
        // numbered checks below rely on.
        QCOMPARE(document.toPlainText(), u"Zentriert Fettgross\nRechts\nBlocksatz\nEingerückt");
        const auto block = [&document](int number) {
            return document.findBlockByNumber(number).blockFormat();
        };
        QCOMPARE(block(0).alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QCOMPARE(block(1).alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        QCOMPARE(block(2).alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
        // An inch has 72 points: 1in gives 72, 0.5in gives 36 and 0.25in gives 18.
        QCOMPARE(block(3).leftMargin(), 72.0);
        QCOMPARE(block(3).rightMargin(), 36.0);
        QCOMPARE(block(3).textIndent(), 18.0);
        // The loop judges each fragment by its own text and would pass if there were none. This
        // flag makes sure that the bold word was really met.
        bool seenBold = false;
        for (auto it = document.begin().begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            const bool bold = it.fragment().text().contains(u"Fettgross"_s);
            QCOMPARE(format.fontWeight() > QFont::Medium, bold);
            QCOMPARE(format.fontPointSize(), bold ? 18.0 : 12.0);
            seenBold = seenBold || bold;
        }
        QVERIFY(seenBold);
    }

    // Our output read by unrtf and by LibreOffice gives the same words.
    void testOthersReadOurOutput() {
        // The sample mixes what foreign readers may stumble over: umlauts, the euro sign, a tab, a
        // bullet and a second font and size.
        QTextDocument document;
        QTextCursor cursor(&document);
        QTextCharFormat bold = textFormat();
        bold.setFontWeight(QFont::Bold);
        cursor.insertText(u"Überschrift des Vertrags"_s, bold);
        cursor.insertBlock(paragraph(Qt::AlignJustify), textFormat());
        cursor.insertText(u"Grüße aus Köln, Preis 12 € \tnetto"_s, textFormat());
        cursor.insertBlock(paragraph(), textFormat());
        cursor.createList(QTextListFormat::ListDisc);
        cursor.insertText(u"Punkt eins"_s, textFormat(u"Courier"_s, 9));
        const QString path = m_dir.filePath(u"ours/vertrag.rtf"_s);
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QVERIFY(writeBytes(path, rtfOfDocument(document)));
        // The expected words come from the document itself, so both programs are measured against
        // what was put in and not against each other.
        const QStringList words = wordsOf(document.toPlainText());

        VX_REQUIRE_TOOL(vxtest::haveTool(u"unrtf"_s), "unrtf is not installed");
        QCOMPARE(wordsOf(unrtfText(path)), words);

        VX_REQUIRE_TOOL(vxtest::haveTool(u"soffice"_s), "soffice (LibreOffice) is not installed");
        // The filter options ask for UTF-8, since the euro sign and the umlauts would depend on
        // the system's encoding otherwise.
        convertByOffice(path, u"txt:Text (encoded):UTF8"_s);
        QCOMPARE(wordsOf(readText(m_dir.filePath(u"ours/vertrag.txt"_s))), words);
    }
};

// QTextDocument works with fonts, and Qt needs a QGuiApplication for those.
VX_TEST_MAIN_GUI(TestRtfDocument)
#include "tst_RtfDocument.moc"
