/*
 * Reshapes a macro's value as its format text says: parts of paths, cut or padded characters,
 * quoting, dates and times, code pages, network paths. FormatMacroValue answers empty input itself
 * and passes the rest to formatted, which picks a helper by the lowered format name but hands over
 * the format as written, since extensions, separators and fill characters keep their case. The
 * path helpers build on lastDelimiter, so "/" and "\" both count. Unusable arguments raise
 * EMacroConvertError, except in dirpart, which reports them and goes on; an unknown format returns
 * the value unchanged.
 */
#include "doctypes/macros/MacroFormats.h"

#include "foundation/files/FileNameChecks.h"
#include "foundation/files/PathParts.h"
#include "foundation/files/SameFile.h"
#include "foundation/program/ErrorLog.h"
#include "platform/core/LegacyText.h"
#include "platform/core/MountTable.h"
#include "platform/core/NativePath.h"

#include <QDate>
#include <QFileInfo>
#include <QStringList>
#include <QTime>

#include <algorithm>
#include <optional>

namespace {

// "MM" is the month and "mm" the minutes, so letter case matters. The same patterns serve for
// reading and writing.
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");
const QString kTimeFormat = QStringLiteral("hh:mm:ss");

bool isSeparator(QChar c) {
    return c == u'/' || c == u'\\';
}

bool hasDriveLetter(const QString& value) {
    if (value.size() < 2 || value.at(1) != u':')
        return false;
    const char16_t letter = value.at(0).toLower().unicode();
    return letter >= u'a' && letter <= u'z';
}

// The last "/" or "\", else the colon of a leading drive ("C:Brief.doc"); -1 without either.
qsizetype lastDelimiter(const QString& value) {
    for (qsizetype i = value.size() - 1; i >= 0; --i) {
        if (isSeparator(value.at(i)))
            return i;
    }
    return hasDriveLetter(value) ? 1 : -1;
}

// Where the extension's point stands in the file-name part, -1 without one.
qsizetype extensionStart(const QString& value) {
    // A point in a folder's name does not count: in "C:\a.b\file" it stands at 4, before the
    // separator at 6. In ".profile" the point at 0 does count, so that name without its extension
    // is empty.
    const qsizetype dot = value.lastIndexOf(u'.');
    return dot > lastDelimiter(value) ? dot : -1;
}

// "/" only for a value that has it and no "\"; mixed values and values without a separator get
// "\".
QString ownSeparator(const QString& value) {
    return value.contains(u'/') && !value.contains(u'\\') ? QStringLiteral("/")
                                                          : QStringLiteral("\\");
}

QString fileName(const QString& value) {
    return value.mid(lastDelimiter(value) + 1);
}

QString withoutExtension(const QString& value) {
    const qsizetype dot = extensionStart(value);
    return dot < 0 ? value : value.left(dot);
}

// The folder without its trailing separator, except where that separator is the
// root ("C:\", "/").
QString folderOf(const QString& value) {
    const qsizetype delimiter = lastDelimiter(value);
    // "C:\a\b.doc" gives "C:\a". For "C:\b.doc" the character before the separator is ":", so the
    // separator stays: "C:" alone would mean the drive's current folder.
    if (delimiter > 0 && isSeparator(value.at(delimiter))) {
        const QChar before = value.at(delimiter - 1);
        if (!isSeparator(before) && before != u':')
            return value.left(delimiter);
    }
    return value.left(delimiter + 1);
}

// "C:", or the server and share of a network path as written ("\\srv\daten",
// "//srv/daten"); empty for any other path.
QString driveOf(const QString& value) {
    if (hasDriveLetter(value))
        return value.left(2);
    if (value.size() < 3 || !isSeparator(value.at(0)) || value.at(1) != value.at(0) ||
        isSeparator(value.at(2)))
        return {};
    // The server's name, then the share's name after its separator.
    auto nameEnd = [&value](qsizetype from) {
        while (from < value.size() && !isSeparator(value.at(from)))
            ++from;
        return from;
    };
    const qsizetype serverEnd = nameEnd(2);
    const qsizetype shareEnd = serverEnd < value.size() ? nameEnd(serverEnd + 1) : serverEnd;
    // "\\srv\daten\a.doc" has serverEnd 5 and shareEnd 11. Without a share's name, as in "\\srv\",
    // the server alone is returned, without the last separator.
    return value.left(shareEnd > serverEnd + 1 ? shareEnd : serverEnd);
}

// The folder without the drive and without a leading ":" and one leading separator.
QString folderWithoutDrive(const QString& value) {
    QString folder = folderOf(value);
    const QString drive = driveOf(value);
    // driveOf reads the whole value and can return more than the folder, so the prefix is tested
    // before it is cut.
    if (folder.startsWith(drive))
        folder.remove(0, drive.size());
    if (folder.startsWith(u':'))
        folder.remove(0, 1);
    if (!folder.isEmpty() && isSeparator(folder.at(0)))
        folder.remove(0, 1);
    return folder;
}

QString quoted(QString value) {
    value.replace(u'"', QLatin1String("\"\""));
    return u'"' + value + u'"';
}

// "changeext.pdf" and "changeextpdf" give ".pdf"; "changeext" alone drops the extension.
QString changedExtension(const QString& value, const QString& format) {
    QString extension = format.mid(QStringLiteral("changeext").size());
    if (extension.startsWith(u'.'))
        extension.remove(0, 1);
    const QString stem = withoutExtension(value);
    return extension.isEmpty() ? stem : stem + u'.' + extension;
}

QString invalidNumberText(const QString& text) {
    return QStringLiteral("'%1' ist kein gültiger ganzzahliger Wert").arg(text);
}

// Three decimal digits at a 1-based character position of the format.
int threeDigits(const QString& format, qsizetype position) {
    const QString digits = format.mid(position - 1, 3);
    bool ok = digits.size() == 3;
    for (const QChar c : digits)
        ok = ok && c >= u'0' && c <= u'9';
    if (!ok)
        throw EMacroConvertError(invalidNumberText(digits));
    return digits.toInt();
}

// An optional "-" and decimal digits, nothing else.
std::optional<int> integerOf(const QString& text) {
    const qsizetype start = text.startsWith(u'-') ? 1 : 0;
    // At most nine digits, so the number fits an int and toInt cannot overflow. An empty text or
    // "-" alone is no number.
    if (text.size() == start || text.size() - start > 9)
        return std::nullopt;
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text.at(i) < u'0' || text.at(i) > u'9')
            return std::nullopt;
    }
    return text.toInt();
}

