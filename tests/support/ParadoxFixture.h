#pragma once

// Paradox tables written at test time through pxlib's writer, as a version-5
// archive folder holds them: <folder>/<NAME>.db and, when the table has memo or
// BLOb fields, <NAME>.mb padded to whole 4 KB blocks. Text is encoded here in
// the table's code page (pxlib's own recoding is not used).

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

// pxlib's header declares its functions without C linkage.
extern "C" {
#include <paradox.h>
}

namespace vxtest {

// A field: pxlib's type constant (pxfAlpha, pxfShort, pxfLong, pxfAutoInc,
// pxfNumber, pxfCurrency, pxfBCD, pxfLogical, pxfDate, pxfTime, pxfTimestamp,
// pxfMemoBLOb, pxfFmtMemoBLOb, pxfBLOb, pxfOLE, pxfGraphic, pxfBytes) and its
// length in bytes. Length 0 takes the type's own size; alpha and bytes fields
// need one, memo and BLOb fields default to 10 + 10 (a 10-byte leading part in
// the record before the pointer). decimals: the digits after the point of a BCD
// field.
struct ParadoxField {
    QByteArray name;
    char type = pxfAlpha;
    int length = 0;
    int decimals = 2;
};

// The value of a field of each type in a row (a null QVariant leaves the field
// empty): QString for alpha, memo and formatted memo (encoded in the table's
// code page; a QByteArray is taken as it is), QByteArray for BLOb, OLE, graphic
// and bytes, int for short, long and autoinc, double for number, currency and
// BCD, bool for logical, QDate, QTime and QDateTime for date, time and
// timestamp.
struct ParadoxTableContent {
    QString name; // the file name without ".db", e.g. "DOCUMENT"
    QList<ParadoxField> fields;
    QList<QVariantList> rows;
    int codePage = 1252;
};

// Writes the table into folder (made when missing); false, with a warning that
// says why, when pxlib refuses it.
bool writeParadoxTable(const QString& folder, const ParadoxTableContent& table);

// The same, a row at a time, for large tables (the benchmark writes a million
// rows): the buffers of a row are kept for the next.
class ParadoxTableWriter {
public:
    ParadoxTableWriter(const QString& folder, const QString& name,
                       const QList<ParadoxField>& fields, int codePage = 1252);
    ~ParadoxTableWriter(); // finishes
    ParadoxTableWriter(const ParadoxTableWriter&) = delete;
    ParadoxTableWriter& operator=(const ParadoxTableWriter&) = delete;

    bool addRow(const QVariantList& values);
    // Closes the files and pads the ".mb" file; false when any step failed.
    bool finish();
    // Why the last step failed; empty while all went well.
    QString error() const;

    // What pxlib's callbacks reach through their user data.
    struct State;

private:
    std::unique_ptr<State> m_state;
};

// The bytes of text in a Windows code page (1252 and 850 by our own tables,
// others through iconv), as the generator stores them.
QByteArray paradoxTextBytes(const QString& text, int codePage);

} // namespace vxtest
