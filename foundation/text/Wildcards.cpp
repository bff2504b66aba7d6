/*
 * Matches texts against wildcard patterns in one loop without recursion, by code points, so a
 * surrogate pair counts as one character. File masks are matched on case-folded copies.
 */
#include "foundation/text/Wildcards.h"

#include <QList>

bool MatchesWildcard(const QString& text, const QString& pattern) {
    const QList<uint> t = text.toUcs4();
    const QList<uint> p = pattern.toUcs4();
    qsizetype ti = 0;
    qsizetype pi = 0;
    qsizetype star = -1; // the position of the last "*" in the pattern
    qsizetype mark = 0;  // where the text stood when that "*" was met
    while (ti < t.size()) {
        if (pi < p.size() && (p[pi] == u'?' || (p[pi] != u'*' && p[pi] == t[ti]))) {
            ++pi;
            ++ti;
        } else if (pi < p.size() && p[pi] == u'*') {
            star = pi++;
            mark = ti;
        } else if (star >= 0) {
            // On a mismatch the last "*" takes one more character and matching resumes behind it.
            // For "aab" and "*ab" the second a fails against b, so the star takes the first a and
            // "ab" then fits.
            pi = star + 1;
            ti = ++mark;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == u'*')
        ++pi;
    return pi == p.size();
}

bool MatchesFileMask(const QString& name, const QString& mask) {
    const QString folded = name.toCaseFolded();
    const QString foldedMask = mask.toCaseFolded();
    if (MatchesWildcard(folded, foldedMask))
        return true;
    return foldedMask.endsWith(QLatin1String(".*")) && !folded.contains(u'.') &&
           MatchesWildcard(folded, foldedMask.chopped(2));
}