QString copiedCharacters(const QString& value, const QString& format) {
    // The keyword's eight characters put the start at 9 and the count at 12: "copychar003005"
    // takes "chnun" from "Rechnung". Start 000 counts as 1, and a count past the end takes what is
    // there.
    const int start = threeDigits(format, 9);
    const int count = threeDigits(format, 12);
    return start > value.size() ? QString() : value.mid(std::max(start, 1) - 1, count);
}

// A fill format: the width's three digits from widthPosition, the fill character after them.
QString filled(const QString& value, const QString& format, qsizetype widthPosition, bool left) {
    // "fillleft0060" means width 6 and fill character "0", so "42" becomes "000042".
    const int width = threeDigits(format, widthPosition);
    const qsizetype fillPosition = widthPosition + 3;
    if (format.size() < fillPosition)
        throw EMacroConvertError(
            QStringLiteral("Füllzeichen fehlt im Makro-Format '%1'").arg(format));
    // A longer value is not cut. The fill character must be given even then, as it is checked
    // first.
    if (value.size() >= width)
        return value;
    const QString fill(width - value.size(), format.at(fillPosition - 1));
    return left ? fill + value : value + fill;
}

QString separatedPart(const QString& value, const QString& format) {
    const bool byName = format.startsWith(QLatin1String("separatename"), Qt::CaseInsensitive);
    const QString text = byName ? withoutExtension(fileName(value)) : value;
    // One character between keyword and separator and one between separator and number are passed
    // over unread: in "separate,;,2" the ";" is character 10 and the number starts at 12.
    const qsizetype separatorPosition = byName ? 14 : 10;
    if (format.size() < separatorPosition)
        throw EMacroConvertError(
            QStringLiteral("Trennzeichen fehlt im Makro-Format '%1'").arg(format));
    const QString numberText = format.mid(separatorPosition + 1);
    const std::optional<int> number = integerOf(numberText);
    if (!number)
        throw EMacroConvertError(invalidNumberText(numberText));
    const QStringList fields = text.split(format.at(separatorPosition - 1));
    // Negative numbers count from the end: with three fields -1 becomes 3 - 1 + 1 = 3, the last. 0
    // and numbers outside the fields give an empty text.
    const qsizetype index = *number < 0 ? fields.size() + *number + 1 : *number;
    return index >= 1 && index <= fields.size() ? fields.at(index - 1) : QString();
}

