#include "foundation/text/Match.h"

#include "foundation/text/BrkApart.h"
#include "platform/core/LegacyText.h"
#include "foundation/text/Wildcards.h"

#include <QFile>

namespace {

// Letters in upper case one code point at a time, so that "?" still stands for
// one character of the text ("ß" stays one letter).
QString upperByCodePoint(const QString& text) {
    QList<uint> codePoints = text.toUcs4();
    for (uint& codePoint : codePoints)
        codePoint = QChar::toUpper(codePoint);
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(codePoints.constData()),
                             codePoints.size());
}

// The lines in what readLine gave: its line end dropped, then cut at every
// lone CR, as files from old Macintosh programs end their lines.
QList<QByteArray> linesOf(QByteArray chunk) {
    if (chunk.endsWith('\n'))
        chunk.chop(1);
    if (chunk.endsWith('\r'))
        chunk.chop(1);
    return chunk.split('\r');
}

} // namespace

bool MatchPattern(const QString& text, const QString& pattern, bool caseSensitive) {
    if (pattern.isEmpty())
        return true;
    if (caseSensitive)
        return MatchesWildcard(text, pattern);
    return MatchesWildcard(upperByCodePoint(text), upperByCodePoint(pattern));
}

TMatch::TMatch(QObject* owner)
    : QObject(owner) {}

QString TMatch::Source() const {
    return SourceIsFile ? m_sourceFiles.join(u';') : m_sourceText;
}

void TMatch::SetSource(const QString& source) {
    m_sourceText = source;
    TBrkApart parts;
    parts.BreakString = QStringLiteral(";");
    parts.BaseString = source;
    parts.BreakApart();
    m_sourceFiles = parts.StringList;
}

void TMatch::SetSourceFiles(const QStringList& files) {
    m_sourceFiles = files;
    m_sourceText = files.join(u';');
}

bool TMatch::Execute() const {
    const QString pattern = u'*' + m_pattern + u'*';
    if (!SourceIsFile)
        return MatchPattern(m_sourceText, pattern, CaseSensitive);
    for (const QString& file : m_sourceFiles) {
        if (fileHasMatchingLine(file, pattern))
            return true;
    }
    return false;
}

bool TMatch::fileHasMatchingLine(const QString& fileName, const QString& pattern) const {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    while (!file.atEnd()) {
        const QList<QByteArray> lines = linesOf(file.readLine());
        for (const QByteArray& line : lines) {
            if (MatchPattern(decodeLegacyText(line).text, pattern, CaseSensitive))
                return true;
        }
    }
    return false;
}
