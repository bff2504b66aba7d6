/*
 * Translates a table of cells to and from a component stream: a signature, a class name, then
 * named properties whose values start with a type byte. WriteCellsStream records the table's kind
 * as a Guid and adds the properties that kind has. ReadCellsStream lets WrapperReader take the
 * properties in the order they come and fill one table. ColCount and RowCount must precede Guid,
 * which allocates the table, and everything that fills it must follow. Both directions share the
 * type codes and the cell record layout, so a change to one side needs the same change on the
 * other.
 */
#include "mainwindow/transfer/CellsStream.h"

#include "mainwindow/transfer/TransferTypes.h"

#include <QDateTime>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr char Signature[] = "TPF0";
constexpr char WrapperClass[] = "TtaoCellsWrapper";

// The Guid tells the reader which table class to create. Changing one makes streams written before
// unreadable.
const QString CellsGuid = QStringLiteral("{6A39BB04-FCA7-489C-A2D2-59C5C44E12D7}");
const QString ColumnarCellsGuid = QStringLiteral("{35B661E7-F268-4F80-9E65-848F00B6B9A4}");
const QString HeadedCellsGuid = QStringLiteral("{822B7E09-79B3-489A-8725-C73A74652FD8}");

// The value types of the class library's component streams that we use.
enum ValueType : quint8 {
    vaNull = 0,
    vaList = 1,
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaString = 6,
    vaIdent = 7,
    vaBinary = 10,
    vaSet = 11,
    vaLString = 12,
    vaWString = 18,
    vaUTF8String = 20,
};

// The variant types of cell records.
enum VariantType : quint16 {
    varEmpty = 0,
    varNull = 1,
    varSmallint = 2,
    varInteger = 3,
    varSingle = 4,
    varDouble = 5,
    varCurrency = 6,
    varDate = 7,
    varBoolean = 11,
    varShortInt = 16,
    varByte = 17,
    varWord = 18,
    varLongWord = 19,
    varInt64 = 20,
    // The record holds just the length in UTF-8 bytes; the text itself follows the record.
    varString = 0x0100,
};

// Bytes 0 to 1 hold the type, 2 to 7 stay zero, and the value starts at byte 8 in its own width.
constexpr int CellRecordSize = 16;
constexpr int FontHeightDpi = 96;

// OLE dates: days since 1899-12-30, the fraction the time of day (also for
// days before, whose fraction counts forward from midnight).
const QDate OleDateBase(1899, 12, 30);
constexpr double MsecsPerDay = 86400000.0;
// Beyond the years 100 to 9999 a date is damage, not data.
constexpr double OleDateLimit = 3000000.0;

// Takes the date and time fields as they read; the zone is not stored. Before the base date the
// time is subtracted: 1899-12-29 06:00 is day -1 and fraction 0.25, so -1.25. Adding would give
// -0.75, which reads back as 18:00 on the base date.
double OleDateOf(const QDateTime& Value) {
    const qint64 days = OleDateBase.daysTo(Value.date());
    const double fraction = Value.time().msecsSinceStartOfDay() / MsecsPerDay;
    return days < 0 ? double(days) - fraction : double(days) + fraction;
}

std::optional<QDateTime> DateTimeOfOleDate(double Value) {
    // NaN compares false with everything and would pass the limit, hence the separate test. Both
    // must come before the conversions to integers below.
    if (!std::isfinite(Value) || std::abs(Value) > OleDateLimit)
        return std::nullopt;
    // Cutting towards zero undoes OleDateOf on both sides of the base: -1.25 splits into day -1
    // and 0.25, which is 06:00.
    const double whole = std::trunc(Value);
    int msecs = int(std::lround(std::abs(Value - whole) * MsecsPerDay));
    qint64 days = qint64(whole);
    // Rounding to milliseconds can reach a full day, which QTime cannot hold: 2.9999999999 rounds
    // to 86400000 and becomes midnight of day 3.
    if (msecs >= int(MsecsPerDay)) {
        msecs = 0;
        days += Value < 0 ? -1 : 1;
    }
    // The result is in local time, whatever zone the written value had.
    return QDateTime(OleDateBase.addDays(days), QTime::fromMSecsSinceStartOfDay(msecs));
}