// "dd.MM.yyyy hh:mm:ss" or "dd.MM.yyyy"; with timeAlone also "hh:mm:ss". Date and
// time are read apart, so that no time zone can refuse a time.
std::optional<std::pair<QDate, QTime>> readDateTime(const QString& value, bool timeAlone) {
    const QStringList parts = value.trimmed().split(u' ', Qt::SkipEmptyParts);
    // The date stays invalid here, which timeText does not read. A part that is no time is tried
    // as a date below, so a date alone gives the time 00:00:00.
    if (parts.size() == 1 && timeAlone) {
        const QTime time = QTime::fromString(parts.at(0), kTimeFormat);
        if (time.isValid())
            return std::pair(QDate(), time);
    }
    if (parts.isEmpty() || parts.size() > 2)
        return std::nullopt;
    const QDate date = QDate::fromString(parts.at(0), kDateFormat);
    const QTime time =
        parts.size() == 2 ? QTime::fromString(parts.at(1), kTimeFormat) : QTime(0, 0);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return std::pair(date, time);
}

QString dateText(const QString& value) {
    const auto read = readDateTime(value, false);
    if (!read)
        throw EMacroConvertError(QStringLiteral("'%1' ist kein gültiges Datum").arg(value));
    return read->first.toString(kDateFormat);
}

QString timeText(const QString& value) {
    const auto read = readDateTime(value, true);
    if (!read)
        throw EMacroConvertError(QStringLiteral("'%1' ist keine gültige Zeit").arg(value));
    return read->second.toString(kTimeFormat);
}

// The levels of a path, split at "/" and "\", without empty ones.
QStringList pathLevels(QString path) {
    return path.replace(u'/', u'\\').split(u'\\', Qt::SkipEmptyParts);
}

// "dirpart," + start level [+ "," + end level]; a level that is missing or no
// number is reported and counts as 0.
QString dirParts(const QString& value, const QString& format) {
    const QString levelText = format.mid(QStringLiteral("dirpart,").size());
    const qsizetype comma = levelText.indexOf(u',');
    // Without a comma, left(-1) gives the whole text, and the end level is then the start level.
    const std::optional<int> startLevel = integerOf(levelText.left(comma).trimmed());
    const std::optional<int> endLevel =
        comma < 0 ? startLevel : integerOf(levelText.mid(comma + 1).trimmed());
    if (!startLevel || !endLevel)
        ReportError(QStringLiteral("Fehler in Makro-Formatparameter DirPart"));

    // An existing file or folder gives the levels of its folder, other text all of its own.
    const bool exists = QFileInfo::exists(nativeFormOf(value));
    const QStringList levels = pathLevels(exists ? folderWithoutDrive(value) : value);
    const qsizetype count = levels.size();
    qsizetype start = startLevel.value_or(0);
    qsizetype end = endLevel.value_or(0);
    // Negative levels count from the end: of four levels -2 becomes 3. This comes before the swap,
    // which can order the two only once both count from the front.
    if (start < 0)
        start += count + 1;
    if (end < 0)
        end += count + 1;
    if (start > end)
        std::swap(start, end);
    // Tested before clamping, which would turn two levels past the end into the last one. With
    // four levels "2,9" gives 2 to 4, "5,9" gives nothing, and 0 counts as 1.
    if (count == 0 || (start > count && end > count))
        return {};
    start = std::clamp<qsizetype>(start, 1, count);
    end = std::clamp<qsizetype>(end, 1, count);
    return levels.mid(start - 1, end - start + 1).join(u'\\');
}

