/*
 * Moves whole texts between files and strings and extracts values from ini sections. Saving turns
 * the text into its final bytes in memory before the file system is touched, then either replaces
 * the target through a temporary file or creates it exclusively. A failed write on either path
 * ends in ETextFileError, whereas reading reports failure by its return value.
 */
#include "foundation/files/TextFiles.h"

#include "foundation/files/FileDescriptor.h"
#include "foundation/files/PathParts.h"
#include "foundation/program/ProgramTexts.h"
#include "platform/core/IniFile.h"
#include "platform/core/LegacyText.h"
#include "platform/core/SharedFolderFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

[[noreturn]] void raiseCannotWrite(const QString& fileName) {
    throw ETextFileError(formatText(rsCannotWriteTo, {fileName}));
}

// Creates the file only when none of that name exists, checked and created in
// one step, so that two writers never share a name.
void writeNewFile(const QByteArray& bytes, const QString& fileName) {
    const QByteArray path = QFile::encodeName(nativeFormOf(fileName));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        // errno has to be read here, before another system call can change it.
        if (errno == EEXIST)
            throw ETextFileError(formatText(rsAlreadyExists, {fileName}));
        raiseCannotWrite(fileName);
    }
    const bool written = writeAll(fd, bytes);
    // close stands first so that it runs even after a failed write; it can also report a write
    // error that surfaced late. The partial file is then removed, which frees the name for another
    // try.
    if (::close(fd) != 0 || !written) {
        ::unlink(path.constData());
        raiseCannotWrite(fileName);
    }
    shareWithFolderGroup(nativeFormOf(fileName));
}

void replaceFile(const QByteArray& bytes, const QString& fileName) {
    const QString path = nativeFormOf(fileName);
    // Asked before the commit, because afterwards the path exists in both cases.
    const bool isNew = !QFileInfo::exists(path);
    QSaveFile file(path);
    // A failed open or short write skips the commit, and QSaveFile then drops its temporary file
    // and leaves the old one in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        raiseCannotWrite(fileName);
    if (isNew)
        shareWithFolderGroup(path);
}

} // namespace

void ReadIniSectionValues(const IniFile& ini, const QString& section, QStringList& list,
                          bool sorted) {
    list.clear();
    for (const QString& line : ini.sectionValues(section))
        list.append(line.mid(line.indexOf(u'=') + 1));
    if (sorted)
        list.sort(Qt::CaseInsensitive);
}

bool ReadFileToString(const QString& fileName, QString& text) {
    QFile file(nativeFormOf(fileName));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    // A failed read also ends here with no bytes; text keeps its former value.
    if (bytes.isEmpty())
        return false;
    text = decodeLegacyText(bytes).text;
    return true;
}

QStringList textLines(const QString& text) {
    QString lines = text;
    // Pairs go first; otherwise the next replacement would turn each CR LF into two breaks.
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Only one break is dropped: "a\n\n" gives "a" and an empty line, while "\n" alone gives no
    // lines.
    if (lines.endsWith(QLatin1Char('\n')))
        lines.chop(1);
    return lines.isEmpty() ? QStringList() : lines.split(QLatin1Char('\n'));
}

QString textWithCrLfLines(const QString& text) {
    QString result;
    result.reserve(text.size() + text.size() / 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            result += QLatin1String("\r\n");
            // Skips the LF of a pair, which has already been written as one break.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            result += c;
        }
    }
    if (!text.isEmpty() && !result.endsWith(QLatin1String("\r\n")))
        result += QLatin1String("\r\n");
    return result;
}

void SaveTextToFile(const QString& text, const QString& fileName, bool overwrite,
                    LegacyEncoding encoding, bool withBom) {
    const QByteArray bytes = encodeLegacyText(textWithCrLfLines(text), encoding, withBom);
    if (overwrite)
        replaceFile(bytes, fileName);
    else
        writeNewFile(bytes, fileName);
}