// Heights are negative pixels at 96 dpi: 9 points give -12. A font set in pixels has no positive
// point size and uses its pixel size; 0 stands for no size, and the reader then leaves its font's
// size alone.
qint32 FontHeight(const QFont& Font) {
    if (Font.pointSizeF() > 0)
        return -qint32(std::lround(Font.pointSizeF() * FontHeightDpi / 72.0));
    if (Font.pixelSize() > 0)
        return -Font.pixelSize();
    return 0;
}

// Ties a style's name in the stream to its getter and setter. WriteFont and ReadFontProperty both
// loop over the table, so a new row extends both.
struct FontStyle {
    const char* Name;
    bool (QFont::*Get)() const;
    void (QFont::*Set)(bool);
};
const FontStyle FontStyles[] = {
    {"fsBold", &QFont::bold, &QFont::setBold},
    {"fsItalic", &QFont::italic, &QFont::setItalic},
    {"fsUnderline", &QFont::underline, &QFont::setUnderline},
    {"fsStrikeOut", &QFont::strikeOut, &QFont::setStrikeOut},
};

// --- writing ---------------------------------------------------------------

class StreamWriter {
public:
    QByteArray Bytes;

    void Byte(quint8 Value) { Bytes.append(char(Value)); }
    // T alone decides how many bytes go out, which is why callers name it or cast the value.
    template <typename T> void Number(T Value) {
        char raw[sizeof(T)];
        qToLittleEndian(Value, raw);
        Bytes.append(raw, sizeof(T));
    }
    // The length is one byte, so Text may have at most 255 bytes. An empty text is a single 0
    // byte, which the reader takes as the end of properties or of a set.
    void ShortString(QByteArrayView Text) {
        Byte(quint8(Text.size()));
        Bytes.append(Text.data(), Text.size());
    }
    void Name(const char* Text) { ShortString(QByteArrayView(Text)); }
    // Picks the narrowest form: 100 takes two bytes with its type, 300 takes three and 70000 five.
    void Integer(qint32 Value) {
        if (Value >= -128 && Value <= 127) {
            Byte(vaInt8);
            Number<qint8>(qint8(Value));
        } else if (Value >= -32768 && Value <= 32767) {
            Byte(vaInt16);
            Number<qint16>(qint16(Value));
        } else {
            Byte(vaInt32);
            Number<qint32>(Value);
        }
    }
    void String(const QString& Text) {
        const QByteArray utf8 = Text.toUtf8();
        // The limit counts UTF-8 bytes, not characters: 200 times "ä" is 400 bytes and needs the
        // long form.
        if (utf8.size() <= 255) {
            Byte(vaString);
            ShortString(utf8);
            return;
        }
        Byte(vaLString);
        Number<quint32>(quint32(utf8.size()));
        Bytes.append(utf8);
    }
    void Ident(QByteArrayView Text) {
        Byte(vaIdent);
        ShortString(Text);
    }
};

