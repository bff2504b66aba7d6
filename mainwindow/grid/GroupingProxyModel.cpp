#include "mainwindow/grid/GroupingProxyModel.h"

#include <QDate>
#include <QDateTime>
#include <QHash>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <optional>

// Rows are addressed by the index's internal id: 0 for the top level, else
// made from the number of the parent group (groupId). The groups of one level
// lie side by side in one vector, the children of a group as one run, so that
// neither groups nor data rows need an allocation of their own; the data rows
// are runs of the sorted source row numbers.

namespace {

// Qt hashes a persistent index as row * 16 + column + internal id into a
// table that probes linearly. With the group numbers themselves as ids, the
// rows of thousands of groups fell into one cluster of buckets, and selecting
// all rows of a grouped grid (a persistent range per group) took half a
// minute at 100,000 rows. A group number times an odd constant spreads the ids
// over every bit; the constant's inverse modulo 2^n gives the number back.
constexpr quintptr GroupIdFactor = quintptr(0x9E3779B97F4A7C15ULL);

constexpr quintptr inverseOfOdd(quintptr Odd) {
    quintptr inverse = Odd; // right in the lowest 3 bits; each step doubles them
    for (int step = 0; step < 6; ++step)
        inverse *= quintptr(2) - Odd * inverse;
    return inverse;
}

constexpr quintptr GroupIdInverse = inverseOfOdd(GroupIdFactor);
static_assert(GroupIdFactor * GroupIdInverse == 1);

// The internal id of the rows below a group; 0 stays the top level's.
constexpr quintptr groupId(int Group) {
    return quintptr(Group + 1) * GroupIdFactor;
}

// The group whose rows carry the id, -1 for the top level.
constexpr int groupOfId(quintptr Id) {
    return int(Id * GroupIdInverse) - 1;
}

static_assert(groupOfId(0) == -1 && groupOfId(groupId(0)) == 0 &&
              groupOfId(groupId(123456)) == 123456);

// Above this many changed rows one signal per run of rows is cheaper than one
// per row.
constexpr int ManyRows = 64;

bool isIntegral(int type) {
    switch (type) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isFloating(int type) {
    return type == QMetaType::Double || type == QMetaType::Float;
}

// Null, invalid and empty texts are one value, sorted first.
bool isEmptyValue(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return true;
    return value.typeId() == QMetaType::QString && value.toString().isEmpty();
}

template <typename T> int threeWay(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// ---- Ranking texts

// QString::toCaseFolded, with texts of ASCII only (most of them) folded in
// place here: A to Z are the only ASCII characters that fold.
QString foldCase(QString&& text) {
    const auto* units = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype size = text.size();
    if (!std::all_of(units, units + size, [](char16_t unit) { return unit < 0x80; }))
        return std::move(text).toCaseFolded();
    if (std::none_of(units, units + size,
                     [](char16_t unit) { return unit >= u'A' && unit <= u'Z'; }))
        return std::move(text);
    for (QChar& unit : text)
        if (unit.unicode() >= u'A' && unit.unicode() <= u'Z')
            unit = QChar(unit.unicode() + (u'a' - u'A'));
    return std::move(text);
}

// Copies of texts, side by side in blocks: the text read next reuses the
// memory of the one before, where keeping each string would keep a million
// allocations.
class TextBlocks {
public:
    QStringView Keep(QStringView text) {
        if (m_blocks.empty() || m_used + text.size() > BlockUnits) {
            m_blocks.push_back(std::make_unique_for_overwrite<char16_t[]>(
                size_t(std::max(BlockUnits, text.size()))));
            m_used = 0;
        }
        char16_t* copy = m_blocks.back().get() + m_used;
        std::copy(text.utf16(), text.utf16() + text.size(), copy);
        m_used += text.size();
        return QStringView(copy, text.size());
    }

private:
    static constexpr qsizetype BlockUnits = 32 * 1024;
    std::vector<std::unique_ptr<char16_t[]>> m_blocks;
    qsizetype m_used = 0;
};

// Gives equal texts one id, in the order they first come. Open addressing,
// each slot with part of its text's hash, so that a probe seldom reads a
// text; nothing is allocated per text, where a QHash makes a node for each.
class TextIds {
public:
    int IdOf(QStringView text) {
        if ((size_t(Count()) + 1) * 2 > m_slots.size())
            grow();
        const size_t hash = qHash(text);
        const size_t mask = m_slots.size() - 1;
        size_t slot = hash & mask;
        for (; m_slots[slot].id >= 0; slot = (slot + 1) & mask) {
            const Slot& used = m_slots[slot];
            if (used.tag == tagOf(hash) && Text(used.id) == text)
                return used.id;
        }
        const int id = Count();
        m_slots[slot] = {tagOf(hash), id};
        m_hashes.push_back(hash);
        m_texts.push_back(m_blocks.Keep(text));
        return id;
    }

    int Count() const { return int(m_texts.size()); }
    QStringView Text(int id) const { return m_texts[size_t(id)]; }
    const std::vector<QStringView>& Texts() const { return m_texts; }

private:
    struct Slot {
        quint32 tag = 0;
        int id = -1; // -1: free
    };
    static quint32 tagOf(size_t hash) { return quint32(quint64(hash) >> 32); }

    void grow() {
        std::vector<Slot> slots(std::max<size_t>(1024, m_slots.size() * 2));
        const size_t mask = slots.size() - 1;
        for (size_t id = 0; id < m_hashes.size(); ++id) {
            size_t slot = m_hashes[id] & mask;
            while (slots[slot].id >= 0)
                slot = (slot + 1) & mask;
            slots[slot] = {tagOf(m_hashes[id]), int(id)};
        }
        m_slots = std::move(slots);
    }

    std::vector<Slot> m_slots;
    std::vector<size_t> m_hashes;     // by id, for growing
    std::vector<QStringView> m_texts; // by id
    TextBlocks m_blocks;
};

// Eight UTF-16 code units of a text from an offset, packed so that comparing
// two windows as numbers compares the texts there; missing units are 0, and
// on a tie the text that ends inside the window (fewer units) comes first,
// so that the order is QString's: code unit by code unit, a prefix first.
struct TextWindow {
    quint64 high = 0; // units 0 to 3
    quint64 low = 0;  // units 4 to 7
    int units = 0;
    int id = 0;

    void Load(QStringView text, qsizetype offset) {
        const qsizetype count = std::clamp<qsizetype>(text.size() - offset, 0, 8);
        const char16_t* data = text.utf16() + offset;
        quint64 packed[2] = {0, 0};
        for (qsizetype unit = 0; unit < count; ++unit)
            packed[unit / 4] |= quint64(data[unit]) << (48 - 16 * (unit % 4));
        high = packed[0];
        low = packed[1];
        units = int(count);
    }
    bool SameAs(const TextWindow& other) const {
        return high == other.high && low == other.low && units == other.units;
    }
    bool operator<(const TextWindow& other) const {
        if (high != other.high)
            return high < other.high;
        if (low != other.low)
            return low < other.low;
        return units < other.units;
    }
};

// The dense rank of each text by its code units, equal texts one rank. The
// texts are sorted eight code units at a time: each round sorts numbers and
// reads each text once, where comparing whole texts reads both again in
// every comparison.
std::vector<int> rankByUnits(const std::vector<QStringView>& texts) {
    std::vector<TextWindow> windows(texts.size());
    for (size_t id = 0; id < windows.size(); ++id)
        windows[id].id = int(id);
    std::vector<char> newText(texts.size(), 0); // another text begins here
    struct Run {
        size_t first;
        size_t end;
        qsizetype offset;
    };
    std::vector<Run> runs{{0, windows.size(), 0}};
    while (!runs.empty()) {
        const Run run = runs.back();
        runs.pop_back();
        const auto first = windows.begin() + qsizetype(run.first);
        const auto end = windows.begin() + qsizetype(run.end);
        for (auto window = first; window != end; ++window)
            window->Load(texts[size_t(window->id)], run.offset);
        std::sort(first, end);
        // Texts alike in this window are equal when they end in it; else
        // the next window tells them apart.
        size_t start = run.first;
        for (size_t i = run.first + 1; i <= run.end; ++i) {
            if (i < run.end && windows[i].SameAs(windows[start]))
                continue;
            newText[start] = 1;
            if (i - start > 1 && windows[start].units == 8)
                runs.push_back({start, i, run.offset + 8});
            start = i;
        }
    }
    std::vector<int> ranks(texts.size());
    int rank = -1;
    for (size_t place = 0; place < windows.size(); ++place) {
        rank += newText[place];
        ranks[size_t(windows[place].id)] = rank;
    }
    return ranks;
}

// The values of one sort or grouping column, read once and kept while the
// source's rows stay. Most columns become one 64-bit ordinal per row that
// sorts like the value: whole numbers, dates and times as they are, fractions
// by their bits, texts by their rank among the column's distinct texts, empty
// values lowest. Mixed values stay QVariant.
//
// Texts compare without regard to case, by their case-folded UTF-16 code
// units: fast, the same on every machine and locale, and "Alpha" and "alpha"
// fall into one group.
class KeyColumn {
public:
    KeyColumn(const QAbstractItemModel& source, int column, int rows) {
        if (!rankTexts(source, column, rows))
            readValues(source, column, rows);
    }

    bool HasOrdinals() const { return m_hasOrdinals; }
    qint64 Ordinal(int row) const { return m_ordinals[row]; }

    // The ascending comparison of two source rows: <0, 0 or >0.
    int Compare(int a, int b) const {
        return HasOrdinals() ? threeWay(m_ordinals[a], m_ordinals[b]) : compareOthers(a, b);
    }

    static constexpr qint64 EmptyOrdinal = std::numeric_limits<qint64>::min();

private:
    // A column of texts and empty values: each text's ordinal is its place
    // among the distinct folded texts. Each text is folded, copied and
    // dropped as it is read, so that the next one reuses its memory. Texts
    // that repeat (projects, states) are kept once; once the first ones read
    // are mostly distinct (names), every text is kept and ranked without
    // looking it up. False, with nothing kept, for a column with other
    // values or none.
    bool rankTexts(const QAbstractItemModel& source, int column, int rows) {
        constexpr int Sample = 1024;
        TextIds ids;
        std::vector<int> idOf(size_t(rows), -1); // -1: empty
        TextBlocks copies;
        std::vector<QStringView> texts; // by row, once mostly distinct
        int read = 0;
        for (int row = 0; row < rows; ++row) {
            QVariant value = source.index(row, column).data(Qt::EditRole);
            if (isEmptyValue(value))
                continue;
            if (value.typeId() != QMetaType::QString)
                return false;
            QString text = value.toString();
            value = QVariant();
            const QString folded = foldCase(std::move(text));
            ++read;
            if (!texts.empty()) {
                texts[size_t(row)] = copies.Keep(folded);
                idOf[size_t(row)] = 0;
                continue;
            }
            idOf[size_t(row)] = ids.IdOf(folded);
            if (read == Sample && ids.Count() * 2 > read) {
                texts.resize(size_t(rows));
                for (int done = 0; done <= row; ++done)
                    if (idOf[size_t(done)] >= 0)
                        texts[size_t(done)] = ids.Text(idOf[size_t(done)]);
            }
        }
        if (read == 0)
            return false;
        m_ordinals.assign(size_t(rows), EmptyOrdinal);
        // Ranked by id, or by row (empty rows take part as empty texts, and
        // keep the empty ordinal).
        const bool byRow = !texts.empty();
        const std::vector<int> rank = rankByUnits(byRow ? texts : ids.Texts());
        for (size_t row = 0; row < size_t(rows); ++row)
            if (idOf[row] >= 0)
                m_ordinals[row] = rank[byRow ? row : size_t(idOf[row])];
        return true;
    }

    // Any other column: all values read first, then their kinds decide.
    void readValues(const QAbstractItemModel& source, int column, int rows) {
        std::vector<QVariant> values(rows);
        std::vector<char> empty(rows);
        bool allIntegral = true;
        bool allNumbers = true;
        bool allDates = true;
        bool allDateTimes = true;
        for (int row = 0; row < rows; ++row) {
            QVariant value = source.index(row, column).data(Qt::EditRole);
            if (isEmptyValue(value)) {
                empty[row] = 1;
                continue;
            }
            const int type = value.typeId();
            allIntegral = allIntegral && isIntegral(type);
            allNumbers = allNumbers && (isIntegral(type) || isFloating(type));
            allDates = allDates && type == QMetaType::QDate;
            allDateTimes = allDateTimes && type == QMetaType::QDateTime;
            values[row] = std::move(value);
        }
        if (!(allIntegral || allNumbers || allDates || allDateTimes)) {
            m_hasOrdinals = false;
            m_empty = std::move(empty);
            m_others = std::move(values);
            return;
        }
        m_ordinals.resize(rows);
        for (int row = 0; row < rows; ++row) {
            qint64& ordinal = m_ordinals[row];
            if (empty[row])
                ordinal = EmptyOrdinal;
            else if (allIntegral)
                ordinal = values[row].toLongLong();
            else if (allNumbers)
                ordinal = realOrdinal(values[row].toDouble());
            else if (allDates)
                ordinal = values[row].toDate().toJulianDay();
            else if (allDateTimes)
                ordinal = values[row].toDateTime().toMSecsSinceEpoch();
        }
    }

    // Doubles as integers of the same order (sign bit flipped for positive
    // numbers, all bits for negative ones).
    static qint64 realOrdinal(double value) {
        quint64 bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        bits = (bits & (quint64(1) << 63)) ? ~bits : bits | (quint64(1) << 63);
        // Only a negative NaN of all ones meets the empty ordinal.
        return qint64(bits ^ (quint64(1) << 63));
    }

    int compareOthers(int a, int b) const {
        if (m_empty[a] || m_empty[b])
            return int(m_empty[b]) - int(m_empty[a]);
        const QPartialOrdering order = QVariant::compare(m_others[a], m_others[b]);
        if (order == QPartialOrdering::Less)
            return -1;
        if (order == QPartialOrdering::Greater)
            return 1;
        if (order == QPartialOrdering::Equivalent)
            return 0;
        return m_others[a].toString().compare(m_others[b].toString(), Qt::CaseInsensitive);
    }

    std::vector<qint64> m_ordinals;
    std::vector<char> m_empty;
    std::vector<QVariant> m_others;
    bool m_hasOrdinals = true;
};

struct SortColumn {
    std::shared_ptr<const KeyColumn> values;
    bool descending = false;
};

// The keys of every source row packed into one number, the first key in the
// highest bits: each key's ordinals shifted to start at 1, empty values 0,
// reversed for a descending key. None when the keys need more than 63 bits.
std::optional<std::vector<quint64>> packKeys(size_t rows, const std::vector<SortColumn>& keys,
                                             int& bits) {
    struct Field {
        qint64 min = std::numeric_limits<qint64>::max();
        quint64 slots = 1; // empty, then max - min + 1 values
        int bits = 0;
    };
    std::vector<Field> fields(keys.size());
    bits = 0;
    for (size_t key = 0; key < keys.size(); ++key) {
        const KeyColumn& values = *keys[key].values;
        qint64 max = std::numeric_limits<qint64>::min();
        Field& field = fields[key];
        for (size_t row = 0; row < rows; ++row) {
            const qint64 ordinal = values.Ordinal(int(row));
            if (ordinal == KeyColumn::EmptyOrdinal)
                continue;
            field.min = std::min(field.min, ordinal);
            max = std::max(max, ordinal);
        }
        if (max >= field.min) {
            const quint64 span = quint64(max) - quint64(field.min);
            if (span >= (quint64(1) << 62))
                return std::nullopt;
            field.slots = span + 2;
        }
        field.bits = int(std::bit_width(field.slots - 1));
        bits += field.bits;
        if (bits > 63)
            return std::nullopt;
    }
    std::vector<quint64> packed(rows, 0);
    for (size_t key = 0; key < keys.size(); ++key) {
        const KeyColumn& values = *keys[key].values;
        const Field& field = fields[key];
        for (size_t row = 0; row < rows; ++row) {
            const qint64 ordinal = values.Ordinal(int(row));
            quint64 value =
                ordinal == KeyColumn::EmptyOrdinal ? 0 : quint64(ordinal) - quint64(field.min) + 1;
            if (keys[key].descending)
                value = field.slots - 1 - value;
            packed[row] = (packed[row] << field.bits) | value;
        }
    }
    return packed;
}

// Least significant digit first radix sort of entries by their bits from
// Shift up: stable, and it reads the keys in passes over memory instead of a
// comparison's two random places.
template <typename Entry, typename KeyOf>
void radixSort(std::vector<Entry>& entries, int shift, int end, KeyOf keyOf) {
    std::vector<Entry> sorted(entries.size());
    for (; shift < end; shift += 8) {
        std::array<size_t, 257> starts{};
        for (const Entry& entry : entries)
            ++starts[((keyOf(entry) >> shift) & 0xFF) + 1];
        for (size_t digit = 1; digit < starts.size(); ++digit)
            starts[digit] += starts[digit - 1];
        for (const Entry& entry : entries)
            sorted[starts[(keyOf(entry) >> shift) & 0xFF]++] = entry;
        entries.swap(sorted);
    }
}

// The rows sorted by their packed keys. When the row numbers fit beside the
// keys, each entry is one number: key above, row below.
void radixSortRows(std::vector<int>& order, const std::vector<quint64>& packed, int bits) {
    const int rowBits = int(std::bit_width(quint64(order.size())));
    if (bits + rowBits <= 64) {
        std::vector<quint64> entries(order.size());
        for (size_t place = 0; place < order.size(); ++place)
            entries[place] = (packed[size_t(order[place])] << rowBits) | quint64(order[place]);
        radixSort(entries, rowBits, rowBits + bits, [](quint64 entry) { return entry; });
        const quint64 rowMask = (quint64(1) << rowBits) - 1;
        for (size_t place = 0; place < order.size(); ++place)
            order[place] = int(entries[place] & rowMask);
        return;
    }
    struct Entry {
        quint64 key;
        int row;
    };
    std::vector<Entry> entries(order.size());
    for (size_t place = 0; place < order.size(); ++place)
        entries[place] = {packed[size_t(order[place])], order[place]};
    radixSort(entries, 0, bits, [](const Entry& entry) { return entry.key; });
    for (size_t place = 0; place < order.size(); ++place)
        order[place] = entries[place].row;
}

// Sorts the source rows by the keys, stable. Ordinals that pack into one
// number per row are radix sorted; otherwise only the keys of a row lie side
// by side, so that a comparison touches two places in memory.
void sortRows(std::vector<int>& order, const std::vector<SortColumn>& keys) {
    if (keys.empty())
        return;
    const bool ordinals = std::all_of(keys.cbegin(), keys.cend(), [](const SortColumn& key) {
        return key.values->HasOrdinals();
    });
    if (!ordinals) {
        std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) {
            for (const SortColumn& key : keys) {
                const int result = key.values->Compare(a, b);
                if (result != 0)
                    return key.descending ? result > 0 : result < 0;
            }
            return false;
        });
        return;
    }
    int bits = 0;
    if (const auto packed = packKeys(order.size(), keys, bits)) {
        radixSortRows(order, *packed, bits);
        return;
    }
    const size_t width = keys.size();
    std::vector<qint64> table(order.size() * width);
    for (size_t key = 0; key < width; ++key) {
        const KeyColumn& values = *keys[key].values;
        // Bitwise not reverses the order, the empty values included.
        const qint64 flip = keys[key].descending ? ~qint64(0) : 0;
        for (size_t row = 0; row < order.size(); ++row)
            table[row * width + key] = values.Ordinal(int(row)) ^ flip;
    }
    std::stable_sort(order.begin(), order.end(), [&table, width](int a, int b) {
        const qint64* left = table.data() + size_t(a) * width;
        const qint64* right = table.data() + size_t(b) * width;
        for (size_t key = 0; key < width; ++key)
            if (left[key] != right[key])
                return left[key] < right[key];
        return false;
    });
}

} // namespace

