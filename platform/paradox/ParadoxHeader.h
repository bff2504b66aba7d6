#pragma once

#include <QByteArrayView>
#include <QString>

// What a ".db" file's header claims, checked against the file before pxlib
// sees it: pxlib trusts every field of the header, and one wrong byte made it
// divide by zero, read memory it never filled or walk blocks without end. A
// file pxlib would take in a way of its own (an unknown version, an index
// file, an encrypted table) is refused too.
struct ParadoxHeaderCheck {
    // Why the table cannot be read; empty when the header and the chain of
    // data blocks are sound.
    QString Error;
    // The record count the header gives, and the records its chain of data
    // blocks holds (followed from the first block, each block once, only
    // blocks that begin inside the file).
    qint64 ClaimedRecords = 0;
    qint64 RecordsInBlocks = 0;
};

// FileName names the table in the messages.
ParadoxHeaderCheck checkParadoxHeader(QByteArrayView File, const QString& FileName);
