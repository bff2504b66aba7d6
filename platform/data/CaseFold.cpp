#include "platform/data/CaseFold.h"

#include <QChar>
#include <QHash>

#include <algorithm>

namespace {

constexpr char32_t kDottedCapitalI = 0x130;
constexpr char32_t kLastCasedCodePoint = 0x1FFFF; // no cased letter lies above plane 1

// Each folded character with the characters that fold to it (itself included),
// for the characters that have another case.
QHash<char32_t, QList<char32_t>> buildFoldClasses() {
    QHash<char32_t, QList<char32_t>> classes;
    for (char32_t c = 0; c <= kLastCasedCodePoint; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const char32_t folded = caseFolded(c);
        if (folded == c)
            continue;
        QList<char32_t>& members = classes[folded];
        if (members.isEmpty())
            members.append(folded);
        members.append(c);
    }
    for (QList<char32_t>& members : classes)
        std::sort(members.begin(), members.end());
    return classes;
}

} // namespace

char32_t caseFolded(char32_t c) {
    // Qt keeps İ as it is, because its full lower case is i and a combining
    // dot; MariaDB lowers it to i by the one-to-one mapping.
    if (c == kDottedCapitalI)
        return U'i';
    return QChar::toLower(QChar::toUpper(c));
}

QList<char32_t> caseFoldClass(char32_t c) {
    static const QHash<char32_t, QList<char32_t>> classes = buildFoldClasses();
    return classes.value(caseFolded(c), {c});
}
