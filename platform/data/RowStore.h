#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QTime>
#include <QVariant>
#include <QVariantList>

#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The rows of a data set's cache in one byte arena: a row is its values one
// after the other, each a type tag and a compact payload (integers as
// varints, date-times as day and milliseconds, text as Latin-1 where it fits,
// else UTF-16, a GUID in braces as its 16 bytes). A million rows of a
// document grid would need several hundred megabytes as lists of QVariants.
//
// A value comes back as the QVariant that went in: the same type and value,
// null (an invalid QVariant) as null. A changed row is written anew at the end
// of the arena and its offset replaced; the space of replaced and erased rows
// is reclaimed once it outweighs the rest.
class RowStore {
public:
    // The bytes of the row being written.
    class Buffer {
    public:
        void clear() { m_size = 0; }
        void truncate(qsizetype size) { m_size = size; }
        qsizetype size() const { return m_size; }
        const char* data() const { return m_data.get(); }
        void append(char byte) { *grow(1) = byte; }
        void append(const char* bytes, qsizetype count) {
            if (count > 0)
                std::memcpy(grow(count), bytes, size_t(count));
        }
        // Room for count more bytes, which then count as written.
        char* grow(qsizetype count) {
            if (m_size + count > m_capacity)
                reserve(m_size + count);
            char* end = m_data.get() + m_size;
            m_size += count;
            return end;
        }

    private:
        void reserve(qsizetype wanted);
        std::unique_ptr<char[]> m_data;
        qsizetype m_size = 0;
        qsizetype m_capacity = 0;
    };

    // Builds one row value by value, straight from a driver's values; every
    // row has the store's number of columns.
    class RowWriter {
    public:
        void addNull();
        void addInt(qint64 value, bool large); // large: a qlonglong, else an int
        void addDouble(double value);
        void addDateTime(QDate date, QTime time); // a local date-time; date and time valid
        void addString(const QString& text);
        void addLatin1(const char* text, qsizetype length); // a non-null string
        void addVariant(const QVariant& value);

    private:
        friend class RowStore;
        explicit RowWriter(RowStore& store)
            : m_store(store)
            , m_arena(store.m_scratch) {}
        void writeString(const QString& text);
        bool writeGuid(const QString& text);
        void intern(qsizetype start);
        RowStore& m_store;
        Buffer& m_arena;
        int m_column = 0;
    };

    explicit RowStore(int columns = 0);

    int columnCount() const { return m_columns; }
    void reset(int columns); // empties the store
    void clear();
    void shrinkToFit();

    int size() const { return int(m_offsets.size()); }
    bool empty() const { return m_offsets.empty(); }

    QVariant value(int row, int column) const;
    QVariantList row(int row) const;

    void append(const QVariantList& values); // missing values are null
    // A row written value by value: columnCount() calls of the writer's add
    // functions between beginRow and endRow.
    RowWriter beginRow();
    void endRow();
    void insert(int row, const QVariantList& values);
    void replace(int row, const QVariantList& values);
    void erase(int row);

    // The bytes of the rows held, dropped ones among them, for measurements.
    qsizetype arenaBytes() const { return m_bytes; }

private:
    quint64 encode(const QVariantList& values);
    quint64 store();
    const char* rowData(int row) const;
    const char* skipTo(int row, int column) const;
    qsizetype rowBytes(int row) const;
    void compactIfWasteful();
    struct Chunk;
    static void fitChunk(Chunk& chunk);

    int m_columns = 0;
    // Texts that repeat in a column (projects, states, types, users) are
    // stored once there and referred to by number, while the column has few
    // of them.
    struct Dictionary {
        std::deque<std::string> entries; // encoded values
        std::unordered_map<std::string_view, quint32> index;
        bool full = false;
    };
    Dictionary* dictionaryFor(int column);
    const Dictionary* dictionaryAt(int column) const;
    std::vector<Dictionary> m_dictionaries;

    struct FreeChunk {
        void operator()(char* data) const;
    };
    using ChunkData = std::unique_ptr<char, FreeChunk>;
    struct Chunk {
        ChunkData data;
        qsizetype size = 0;
        qsizetype capacity = 0;
    };
    std::vector<Chunk> m_chunks;
    std::vector<quint64> m_offsets; // chunk index << 32 | position in the chunk
    Buffer m_scratch;               // the row being written
    qsizetype m_bytes = 0;          // bytes in the chunks
    qsizetype m_waste = 0;          // bytes of replaced and erased rows
};
