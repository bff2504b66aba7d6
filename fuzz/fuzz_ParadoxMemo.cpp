// Memo and BLOb values of version-5 tables: the pointer in the record and the
// ".mb" blocks come from old files of any state, so the block reader must stay
// inside the bytes given, whatever the offsets and lengths say. An input is one
// byte with the field's length, the field's bytes, then the ".mb" file.
#include "platform/paradox/MemoBlobFile.h"

#include <QByteArrayView>

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const size_t fieldLength = std::min<size_t>(data[0], size - 1);
    const QByteArrayView field(data + 1, qsizetype(fieldLength));
    const QByteArrayView file(data + 1 + fieldLength, qsizetype(size - 1 - fieldLength));
    const MemoBlobValue value = readMemoBlobValue(field, file);
    (void)value.data.size();
    return 0;
}
