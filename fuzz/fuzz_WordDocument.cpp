// Reads arbitrary bytes as a Word document from memory, with and without the
// piece table (and with it in Unicode, as the conversion to text reads them). Errors of the
// reader are expected; crashes, hangs and leaks are not.
#include "textextract/MSWord.h"

#include <cstddef>
#include <cstdint>

namespace {

void readDocument(const QByteArray& data, bool parseHistory) {
    TMSWordDocument document;
    document.SetParseHistory(parseHistory);
    document.SetKeepUnicode(parseHistory);
    try {
        document.LoadFromBuffer(data);
    } catch (const EMSWordError&) {
        return;
    }
    (void)document.MainText().GetText();
    (void)document.MainText().UnicodeText();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    readDocument(bytes, true);
    readDocument(bytes, false);
    return 0;
}
