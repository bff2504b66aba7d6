// Reads arbitrary bytes as a shell link; every field found must respect the
// reader's limits.
#include "foundation/files/ShellLinks.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ShellLinkRecord record;
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!parseShellLink(bytes, record))
        return 0;
    for (const QString* text : {&record.Path, &record.Arguments, &record.WorkingDirectory,
                                &record.Description, &record.IconLocation, &record.RelativePath}) {
        if (text->size() > 260)
            std::abort();
    }
    return 0;
}
