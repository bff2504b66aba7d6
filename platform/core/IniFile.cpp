/*
 * Keeps an ini file in memory as sections of lines, where each line holds its raw text beside the
 * key and value parsed from it, so untouched lines keep their wording. Loading decodes the bytes
 * and lets parse() fill m_sections; text() joins the raw lines again and save() encodes them in
 * the remembered encoding. Entry 0 of m_sections holds the lines before the first header and
 * always exists, so lookups by name start at index 1. Typed reads and writes all go through
 * readString() and writeString(), and changes reach the disk only when save() is called.
 */
#include "platform/core/IniFile.h"

#include "platform/core/SharedFolderFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

// Qt's number conversions also take surrounding white space, so parseInteger() tests the
// characters here first. Empty text fails, which makes a lone "$", "0x" or "-" no number.
bool isAsciiDigits(QStringView text, int base) {
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        const bool decimal = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const QChar lower = c.toLower();
        const bool hexLetter = lower >= QLatin1Char('a') && lower <= QLatin1Char('f');
        if (!decimal && !(base == 16 && hexLetter))
            return false;
    }
    return true;
}

// Decimal with an optional sign, or hexadecimal as "$1F" or "0x1F" (up to 32
// bits, read as the bit pattern of an int); anything else is no number.
std::optional<int> parseInteger(const QString& text) {
    // The number of prefix characters to skip; 0 means decimal. A sign before a hexadecimal prefix
    // is not accepted: "-$1F" goes down the decimal path and fails at the "$".
    qsizetype hexStart = 0;
    if (text.startsWith(QLatin1Char('$')))
        hexStart = 1;
    else if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        hexStart = 2;
    bool ok = false;
    if (hexStart > 0) {
        const QStringView hex = QStringView(text).mid(hexStart);
        if (!isAsciiDigits(hex, 16))
            return std::nullopt;
        const qulonglong value = hex.toULongLong(&ok, 16);
        if (!ok || value > 0xFFFFFFFFull)
            return std::nullopt;
        // Going through quint32 keeps the bit pattern: "$FFFFFFFF" gives -1 and "$80000000" the
        // smallest int.
        return int(quint32(value));
    }
    const bool signedNumber =
        text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'));
    if (!isAsciiDigits(QStringView(text).mid(signedNumber ? 1 : 0), 10))
        return std::nullopt;
    const qlonglong value = text.toLongLong(&ok, 10);
    // Decimal text must fit an int by value, unlike hexadecimal: "2147483648" is refused here,
    // while "$80000000" is accepted above.
    if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(value);
}

// A section, key or value can never carry a line break into the file: it would
// start a new key or section there.
QString asSingleLine(QString text) {
    // Each break character becomes one blank, so a CR LF inside the text leaves two; breaks at
    // either end vanish with the trimming.
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.trimmed();
}

// Windows takes a Ctrl-Z (the DOS end-of-file mark, often left after the last
// line) for a blank, as it does CR.
bool isLineBlank(QChar c) {
    return c.isSpace() || c == QChar(0x1A);
}

// Text made up of blanks alone moves begin up to end, so the second loop does not run and the
// result is empty.
QString trimmedLine(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isLineBlank(text[begin]))
        ++begin;
    while (end > begin && isLineBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin).toString();
}

bool isBlankOrComment(const QString& trimmedLine) {
    return trimmedLine.isEmpty() || trimmedLine.startsWith(QLatin1Char(';'));
}

// "[Name]" up to the last "]"; false for any other line.
bool parseSectionHeader(const QString& line, QString& name) {
    const QString trimmed = trimmedLine(line);
    if (!trimmed.startsWith(QLatin1Char('[')))
        return false;
    // Anything after the last "]" is ignored and blanks inside the brackets are dropped: in "[
    // Main ] x" the bracket is at 7, mid(1, 6) gives " Main " and the name is "Main". A line
    // without "]" is treated as an ordinary line.
    const qsizetype close = trimmed.lastIndexOf(QLatin1Char(']'));
    if (close < 0)
        return false;
    name = trimmed.mid(1, close - 1).trimmed();
    return true;
}

