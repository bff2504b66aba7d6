#pragma once

#include "tests/support/TestFixtures.h"

#include <QByteArray>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <lz4.h>

namespace vxtest {

// Bytes as Firefox stores its session: "mozLz40\0", the size as 32-bit
// little endian, one LZ4 block.
inline QByteArray mozLz4Of(const QByteArray& content) {
    QByteArray block(LZ4_compressBound(int(content.size())), Qt::Uninitialized);
    const int packed = LZ4_compress_default(content.constData(), block.data(), int(content.size()),
                                            int(block.size()));
    if (packed <= 0)
        return {};
    const quint32 size = quint32(content.size());
    QByteArray file("mozLz40", 8);
    for (int shift = 0; shift < 32; shift += 8)
        file.append(char((size >> shift) & 0xFF));
    return file + block.left(packed);
}

// A tab whose history holds the addresses (title "Seite <address>" unless
// given with "address|title"); Index counts from 1, 0 leaves it out.
inline QJsonObject sessionTab(const QStringList& entries, int index = 0) {
    QJsonArray history;
    for (const QString& entry : entries) {
        const QString url = entry.section(QLatin1Char('|'), 0, 0);
        const QString title = entry.contains(QLatin1Char('|')) ? entry.section(QLatin1Char('|'), 1)
                                                               : QStringLiteral("Seite ") + url;
        history.append(QJsonObject{{QStringLiteral("url"), url}, {QStringLiteral("title"), title}});
    }
    QJsonObject tab{{QStringLiteral("entries"), history}};
    if (index > 0)
        tab.insert(QStringLiteral("index"), index);
    return tab;
}

inline QJsonObject sessionWindow(const QJsonArray& tabs, int selected) {
    return {{QStringLiteral("tabs"), tabs}, {QStringLiteral("selected"), selected}};
}

// The running browser's session file of a profile folder.
inline bool writeSession(const QString& profileFolder, const QJsonArray& windows) {
    const QByteArray json =
        QJsonDocument(QJsonObject{{QStringLiteral("version"),
                                   QJsonArray{QStringLiteral("sessionrestore"), 1}},
                                  {QStringLiteral("windows"), windows}})
            .toJson(QJsonDocument::Compact);
    return writeFile(
        QDir(profileFolder).filePath(QStringLiteral("sessionstore-backups/recovery.jsonlz4")),
        mozLz4Of(json));
}

} // namespace vxtest
