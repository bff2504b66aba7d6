// Reads arbitrary bytes as a Word document from memory, with and without the
// piece table, as the reader of the full-text index does. Errors of the
// reader are expected; crashes, hangs and leaks are not.
#include "textextract/MSWord.h"

#include <cstddef>
#include <cstdint>

namespace {

void readDocument(const QByteArray& data, bool parseHistory) {
    TMSWordDocument document;
    document.SetParseHistory(parseHistory);
    try {
        document.LoadFromBuffer(data);
    } catch (const EMSWordError&) {
        return;
    }
    (void)document.MainText().GetText();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    readDocument(bytes, true);
    readDocument(bytes, false);
    return 0;
}
