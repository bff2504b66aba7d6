#include "platform/core/DesktopEntry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>

namespace {

bool needsExecQuotes(const QString& argument) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    if (argument.isEmpty())
        return true;
    for (const QChar c : argument) {
        if (reserved.contains(c))
            return true;
    }
    return false;
}

// The id of a file below an "applications" folder: its relative path with "/"
// turned into "-".
QString desktopIdOf(const QDir& applications, const QString& filePath) {
    return applications.relativeFilePath(filePath).replace(QLatin1Char('/'), QLatin1Char('-'));
}

QString findInApplicationsFolder(const QString& folder, const QString& desktopId) {
    const QDir applications(folder);
    const QString direct = applications.filePath(desktopId);
    if (QFileInfo(direct).isFile())
        return direct;
    QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (desktopIdOf(applications, file) == desktopId)
            return file;
    }
    return {};
}

} // namespace

void DesktopEntryWriter::beginGroup(const QString& group) {
    if (!m_text.isEmpty())
        m_text += QLatin1Char('\n');
    m_text += QLatin1Char('[') + group + QStringLiteral("]\n");
}

void DesktopEntryWriter::setString(const QString& key, const QString& value) {
    setRaw(key, escapeDesktopString(value));
}

void DesktopEntryWriter::setExec(const QStringList& arguments, const QString& fieldCode) {
    QStringList parts;
    for (const QString& argument : arguments)
        parts << quoteDesktopExecArgument(argument);
    if (!fieldCode.isEmpty())
        parts << fieldCode;
    // The string escapes apply on top of the quoting (a literal backslash in a
    // quoted argument ends up as four).
    setRaw(QStringLiteral("Exec"), escapeDesktopString(parts.join(QLatin1Char(' '))));
}

void DesktopEntryWriter::setRaw(const QString& key, const QString& value) {
    m_text += key + QLatin1Char('=') + value + QLatin1Char('\n');
}

bool DesktopEntryWriter::save(const QString& filePath) const {
    if (!QDir().mkpath(QFileInfo(filePath).absolutePath()))
        return false;
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(m_text.toUtf8());
    return file.commit();
}

QString quoteDesktopExecArgument(const QString& argument) {
    QString escaped = argument;
    escaped.replace(QLatin1Char('%'), QStringLiteral("%%"));
    if (!needsExecQuotes(argument))
        return escaped;
    QString quoted = QStringLiteral("\"");
    for (const QChar c : std::as_const(escaped)) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    return quoted + QLatin1Char('"');
}

QString escapeDesktopString(const QString& value) {
    QString escaped;
    escaped.reserve(value.size());
    for (const QChar c : value) {
        if (c == QLatin1Char('\\'))
            escaped += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            escaped += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            escaped += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            escaped += QStringLiteral("\\r");
        else
            escaped += c;
    }
    return escaped;
}

QString findDesktopFile(const QString& desktopId) {
    if (desktopId.isEmpty() || desktopId.contains(QLatin1Char('/')))
        return {};
    const QStringList dataFolders =
        QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    for (const QString& dataFolder : dataFolders) {
        const QString file =
            findInApplicationsFolder(dataFolder + QStringLiteral("/applications"), desktopId);
        if (!file.isEmpty())
            return file;
    }
    return {};
}

QString readDesktopEntryValue(const QString& filePath, const QString& key, const QString& group) {
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    const QString header = QLatin1Char('[') + group + QLatin1Char(']');
    bool inGroup = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == header;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (inGroup && equals > 0 && line.left(equals).trimmed() == key)
            return line.mid(equals + 1).trimmed();
    }
    return {};
}
