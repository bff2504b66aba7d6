// RTF into and out of a QTextDocument (docs/web-and-rtf.md): a generated
// formatted text of about 5 MB of RTF written by rtfOfDocument and read back
// by readRtfIntoDocument, against the plain-text reader rtfToPlainText on the
// same data; the same at half the size, to show that both grow linearly.
// Prints the median of the rounds and the memory. Just reports: a missed aim
// fails nothing.
//
//   bench_RtfDocument [--megabytes 5] [--rounds 5]

#include "BenchMeasure.h"
#include "foundation/web/RtfDocument.h"
#include "foundation/web/RtfText.h"

#include <QColor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QStringList>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

using namespace bench;
using namespace Qt::StringLiterals;

const QStringList kWords = {
    u"Angebot"_s,   u"Rechnung"_s, u"Lieferung"_s, u"Grüße"_s,  u"Vertrag"_s,
    u"Kündigung"_s, u"Übergabe"_s, u"Straße"_s,    u"Köln"_s,   u"Preis"_s,
    u"netto"_s,     u"zzgl."_s,    u"€"_s,         u"Termin"_s, u"bitte"_s,
    u"prüfen"_s,    u"und"_s,      u"der"_s,       u"die"_s,    u"請求書"_s,
};

// Paragraphs of 40 to 120 words with bold, italic, coloured and larger runs;
// every seventh centred or justified, every eleventh a bullet.
void appendParagraph(QTextCursor& cursor, QRandomGenerator& random, int number) {
    QTextBlockFormat block;
    block.setAlignment(number % 7 == 0 ? Qt::AlignHCenter
                                       : (number % 7 == 3 ? Qt::AlignJustify : Qt::AlignLeft));
    if (number % 5 == 0) {
        block.setLeftMargin(36);
        block.setTextIndent(-18);
    }
    if (number > 0)
        cursor.insertBlock(block);
    else
        cursor.setBlockFormat(block);
    if (number % 11 == 0)
        cursor.createList(QTextListFormat::ListDisc);
    const int words = 40 + int(random.bounded(80));
    QString run;
    for (int word = 0; word < words; ++word) {
        run += kWords[int(random.bounded(kWords.size()))] + u' ';
        if (random.bounded(8) != 0)
            continue;
        QTextCharFormat format;
        format.setFontFamilies({random.bounded(2) ? u"Arial"_s : u"Times New Roman"_s});
        format.setFontPointSize(random.bounded(4) ? 11 : 14);
        format.setFontWeight(random.bounded(3) == 0 ? QFont::Bold : QFont::Normal);
        format.setFontItalic(random.bounded(5) == 0);
        if (random.bounded(6) == 0)
            format.setForeground(QColor(200, 0, 0));
        cursor.insertText(run, format);
        run.clear();
    }
    cursor.insertText(run);
}

QByteArray generatedRtf(qint64 bytes) {
    QTextDocument document;
    document.setUndoRedoEnabled(false);
    QTextCursor cursor(&document);
    QRandomGenerator random(4711);
    QByteArray rtf;
    // Grow in steps until the RTF reaches the size.
    for (int number = 0;; ++number) {
        appendParagraph(cursor, random, number);
        if (number % 500 == 499) {
            rtf = rtfOfDocument(document);
            if (rtf.size() >= bytes)
                return rtf;
        }
    }
}

double medianMs(int rounds, const std::function<void()>& work) {
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(msSince(timer));
    }
    return percentile(times, 0.5);
}

void measure(qint64 bytes, int rounds) {
    const QByteArray rtf = generatedRtf(bytes);
    QTextDocument document;
    readRtfIntoDocument(rtf, document);
    const Memory before = memoryBaseline();
    const double read = medianMs(rounds, [&] { readRtfIntoDocument(rtf, document); });
    const Memory after = memory();
    QByteArray written;
    const double write = medianMs(rounds, [&] { written = rtfOfDocument(document); });
    qsizetype textSize = 0;
    const double plain = medianMs(rounds, [&] { textSize = rtfToPlainText(rtf).size(); });
    std::printf("%.2f MB RTF, %d paragraphs, %lld characters: read %.0f ms (%.1f MB/s), "
                "write %.0f ms (%.1f MB/s), plain-text reader %.0f ms; peak while reading "
                "%.0f MB above %.0f MB; written again %s\n",
                megabytes(rtf.size()), document.blockCount(), qlonglong(textSize), read,
                megabytes(rtf.size()) / (read / 1000), write,
                megabytes(written.size()) / (write / 1000), plain,
                megabytes(after.peak - before.rss), megabytes(before.rss),
                written == rtf ? "identical" : "DIFFERENT");
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    double megabytesWanted = 5;
    int rounds = 5;
    const QStringList arguments = app.arguments();
    for (qsizetype i = 1; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == u"--megabytes")
            megabytesWanted = arguments[i + 1].toDouble();
        else if (arguments[i] == u"--rounds")
            rounds = std::max(1, arguments[i + 1].toInt());
    }
    const auto bytes = qint64(megabytesWanted * 1024 * 1024);
    measure(bytes / 2, rounds);
    measure(bytes, rounds);
    return 0;
}