void WriteFont(StreamWriter& Out, const QFont& Font) {
    // Only what differs from the application's default font is written. A property left out leaves
    // the reader's font as it is.
    const QFont standard;
    // Our cells keep neither colour nor character set: both stay at their
    // defaults and are never written.
    if (FontHeight(Font) != FontHeight(standard)) {
        Out.Name("Font.Height");
        Out.Integer(FontHeight(Font));
    }
    if (Font.family() != standard.family()) {
        Out.Name("Font.Name");
        Out.String(Font.family());
    }
    if (Font.fixedPitch() != standard.fixedPitch()) {
        Out.Name("Font.Pitch");
        Out.Ident(Font.fixedPitch() ? "fpFixed" : "fpVariable");
    }
    bool styleDiffers = false;
    for (const FontStyle& style : FontStyles)
        styleDiffers = styleDiffers || (Font.*style.Get)() != (standard.*style.Get)();
    // One differing style writes the whole set, since the reader clears all styles before applying
    // it. The set may be empty, which says that none applies where the default font has one.
    if (styleDiffers) {
        Out.Name("Font.Style");
        Out.Byte(vaSet);
        for (const FontStyle& style : FontStyles)
            if ((Font.*style.Get)())
                Out.ShortString(QByteArrayView(style.Name));
        // An empty name ends the set.
        Out.Byte(0);
    }
}

void WriteCellRecord(QByteArray& Out, const QVariant& Value) {
    // Zeroed, so the unused bytes are defined and a record left untouched already means varEmpty.
    char record[CellRecordSize] = {};
    // The type of Number sets the width written at byte 8, so the casts in the cases below must
    // match what ReadCellRecord reads for that type.
    const auto put = [&record](quint16 Type, auto Number) {
        qToLittleEndian<quint16>(Type, record);
        qToLittleEndian(Number, record + 8);
    };
    QByteArray text;
    switch (Value.metaType().id()) {
    case QMetaType::UnknownType:
        break;
    case QMetaType::Nullptr:
        qToLittleEndian<quint16>(varNull, record);
        break;
    case QMetaType::Bool:
        // True is -1, all 16 bits set; the reader accepts any value but 0 as true.
        put(varBoolean, qint16(Value.toBool() ? -1 : 0));
        break;
    case QMetaType::SChar:
    case QMetaType::Char:
        put(varShortInt, qint8(Value.toInt()));
        break;
    case QMetaType::UChar:
        put(varByte, quint8(Value.toUInt()));
        break;
    case QMetaType::Short:
        put(varSmallint, qint16(Value.toInt()));
        break;
    case QMetaType::UShort:
        put(varWord, quint16(Value.toUInt()));
        break;
    case QMetaType::Int:
        put(varInteger, qint32(Value.toInt()));
        break;
    case QMetaType::UInt:
        put(varLongWord, quint32(Value.toUInt()));
        break;
    case QMetaType::Long:
    case QMetaType::LongLong:
        put(varInt64, qint64(Value.toLongLong()));
        break;
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // varInt64 is signed. A larger value goes out as a double, which keeps its magnitude but
        // perhaps not its last digits.
        if (Value.toULongLong() <= quint64(std::numeric_limits<qint64>::max()))
            put(varInt64, qint64(Value.toULongLong()));
        else
            put(varDouble, Value.toDouble());
        break;
    case QMetaType::Float:
        put(varSingle, Value.toFloat());
        break;
    case QMetaType::Double:
        put(varDouble, Value.toDouble());
        break;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        // An invalid date stays an empty cell. A plain QDate is written as its midnight.
        if (Value.toDateTime().isValid())
            put(varDate, OleDateOf(Value.toDateTime()));
        break;
    default:
        // Strings, and whatever else has a text: only plain values travel.
        text = Value.toString().toUtf8();
        put(varString, quint32(text.size()));
        break;
    }
    // The text must directly follow its own record, where ReadCellRecord takes it: "abc" makes 16
    // + 3 bytes.
    Out.append(record, CellRecordSize);
    Out.append(text);
}

QString GuidOf(const TtaoCells& Cells) {
    // The headed kind is asked first: a headed table that also passes as columnar would otherwise
    // be announced without titles, and the reader would refuse its Titles.
    if (dynamic_cast<const TtaoHeadedCells*>(&Cells))
        return HeadedCellsGuid;
    if (dynamic_cast<const TtaoColumnarCells*>(&Cells))
        return ColumnarCellsGuid;
    return CellsGuid;
}

// --- reading ---------------------------------------------------------------

