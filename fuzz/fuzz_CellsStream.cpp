// Reads arbitrary bytes as the program's own cells stream: the reader either
// refuses them with its streaming error or gives a table no larger than the
// bytes could describe.
#include "mainwindow/transfer/CellsStream.h"
#include "mainwindow/transfer/TransferTypes.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Fonts in the stream need the window system's font database.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const std::shared_ptr<TtaoCells> cells = ReadCellsStream(bytes);
        if (!cells)
            std::abort();
        // Every cell takes a 16-byte record of the input.
        if (qint64(cells->ColCount()) * cells->RowCount() * 16 > qint64(size))
            std::abort();
        // What was read can be written again.
        WriteCellsStream(*cells);
    } catch (const ETaoStreamError&) {
    }
    return 0;
}