struct GroupingProxyModel::Node {
    struct Group {
        int parent = -1; // -1 for the outermost groups
        int level = 0;
        int first = 0; // the run of sorted rows below the group
        int end = 0;
        int childFirst = 0; // the run of child groups (not for the innermost level)
        int childCount = 0;
    };
    // What one source row adds to a column's sum.
    struct Sum {
        int column = -1;
        std::vector<qint64> integers;
        std::vector<double> reals;
        std::vector<char> isReal;
        qint64 integerSum = 0;
        double realSum = 0;
        qint64 realCount = 0;
    };

    std::vector<int> order;    // source rows in view order
    std::vector<int> position; // source row -> its place in order
    std::vector<Group> groups; // level by level, each level in view order
    int topCount = 0;          // groups of level 0
    int innermostBegin = 0;    // the first group of the innermost level
    int depth = 0;             // grouping columns in effect
    std::vector<Sum> sums;
    // The values of the key columns, by source column, kept for the next
    // rebuild while the source's rows stay.
    std::map<int, std::shared_ptr<const KeyColumn>> keyColumns;

    void addValue(Sum& sum, int row, const QVariant& value) {
        const int type = value.typeId();
        if (!value.isValid() || value.isNull())
            return;
        if (isIntegral(type)) {
            sum.integers[row] = value.toLongLong();
            sum.integerSum += sum.integers[row];
        } else if (isFloating(type)) {
            sum.reals[row] = value.toDouble();
            sum.isReal[row] = 1;
            sum.realSum += sum.reals[row];
            ++sum.realCount;
        }
    }