[[noreturn]] void Damaged(const QString& What) {
    throw ETaoStreamError(QStringLiteral("Invalid cells stream: %1").arg(What));
}

class StreamReader {
public:
    // Keeps a view, not a copy: the bytes must outlive the reader and the views that Take hands
    // out.
    explicit StreamReader(QByteArrayView Bytes)
        : m_bytes(Bytes) {}

    qsizetype Remaining() const { return m_bytes.size() - m_pos; }
    // Every read passes through here before the bytes are touched. The 64-bit count holds any
    // quint32 length from the stream without turning negative.
    void Need(qint64 Count) const {
        if (Count < 0 || Count > Remaining())
            Damaged(QStringLiteral("truncated at byte %1").arg(m_pos));
    }
    QByteArrayView Take(qint64 Count) {
        Need(Count);
        const QByteArrayView part = m_bytes.sliced(m_pos, qsizetype(Count));
        m_pos += qsizetype(Count);
        return part;
    }
    template <typename T> T Number() { return qFromLittleEndian<T>(Take(sizeof(T)).data()); }
    quint8 Byte() { return Number<quint8>(); }
    QByteArrayView ShortString() { return Take(Byte()); }

    // Accepts each of the three widths, whatever the size of the value, so a small number in a
    // wide form is read as well.
    qint32 Integer() {
        switch (Byte()) {
        case vaInt8:
            return Number<qint8>();
        case vaInt16:
            return Number<qint16>();
        case vaInt32:
            return Number<qint32>();
        default:
            Damaged(QStringLiteral("integer expected"));
        }
    }
    QString String() {
        switch (Byte()) {
        case vaString:
            return QString::fromUtf8(ShortString());
        case vaLString:
        case vaUTF8String:
            return QString::fromUtf8(Take(Number<quint32>()));
        case vaWString: {
            // The length counts UTF-16 units of two bytes, doubled in 64 bits so that it cannot
            // wrap. Take checks it before the string is allocated.
            const qint64 chars = Number<quint32>();
            const QByteArrayView raw = Take(chars * 2);
            QString text(qsizetype(chars), Qt::Uninitialized);
            for (qsizetype i = 0; i < text.size(); ++i)
                text[i] = QChar(qFromLittleEndian<quint16>(raw.data() + 2 * i));
            return text;
        }
        default:
            Damaged(QStringLiteral("string expected"));
        }
    }
    QByteArrayView Ident() {
        if (Byte() != vaIdent)
            Damaged(QStringLiteral("identifier expected"));
        return ShortString();
    }
    // Looks at the next type byte without consuming it, for callers that choose by it how to read
    // on.
    quint8 PeekByte() const {
        Need(1);
        return quint8(m_bytes[m_pos]);
    }

private:
    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
};

// Small integers come back as int and floats as double, so a value keeps its number but not always
// its type: a quint8 of 7 returns as the int 7.
QVariant ReadCellRecord(StreamReader& In) {
    const QByteArrayView record = In.Take(CellRecordSize);
    const char* value = record.data() + 8;
    switch (qFromLittleEndian<quint16>(record.data())) {
    case varEmpty:
        return {};
    case varNull:
        return QVariant::fromValue(nullptr);
    case varSmallint:
        return int(qFromLittleEndian<qint16>(value));
    case varInteger:
        return int(qFromLittleEndian<qint32>(value));
    case varSingle:
        return double(qFromLittleEndian<float>(value));
    case varDouble:
        return qFromLittleEndian<double>(value);
    case varCurrency:
        // A fixed-point number with four decimals: 12345 is 1.2345.
        return double(qFromLittleEndian<qint64>(value)) / 10000.0;
    case varDate: {
        const std::optional<QDateTime> date = DateTimeOfOleDate(qFromLittleEndian<double>(value));
        if (!date)
            Damaged(QStringLiteral("date out of range"));
        return *date;
    }
    case varBoolean:
        return qFromLittleEndian<qint16>(value) != 0;
    case varShortInt:
        return int(qFromLittleEndian<qint8>(value));
    case varByte:
        return int(qFromLittleEndian<quint8>(value));
    case varWord:
        return int(qFromLittleEndian<quint16>(value));
    case varLongWord:
        // Widened to 64 bits, because 3000000000 does not fit an int.
        return qint64(qFromLittleEndian<quint32>(value));
    case varInt64:
        return qFromLittleEndian<qint64>(value);
    case varString:
        return QString::fromUtf8(In.Take(qFromLittleEndian<quint32>(value)));
    default:
        Damaged(
            QStringLiteral("unknown cell type %1").arg(qFromLittleEndian<quint16>(record.data())));
    }
}