bool isSmbFileSystem(const QString& fsType) {
    return fsType == QLatin1String("cifs") || fsType == QLatin1String("smb3") ||
           fsType == QLatin1String("smbfs");
}

QString formatted(const QString& value, const QString& format) {
    const QString name = format.toLower();
    if (name == u"file")
        return fileName(value);
    if (name == u"name")
        return withoutExtension(fileName(value));
    if (name == u"noext")
        return withoutExtension(value);
    if (name.startsWith(u"changeext"))
        return changedExtension(value, format);
    if (name == u"fileext") {
        const qsizetype dot = extensionStart(value);
        return dot < 0 ? QString() : value.mid(dot + 1);
    }
    // Keeps the trailing separator, which filedir drops except at a root: "C:\a\b.doc" gives
    // "C:\a\" here and "C:\a" there.
    if (name == u"filepath")
        return value.left(lastDelimiter(value) + 1);
    if (name == u"filedir")
        return folderOf(value);
    if (name == u"filedrive")
        return driveOf(value);
    if (name == u"dir")
        return folderWithoutDrive(value);
    if (name.startsWith(u"dirpart,"))
        return dirParts(value, format);
    if (name == u"asunc")
        return uncFormOfPath(value, MountTable::current());
    if (name == u"short")
        return value; // there are no short names here
    // back() needs at least one character; FormatMacroValue lets no empty value through.
    if (name == u"includetrailingbackslash")
        return isSeparator(value.back()) ? value : value + ownSeparator(value);
    if (name == u"main") {
        // The text before the first separator: "C:" for "C:\a", and nothing for a value that
        // starts with one.
        const auto first = std::find_if(value.cbegin(), value.cend(), isSeparator);
        return first == value.cend() ? value : value.left(first - value.cbegin());
    }
    if (name == u"nospace")
        return QString(value).remove(u' ');
    if (name == u"quote")
        return value.contains(u' ') ? quoted(value) : value;
    if (name == u"quoteever")
        return quoted(value);
    if (name == u"validate")
        return RemoveInvalidFileNameChars(value, false);
    if (name == u"validate2")
        return RemoveInvalidFileNameChars(value, true);
    // The OEM code page is 850, the Windows one 1252: the characters of one are
    // the bytes of the other.
    if (name == u"chartooem")
        return decodeWindows1252(encodeCp850(value));
    // "ä" is byte 84 hex in 850, which 1252 reads as a low opening quotation mark: chartooem gives
    // that sign, and oemtochar turns it back into "ä".
    if (name == u"oemtochar")
        return decodeCp850(encodeWindows1252(value));
    if (name.contains(u"copychar"))
        return copiedCharacters(value, format);
    if (name.contains(u"fillleft"))
        return filled(value, format, 9, true);
    if (name.contains(u"fillright"))
        return filled(value, format, 10, false);
    if (name == u"date")
        return dateText(value);
    if (name.startsWith(u"separate"))
        return separatedPart(value, format);
    if (name == u"time")
        return timeText(value);
    return value;
}

} // namespace

QString FormatMacroValue(const QString& Value, const QString& Format) {
    // Tested first, so that an empty value gives an empty text whatever the format: date raises
    // nothing and fillleft does not pad.
    if (Value.isEmpty())
        return {};
    if (Format.isEmpty())
        return Value;
    return formatted(Value, Format);
}

QString uncFormOfPath(const QString& Value, const MountTable& mounts) {
    const QString native = isWindowsDrivePath(Value) ? toNativePath(Value, mounts) : Value;
    // Relative paths and ones already in network form pass through. Each early return gives Value,
    // not native, so a path that is not converted keeps its spelling.
    if (!native.startsWith(u'/') || native.startsWith(QLatin1String("//")))
        return Value;
    const MountEntry* mount = mounts.mountFor(native);
    if (!mount || !isSmbFileSystem(mount->fsType))
        return Value;
    const QString unc = networkPathForm(native, mounts);
    // The separator is taken from Value, not from native, so a path written with "\" gets its
    // network form with "\" too.
    return ownSeparator(Value) == u"\\" ? QString(unc).replace(u'/', u'\\') : unc;
}
