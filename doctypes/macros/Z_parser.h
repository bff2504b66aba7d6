#pragma once

#include "platform/core/Exception.h"

#include <QString>

// Arithmetic expressions as the macro command {calculate} writes them: numbers, the operators
// + - * / ^, parentheses, the functions sin, cos, tan, arctan, log (base 10), ln, exp and sqrt
// (angles in radians), and the variables x, y and z, which are always 1.
//
// Precedence is that of ordinary arithmetic: "+" and "-" bind weakest, then "*" and "/", both
// grouping from the left (10-2-3 is 5), then a sign, then "^", which groups from the right and
// binds tighter than a sign on its left (2^3^2 is 512, -2^2 is -4, 2^-1 is 0.5).
//
// A number is digits with "." or "," as its decimal point ("2.5", "2,5"); no exponent. Letter
// case and blanks do not matter.
//
// The evaluator never raises to its caller: a failure gives 0 and leaves its message for
// LastExpressionError.

// An error of the evaluator: its own texts ("missing ')'", "syntax error",
// "invalid operation <expression>", "unknown function <call>"), an operand that is no number and
// a failing computation (division by zero, an invalid operation, an overflow).
class EparserError : public Exception {
public:
    using Exception::Exception;
};

// The value of Text; 0 when it cannot be evaluated, with the reason in LastExpressionError.
double EvaluateExpression(const QString& Text);

// The message of the last failed EvaluateExpression on this thread; empty after a success.
QString LastExpressionError();

// Text in lower case with every blank removed, as the evaluator reads it.
QString NormalizeExpression(const QString& Text);
