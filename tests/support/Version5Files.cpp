#include "tests/support/Version5Files.h"

#include "platform/core/LegacyText.h"
#include "tests/support/TestFixtures.h"

#include <QDir>

namespace vxtest {

void writeVersion5Lines(const QString& path, const QStringList& lines) {
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    bool lossless = false;
    const QByteArray bytes = encodeWindows1252(text, &lossless);
    if (!lossless)
        qFatal("text for %s does not fit Windows-1252", qPrintable(path));
    if (!writeFile(path, bytes))
        qFatal("cannot write %s", qPrintable(path));
}

void writeVersion5FieldFile(const QString& folder, const QList<Version5FieldSection>& sections,
                            const QString& fileName) {
    QStringList lines;
    for (const Version5FieldSection& section : sections) {
        lines << u'[' + section.name + u']';
        lines << section.keys;
        lines << QString();
    }
    writeVersion5Lines(QDir(folder).filePath(fileName), lines);
}

void writeVersion5RequiredFields(const QString& folder, const QStringList& fieldNames,
                                 const QString& fileName) {
    writeVersion5Lines(QDir(folder).filePath(fileName), fieldNames);
}

void writeVersion5PickList(const QString& folder, const QString& fileName,
                           const QStringList& entries) {
    writeVersion5Lines(QDir(folder).filePath(fileName), entries);
}

void writeVersion5Layout(const QString& folder, const QStringList& lines, const QString& fileName) {
    writeVersion5Lines(QDir(folder).filePath(fileName), lines);
}

} // namespace vxtest