    void removeValue(Sum& sum, int row) {
        sum.integerSum -= sum.integers[row];
        sum.integers[row] = 0;
        if (sum.isReal[row]) {
            sum.realSum -= sum.reals[row];
            sum.reals[row] = 0;
            sum.isReal[row] = 0;
            --sum.realCount;
        }
    }
};

GroupingProxyModel::GroupingProxyModel(QObject* Parent)
    : QAbstractProxyModel(Parent)
    , m_root(std::make_unique<Node>()) {}

GroupingProxyModel::~GroupingProxyModel() = default;

void GroupingProxyModel::setSourceModel(QAbstractItemModel* Source) {
    beginResetModel();
    for (const QMetaObject::Connection& connection : std::as_const(m_sourceConnections))
        disconnect(connection);
    m_sourceConnections.clear();
    QAbstractProxyModel::setSourceModel(Source);
    m_rowsChanged = true;
    if (Source) {
        auto add = [this](QMetaObject::Connection connection) {
            m_sourceConnections.append(connection);
        };
        // Pass-through rows follow the source one to one; in memory every
        // change of rows rebuilds the tree inside one reset.
        add(connect(Source, &QAbstractItemModel::rowsAboutToBeInserted, this,
                    [this](const QModelIndex& parent, int first, int last) {
                        if (m_inMemory)
                            sourceAboutToChange();
                        else if (!parent.isValid())
                            beginInsertRows({}, first, last);
                    }));
        add(connect(Source, &QAbstractItemModel::rowsInserted, this,
                    [this](const QModelIndex& parent) {
                        if (m_inMemory)
                            sourceChanged();
                        else if (!parent.isValid())
                            endInsertRows();
                    }));
        add(connect(Source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                    [this](const QModelIndex& parent, int first, int last) {
                        if (m_inMemory)
                            sourceAboutToChange();
                        else if (!parent.isValid())
                            beginRemoveRows({}, first, last);
                    }));
        add(connect(Source, &QAbstractItemModel::rowsRemoved, this,
                    [this](const QModelIndex& parent) {
                        if (m_inMemory)
                            sourceChanged();
                        else if (!parent.isValid())
                            endRemoveRows();
                    }));
        add(connect(
            Source, &QAbstractItemModel::rowsAboutToBeMoved, this,
            [this](const QModelIndex& from, int first, int last, const QModelIndex& to, int row) {
                if (m_inMemory || from.isValid() || to.isValid())
                    sourceAboutToChange();
                else
                    beginMoveRows({}, first, last, {}, row);
            }));
        add(connect(Source, &QAbstractItemModel::rowsMoved, this,
                    [this](const QModelIndex& from, int, int, const QModelIndex& to) {
                        if (m_inMemory || from.isValid() || to.isValid())
                            sourceChanged();
                        else
                            endMoveRows();
                    }));
        add(connect(Source, &QAbstractItemModel::columnsAboutToBeInserted, this,
                    &GroupingProxyModel::sourceAboutToChange));
        add(connect(Source, &QAbstractItemModel::columnsInserted, this,
                    &GroupingProxyModel::sourceChanged));
        add(connect(Source, &QAbstractItemModel::columnsAboutToBeRemoved, this,
                    &GroupingProxyModel::sourceAboutToChange));
        add(connect(Source, &QAbstractItemModel::columnsRemoved, this,
                    &GroupingProxyModel::sourceChanged));
        add(connect(Source, &QAbstractItemModel::columnsAboutToBeMoved, this,
                    &GroupingProxyModel::sourceAboutToChange));
        add(connect(Source, &QAbstractItemModel::columnsMoved, this,
                    &GroupingProxyModel::sourceChanged));
        add(connect(Source, &QAbstractItemModel::modelAboutToBeReset, this,
                    &GroupingProxyModel::sourceAboutToChange));
        add(connect(Source, &QAbstractItemModel::modelReset, this,
                    &GroupingProxyModel::sourceChanged));
        add(connect(Source, &QAbstractItemModel::layoutAboutToBeChanged, this,
                    &GroupingProxyModel::sourceLayoutAboutToBeChanged));
        add(connect(Source, &QAbstractItemModel::layoutChanged, this,
                    &GroupingProxyModel::sourceLayoutChanged));
        add(connect(Source, &QAbstractItemModel::dataChanged, this,
                    &GroupingProxyModel::sourceDataChanged));
        add(connect(Source, &QAbstractItemModel::headerDataChanged, this,
                    &QAbstractItemModel::headerDataChanged));
    }
    rebuild();
    endResetModel();
}

