// Drives the image metadata routines over arbitrary files: the first byte picks
// the extension (and whether an IPTC entry is written), the rest is the file.
#include "textextract/ImgEXIF.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

enum Selector : uint8_t {
    TiffExtension = 0x01, // else .jpg
    WriteIptc = 0x02,
};

QString writeInput(const QTemporaryDir& folder, uint8_t selector, const uint8_t* data,
                   size_t size) {
    const QString name = folder.filePath((selector & TiffExtension) ? QStringLiteral("input.tif")
                                                                    : QStringLiteral("input.jpg"));
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    return name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QTemporaryDir folder;
    if (size < 1 || !folder.isValid())
        return 0;
    const uint8_t selector = data[0];
    const QString file = writeInput(folder, selector, data + 1, size - 1);

    QStringList list;
    ImgGetMetaDataList(file, list);
    if (list.size() < 14 || !list.first().startsWith(QStringLiteral("[EXIF]")))
        std::abort();
    (void)ImgExtractMetaWords(file);
    (void)ImgGetComment(file);
    (void)ImgGetExif(file, QStringLiteral("Make"));
    if (selector & WriteIptc) {
        try {
            ImgWriteIptc(file, QStringLiteral("Caption"), QStringLiteral("Füllung"));
            ImgWriteIptc(file, QStringLiteral("DateCreated"), QStringLiteral("2024-02-29"));
        } catch (const EImageMetadataError&) {
            // A refused write is an answer, not a finding.
        }
        ImgGetMetaDataList(file, list);
    }
    return 0;
}