// Holds the position in the stream and the table being filled. Each property handler must consume
// exactly its own value, since the next name is read where it stops.
class WrapperReader {
public:
    explicit WrapperReader(QByteArrayView Bytes)
        : m_in(Bytes) {}

    std::shared_ptr<TtaoCells> Read() {
        if (m_in.Take(4) != QByteArrayView(Signature))
            Damaged(QStringLiteral("no component stream"));
        if (m_in.ShortString() != QByteArrayView(WrapperClass))
            Damaged(QStringLiteral("not a cells wrapper"));
        m_in.ShortString(); // the component's name: unused
        // A name of length 0 ends the properties.
        for (QByteArrayView name = m_in.ShortString(); !name.isEmpty(); name = m_in.ShortString())
            ReadProperty(QString::fromLatin1(name));
        // The second 0 byte closes the empty list of children. What follows it is not looked at.
        if (m_in.Byte() != 0)
            Damaged(QStringLiteral("unexpected children"));
        if (!m_cells)
            Damaged(QStringLiteral("no cells"));
        return m_cells;
    }

private:
    // Names match in any case. An unknown one raises instead of being skipped.
    void ReadProperty(const QString& Name) {
        const auto is = [&Name](const char* Known) {
            return Name.compare(QLatin1StringView(Known), Qt::CaseInsensitive) == 0;
        };
        if (is("ColCount") || is("RowCount")) {
            // The table already has its size by then, so a later count could no longer take
            // effect.
            if (m_cells)
                Damaged(QStringLiteral("%1 after Guid").arg(Name));
            (is("ColCount") ? m_colCount : m_rowCount) = m_in.Integer();
        } else if (is("Guid")) {
            CreateCells(m_in.String());
        } else if (Name.startsWith(u"Font.", Qt::CaseInsensitive)) {
            ReadFontProperty(Name.mid(5));
        } else if (is("Cells")) {
            ReadCells();
        } else if (is("Alignments") || is("Widths")) {
            const bool alignments = is("Alignments");
            TtaoColumnarCells& columnar = Columnar(Name);
            ReadList(Name, [&](int Col) {
                const qint32 value = m_in.Integer();
                // Values other than 1 and 2 become 0.
                if (alignments)
                    columnar.SetAlignment(Col, value == 1 || value == 2 ? value : 0);
                else
                    columnar.SetWidth(Col, value);
            });
        } else if (is("Titles")) {
            // The cast of a null pointer gives null, so Titles before Guid raises here too.
            auto* headed = dynamic_cast<TtaoHeadedCells*>(m_cells.get());
            if (!headed)
                Damaged(QStringLiteral("Titles without headed cells"));
            ReadList(Name, [&](int Col) { headed->SetTitle(Col, m_in.String()); });
        } else {
            Damaged(QStringLiteral("unknown property %1").arg(Name));
        }
    }