// ---- Rows in memory

void GroupingProxyModel::SetInMemory(bool InMemory) {
    if (InMemory == m_inMemory)
        return;
    beginResetModel();
    m_inMemory = InMemory;
    m_rowsChanged = true;
    if (!InMemory) {
        m_groupColumns.clear();
        m_sortKeys.clear();
        m_sumColumns.clear();
    }
    rebuild();
    endResetModel();
}

// ---- Grouping

void GroupingProxyModel::SetGroupColumns(const QList<int>& Columns) {
    if (!m_inMemory)
        return;
    QList<int> columns;
    for (int column : Columns)
        if (validColumn(column) && !columns.contains(column))
            columns.append(column);
    if (columns == m_groupColumns)
        return;
    m_groupColumns = columns;
    resetAndRebuild();
}

bool GroupingProxyModel::AddGroupColumn(int Column) {
    if (!m_inMemory || !validColumn(Column) || m_groupColumns.contains(Column))
        return false;
    m_groupColumns.append(Column);
    resetAndRebuild();
    return true;
}

void GroupingProxyModel::RemoveGroupColumn(int Column) {
    if (!m_groupColumns.removeOne(Column))
        return;
    resetAndRebuild();
}

// ---- Sorting

void GroupingProxyModel::SetSortKeys(const QList<SortKey>& Keys) {
    if (!m_inMemory)
        return;
    QList<SortKey> keys;
    for (const SortKey& key : Keys) {
        const bool known = std::any_of(keys.cbegin(), keys.cend(), [&key](const SortKey& other) {
            return other.Column == key.Column;
        });
        if (validColumn(key.Column) && !known)
            keys.append(key);
    }
    if (keys == m_sortKeys)
        return;
    m_sortKeys = keys;
    resetAndRebuild();
}

