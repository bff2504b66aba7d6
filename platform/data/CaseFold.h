#pragma once

#include <QList>

// The one rule by which searches compare text without letter case, on every
// engine (SqlDialect::textEquals, foldedLike and searchLike): two texts are
// equal when they are, character by character, after each character is
// replaced by the lower case of its upper case (Unicode's one-to-one case
// mappings, Unicode 14, as MariaDB's LOWER and UPPER have them in
// SqlDialect::kMariaDbCollation). So µ (micro sign) = μ = Μ, ς = σ = Σ,
// ſ = s = S, ẞ = ß, the Kelvin sign = k, and i, I, dotless ı and dotted İ are
// one letter. No character becomes two: ß is not ss. Compatibility forms keep
// their own letters: ² is not 2, ﬁ is not fi, full-width Ａ is not A (but is
// ａ).
char32_t caseFolded(char32_t c);

// The characters that fold as c does, c among them, in code-point order.
QList<char32_t> caseFoldClass(char32_t c);