    // May run once per stream. The cell count is multiplied in 64 bits, as 65536 x 65536 would not
    // fit 32. 100 x 50 cells need at least 80000 bytes still to come.
    void CreateCells(const QString& Guid) {
        if (m_cells)
            Damaged(QStringLiteral("second Guid"));
        // The records alone need 16 bytes a cell: a table the rest of the
        // stream cannot hold is a lie, refused before it is allocated.
        if (m_colCount > 0 && m_rowCount > 0 &&
            qint64(m_colCount) * qint64(m_rowCount) > m_in.Remaining() / CellRecordSize)
            Damaged(QStringLiteral("%1 x %2 cells in %3 bytes")
                        .arg(m_colCount)
                        .arg(m_rowCount)
                        .arg(m_in.Remaining()));
        if (Guid.compare(HeadedCellsGuid, Qt::CaseInsensitive) == 0)
            m_cells = std::make_shared<TtaoHeadedCells>(m_colCount, m_rowCount);
        else if (Guid.compare(ColumnarCellsGuid, Qt::CaseInsensitive) == 0)
            m_cells = std::make_shared<TtaoColumnarCells>(m_colCount, m_rowCount);
        else if (Guid.compare(CellsGuid, Qt::CaseInsensitive) == 0)
            m_cells = std::make_shared<TtaoCells>(m_colCount, m_rowCount);
        else
            Damaged(QStringLiteral("unknown Guid %1").arg(Guid));
    }

    // Raises both when there is no table yet and when its kind has no columns to describe.
    TtaoColumnarCells& Columnar(const QString& Name) {
        auto* columnar = dynamic_cast<TtaoColumnarCells*>(m_cells.get());
        if (!columnar)
            Damaged(QStringLiteral("%1 without columnar cells").arg(Name));
        return *columnar;
    }

    void ReadFontProperty(const QString& Member) {
        // A reference, so the setters below change the table's own font.
        QFont& font = Columnar(QStringLiteral("Font")).GetFont();
        const auto is = [&Member](const char* Known) {
            return Member.compare(QLatin1StringView(Known), Qt::CaseInsensitive) == 0;
        };
        // The value comes as a name or as a number and must be consumed either way to reach the
        // next property.
        if (is("Charset") || is("Color")) {
            // Kept by no cells of ours; checked only.
            if (m_in.PeekByte() == vaIdent)
                m_in.Ident();
            else
                m_in.Integer();
        } else if (is("Height")) {
            const qint32 height = m_in.Integer();
            // The sign is dropped, so -12 gives 9 points. Whole pixels round the size: 10 points
            // are written as -13 and come back as 9.75.
            if (height != 0)
                font.setPointSizeF(std::abs(double(height)) * 72.0 / FontHeightDpi);
        } else if (is("Name")) {
            font.setFamily(m_in.String());
        } else if (is("Pitch")) {
            const QByteArrayView pitch = m_in.Ident();
            if (pitch != "fpDefault" && pitch != "fpVariable" && pitch != "fpFixed")
                Damaged(QStringLiteral("unknown pitch"));
            font.setFixedPitch(pitch == "fpFixed");
        } else if (is("Style")) {
            if (m_in.Byte() != vaSet)
                Damaged(QStringLiteral("set expected"));
            // Cleared first, so that the stream's set replaces the styles the font starts with
            // instead of adding to them.
            for (const FontStyle& style : FontStyles)
                (font.*style.Set)(false);
            for (QByteArrayView name = m_in.ShortString(); !name.isEmpty();
                 name = m_in.ShortString()) {
                const FontStyle* found = nullptr;
                for (const FontStyle& style : FontStyles)
                    if (name == QByteArrayView(style.Name))
                        found = &style;
                if (!found)
                    Damaged(QStringLiteral("unknown font style"));
                (font.*found->Set)(true);
            }
        } else {
            Damaged(QStringLiteral("unknown property Font.%1").arg(Member));
        }
    }

