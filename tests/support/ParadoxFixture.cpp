#include "tests/support/ParadoxFixture.h"

#include "platform/core/LegacyText.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTime>
#include <QtDebug>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <iconv.h>

namespace vxtest {

namespace {

constexpr qint64 kJulianDayBeforeDayOne = 1721425;
constexpr qint64 kMsecsPerDay = 86400000;
constexpr qint64 kBlockSize = 4096;

int defaultLength(char type) {
    switch (type) {
    case pxfShort:
        return 2;
    case pxfLogical:
        return 1;
    case pxfLong:
    case pxfAutoInc:
    case pxfDate:
    case pxfTime:
        return 4;
    case pxfNumber:
    case pxfCurrency:
    case pxfTimestamp:
        return 8;
    case pxfBCD:
        return 17;
    case pxfMemoBLOb:
    case pxfFmtMemoBLOb:
    case pxfBLOb:
    case pxfOLE:
    case pxfGraphic:
        return 20;
    default:
        return 0;
    }
}

bool isBlob(char type) {
    return type == pxfMemoBLOb || type == pxfFmtMemoBLOb || type == pxfBLOb || type == pxfOLE ||
           type == pxfGraphic;
}

QByteArray iconvEncode(const QString& text, int codePage) {
    const QByteArray name = "CP" + QByteArray::number(codePage);
    iconv_t cd = iconv_open(name.constData(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return text.toLatin1();
    QByteArray input = text.toUtf8();
    QByteArray output(input.size() * 4 + 4, '\0');
    char* in = input.data();
    size_t inLeft = size_t(input.size());
    char* out = output.data();
    size_t outLeft = size_t(output.size());
    while (inLeft > 0 && iconv(cd, &in, &inLeft, &out, &outLeft) == size_t(-1)) {
        if (errno != EILSEQ || outLeft == 0)
            break;
        // A character the code page lacks becomes '?', as our decoder reads it.
        *out++ = '?';
        --outLeft;
        ++in;
        --inLeft;
        while (inLeft > 0 && (static_cast<unsigned char>(*in) & 0xC0) == 0x80) {
            ++in;
            --inLeft;
        }
    }
    iconv_close(cd);
    output.truncate(output.size() - qsizetype(outLeft));
    return output;
}

} // namespace

QByteArray paradoxTextBytes(const QString& text, int codePage) {
    if (codePage == 1252 || codePage == 0)
        return encodeWindows1252(text);
    if (codePage == 850)
        return encodeCp850(text);
    return iconvEncode(text, codePage);
}

using ReadFunction = size_t (*)(pxdoc_t*, pxstream_t*, size_t, void*);
using SeekFunction = int (*)(pxdoc_t*, pxstream_t*, long, int);
using TellFunction = long (*)(pxdoc_t*, pxstream_t*);
using WriteFunction = size_t (*)(pxdoc_t*, pxstream_t*, size_t, void*);

struct ParadoxTableWriter::State {
    pxdoc_t* doc = nullptr;
    // The ".db" file is built in memory: pxlib seeks before every byte it
    // writes, and through stdio each seek is a system call.
    FILE* dbFile = nullptr;
    pxstream_t* dbStream = nullptr;
    QByteArray db;
    qint64 position = 0;
    ReadFunction fileRead = nullptr;
    SeekFunction fileSeek = nullptr;
    TellFunction fileTell = nullptr;
    WriteFunction fileWrite = nullptr;
    QList<ParadoxField> fields;
    int codePage = 1252;
    QString mbFile;
    QString error;
    // The record and a byte buffer for text and BLOb values, reused from row
    // to row.
    std::vector<int> offsets;
    std::vector<int> lengths;
    QByteArray record;
    QByteArray buffer;

    bool fail(const QString& text) {
        if (error.isEmpty())
            error = text;
        qWarning().noquote() << "Paradox-Tabelle:" << text;
        return false;
    }
};

namespace {

void warnLibraryError(pxdoc_t*, int level, const char* message, void* state) {
    if (level == PX_Warning)
        return;
    static_cast<ParadoxTableWriter::State*>(state)->fail(QString::fromLocal8Bit(message));
}

ParadoxTableWriter::State& stateOf(pxdoc_t* doc) {
    return *static_cast<ParadoxTableWriter::State*>(doc->errorhandler_user_data);
}

size_t memoryRead(pxdoc_t* doc, pxstream_t* stream, size_t size, void* buffer) {
    ParadoxTableWriter::State& s = stateOf(doc);
    if (stream != s.dbStream)
        return s.fileRead(doc, stream, size, buffer);
    const auto count = size_t(qBound<qint64>(0, s.db.size() - s.position, qint64(size)));
    std::memcpy(buffer, s.db.constData() + s.position, count);
    s.position += qint64(count);
    return count;
}

int memorySeek(pxdoc_t* doc, pxstream_t* stream, long offset, int whence) {
    ParadoxTableWriter::State& s = stateOf(doc);
    if (stream != s.dbStream)
        return s.fileSeek(doc, stream, offset, whence);
    const qint64 base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s.position : s.db.size();
    if (base + offset < 0)
        return -1;
    s.position = base + offset;
    return 0;
}

long memoryTell(pxdoc_t* doc, pxstream_t* stream) {
    ParadoxTableWriter::State& s = stateOf(doc);
    if (stream != s.dbStream)
        return s.fileTell(doc, stream);
    return long(s.position);
}

size_t memoryWrite(pxdoc_t* doc, pxstream_t* stream, size_t size, void* buffer) {
    ParadoxTableWriter::State& s = stateOf(doc);
    if (stream != s.dbStream)
        return s.fileWrite(doc, stream, size, buffer);
    const qint64 end = s.position + qint64(size);
    if (end > s.db.size()) {
        if (end > s.db.capacity())
            s.db.reserve(qMax(end, 2 * s.db.capacity()));
        s.db.resize(end, '\0');
    }
    std::memcpy(s.db.data() + s.position, buffer, size);
    s.position = end;
    return size;
}

// From here on pxlib writes the ".db" file into State::db, starting with the
// header it has written to the file.
void keepDbInMemory(ParadoxTableWriter::State& s) {
    std::fflush(s.dbFile);
    const long size = std::ftell(s.dbFile);
    s.db.resize(size);
    std::rewind(s.dbFile);
    if (size > 0 && std::fread(s.db.data(), 1, size_t(size), s.dbFile) != size_t(size))
        s.fail(QStringLiteral("Der Kopf der Tabelle kann nicht gelesen werden."));
    s.position = s.doc->tell(s.doc, s.doc->px_stream);
    s.dbStream = s.doc->px_stream;
    s.fileRead = s.doc->read;
    s.fileSeek = s.doc->seek;
    s.fileTell = s.doc->tell;
    s.fileWrite = s.doc->write;
    s.doc->read = memoryRead;
    s.doc->seek = memorySeek;
    s.doc->tell = memoryTell;
    s.doc->write = memoryWrite;
}

} // namespace

ParadoxTableWriter::ParadoxTableWriter(const QString& folder, const QString& name,
                                       const QList<ParadoxField>& fields, int codePage)
    : m_state(std::make_unique<State>()) {
    State& s = *m_state;
    s.fields = fields;
    s.codePage = codePage;
    QDir().mkpath(folder);
    const QString dbFile = QDir(folder).filePath(name + QStringLiteral(".db"));
    QFile::remove(dbFile);

    // pxlib keeps the field list and frees it with its names.
    auto* list = static_cast<pxfield_t*>(
        std::calloc(size_t(qMax<qsizetype>(fields.size(), 1)), sizeof(pxfield_t)));
    bool hasBlobs = false;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        list[i].px_fname = strdup(fields[i].name.constData());
        list[i].px_ftype = fields[i].type;
        list[i].px_flen = fields[i].length > 0 ? fields[i].length : defaultLength(fields[i].type);
        list[i].px_fdc = fields[i].type == pxfBCD ? fields[i].decimals : 0;
        hasBlobs = hasBlobs || isBlob(fields[i].type);
    }
    s.dbFile = std::fopen(QFile::encodeName(dbFile).constData(), "w+");
    s.doc = PX_new3(warnLibraryError, nullptr, nullptr, nullptr, &s);
    if (s.dbFile == nullptr || s.doc == nullptr ||
        PX_create_fp(s.doc, list, int(fields.size()), s.dbFile, pxfFileTypNonIndexDB) < 0) {
        s.fail(QStringLiteral("%1 kann nicht angelegt werden.").arg(dbFile));
        if (s.doc != nullptr)
            PX_delete(s.doc);
        s.doc = nullptr;
        if (s.dbFile != nullptr)
            std::fclose(s.dbFile);
        s.dbFile = nullptr;
        return;
    }
    keepDbInMemory(s);
    PX_set_parameter(s.doc, "tablename", name.toLatin1().constData());
    PX_set_value(s.doc, "codepage", float(codePage));
    if (hasBlobs) {
        s.mbFile = QDir(folder).filePath(name + QStringLiteral(".mb"));
        QFile::remove(s.mbFile);
        if (PX_set_blob_file(s.doc, QFile::encodeName(s.mbFile).constData()) < 0)
            s.fail(QStringLiteral("%1 kann nicht angelegt werden.").arg(s.mbFile));
    }
    int offset = 0;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        s.offsets.push_back(offset);
        s.lengths.push_back(list[i].px_flen);
        offset += list[i].px_flen;
    }
    s.record.resize(PX_get_recordsize(s.doc));
}

ParadoxTableWriter::~ParadoxTableWriter() {
    finish();
}

QString ParadoxTableWriter::error() const {
    return m_state->error;
}

// Records are appended with PX_put_record: PX_insert_record looks for a free
// slot from the first block on for every record, which makes a large table
// take hours.
bool ParadoxTableWriter::addRow(const QVariantList& row) {
    State& s = *m_state;
    if (s.doc == nullptr)
        return s.fail(QStringLiteral("Die Tabelle ist nicht offen."));
    if (row.size() != s.fields.size())
        return s.fail(QStringLiteral("Die Zeile hat %1 statt %2 Werte.")
                          .arg(row.size())
                          .arg(s.fields.size()));
    s.record.fill('\0');
    for (qsizetype i = 0; i < row.size(); ++i) {
        const QVariant& given = row[i];
        if (given.isNull())
            continue;
        const ParadoxField& field = s.fields[i];
        char* data = s.record.data() + s.offsets[size_t(i)];
        const int length = s.lengths[size_t(i)];
        switch (field.type) {
        case pxfAlpha:
            // pxlib copies up to the first zero byte, at most the field's length.
            s.buffer = given.typeId() == QMetaType::QByteArray
                           ? given.toByteArray()
                           : paradoxTextBytes(given.toString(), s.codePage);
            PX_put_data_alpha(s.doc, data, length, s.buffer.data());
            break;
        case pxfMemoBLOb:
        case pxfFmtMemoBLOb:
        case pxfBLOb:
        case pxfOLE:
        case pxfGraphic:
            s.buffer = given.typeId() == QMetaType::QString
                           ? paradoxTextBytes(given.toString(), s.codePage)
                           : given.toByteArray();
            if (PX_put_data_blob(s.doc, data, length, s.buffer.data(), int(s.buffer.size())) < 0)
                return s.fail(QStringLiteral("Der Wert von %1 kann nicht geschrieben werden.")
                                  .arg(QString::fromLatin1(field.name)));
            break;
        case pxfBytes:
            s.buffer = given.toByteArray().leftJustified(length, '\0', true);
            PX_put_data_bytes(s.doc, data, length, s.buffer.data());
            break;
        case pxfBCD:
            s.buffer = QByteArray::number(given.toDouble(), 'f', field.decimals);
            PX_put_data_bcd(s.doc, data, field.decimals, s.buffer.data());
            break;
        case pxfShort:
            PX_put_data_short(s.doc, data, 2, short(given.toInt()));
            break;
        case pxfLong:
        case pxfAutoInc:
            PX_put_data_long(s.doc, data, 4, given.toInt());
            break;
        case pxfLogical:
            PX_put_data_byte(s.doc, data, 1, given.toBool() ? 1 : 0);
            break;
        case pxfNumber:
        case pxfCurrency:
            PX_put_data_double(s.doc, data, 8, given.toDouble());
            break;
        case pxfDate:
            PX_put_data_long(s.doc, data, 4,
                             int(given.toDate().toJulianDay() - kJulianDayBeforeDayOne));
            break;
        case pxfTime:
            PX_put_data_long(s.doc, data, 4, given.toTime().msecsSinceStartOfDay());
            break;
        case pxfTimestamp: {
            const QDateTime stamp = given.toDateTime();
            PX_put_data_double(
                s.doc, data, 8,
                double((stamp.date().toJulianDay() - kJulianDayBeforeDayOne) * kMsecsPerDay +
                       stamp.time().msecsSinceStartOfDay()));
            break;
        }
        default:
            return s.fail(QStringLiteral("Feldtyp %1 ist unbekannt.").arg(int(field.type)));
        }
    }
    if (PX_put_record(s.doc, s.record.data()) < 0)
        return s.fail(QStringLiteral("Die Zeile kann nicht geschrieben werden."));
    return s.error.isEmpty();
}

bool ParadoxTableWriter::finish() {
    State& s = *m_state;
    if (s.doc == nullptr)
        return s.error.isEmpty();
    PX_close(s.doc);
    PX_delete(s.doc);
    s.doc = nullptr;
    std::rewind(s.dbFile);
    const bool written =
        std::fwrite(s.db.constData(), 1, size_t(s.db.size()), s.dbFile) == size_t(s.db.size());
    if (std::fclose(s.dbFile) != 0 || !written)
        s.fail(QStringLiteral("Die Tabelle kann nicht geschrieben werden."));
    s.dbFile = nullptr;
    s.db = QByteArray();
    // pxlib leaves the last block of the ".mb" file short; the BDE does not.
    if (!s.mbFile.isEmpty()) {
        QFile mb(s.mbFile);
        const qint64 size = mb.size();
        const qint64 padded = (size + kBlockSize - 1) / kBlockSize * kBlockSize;
        if (padded != size && !mb.resize(padded))
            return s.fail(QStringLiteral("%1 kann nicht aufgefüllt werden.").arg(s.mbFile));
    }
    return s.error.isEmpty();
}

bool writeParadoxTable(const QString& folder, const ParadoxTableContent& table) {
    ParadoxTableWriter writer(folder, table.name, table.fields, table.codePage);
    for (const QVariantList& row : table.rows)
        if (!writer.addRow(row))
            return false;
    return writer.finish();
}

} // namespace vxtest
