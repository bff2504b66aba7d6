#pragma once

#include "mainwindow/preview/ThumbnailCache.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QString>

// Thumbnails of the desktop's cache written the way file managers write
// them, for the tests of the lookup and of the preview frame.
namespace vxtest {

enum class ThumbState { None, Valid, Stale, NoTime };

namespace detail {

inline quint32 Crc32(const QByteArray& Bytes) {
    quint32 Crc = 0xffffffffu;
    for (const char Byte : Bytes) {
        Crc ^= quint8(Byte);
        for (int Bit = 0; Bit < 8; ++Bit)
            Crc = (Crc >> 1) ^ (0xedb88320u & (0u - (Crc & 1u)));
    }
    return ~Crc;
}

inline QByteArray BigEndian(quint32 Value) {
    QByteArray Bytes(4, '\0');
    for (int I = 0; I < 4; ++I)
        Bytes[I] = char((Value >> (24 - 8 * I)) & 0xff);
    return Bytes;
}

// A PNG tEXt chunk.
inline QByteArray TextChunk(const QByteArray& Key, const QByteArray& Value) {
    const QByteArray Body = QByteArray("tEXt") + Key + '\0' + Value;
    return BigEndian(quint32(Body.size() - 4)) + Body + BigEndian(Crc32(Body));
}

} // namespace detail

// Writes Document's thumbnail into $XDG_CACHE_HOME/thumbnails/<Size>
// ("large" or "normal"), filled with Colour; Stale gives it a modification
// time one second off, NoTime none. The thumbnail's path; empty for None or
// when it cannot be written.
inline QString WriteThumbnail(const QString& Size, const QString& Document, ThumbState State,
                              QColor Colour) {
    if (State == ThumbState::None)
        return {};
    const QString Uri = ThumbnailCache::FileUri(Document);
    const QString Folder =
        QFile::decodeName(qgetenv("XDG_CACHE_HOME")) + QStringLiteral("/thumbnails/") + Size;
    QDir().mkpath(Folder);
    const QString Path =
        Folder + QLatin1Char('/') +
        QString::fromLatin1(
            QCryptographicHash::hash(Uri.toUtf8(), QCryptographicHash::Md5).toHex()) +
        QStringLiteral(".png");
    QImage Picture(Size == QLatin1String("large") ? 256 : 128, 64, QImage::Format_RGB32);
    Picture.fill(Colour);
    // Text chunks by hand: QImageWriter cannot write a key holding ":".
    QByteArray Text = detail::TextChunk("Thumb::URI", Uri.toUtf8());
    const qint64 Modified = QFileInfo(Document).lastModified().toSecsSinceEpoch();
    if (State == ThumbState::Valid)
        Text += detail::TextChunk("Thumb::MTime", QByteArray::number(Modified));
    else if (State == ThumbState::Stale)
        Text += detail::TextChunk("Thumb::MTime", QByteArray::number(Modified - 1));
    QByteArray Bytes;
    QBuffer Buffer(&Bytes);
    if (!Buffer.open(QIODevice::WriteOnly) || !Picture.save(&Buffer, "png"))
        return {};
    Bytes.insert(33, Text); // after the signature and the header chunk
    QFile File(Path);
    if (!File.open(QIODevice::WriteOnly) || File.write(Bytes) != Bytes.size())
        return {};
    return Path;
}

} // namespace vxtest
