// Reads arbitrary bytes as RTF into a text document and writes it out again.
// Only characters of the input and a few fixed ones come in, so the text can
// never grow far beyond it; what was written must read again.
#include "foundation/web/RtfDocument.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Fonts of the text need the window system's font database.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView rtf(reinterpret_cast<const char*>(data), qsizetype(size));
    QTextDocument document;
    readRtfIntoDocument(rtf, document);
    // At most two characters (a surrogate pair, a paragraph's end) for each
    // input byte, and the one block every document has.
    if (document.characterCount() > 2 * qsizetype(size) + 1)
        std::abort();
    QTextDocument again;
    readRtfIntoDocument(rtfOfDocument(document), again);
    if (again.blockCount() != document.blockCount())
        std::abort();
    return 0;
}
