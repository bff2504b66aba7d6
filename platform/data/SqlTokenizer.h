#pragma once

#include <QList>
#include <QString>

// One token of an SQL text. Strings, quoted names and comments are read as
// whole (comments are dropped), so that nothing inside them is taken for a
// keyword, a parenthesis or a statement's end. Comments are "--" and "#" (as
// MariaDB has it) to the end of the line, and "/* … */".
struct SqlToken {
    enum Kind { Word, QuotedName, String, Number, Symbol };
    Kind kind;
    qsizetype start;
    qsizetype end; // one past the last character
    int depth;     // parentheses around the token: 0 is the statement itself
    QString text;  // as written, quotes included

    bool isWord(const char* word) const; // without letter case
    bool isSymbol(char symbol) const;
    bool isName() const { return kind == Word || kind == QuotedName; }
    // A name without its quotes ("a""b" -> a"b, [x] -> x); other tokens as written.
    QString name() const;
};

// The tokens of an SQL text: words (letters, digits, "_", "$"; not starting
// with a digit), quoted names ("…", `…`, […]), strings ('…'), numbers and
// single-character symbols. A doubled quote inside quotes stands for itself.
QList<SqlToken> tokenizeSql(const QString& sql);

// The text without its comments, strings and quoted names as written: a blank
// stands for a comment where the comment alone kept two tokens apart.
QString withoutSqlComments(const QString& sql);
