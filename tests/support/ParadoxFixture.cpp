#include "tests/support/ParadoxFixture.h"

#include "platform/core/LegacyText.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTime>
#include <QtDebug>

#include <cerrno>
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

struct ParadoxTableWriter::State {
    pxdoc_t* doc = nullptr;
    QList<ParadoxField> fields;
    int codePage = 1252;
    QString mbFile;
    QString error;
    // One value and one byte buffer per field, reused from row to row.
    std::vector<pxval_t> values;
    std::vector<pxval_t*> pointers;
    std::vector<QByteArray> buffers;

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
        list[i].px_fname = strdup(fields[i].Name.constData());
        list[i].px_ftype = fields[i].Type;
        list[i].px_flen = fields[i].Length > 0 ? fields[i].Length : defaultLength(fields[i].Type);
        list[i].px_fdc = fields[i].Type == pxfBCD ? fields[i].Decimals : 0;
        hasBlobs = hasBlobs || isBlob(fields[i].Type);
    }
    s.doc = PX_new3(warnLibraryError, nullptr, nullptr, nullptr, &s);
    if (s.doc == nullptr ||
        PX_create_file(s.doc, list, int(fields.size()), QFile::encodeName(dbFile).constData(),
                       pxfFileTypNonIndexDB) < 0) {
        s.fail(QStringLiteral("%1 kann nicht angelegt werden.").arg(dbFile));
        if (s.doc != nullptr) {
            PX_delete(s.doc);
            s.doc = nullptr;
        }
        return;
    }
    PX_set_parameter(s.doc, "tablename", name.toLatin1().constData());
    PX_set_value(s.doc, "codepage", float(codePage));
    if (hasBlobs) {
        s.mbFile = QDir(folder).filePath(name + QStringLiteral(".mb"));
        QFile::remove(s.mbFile);
        if (PX_set_blob_file(s.doc, QFile::encodeName(s.mbFile).constData()) < 0)
            s.fail(QStringLiteral("%1 kann nicht angelegt werden.").arg(s.mbFile));
    }
    s.values.resize(size_t(fields.size()));
    s.pointers.resize(size_t(fields.size()));
    s.buffers.resize(size_t(fields.size()));
    for (size_t i = 0; i < s.values.size(); ++i)
        s.pointers[i] = &s.values[i];
}

ParadoxTableWriter::~ParadoxTableWriter() {
    finish();
}

QString ParadoxTableWriter::error() const {
    return m_state->error;
}

bool ParadoxTableWriter::addRow(const QVariantList& row) {
    State& s = *m_state;
    if (s.doc == nullptr)
        return s.fail(QStringLiteral("Die Tabelle ist nicht offen."));
    if (row.size() != s.fields.size())
        return s.fail(QStringLiteral("Die Zeile hat %1 statt %2 Werte.")
                          .arg(row.size())
                          .arg(s.fields.size()));
    for (qsizetype i = 0; i < row.size(); ++i) {
        pxval_t& value = s.values[size_t(i)];
        std::memset(&value, 0, sizeof(value));
        const ParadoxField& field = s.fields[i];
        const QVariant& given = row[i];
        value.type = field.Type;
        if (given.isNull()) {
            value.isnull = 1;
            continue;
        }
        QByteArray& buffer = s.buffers[size_t(i)];
        const auto setBytes = [&](const QByteArray& bytes) {
            buffer = bytes;
            value.value.str.val = buffer.data();
            value.value.str.len = int(buffer.size());
        };
        switch (field.Type) {
        case pxfAlpha:
        case pxfMemoBLOb:
        case pxfFmtMemoBLOb:
            setBytes(given.typeId() == QMetaType::QByteArray
                         ? given.toByteArray()
                         : paradoxTextBytes(given.toString(), s.codePage));
            break;
        case pxfBLOb:
        case pxfOLE:
        case pxfGraphic:
        case pxfBytes:
            setBytes(given.toByteArray());
            break;
        case pxfBCD:
            setBytes(QByteArray::number(given.toDouble(), 'f', field.Decimals));
            break;
        case pxfShort:
        case pxfLong:
        case pxfAutoInc:
            value.value.lval = given.toInt();
            break;
        case pxfLogical:
            value.value.lval = given.toBool() ? 1 : 0;
            break;
        case pxfNumber:
        case pxfCurrency:
            value.value.dval = given.toDouble();
            break;
        case pxfDate:
            value.value.lval = long(given.toDate().toJulianDay() - kJulianDayBeforeDayOne);
            break;
        case pxfTime:
            value.value.lval = given.toTime().msecsSinceStartOfDay();
            break;
        case pxfTimestamp: {
            const QDateTime stamp = given.toDateTime();
            value.value.dval =
                double((stamp.date().toJulianDay() - kJulianDayBeforeDayOne) * kMsecsPerDay +
                       stamp.time().msecsSinceStartOfDay());
            break;
        }
        default:
            return s.fail(QStringLiteral("Feldtyp %1 ist unbekannt.").arg(int(field.Type)));
        }
    }
    if (PX_insert_record(s.doc, s.pointers.data()) < 0)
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

bool writeParadoxTable(const QString& folder, const ParadoxTableSpec& table) {
    ParadoxTableWriter writer(folder, table.Name, table.Fields, table.CodePage);
    for (const QVariantList& row : table.Rows)
        if (!writer.addRow(row))
            return false;
    return writer.finish();
}

} // namespace vxtest
