#pragma once

#include "platform/paradox/ParadoxTable.h"

#include <QByteArray>
#include <QFile>

#include "platform/paradox/PxlibApi.h"

// A table read through pxlib, without its blob file support: the ".mb" file is
// mapped and read by readMemoBlobValue (pxlib 0.6.8 aborts when it opens one
// for reading). pxlib reads the ".db" file from a mapping too: through stdio
// every record costs it several seeks, each a system call.
class PxlibTable final : public ParadoxTable {
public:
    PxlibTable(const QString& dbFile, const QString& mbFile);
    ~PxlibTable() override;
    PxlibTable(const PxlibTable&) = delete;
    PxlibTable& operator=(const PxlibTable&) = delete;

    int RecordCount() const override { return m_recordCount; }
    const QList<ParadoxColumn>& Columns() const override { return m_columns; }
    QString Damage() const override { return m_damage; }
    ParadoxRecord Record(int Index) const override;

    // pxlib's messages go here instead of to stderr.
    void noteLibraryError(const char* message) { m_lastError = QString::fromLocal8Bit(message); }
    // pxlib's stream functions on the mapped ".db" file; a read past its end
    // gives zeros for the missing bytes.
    size_t readMapped(pxstream_t* stream, size_t size, void* buffer);
    int seekMapped(pxstream_t* stream, long offset, int whence);
    long tellMapped(pxstream_t* stream);

private:
    struct Field {
        int Type = 0;
        int Offset = 0;
        int Length = 0;
    };

    QVariant fieldValue(const Field& field, char* data, QString& error) const;

    pxdoc_t* m_doc = nullptr;
    QString m_fileName;
    int m_recordCount = 0;
    QString m_damage;
    int m_codePage = 0;
    QList<ParadoxColumn> m_columns;
    QList<Field> m_fields;
    QFile m_dbFile;
    QByteArrayView m_dbBytes;
    qint64 m_dbPosition = 0;
    mutable bool m_readPastEnd = false;
    size_t (*m_fileRead)(pxdoc_t*, pxstream_t*, size_t, void*) = nullptr;
    int (*m_fileSeek)(pxdoc_t*, pxstream_t*, long, int) = nullptr;
    long (*m_fileTell)(pxdoc_t*, pxstream_t*) = nullptr;
    QFile m_mbFile;
    QByteArrayView m_mbBytes;
    mutable QByteArray m_record;
    mutable QString m_lastError;
};
