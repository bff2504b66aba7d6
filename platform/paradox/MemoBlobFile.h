#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// A memo or BLOb value of a Paradox record. The field's bytes in the record
// start with the value's leading part; its last 10 bytes point into the
// table's ".mb" file: 4 bytes offset (the low byte the slot in a sub-allocated
// block, 0xFF for a block of its own), 4 bytes length, 2 bytes modification
// number, all little-endian. A value that fits in front of the pointer is not
// in the ".mb" file at all.
//
// The ".mb" file is read in blocks of 4 KB: a block of type 2 holds one value
// after a 9-byte header (type, block count, length, modification number); a
// block of type 3 holds up to 64 small values, found through a table of 5-byte
// slots after its 12-byte header (offset / 16, length / 16 rounded up,
// modification number, length % 16 or 16).
struct MemoBlobValue {
    QByteArray data;
    bool isNull = true;
    // Why the value cannot be read (German); empty when it could.
    QString error;
};

// The value of one field. field is the field's bytes in the record, blobFile
// the whole ".mb" file (empty when the table has none). Every offset and length
// is checked against both: a pointer that does not fit gives an error, never a
// read outside the bytes given. A zero length is a null value.
MemoBlobValue readMemoBlobValue(QByteArrayView field, QByteArrayView blobFile);