std::optional<Qt::SortOrder> GroupingProxyModel::SortOrderOf(int Column) const {
    for (const SortKey& key : m_sortKeys)
        if (key.Column == Column)
            return key.Order;
    return std::nullopt;
}

void GroupingProxyModel::SetColumnSort(int Column, std::optional<Qt::SortOrder> Order) {
    QList<SortKey> keys = m_sortKeys;
    auto found = std::find_if(keys.begin(), keys.end(),
                              [Column](const SortKey& key) { return key.Column == Column; });
    if (!Order) {
        if (found == keys.end())
            return;
        keys.erase(found);
    } else if (found != keys.end()) {
        found->Order = *Order;
    } else {
        keys.append({Column, *Order});
    }
    SetSortKeys(keys);
}

void GroupingProxyModel::ClearSorting() {
    SetSortKeys({});
}

void GroupingProxyModel::sort(int Column, Qt::SortOrder Order) {
    if (Column < 0)
        ClearSorting();
    else
        SetSortKeys({{Column, Order}});
}

// ---- Counting and sums

void GroupingProxyModel::SetCountGroups(bool Count) {
    if (Count == m_countGroups)
        return;
    m_countGroups = Count;
    emitGroupCaptionsChanged();
}

void GroupingProxyModel::SetColumnSum(int Column, bool Sum) {
    if (Sum == m_sumColumns.contains(Column))
        return;
    if (!Sum) {
        m_sumColumns.removeOne(Column);
        buildSums();
        return;
    }
    if (!m_inMemory || !validColumn(Column))
        return;
    m_sumColumns.append(Column);
    buildSums();
}

QVariant GroupingProxyModel::ColumnSum(int Column) const {
    for (const Node::Sum& sum : m_root->sums) {
        if (sum.column != Column)
            continue;
        if (sum.realCount > 0)
            return double(sum.integerSum) + sum.realSum;
        return qlonglong(sum.integerSum);
    }
    return {};
}

// ---- Rows

bool GroupingProxyModel::IsGroupRow(const QModelIndex& Index) const {
    return groupOf(Index) >= 0;
}

int GroupingProxyModel::Level(const QModelIndex& Index) const {
    const int group = groupOf(Index);
    if (group >= 0)
        return m_root->groups[group].level;
    return Index.isValid() ? m_root->depth : -1;
}

int GroupingProxyModel::GroupColumnOf(const QModelIndex& Index) const {
    const int group = groupOf(Index);
    return group >= 0 ? m_groupColumns.value(m_root->groups[group].level, -1) : -1;
}

QVariant GroupingProxyModel::GroupValue(const QModelIndex& Index) const {
    const int group = groupOf(Index);
    if (group < 0)
        return {};
    const Node::Group& node = m_root->groups[group];
    return sourceModel()
        ->index(m_root->order[node.first], m_groupColumns[node.level])
        .data(Qt::EditRole);
}

int GroupingProxyModel::RowCountBelow(const QModelIndex& Index) const {
    const int group = groupOf(Index);
    if (group >= 0)
        return m_root->groups[group].end - m_root->groups[group].first;
    return Index.isValid() && Index.model() == this ? 1 : 0;
}

int GroupingProxyModel::SourceRowOf(const QModelIndex& Index) const {
    if (!Index.isValid() || Index.model() != this)
        return -1;
    const int group = groupOf(Index);
    if (group >= 0)
        return m_root->order[m_root->groups[group].first];
    if (!m_inMemory)
        return Index.row();
    const int position = positionOf(Index);
    return position >= 0 ? m_root->order[position] : -1;
}

QModelIndex GroupingProxyModel::IndexOfSourceRow(int SourceRow) const {
    if (!sourceModel() || SourceRow < 0)
        return {};
    if (!m_inMemory)
        return SourceRow < sourceModel()->rowCount() ? index(SourceRow, 0) : QModelIndex();
    const Node& node = *m_root;
    if (SourceRow >= int(node.position.size()))
        return {};
    const int position = node.position[SourceRow];
    if (node.depth == 0)
        return createIndex(position, 0, quintptr(0));
    // The innermost groups lie in view order: the last one starting at or
    // before the position holds the row.
    const auto begin = node.groups.begin() + node.innermostBegin;
    const auto found =
        std::upper_bound(begin, node.groups.end(), position,
                         [](int value, const Node::Group& group) { return value < group.first; });
    const int group = int(found - node.groups.begin()) - 1;
    return createIndex(position - node.groups[group].first, 0, groupId(group));
}

