// Turns arbitrary bytes into plain text as RTF. Only characters of the input
// and a few fixed ones come out, so the text can never grow far beyond it.
#include "foundation/web/RtfText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView rtf(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = rtfToPlainText(rtf);
    // At most two characters (CR LF, a surrogate pair) for each input byte.
    if (text.size() > 2 * qsizetype(size))
        std::abort();
    return 0;
}
