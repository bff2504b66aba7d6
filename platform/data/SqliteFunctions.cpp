/*
 * Gives an SQLite connection text comparisons that ignore case by caseFolded, working on whole
 * code points. Each call decodes SQLite's values from UTF-8 and folds both sides before it
 * compares them; like() also turns the pattern into tokens and matches these against the text.
 * Nothing is kept between calls. SQLite registers functions per connection, so each handle whose
 * queries need them has to be registered.
 */
#include "platform/data/SqliteFunctions.h"

#include "platform/data/CaseFold.h"

#include <QString>

#include <sqlite3.h>

#include <string>
#include <vector>

namespace {

struct PatternToken {
    enum Kind { Literal, AnyOne, AnyRun } kind;
    char32_t ch;
};

// sqlite3_value_text comes first because it may convert the value; sqlite3_value_bytes then gives
// the length of that UTF-8 text.
std::u32string codePoints(sqlite3_value* value) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    const QList<uint> ucs4 = QString::fromUtf8(text, sqlite3_value_bytes(value)).toUcs4();
    return std::u32string(ucs4.begin(), ucs4.end());
}

std::u32string foldedCodePoints(sqlite3_value* value) {
    std::u32string text = codePoints(value);
    for (char32_t& c : text)
        c = caseFolded(c);
    return text;
}

// False when an escape character ends the pattern: such a pattern matches nothing.
bool tokenize(const std::u32string& pattern, char32_t escape, std::vector<PatternToken>& tokens) {
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char32_t ch = pattern[i];
        // An escape of 0 means none. With "!" the pattern a!%b% becomes the literals a, % and b
        // and then a run.
        if (escape && ch == escape) {
            if (++i == pattern.size())
                return false;
            tokens.push_back({PatternToken::Literal, pattern[i]});
        } else if (ch == U'%') {
            tokens.push_back({PatternToken::AnyRun, ch});
        } else if (ch == U'_') {
            tokens.push_back({PatternToken::AnyOne, ch});
        } else {
            tokens.push_back({PatternToken::Literal, ch});
        }
    }
    return true;
}

// Wildcard matching with one backtrack point: the last "%" seen.
bool matches(const std::vector<PatternToken>& tokens, const std::u32string& text) {
    // On a mismatch the last "%" takes one more character and matching resumes behind it: for %ab
    // against "aab" the first try fails at index 1, and the second, starting there, succeeds.
    // Earlier "%" need no retry, as they were matched at the earliest place.
    size_t t = 0;
    size_t p = 0;
    size_t runToken = std::string::npos;
    size_t runText = 0;
    while (t < text.size()) {
        if (p < tokens.size() && tokens[p].kind == PatternToken::AnyRun) {
            runToken = p++;
            runText = t;
        } else if (p < tokens.size() &&
                   (tokens[p].kind == PatternToken::AnyOne || tokens[p].ch == text[t])) {
            ++p;
            ++t;
        } else if (runToken != std::string::npos) {
            p = runToken + 1;
            t = ++runText;
        } else {
            return false;
        }
    }
    while (p < tokens.size() && tokens[p].kind == PatternToken::AnyRun)
        ++p;
    return p == tokens.size();
}

void like(sqlite3_context* context, int argc, sqlite3_value** argv) {
    // SQLite passes the pattern first and the text second. A NULL in any argument makes the result
    // NULL.
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(context);
            return;
        }
    }
    char32_t escape = 0;
    if (argc == 3) {
        // The escape is folded as the pattern is, or a capital letter as escape would not be found
        // in it.
        const std::u32string escapeText = foldedCodePoints(argv[2]);
        if (escapeText.size() != 1) {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = escapeText.front();
    }
    std::vector<PatternToken> tokens;
    const bool valid = tokenize(foldedCodePoints(argv[0]), escape, tokens);
    sqlite3_result_int(context, valid && matches(tokens, foldedCodePoints(argv[1])) ? 1 : 0);
}

void textEquals(sqlite3_context* context, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    sqlite3_result_int(context, foldedCodePoints(argv[0]) == foldedCodePoints(argv[1]) ? 1 : 0);
}

} // namespace

bool registerSqliteTextEquals(sqlite3* handle) {
    return sqlite3_create_function_v2(handle, "vx_text_equals", 2,
                                      SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, textEquals,
                                      nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool registerSqliteLike(sqlite3* handle) {
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    // SQLite keeps a function for each argument count; with only the first, LIKE with an ESCAPE
    // clause would still use the built-in one.
    for (const int argumentCount : {2, 3}) {
        if (sqlite3_create_function_v2(handle, "like", argumentCount, flags, nullptr, like, nullptr,
                                       nullptr, nullptr) != SQLITE_OK)
            return false;
    }
    return true;
}