// Positions in the sorted rows are view order: a group's rows are one run of
// them, so marking runs and reading them back in order is the whole work.
QList<int> GroupingProxyModel::SourceRowsOf(const QModelIndexList& Rows) const {
    if (!sourceModel())
        return {};
    std::vector<char> marked = unmarkedPositions();
    for (const QModelIndex& index : Rows)
        markPositions(marked, index);
    return markedSourceRows(marked);
}

// Walks the ranges themselves: QItemSelectionModel::selectedRows() asks for
// every row whether each of its cells lies in some range, which over a
// million rows in thousands of groups took most of a minute.
QList<int> GroupingProxyModel::SourceRowsOf(const QItemSelection& Selection) const {
    if (!sourceModel())
        return {};
    std::vector<char> marked = unmarkedPositions();
    for (const QItemSelectionRange& range : Selection) {
        if (!range.isValid() || range.model() != this)
            continue;
        const QModelIndex parent = range.parent();
        for (int row = range.top(); row <= range.bottom(); ++row)
            markPositions(marked, index(row, 0, parent));
    }
    return markedSourceRows(marked);
}

std::vector<char> GroupingProxyModel::unmarkedPositions() const {
    const int count = m_inMemory ? int(m_root->order.size()) : sourceModel()->rowCount();
    return std::vector<char>(std::size_t(std::max(count, 0)), 0);
}

void GroupingProxyModel::markPositions(std::vector<char>& Marked, const QModelIndex& Row) const {
    if (!Row.isValid() || Row.model() != this)
        return;
    if (const int group = groupOf(Row); group >= 0) {
        const Node::Group& span = m_root->groups[group];
        std::fill(Marked.begin() + span.first, Marked.begin() + span.end, 1);
        return;
    }
    const int position = m_inMemory ? positionOf(Row) : Row.row();
    if (position >= 0 && std::size_t(position) < Marked.size())
        Marked[std::size_t(position)] = 1;
}

QList<int> GroupingProxyModel::markedSourceRows(const std::vector<char>& Marked) const {
    QList<int> rows;
    for (std::size_t position = 0; position < Marked.size(); ++position)
        if (Marked[position])
            rows.append(m_inMemory ? m_root->order[position] : int(position));
    return rows;
}

QModelIndexList GroupingProxyModel::RowsInOrder() const {
    QModelIndexList rows;
    if (!sourceModel())
        return rows;
    const Node& node = *m_root;
    if (!grouped()) {
        const int count = rowCount();
        rows.reserve(count);
        for (int row = 0; row < count; ++row)
            rows.append(index(row, 0));
        return rows;
    }
    rows.reserve(qsizetype(node.groups.size() + node.order.size()));
    // Depth first: a group, then its child groups or its data rows.
    auto walk = [&](auto&& self, int group) -> void {
        rows.append(groupIndex(group));
        const Node::Group& current = node.groups[group];
        if (current.level + 1 < node.depth) {
            for (int child = 0; child < current.childCount; ++child)
                self(self, current.childFirst + child);
            return;
        }
        for (int position = current.first; position < current.end; ++position)
            rows.append(createIndex(position - current.first, 0, groupId(group)));
    };
    for (int group = 0; group < node.topCount; ++group)
        walk(walk, group);
    return rows;
}

// ---- QAbstractItemModel

QModelIndex GroupingProxyModel::index(int Row, int Column, const QModelIndex& Parent) const {
    if (Row < 0 || Column < 0 || Row >= rowCount(Parent) || Column >= columnCount(Parent))
        return {};
    if (!Parent.isValid())
        return createIndex(Row, Column, quintptr(0));
    return createIndex(Row, Column, groupId(groupOf(Parent)));
}

QModelIndex GroupingProxyModel::parent(const QModelIndex& Child) const {
    if (!Child.isValid() || Child.internalId() == 0)
        return {};
    const int group = groupOfId(Child.internalId());
    return groupIndex(group);
}

int GroupingProxyModel::rowCount(const QModelIndex& Parent) const {
    if (!sourceModel())
        return 0;
    if (!Parent.isValid()) {
        if (!m_inMemory)
            return sourceModel()->rowCount();
        return grouped() ? m_root->topCount : int(m_root->order.size());
    }
    if (Parent.model() != this || Parent.column() != 0)
        return 0;
    const int group = groupOf(Parent);
    if (group < 0)
        return 0;
    const Node::Group& node = m_root->groups[group];
    return node.level + 1 < m_root->depth ? node.childCount : node.end - node.first;
}

int GroupingProxyModel::columnCount(const QModelIndex&) const {
    return sourceModel() ? sourceModel()->columnCount() : 0;
}

bool GroupingProxyModel::hasChildren(const QModelIndex& Parent) const {
    if (!Parent.isValid() && sourceModel() && !m_inMemory)
        return sourceModel()->hasChildren();
    return rowCount(Parent) > 0 && columnCount(Parent) > 0;
}

QVariant GroupingProxyModel::data(const QModelIndex& Index, int Role) const {
    if (!Index.isValid() || !sourceModel())
        return {};
    const int group = groupOf(Index);
    if (group < 0)
        return mapToSource(Index).data(Role);
    if (Index.column() != 0 || Role != Qt::DisplayRole)
        return {};
    const Node::Group& node = m_root->groups[group];
    const int column = m_groupColumns[node.level];
    QString text =
        sourceModel()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString() +
        QStringLiteral(": ") +
        sourceModel()->index(m_root->order[node.first], column).data(Qt::DisplayRole).toString();
    if (m_countGroups)
        text += QStringLiteral(" (%1 Dokumente)").arg(node.end - node.first);
    return text;
}

bool GroupingProxyModel::setData(const QModelIndex& Index, const QVariant& Value, int Role) {
    if (!Index.isValid() || !sourceModel() || IsGroupRow(Index))
        return false;
    return sourceModel()->setData(mapToSource(Index), Value, Role);
}

QVariant GroupingProxyModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
    if (!sourceModel())
        return {};
    if (Orientation == Qt::Vertical && m_inMemory)
        return QAbstractItemModel::headerData(Section, Orientation, Role);
    return sourceModel()->headerData(Section, Orientation, Role);
}

Qt::ItemFlags GroupingProxyModel::flags(const QModelIndex& Index) const {
    if (!Index.isValid() || !sourceModel())
        return Qt::NoItemFlags;
    if (IsGroupRow(Index))
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    return sourceModel()->flags(mapToSource(Index));
}