    void ReadCells() {
        if (!m_cells)
            Damaged(QStringLiteral("Cells before Guid"));
        if (m_in.Byte() != vaBinary)
            Damaged(QStringLiteral("binary Cells expected"));
        // A reader of its own confines the records to their block: a wrong text length raises
        // instead of eating into the properties behind it. m_in already stands after the block.
        StreamReader block(m_in.Take(m_in.Number<quint32>()));
        // Row by row, as WriteCellsStream writes them; the records carry no coordinates.
        for (int row = 0; row < m_cells->RowCount(); ++row)
            for (int col = 0; col < m_cells->ColCount(); ++col)
                m_cells->SetCell(col, row, ReadCellRecord(block));
    }

    // A list has no count and ends with vaNull, which works because an item starts with a type
    // byte other than 0. A list shorter than the columns leaves the remaining ones as they were.
    template <typename ReadItem> void ReadList(const QString& Name, ReadItem&& Item) {
        if (m_in.Byte() != vaList)
            Damaged(QStringLiteral("list %1 expected").arg(Name));
        for (int col = 0; m_in.PeekByte() != vaNull; ++col) {
            if (col >= m_cells->ColCount())
                Damaged(QStringLiteral("%1 longer than the columns").arg(Name));
            Item(col);
        }
        // Consumes the vaNull that the loop only peeked at.
        m_in.Byte();
    }

    StreamReader m_in;
    // Both counts stay 0 when the stream does not give them.
    qint32 m_colCount = 0;
    qint32 m_rowCount = 0;
    // Null until Guid is read, which is how the other properties detect a wrong order.
    std::shared_ptr<TtaoCells> m_cells;
};

} // namespace

QByteArray WriteCellsStream(const TtaoCells& Cells) {
    StreamWriter out;
    // Four bytes, without the terminating zero of the array.
    out.Bytes.append(Signature, 4);
    out.Name(WrapperClass);
    // An empty component name, which the reader skips.
    out.Byte(0);
    out.Name("ColCount");
    out.Integer(Cells.ColCount());
    out.Name("RowCount");
    out.Integer(Cells.RowCount());
    out.Name("Guid");
    out.String(GuidOf(Cells));
    const auto* columnar = dynamic_cast<const TtaoColumnarCells*>(&Cells);
    const auto* headed = dynamic_cast<const TtaoHeadedCells*>(&Cells);
    // Comes after Guid, because the reader sets the font in the table that Guid creates.
    if (columnar && columnar->HasFont())
        WriteFont(out, columnar->GetFont());

    // Collected apart, because their total size must stand before them. A 2 x 2 table of numbers
    // makes 64 bytes.
    QByteArray records;
    for (int row = 0; row < Cells.RowCount(); ++row)
        for (int col = 0; col < Cells.ColCount(); ++col)
            WriteCellRecord(records, Cells.GetCell(col, row));
    out.Name("Cells");
    out.Byte(vaBinary);
    out.Number<quint32>(quint32(records.size()));
    out.Bytes.append(records);

    if (columnar) {
        out.Name("Alignments");
        out.Byte(vaList);
        // One entry per column, in column order; the reader refuses more than the table has.
        for (int col = 0; col < Cells.ColCount(); ++col)
            out.Integer(columnar->GetAlignment(col));
        out.Byte(vaNull);
        out.Name("Widths");
        out.Byte(vaList);
        for (int col = 0; col < Cells.ColCount(); ++col)
            out.Integer(columnar->GetWidth(col));
        out.Byte(vaNull);
    }
    if (headed) {
        out.Name("Titles");
        out.Byte(vaList);
        for (int col = 0; col < Cells.ColCount(); ++col)
            out.String(headed->GetTitle(col));
        out.Byte(vaNull);
    }
    out.Byte(0); // end of the properties
    out.Byte(0); // no children
    return out.Bytes;
}

std::shared_ptr<TtaoCells> ReadCellsStream(QByteArrayView Bytes) {
    // A coordinate the table refuses is also damage in the stream, so callers get the same error
    // type that Damaged raises.
    try {
        return WrapperReader(Bytes).Read();
    } catch (const ETaoCoordinateError& error) {
        throw ETaoStreamError(error.message());
    }
}
