#include "doctypes/macros/Z_parser.h"

#include <cmath>

namespace {

// Like a system error code: each thread sees the outcome of its own last evaluation.
thread_local QString t_lastExpressionError;

// Parentheses, signs and "^" nest by recursion; a text nested deeper than any real expression is
// refused before it can exhaust the stack.
constexpr int kMaxNesting = 1000;

const QString kMissingParen = QStringLiteral("missing ')'");
const QString kSyntaxError = QStringLiteral("syntax error");

bool isOperatorOrParen(QChar c) {
    return c == u'+' || c == u'-' || c == u'*' || c == u'/' || c == u'^' || c == u'(' || c == u')';
}

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool isDecimalPoint(QChar c) {
    return c == u'.' || c == u',';
}

// Digits with at most one decimal point ("." or ","), at least one digit.
bool isNumberText(const QString& text) {
    bool digits = false;
    bool point = false;
    for (const QChar c : text) {
        if (isAsciiDigit(c)) {
            digits = true;
        } else if (isDecimalPoint(c) && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digits;
}

[[noreturn]] void fail(const QString& message) {
    throw EparserError(message);
}

// Every computed value passes here, so that no infinity or NaN travels on into a result.
double checked(double value) {
    if (std::isnan(value))
        fail(QStringLiteral("Ungültige Gleitkommaoperation"));
    if (std::isinf(value))
        fail(QStringLiteral("Gleitkommaüberlauf"));
    return value;
}

double operandValue(const QString& word) {
    if (word == u"x" || word == u"y" || word == u"z")
        return 1;
    if (!isNumberText(word))
        fail(QStringLiteral("\"%1\" ist kein gültiger Gleitkommawert").arg(word));
    QString text = word;
    text.replace(u',', u'.');
    if (text.startsWith(u'.'))
        text.prepend(u'0');
    if (text.endsWith(u'.'))
        text.chop(1);
    // The text is a number, so a failed conversion is out of range: too large is an overflow,
    // too small is 0.
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok || std::isinf(value) ? checked(value) : 0.0;
}

double applyFunction(const QString& name, double argument, const QString& call) {
    if (name == u"sin")
        return checked(std::sin(argument));
    if (name == u"cos")
        return checked(std::cos(argument));
    if (name == u"tan")
        return checked(std::tan(argument));
    if (name == u"arctan")
        return checked(std::atan(argument));
    if (name == u"exp")
        return checked(std::exp(argument));
    // The logarithm of zero is no overflow but an argument outside the domain, like sqrt(-1).
    if (name == u"log" || name == u"ln") {
        if (argument <= 0)
            fail(QStringLiteral("Ungültige Gleitkommaoperation"));
        return checked(name == u"log" ? std::log10(argument) : std::log(argument));
    }
    if (name == u"sqrt")
        return checked(std::sqrt(argument));
    fail(QStringLiteral("unknown function %1").arg(call));
}

// Recursive descent over a normalised expression:
//   expr    := term (("+"|"-") term)*
//   term    := unary (("*"|"/") unary)*
//   unary   := ("+"|"-") unary | power
//   power   := primary ("^" unary)?
//   primary := number | variable | name "(" expr ")" | "(" expr ")"
// An operand is the run of characters up to the next operator or parenthesis.
class ExpressionParser {
public:
    explicit ExpressionParser(const QString& text)
        : m_text(text) {}

    double evaluate() {
        requireClosedParentheses();
        const double value = expression();
        if (m_pos < m_text.size())
            invalidOperation();
        return value;
    }

private:
    // An unclosed "(" is reported as such wherever the expression breaks off.
    void requireClosedParentheses() const {
        int depth = 0;
        for (const QChar c : m_text) {
            if (c == u'(')
                ++depth;
            else if (c == u')' && depth > 0)
                --depth;
        }
        if (depth > 0)
            fail(kMissingParen);
    }

    [[noreturn]] void invalidOperation() const {
        fail(QStringLiteral("invalid operation %1").arg(m_text));
    }

    bool atEnd() const { return m_pos >= m_text.size(); }
    QChar current() const { return atEnd() ? QChar() : m_text.at(m_pos); }

    void enter() {
        if (++m_depth > kMaxNesting)
            fail(kSyntaxError);
    }

    double expression() {
        double value = term();
        while (current() == u'+' || current() == u'-') {
            const QChar sign = current();
            ++m_pos;
            const double right = term();
            value = checked(sign == u'+' ? value + right : value - right);
        }
        return value;
    }

    double term() {
        double value = unary();
        while (current() == u'*' || current() == u'/') {
            const QChar sign = current();
            ++m_pos;
            const double right = unary();
            if (sign == u'*') {
                value = checked(value * right);
            } else {
                if (right == 0)
                    fail(QStringLiteral("Division durch Null"));
                value = checked(value / right);
            }
        }
        return value;
    }

    double unary() {
        if (current() != u'+' && current() != u'-')
            return power();
        const bool negative = current() == u'-';
        ++m_pos;
        enter();
        const double value = unary();
        --m_depth;
        return negative ? -value : value;
    }

    double power() {
        const double base = primary();
        if (current() != u'^')
            return base;
        ++m_pos;
        enter();
        const double exponent = unary();
        --m_depth;
        // 0^-1 is 1/0
        if (base == 0 && exponent < 0)
            fail(QStringLiteral("Division durch Null"));
        return checked(std::pow(base, exponent));
    }

    double primary() {
        if (current() == u'(') {
            ++m_pos;
            return parenthesised();
        }
        const qsizetype start = m_pos;
        while (!atEnd() && !isOperatorOrParen(current()))
            ++m_pos;
        const QString word = m_text.mid(start, m_pos - start);
        if (word.isEmpty())
            fail(kSyntaxError);
        if (current() == u'(' && word.at(0).isLetter()) {
            ++m_pos;
            // The argument counts first: abc(1/0) fails on its division.
            const double argument = parenthesised();
            return applyFunction(word, argument, m_text.mid(start, m_pos - start));
        }
        return operandValue(word);
    }

    // The inside of a group whose "(" has been read, and its ")".
    double parenthesised() {
        enter();
        const double value = expression();
        --m_depth;
        if (atEnd())
            fail(kMissingParen);
        if (current() != u')')
            invalidOperation();
        ++m_pos;
        return value;
    }

    const QString m_text;
    qsizetype m_pos = 0;
    int m_depth = 0;
};

} // namespace

double EvaluateExpression(const QString& Text) {
    t_lastExpressionError.clear();
    try {
        return ExpressionParser(NormalizeExpression(Text)).evaluate();
    } catch (const EparserError& error) {
        t_lastExpressionError = error.message();
        return 0;
    }
}

QString LastExpressionError() {
    return t_lastExpressionError;
}

QString NormalizeExpression(const QString& Text) {
    QString result = Text.toLower();
    result.remove(u' ');
    return result;
}