bool GroupingProxyModel::canFetchMore(const QModelIndex& Parent) const {
    return !Parent.isValid() && sourceModel() && sourceModel()->canFetchMore({}) &&
           (m_inMemory || !m_fetchGate || m_fetchGate());
}

void GroupingProxyModel::FetchAll() {
    if (!sourceModel() || !sourceModel()->canFetchMore({}))
        return;
    if (!m_inMemory) {
        while (sourceModel()->canFetchMore({}))
            sourceModel()->fetchMore({});
        return;
    }
    fetchMore({});
}

void GroupingProxyModel::fetchMore(const QModelIndex& Parent) {
    if (Parent.isValid() || !sourceModel() || !sourceModel()->canFetchMore({}))
        return;
    if (!m_inMemory) {
        sourceModel()->fetchMore({});
        return;
    }
    // Rows in memory are all rows: fetched at once, built once.
    const bool resetting = m_resetting;
    if (!resetting)
        beginResetModel();
    m_resetting = true;
    m_fetchingAll = true;
    m_rowsChanged = true;
    while (sourceModel()->canFetchMore({}))
        sourceModel()->fetchMore({});
    m_fetchingAll = false;
    m_resetting = resetting;
    rebuild();
    if (!resetting)
        endResetModel();
}

QModelIndex GroupingProxyModel::mapToSource(const QModelIndex& ProxyIndex) const {
    if (!ProxyIndex.isValid() || !sourceModel() || ProxyIndex.model() != this)
        return {};
    if (!m_inMemory)
        return sourceModel()->index(ProxyIndex.row(), ProxyIndex.column());
    const int position = positionOf(ProxyIndex);
    if (position < 0)
        return {};
    return sourceModel()->index(m_root->order[position], ProxyIndex.column());
}

QModelIndex GroupingProxyModel::mapFromSource(const QModelIndex& SourceIndex) const {
    if (!SourceIndex.isValid() || SourceIndex.model() != sourceModel())
        return {};
    const QModelIndex row = IndexOfSourceRow(SourceIndex.row());
    return row.isValid() ? row.siblingAtColumn(SourceIndex.column()) : QModelIndex();
}

QModelIndex GroupingProxyModel::sibling(int Row, int Column, const QModelIndex& Index) const {
    if (!Index.isValid())
        return {};
    if (Row == Index.row() && Column == Index.column())
        return Index;
    return index(Row, Column, parent(Index));
}

QModelIndex GroupingProxyModel::buddy(const QModelIndex& Index) const {
    return Index;
}

// ---- The tree

bool GroupingProxyModel::grouped() const {
    return m_inMemory && m_root->depth > 0;
}

bool GroupingProxyModel::validColumn(int Column) const {
    return sourceModel() && Column >= 0 && Column < sourceModel()->columnCount();
}

int GroupingProxyModel::groupOf(const QModelIndex& Index) const {
    if (!Index.isValid() || Index.model() != this || !grouped())
        return -1;
    const Node& node = *m_root;
    if (Index.internalId() == 0)
        return Index.row();
    const Node::Group& parent = node.groups[groupOfId(Index.internalId())];
    if (parent.level + 1 >= node.depth)
        return -1;
    return parent.childFirst + Index.row();
}

int GroupingProxyModel::positionOf(const QModelIndex& Index) const {
    if (!Index.isValid() || Index.model() != this || !m_inMemory)
        return -1;
    if (Index.internalId() == 0)
        return grouped() ? -1 : Index.row();
    const Node::Group& parent = m_root->groups[groupOfId(Index.internalId())];
    if (parent.level + 1 < m_root->depth)
        return -1;
    return parent.first + Index.row();
}

QModelIndex GroupingProxyModel::groupIndex(int Group) const {
    if (Group < 0 || Group >= int(m_root->groups.size()))
        return {};
    const Node::Group& group = m_root->groups[Group];
    if (group.parent < 0)
        return createIndex(Group, 0, quintptr(0));
    const int row = Group - m_root->groups[group.parent].childFirst;
    return createIndex(row, 0, groupId(group.parent));
}

void GroupingProxyModel::resetAndRebuild() {
    beginResetModel();
    rebuild();
    endResetModel();
}

void GroupingProxyModel::rebuild() {
    auto node = std::make_unique<Node>();
    QAbstractItemModel* source = sourceModel();
    if (!source || !m_inMemory) {
        m_root = std::move(node);
        return;
    }
    // Columns that went away with a change of the source's columns.
    m_groupColumns.removeIf([this](int column) { return !validColumn(column); });
    m_sortKeys.removeIf([this](const SortKey& key) { return !validColumn(key.Column); });
    m_sumColumns.removeIf([this](int column) { return !validColumn(column); });

    const int rows = source->rowCount();
    const bool sameRows = !m_rowsChanged;
    m_rowsChanged = false;
    auto keyColumn = [&](int column) {
        std::shared_ptr<const KeyColumn>& values = node->keyColumns[column];
        const auto kept = m_root->keyColumns.find(column);
        if (sameRows && kept != m_root->keyColumns.end())
            values = kept->second;
        else
            values = std::make_shared<const KeyColumn>(*source, column, rows);
        return values;
    };
    // The grouping columns in their sort order, then the other sort keys.
    std::vector<SortColumn> keys;
    keys.reserve(m_groupColumns.size() + m_sortKeys.size());
    for (int column : std::as_const(m_groupColumns))
        keys.push_back({keyColumn(column), SortOrderOf(column) == Qt::DescendingOrder});
    for (const SortKey& key : std::as_const(m_sortKeys))
        if (!m_groupColumns.contains(key.Column))
            keys.push_back({keyColumn(key.Column), key.Order == Qt::DescendingOrder});

    node->order.resize(rows);
    for (int row = 0; row < rows; ++row)
        node->order[row] = row;
    sortRows(node->order, keys);
    node->position.resize(rows);
    for (int position = 0; position < rows; ++position)
        node->position[node->order[position]] = position;

    // Groups level by level: each group of a level split into runs of equal
    // values of the next grouping column.
    node->depth = rows > 0 ? int(m_groupColumns.size()) : 0;
    if (node->depth > 0) {
        auto split = [&node, &keys](int parent, int level, int first, int end) {
            const KeyColumn& key = *keys[level].values;
            int start = first;
            for (int position = first + 1; position <= end; ++position) {
                if (position < end &&
                    key.Compare(node->order[position - 1], node->order[position]) == 0)
                    continue;
                node->groups.push_back({parent, level, start, position, 0, 0});
                start = position;
            }
        };
        split(-1, 0, 0, rows);
        node->topCount = int(node->groups.size());
        int levelBegin = 0;
        for (int level = 1; level < node->depth; ++level) {
            const int levelEnd = int(node->groups.size());
            for (int group = levelBegin; group < levelEnd; ++group) {
                const int childFirst = int(node->groups.size());
                const Node::Group parent = node->groups[group];
                split(group, level, parent.first, parent.end);
                node->groups[group].childFirst = childFirst;
                node->groups[group].childCount = int(node->groups.size()) - childFirst;
            }
            levelBegin = levelEnd;
        }
        node->innermostBegin = levelBegin;
    }
    if (sameRows) {
        node->sums = std::move(m_root->sums);
        m_root = std::move(node);
        return;
    }
    m_root = std::move(node);
    buildSums();
}

