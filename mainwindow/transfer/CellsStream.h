#pragma once

#include "mainwindow/transfer/TransferCells.h"

#include <QByteArray>
#include <QByteArrayView>

#include <memory>

// The program's own format: a table of cells as the class library streams its
// component TtaoCellsWrapper ("TPF0", class name, ColCount, RowCount, Guid,
// the font where it differs from the default, "Cells" as 16-byte variant
// records, "Alignments", "Widths", "Titles", two zero bytes). Integers take
// the smallest of the 1-, 2- and 4-byte forms; strings are UTF-8.
//
// The font goes as the class library writes fonts: "Font.Charset" (integer),
// "Font.Color" (colour identifier such as "clRed", else integer),
// "Font.Height" (integer, negative pixels at 96 dpi), "Font.Name" (string),
// "Font.Pitch" (identifier fpDefault, fpVariable or fpFixed) and "Font.Style"
// (set of fsBold, fsItalic, fsUnderline, fsStrikeOut), each only where it
// differs from a default QFont. Our cells keep no font colour or character
// set: those two are read and checked, not kept.
//
// Cell values: unassigned (0), null (1), 16-bit (2), int (3), float (4),
// double (5), currency (6, read as double), date (7, days since 1899-12-30),
// Boolean (11), the 8-, 16-, 32- and 64-bit integer types (16-20) and strings
// (0x0100). Read back as QVariant: int for types 2, 3, 16, 17, 18; qint64 for
// 19 and 20; double for 4, 5, 6; QDateTime (local) for 7; bool; QString.

// Writes Cells; a TtaoColumnarCells or TtaoHeadedCells is written as such.
QByteArray WriteCellsStream(const TtaoCells& Cells);

// Reads a stream that may come from another program: anything but a
// TtaoCellsWrapper with the known properties, and every count or length that
// the remaining bytes cannot hold, raise ETaoStreamError before anything is
// allocated for it. Bytes after the stream's end are ignored.
std::shared_ptr<TtaoCells> ReadCellsStream(QByteArrayView Bytes);