constexpr QByteArrayView utf16LeBom("\xFF\xFE");

// With its byte order mark, as Windows writes it.
QByteArray encodedUtf16Le(const QString& text) {
    // Two bytes for the mark and two for each UTF-16 code unit: "Ab" takes 2 + 4 = 6 bytes, FF FE
    // 41 00 62 00. The buffer starts uninitialized, so the two copies below must fill all of it.
    QByteArray bytes(utf16LeBom.size() + text.size() * 2, Qt::Uninitialized);
    std::copy(utf16LeBom.begin(), utf16LeBom.end(), bytes.begin());
    qToLittleEndian<quint16>(text.utf16(), text.size(), bytes.data() + utf16LeBom.size());
    return bytes;
}

// Floating-point values follow the number format of the user's system, so the decimal separator in
// the file depends on the machine that wrote it.
QLocale systemNumberLocale(QLocale::NumberOptions options) {
    QLocale locale = QLocale::system();
    locale.setNumberOptions(options);
    return locale;
}

} // namespace

// The result of load() is dropped: a file that exists but cannot be read leaves an empty object,
// just as a missing one does.
IniFile::IniFile(const QString& fileName)
    : m_fileName(fileName) {
    if (QFileInfo::exists(fileName))
        load();
}

bool IniFile::load() {
    // Clearing before the file is opened is what leaves the content empty when reading fails.
    clear();
    QFile file(m_fileName);
    if (m_fileName.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    // Set on each successful read, so an object used for a second file does not keep the first
    // one's format.
    m_utf16Le = bytes.startsWith(utf16LeBom);
    if (m_utf16Le) {
        // Notepad's "Unicode" and PowerShell; such a file holds any character.
        m_encoding = LegacyEncoding::Utf8;
        // m_bom matters only to encodeLegacyText(); encodedUtf16Le() adds its own mark.
        m_bom = false;
        parse(decodeUtf16Le(QByteArrayView(bytes).sliced(utf16LeBom.size())));
        return true;
    }
    const DecodedText decoded = decodeLegacyText(bytes);
    m_encoding = decoded.encoding;
    m_bom = decoded.hadBom;
    parse(decoded.text);
    return true;
}

bool IniFile::save() const {
    if (m_fileName.isEmpty())
        return false;
    // QSaveFile writes a temporary file beside the target and renames it over the
    // target, giving it the permissions of the file it replaces.
    const bool isNew = !QFileInfo::exists(m_fileName);
    QSaveFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes =
        m_utf16Le ? encodedUtf16Le(text()) : encodeLegacyText(text(), m_encoding, m_bom);
    // A short write cancels the temporary file, so the existing target keeps its old content.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return false;
    // isNew had to be determined before commit(), since the file exists in either case by now.
    if (isNew)
        shareWithFolderGroup(m_fileName);
    return true;
}

// All lines are joined with the single stored line break, so a file with mixed line ends comes out
// uniform. Entry 0 has no header line to write.
QString IniFile::text() const {
    QStringList lines;
    for (qsizetype i = 0; i < m_sections.size(); ++i) {
        if (i > 0)
            lines.append(m_sections[i].header);
        for (const Line& line : m_sections[i].lines)
            lines.append(line.raw);
    }
    QString text = lines.join(m_lineBreak);
    // Without lines there is nothing to end, so empty content gives empty text and not a lone line
    // break.
    if (m_finalLineBreak && !lines.isEmpty())
        text += m_lineBreak;
    return text;
}

void IniFile::setText(const QString& text) {
    parse(text);
    // New text may hold characters that the current code page lacks. load() can do without this
    // step, because its text was decoded from that very encoding.
    switchEncodingFor(text);
}

void IniFile::clear() {
    // The one empty section is needed: parse() and writeString() call m_sections.last(). Encoding
    // and line break stay as they were, so new content is saved in the same format.
    m_sections = {Section{}};
    m_finalLineBreak = true;
}

QStringList IniFile::sections() const {
    QStringList names;
    for (qsizetype i = 1; i < m_sections.size(); ++i) {
        if (!names.contains(m_sections[i].name, Qt::CaseInsensitive))
            names.append(m_sections[i].name);
    }
    return names;
}

bool IniFile::sectionExists(const QString& section) const {
    return findSection(section) != nullptr;
}

// Looks only at the first section of the name. Repeated keys are listed once, in their first
// spelling.
QStringList IniFile::keys(const QString& section) const {
    QStringList names;
    if (const Section* found = findSection(section)) {
        for (const Line& line : found->lines) {
            if (!line.key.isEmpty() && !names.contains(line.key, Qt::CaseInsensitive))
                names.append(line.key);
        }
    }
    return names;
}

QStringList IniFile::sectionValues(const QString& section) const {
    QStringList values;
    const Section* found = findSection(section);
    if (!found)
        return values;
    for (const Line& line : found->lines) {
        const QString trimmed = trimmedLine(line.raw);
        // Pairs are rebuilt without the blanks around "=", so "a = 1" is returned as "a=1". Lines
        // without a key, such as "some text" or "=x", are returned trimmed; comments and blank
        // lines are left out.
        if (!line.key.isEmpty())
            values.append(line.key + QLatin1Char('=') + line.value);
        else if (!isBlankOrComment(trimmed))
            values.append(trimmed);
    }
    return values;
}

bool IniFile::valueExists(const QString& section, const QString& key) const {
    return findLine(section, key) != nullptr;
}

QString IniFile::readString(const QString& section, const QString& key,
                            const QString& defaultValue) const {
    const Line* line = findLine(section, key);
    // A key that is present with nothing after "=" gives the empty text, not the default.
    return line ? line->value : defaultValue;
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const {
    // A missing key reads as empty text, which is no number, so it gets the default in the same
    // way as unreadable text.
    return parseInteger(readString(section, key)).value_or(defaultValue);
}

bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const {
    const std::optional<int> number = parseInteger(readString(section, key));
    // Any number except 0 is true, including negative ones; words such as "true" are no number and
    // give the default.
    return number ? *number != 0 : defaultValue;
}

double IniFile::readFloat(const QString& section, const QString& key, double defaultValue) const {
    bool ok = false;
    // Refusing group separators keeps a foreign decimal mark from being misread: where the comma
    // groups digits, "1,500" gives the default and not 1500.
    const double value =
        systemNumberLocale(QLocale::RejectGroupSeparator).toDouble(readString(section, key), &ok);
    return ok ? value : defaultValue;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    const QString sectionName = asSingleLine(section);
    const QString keyName = asSingleLine(key);
    const QString text = asSingleLine(value);
    if (keyName.isEmpty())
        return; // "=value" could never be read back under any key
    // One test over the joined texts covers all three, since any of them may end up in the file.
    switchEncodingFor(sectionName + keyName + text);

    // The key keeps the spelling it has in the file: writing "PORT" with 81 over "Port = 80" gives
    // "Port=81". Going through parseLine() renews raw, key and value together, so text() and
    // readString() agree.
    if (Line* line = findLine(sectionName, keyName)) {
        // An unchanged value keeps its line as written, spacing and all.
        if (line->value != text)
            *line = parseLine(line->key + QLatin1Char('=') + text);
        return;
    }
    const Line newLine = parseLine(keyName + QLatin1Char('=') + text);
    if (Section* found = findSection(sectionName)) {
        // The new key goes after the last line that is neither blank nor a comment. With "a=1", ";
        // note" and an empty line, insertAt is 1, above the note; a section without such lines
        // takes the key right below its header.
        qsizetype insertAt = 0;
        for (qsizetype i = 0; i < found->lines.size(); ++i) {
            if (!isBlankOrComment(trimmedLine(found->lines[i].raw)))
                insertAt = i + 1;
        }
        found->lines.insert(insertAt, newLine);
        return;
    }
    Section& last = m_sections.last();
    // A section without lines ends in its own header. A blank line is put before the new section
    // unless the content is empty or already ends in a blank line.
    const QString lastLine = last.lines.isEmpty() ? last.header : last.lines.last().raw;
    const bool fileIsEmpty = m_sections.size() == 1 && last.lines.isEmpty();
    if (!fileIsEmpty && !trimmedLine(lastLine).isEmpty())
        last.lines.append(Line{});
    // Appending may move the list's storage, so the reference last must not be used after this.
    m_sections.append(
        Section{sectionName, QLatin1Char('[') + sectionName + QLatin1Char(']'), {newLine}});
}

void IniFile::writeInteger(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value) {
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::writeFloat(const QString& section, const QString& key, double value) {
    // Writes the fewest digits that read back as the same double, without the group separators
    // that readFloat() refuses.
    writeString(section, key,
                systemNumberLocale(QLocale::OmitGroupSeparator)
                    .toString(value, 'g', QLocale::FloatingPointShortest));
}

void IniFile::deleteKey(const QString& section, const QString& key) {
    Section* found = findSection(section);
    if (!found)
        return;
    const QString keyName = key.trimmed();
    // Every duplicate in the section goes, or the next one would take effect. The test for an
    // empty key protects comments and blank lines when keyName itself is empty.
    found->lines.removeIf([&keyName](const Line& line) {
        return !line.key.isEmpty() && line.key.compare(keyName, Qt::CaseInsensitive) == 0;
    });
}

void IniFile::eraseSection(const QString& section) {
    // Every section of the name goes, or a duplicate would come to light.
    const QString name = section.trimmed();
    // Runs backwards so that a removal does not shift entries still to be visited, and stops at 1
    // to spare the lines before the first header.
    for (qsizetype i = m_sections.size() - 1; i >= 1; --i) {
        if (m_sections[i].name.compare(name, Qt::CaseInsensitive) == 0)
            m_sections.removeAt(i);
    }
}

void IniFile::clearSection(const QString& section) {
    const QString name = section.trimmed();
    Section* first = findSection(name);
    if (!first)
        return;
    // Kept as an index because the removals below change the list and could leave the pointer
    // stale. They touch only later entries, so the index stays right.
    const qsizetype firstIndex = first - m_sections.data();
    for (qsizetype i = m_sections.size() - 1; i > firstIndex; --i) {
        if (m_sections[i].name.compare(name, Qt::CaseInsensitive) == 0)
            m_sections.removeAt(i);
    }
    QList<Line>& lines = m_sections[firstIndex].lines;
    // Counts the lines up to the last one that is not blank: for "a=1", "; c" and two blank lines,
    // keep falls from 4 to 2, and the two blank lines remain. writeString() then inserts new keys
    // above them.
    qsizetype keep = lines.size();
    while (keep > 0 && trimmedLine(lines[keep - 1].raw).isEmpty())
        --keep;
    lines.remove(0, keep);
}

IniFile::Line IniFile::parseLine(const QString& raw) {
    const QString trimmed = trimmedLine(raw);
    // Only the first "=" separates: "url = a=b" gives the key "url" and the value "a=b". The raw
    // line is stored untrimmed, so a save repeats it exactly.
    const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
    if (isBlankOrComment(trimmed) || equals < 0)
        return Line{raw, {}, {}};
    return Line{raw, trimmedLine(QStringView(trimmed).left(equals)),
                trimmedLine(QStringView(trimmed).mid(equals + 1))};
}

void IniFile::parse(const QString& text) {
    clear();
    // Lines end in LF or CR LF; a file without any LF may end them in CR alone
    // (old Mac editors), which Windows reads as well.
    QChar lineEnd = QLatin1Char('\n');
    // The first LF decides the line break for the whole file. Text without any break leaves
    // m_lineBreak at its previous value.
    const qsizetype firstBreak = text.indexOf(QLatin1Char('\n'));
    if (firstBreak >= 0) {
        m_lineBreak = firstBreak > 0 && text.at(firstBreak - 1) == QLatin1Char('\r')
                          ? QStringLiteral("\r\n")
                          : QStringLiteral("\n");
    } else if (text.contains(QLatin1Char('\r'))) {
        lineEnd = QLatin1Char('\r');
        m_lineBreak = QStringLiteral("\r");
    }
    // Splitting "a\nb\n" gives "a", "b" and an empty piece that is no line. It is dropped below
    // and remembered in this flag; kept as a line, it would add a blank line with every load and
    // save.
    m_finalLineBreak = text.isEmpty() || text.endsWith(lineEnd);

    QStringList lines = text.split(lineEnd);
    if (m_finalLineBreak)
        lines.removeLast();
    for (QString& raw : lines) {
        // Splitting at LF leaves the CR of a CR LF pair on the line; text() adds it again through
        // m_lineBreak.
        if (lineEnd == QLatin1Char('\n') && raw.endsWith(QLatin1Char('\r')))
            raw.chop(1);
        QString name;
        if (parseSectionHeader(raw, name))
            m_sections.append(Section{name, raw, {}});
        else
            m_sections.last().lines.append(parseLine(raw));
    }
}

// Windows-1252 files stay Windows-1252 until they must hold a character the code
// page lacks; from then on the file is written as UTF-8, which reads back alike.
void IniFile::switchEncodingFor(const QString& text) {
    // The switch goes one way and lasts until the next load. Content read from UTF-16LE has
    // m_encoding set to Utf8 and is not affected.
    if (m_encoding == LegacyEncoding::Windows1252 && !fitsWindows1252(text)) {
        m_encoding = LegacyEncoding::Utf8;
        m_bom = false;
    }
}

// The first section of a name wins. The pointer is good only until m_sections changes.
const IniFile::Section* IniFile::findSection(const QString& name) const {
    const QString wanted = name.trimmed();
    for (qsizetype i = 1; i < m_sections.size(); ++i) {
        if (m_sections[i].name.compare(wanted, Qt::CaseInsensitive) == 0)
            return &m_sections[i];
    }
    return nullptr;
}

// The mutable lookups go through the non-const QList accessors, so that a copy
// of this object that still shares the lines is detached before it is changed.
IniFile::Section* IniFile::findSection(const QString& name) {
    const QString wanted = name.trimmed();
    for (qsizetype i = 1; i < m_sections.size(); ++i) {
        if (m_sections[i].name.compare(wanted, Qt::CaseInsensitive) == 0)
            return &m_sections[i];
    }
    return nullptr;
}

const IniFile::Line* IniFile::findLine(const QString& section, const QString& key) const {
    const Section* found = findSection(section);
    if (!found)
        return nullptr;
    const QString wanted = key.trimmed();
    for (const Line& line : found->lines) {
        // Comments and lines without "=" have an empty key; without the first test, a search for
        // an empty key would find them.
        if (!line.key.isEmpty() && line.key.compare(wanted, Qt::CaseInsensitive) == 0)
            return &line;
    }
    return nullptr;
}

IniFile::Line* IniFile::findLine(const QString& section, const QString& key) {
    Section* found = findSection(section);
    if (!found)
        return nullptr;
    const QString wanted = key.trimmed();
    // Looping over the non-const list calls its detaching begin(), so the returned line belongs to
    // this object alone and may be overwritten.
    for (Line& line : found->lines) {
        if (!line.key.isEmpty() && line.key.compare(wanted, Qt::CaseInsensitive) == 0)
            return &line;
    }
    return nullptr;
}