void GroupingProxyModel::buildSums() {
    Node& node = *m_root;
    node.sums.clear();
    QAbstractItemModel* source = sourceModel();
    if (!source || !m_inMemory)
        return;
    const int rows = int(node.order.size());
    for (int column : std::as_const(m_sumColumns)) {
        Node::Sum sum;
        sum.column = column;
        sum.integers.assign(rows, 0);
        sum.reals.assign(rows, 0);
        sum.isReal.assign(rows, 0);
        for (int row = 0; row < rows; ++row)
            node.addValue(sum, row, source->index(row, column).data(Qt::EditRole));
        node.sums.push_back(std::move(sum));
    }
}

void GroupingProxyModel::emitGroupCaptionsChanged() {
    if (!grouped())
        return;
    const Node& node = *m_root;
    const QList<int> roles{Qt::DisplayRole};
    if (node.topCount > 0)
        Q_EMIT dataChanged(groupIndex(0), groupIndex(node.topCount - 1), roles);
    for (int group = 0; group < node.innermostBegin; ++group) {
        const Node::Group& parent = node.groups[group];
        if (parent.childCount > 0)
            Q_EMIT dataChanged(groupIndex(parent.childFirst),
                               groupIndex(parent.childFirst + parent.childCount - 1), roles);
    }
}

void GroupingProxyModel::emitAllRowsChanged(int Left, int Right, const QList<int>& Roles) {
    const Node& node = *m_root;
    if (!grouped()) {
        if (!node.order.empty())
            Q_EMIT dataChanged(index(0, Left), index(int(node.order.size()) - 1, Right), Roles);
        return;
    }
    // Each run of data rows under its innermost group, then the captions.
    for (int group = node.innermostBegin; group < int(node.groups.size()); ++group) {
        const Node::Group& current = node.groups[group];
        Q_EMIT dataChanged(createIndex(0, Left, groupId(group)),
                           createIndex(current.end - current.first - 1, Right, groupId(group)),
                           Roles);
    }
    emitGroupCaptionsChanged();
}

// ---- Source signals

void GroupingProxyModel::sourceAboutToChange() {
    m_rowsChanged = true;
    if (m_resetting)
        return;
    m_resetting = true;
    beginResetModel();
}

void GroupingProxyModel::sourceChanged() {
    if (m_fetchingAll)
        return;
    rebuild();
    if (!m_resetting)
        return;
    m_resetting = false;
    endResetModel();
}

void GroupingProxyModel::sourceLayoutAboutToBeChanged() {
    if (m_inMemory) {
        sourceAboutToChange();
        return;
    }
    Q_EMIT layoutAboutToBeChanged();
    m_layoutProxyIndexes = persistentIndexList();
    m_layoutSourceIndexes.clear();
    for (const QModelIndex& index : std::as_const(m_layoutProxyIndexes))
        m_layoutSourceIndexes.append(mapToSource(index));
}

void GroupingProxyModel::sourceLayoutChanged() {
    if (m_inMemory) {
        sourceChanged();
        return;
    }
    QModelIndexList moved;
    moved.reserve(m_layoutSourceIndexes.size());
    for (const QPersistentModelIndex& index : std::as_const(m_layoutSourceIndexes))
        moved.append(mapFromSource(index));
    changePersistentIndexList(m_layoutProxyIndexes, moved);
    m_layoutProxyIndexes.clear();
    m_layoutSourceIndexes.clear();
    Q_EMIT layoutChanged();
}

void GroupingProxyModel::sourceDataChanged(const QModelIndex& TopLeft,
                                           const QModelIndex& BottomRight,
                                           const QList<int>& Roles) {
    if (!TopLeft.isValid() || TopLeft.parent().isValid())
        return;
    if (!m_inMemory) {
        Q_EMIT dataChanged(index(TopLeft.row(), TopLeft.column()),
                           index(BottomRight.row(), BottomRight.column()), Roles);
        return;
    }
    Node& node = *m_root;
    const int rows = int(node.order.size());
    const int last = std::min(BottomRight.row(), rows - 1);
    if (last < TopLeft.row())
        return;
    const bool values =
        Roles.isEmpty() || Roles.contains(Qt::EditRole) || Roles.contains(Qt::DisplayRole);
    if (values)
        for (int column = TopLeft.column(); column <= BottomRight.column(); ++column)
            node.keyColumns.erase(column);
    for (Node::Sum& sum : node.sums) {
        if (!values || sum.column < TopLeft.column() || sum.column > BottomRight.column())
            continue;
        for (int row = TopLeft.row(); row <= last; ++row) {
            node.removeValue(sum, row);
            node.addValue(sum, row, sourceModel()->index(row, sum.column).data(Qt::EditRole));
        }
    }
    if (last - TopLeft.row() >= ManyRows) {
        emitAllRowsChanged(TopLeft.column(), BottomRight.column(), Roles);
        return;
    }
    for (int row = TopLeft.row(); row <= last; ++row) {
        const QModelIndex proxy = IndexOfSourceRow(row);
        Q_EMIT dataChanged(proxy.siblingAtColumn(TopLeft.column()),
                           proxy.siblingAtColumn(BottomRight.column()), Roles);
        // A group's caption shows the value of its first row.
        if (!grouped())
            continue;
        const int position = node.position[row];
        for (int group = groupOfId(proxy.internalId());
             group >= 0 && node.groups[group].first == position;
             group = node.groups[group].parent) {
            const int column = m_groupColumns[node.groups[group].level];
            if (column < TopLeft.column() || column > BottomRight.column())
                continue;
            const QModelIndex caption = groupIndex(group);
            Q_EMIT dataChanged(caption, caption, Roles);
        }
    }
}
