// Drives the message file reader with arbitrary compound files in memory:
// the prefix table, the attachment count, the string streams of both types
// and the date from the headers or the property stream.
#include "platform/compound/CompoundFile.h"
#include "textextract/MsgFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::unique_ptr<CompoundFile> file = CompoundFile::openBuffer(bytes);
    if (!file)
        return 0;

    QString body, headers, date, subject, from, to;
    int attachCount = -1;
    ReadMsgStorage(*file, body, headers, attachCount, date, subject, from, to);
    if (attachCount < 0)
        std::abort();

    // Every stream, whatever its name, goes through the stream reader once.
    for (const CompoundEntry& entry : file->entries()) {
        if (entry.isStorage)
            continue;
        // A damaged directory may hold one name twice; the reader then reads
        // the stream that the name opens, and never more than it holds.
        const QString text = ReadMsgStreamText(*file, entry.name);
        const std::unique_ptr<CompoundStream> stream = file->openStream(entry.name);
        if (text.size() > (stream ? stream->size() : 0))
            std::abort();
    }
    try {
        (void)GetMsgStorageDate(*file);
    } catch (const EMsgFileError&) {
        // no time property
    }
    return 0;
}
