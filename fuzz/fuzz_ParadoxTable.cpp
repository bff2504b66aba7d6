// Whole ".db" files of version-5 archive folders, header and blocks: old
// folders come in any state, and pxlib trusts what the header says. The header
// check has to refuse what pxlib cannot read; what it lets through must open
// and read without a crash, a hang or a read outside the file. An input is the
// bytes of one table; its first 200 records are read.
#include "platform/paradox/ParadoxTable.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

const QTemporaryDir& folder() {
    static const QTemporaryDir dir;
    return dir;
}

bool writeTable(const uint8_t* data, size_t size) {
    QFile file(QDir(folder().path()).filePath(QStringLiteral("FUZZ.db")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!folder().isValid() || !writeTable(data, size))
        return 0;
    try {
        const auto table = ParadoxTable::Open(folder().path(), QStringLiteral("FUZZ"));
        (void)table->Columns().size();
        (void)table->Damage().size();
        const int records = std::min(table->RecordCount(), 200);
        for (int i = 0; i < records; ++i) {
            try {
                (void)table->Record(i).Values.size();
            } catch (const EParadoxError&) {
            }
        }
    } catch (const EParadoxError&) {
    }
    return 0;
}
