/*
 * Checks the expression evaluator with tables of expressions and then against an external Python
 * script. The evaluator returns a plain double and leaves its error text behind for
 * LastExpressionError, so a test evaluates first and reads the error before the next evaluation
 * replaces it. The _data methods supply the rows that Qt Test feeds one by one to the method of
 * the same name. Values are compared with a tolerance by closeTo, while error texts and normalised
 * texts must match exactly.
 */
#include "doctypes/macros/Z_parser.h"

#include "tests/support/TestProcess.h"
#include "tests/support/VxTestMain.h"

#include <QFile>
#include <QTest>

#include <cmath>

namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");

// Equal within 1e-12, relative, or absolute near 0.
bool closeTo(double actual, double expected) {
    // A NaN in either argument makes the difference NaN, and then both comparisons below are
    // false, so a NaN result fails the test.
    const double difference = std::fabs(actual - expected);
    // The scale comes from expected: for 1024 the second limit is about 1e-9, for an expected 0 it
    // is 0, and then the absolute limit alone lets rounding noise through.
    return difference <= 1e-12 || difference <= 1e-12 * std::fabs(expected);
}

} // namespace

class TestZParser : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void testValues_data();
    void testValues();
    void testErrors_data();
    void testErrors();
    void testSuccessClearsTheLastError();
    void testNormalizeExpression_data();
    void testNormalizeExpression();
    void testAgreesWithPython();
};

void TestZParser::testValues_data() {
    QTest::addColumn<QString>("expression");
    QTest::addColumn<double>("expected");

    // 3*4 is taken first, 2+12 = 14; working strictly from the left would give 20.
    QTest::newRow("product before sum") << "2+3*4" << 14.0;
    QTest::newRow("group first") << "(2+3)*4" << 20.0;
    QTest::newRow("group last") << "2*(3+4)" << 14.0;
    QTest::newRow("power") << "2^10" << 1024.0;
    QTest::newRow("function then sum") << "sqrt(16)+1" << 5.0;
    QTest::newRow("exp") << "exp(0)" << 1.0;
    QTest::newRow("blanks") << " 2 + 3 * 4 " << 14.0;
    QTest::newRow("leading sign") << "-5*2" << -10.0;
    QTest::newRow("sign after operator") << "2*-5" << -10.0;

    // groups inside a longer expression, and chains that group from the left
    QTest::newRow("group inside a sum") << "2*(1+1)+1" << 5.0;
    // 3*7+1 = 22; the trailing +1 shows that parsing goes on after the second group has closed.
    QTest::newRow("two groups") << "(1+2)*(3+4)+1" << 22.0;
    QTest::newRow("function inside a sum") << "sin(0)*2+1" << 1.0;
    // (10-2)-3 = 5, where grouping from the right would give 10-(2-3) = 11. The division chain
    // below tells the two apart in the same way, with 1 against 4.
    QTest::newRow("subtraction chain") << "10-2-3" << 5.0;
    QTest::newRow("division chain") << "8/4/2" << 1.0;
    QTest::newRow("negative factor in a difference") << "10-2*-3" << 16.0;
    QTest::newRow("negative base in a group") << "(-2)^2" << 4.0;
    // 2^(3^2) = 2^9 = 512; unlike the chains above, grouping from the left would give 8^2 = 64.
    QTest::newRow("power groups from the right") << "2^3^2" << 512.0;
    // The sign applies to the finished power, -(2^2) = -4; only the brackets two rows up make the
    // base itself negative and give 4.
    QTest::newRow("sign below power") << "-2^2" << -4.0;
    QTest::newRow("negative exponent") << "2^-1" << 0.5;
    QTest::newRow("power before product") << "3*2^2" << 12.0;
    QTest::newRow("signs cancel") << "2--3" << 5.0;
    QTest::newRow("plus sign") << "+2*+3" << 6.0;
    QTest::newRow("nested groups") << "((2))*((1+(2)))" << 6.0;
    QTest::newRow("function of an expression") << "sqrt(2*8)^2" << 16.0;

    QTest::newRow("decimal point") << "2.5*2" << 5.0;
    QTest::newRow("decimal comma") << "2,5*2" << 5.0;
    QTest::newRow("point without fraction") << "5.+1" << 6.0;
    QTest::newRow("point without whole") << ",5+1" << 1.5;
    // The digit 1 stands at the 401st decimal place, about 1e-401, which is less than the smallest
    // double. It must count as 0 without an error, so that 0+1 = 1 remains.
    QTest::newRow("number below range") << "0," + QString(400, u'0') + "1+1" << 1.0;
    // The result 2 fits each variable standing for 1: 1+1*1 = 2. The next row agrees, with
    // sqrt(1*4) = 2.
    QTest::newRow("variables") << "x+y*z" << 2.0;
    QTest::newRow("upper case") << "SQRT(X*4)" << 2.0;

    QTest::newRow("cos") << "cos(0)" << 1.0;
    QTest::newRow("tan") << "tan(1)" << std::tan(1.0);
    QTest::newRow("arctan") << "arctan(1)*4" << M_PI;
    // log is the logarithm to base 10, so 1000 gives 3, while ln below undoes exp.
    QTest::newRow("log") << "log(1000)" << 3.0;
    QTest::newRow("ln") << "ln(exp(2))" << 2.0;
}

void TestZParser::testValues() {
    QFETCH(QString, expression);
    QFETCH(double, expected);
    const double value = EvaluateExpression(expression);
    // The error is compared before the value: a failed evaluation returns 0, and its message says
    // more than a wrong number would.
    QCOMPARE(LastExpressionError(), QString());
    QVERIFY2(closeTo(value, expected), qPrintable(QString::number(value, 'g', 17)));
}

void TestZParser::testErrors_data() {
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("message");

    const QString syntax = QStringLiteral("syntax error");
    const QString paren = QStringLiteral("missing ')'");
    const QString invalid = QStringLiteral("Ungültige Gleitkommaoperation");
    const QString overflow = QStringLiteral("Gleitkommaüberlauf");
    const QString zero = QStringLiteral("Division durch Null");
    const QString noNumber = QStringLiteral("\"%1\" ist kein gültiger Gleitkommawert");

    QTest::newRow("empty") << "" << syntax;
    QTest::newRow("blanks only") << "   " << syntax;
    QTest::newRow("missing right operand") << "1+" << syntax;
    QTest::newRow("doubled operator") << "2**3" << syntax;
    QTest::newRow("leading operator") << "*2" << syntax;
    QTest::newRow("empty group") << "()" << syntax;
    QTest::newRow("empty argument") << "sin()" << syntax;
    QTest::newRow("unclosed group") << "(1+2" << paren;
    // An operand is missing after 1+ as well, but the bracket left open is what has to be
    // reported.
    QTest::newRow("unclosed group, broken inside") << "((1+)" << paren;
    QTest::newRow("unclosed call") << "sqrt(4" << paren;
    QTest::newRow("unopened group") << "1+2)"
                                    << "invalid operation 1+2)";
    // The message quotes the normalised expression, so the blank before the bracket is gone.
    QTest::newRow("group after a number") << "2 (3)"
                                          << "invalid operation 2(3)";
    QTest::newRow("group after a group") << "(1)(2)"
                                         << "invalid operation (1)(2)";
    QTest::newRow("number after a group") << "(1)2"
                                          << "invalid operation (1)2";
    QTest::newRow("unknown function") << "abc(2)"
                                      << "unknown function abc(2)";
    // The message names just the call, in lower case and without the blank, and leaves out the 1+
    // before it.
    QTest::newRow("unknown function, normalised") << "1+Abc (2)"
                                                  << "unknown function abc(2)";
    QTest::newRow("variable as function") << "x(2)"
                                          << "unknown function x(2)";
    // The division by zero in the argument wins over the unknown name, which means the argument is
    // evaluated before the name is looked up.
    QTest::newRow("argument before name") << "abc(1/0)" << zero;
    QTest::newRow("word") << "abc+1" << noNumber.arg("abc");
    QTest::newRow("two-letter variable") << "xy" << noNumber.arg("xy");
    QTest::newRow("function without argument") << "sin" << noNumber.arg("sin");
    QTest::newRow("two decimal points") << "1.2,3" << noNumber.arg("1.2,3");
    QTest::newRow("exponent") << "1e5" << noNumber.arg("1e5");
    QTest::newRow("number and letter") << "2x" << noNumber.arg("2x");
    QTest::newRow("lone point") << "." << noNumber.arg(".");
    QTest::newRow("division by zero") << "1/0" << zero;
    QTest::newRow("zero by zero") << "0/(1-1)" << zero;
    QTest::newRow("root of a negative") << "sqrt(-1)" << invalid;
    QTest::newRow("ln of a negative") << "ln(-1)" << invalid;
    QTest::newRow("log of zero") << "log(0)" << invalid;
    // The exponent 1/3 is a rounded fraction by the time the power is taken, so the real cube root
    // -2 is not expected but an invalid operation.
    QTest::newRow("fractional power of a negative") << "(-8)^(1/3)" << invalid;
    QTest::newRow("exp overflow") << "exp(1000)" << overflow;
    QTest::newRow("power overflow") << "10^400" << overflow;
    // Both factors fit into a double at 1e300; only their product, 1e600, passes the limit of
    // about 1.8e308.
    QTest::newRow("product overflow") << "10^300*10^300" << overflow;
    QTest::newRow("zero to a negative power") << "0^-1" << zero;
    QTest::newRow("number beyond range") << "1" + QString(400, u'0') << overflow;
    // The brackets are balanced, yet 2000 levels must be refused with an ordinary error. The 5000
    // signs below ask the same of sign chains: nesting needs a limit, as unbounded recursion could
    // exhaust the stack.
    QTest::newRow("deeply nested groups")
        << QString(2000, u'(') + "1" + QString(2000, u')') << syntax;
    QTest::newRow("endless signs") << QString(5000, u'-') + "1" << syntax;
}

void TestZParser::testErrors() {
    QFETCH(QString, expression);
    QFETCH(QString, message);
    // A failure returns 0, which is also a legitimate value, so only the error text read
    // afterwards tells the two apart.
    QCOMPARE(EvaluateExpression(expression), 0.0);
    QCOMPARE(LastExpressionError(), message);
}

void TestZParser::testSuccessClearsTheLastError() {
    QCOMPARE(EvaluateExpression(QStringLiteral("1/0")), 0.0);
    QVERIFY(!LastExpressionError().isEmpty());
    // The expression 0 is chosen because its value equals that of a failure; an error text left
    // over from 1/0 would make this success look like one.
    QCOMPARE(EvaluateExpression(QStringLiteral("0")), 0.0);
    QCOMPARE(LastExpressionError(), QString());
}

void TestZParser::testNormalizeExpression_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("blanks removed") << " 2 + 3 * 4 "
                                    << "2+3*4";
    QTest::newRow("lower case") << "SQRT(X)"
                                << "sqrt(x)";
    // Lower-casing has to reach letters beyond ASCII, so Ä becomes ä.
    QTest::newRow("umlauts lowered") << "ÄBC"
                                     << "äbc";
    QTest::newRow("empty") << ""
                           << "";
}

void TestZParser::testNormalizeExpression() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(NormalizeExpression(text), expected);
}

// A few hundred random expressions (signs, the five operators, nested groups, the eight
// functions, x, both decimal points, blanks, upper case) against Python's grouping and its
// math module.
void TestZParser::testAgreesWithPython() {
    if (!QFile::exists(kPython))
        QSKIP("Debian's python3 is not installed");
    const QStringList lines =
        vxtest::runTool(kPython, {QStringLiteral(VX_EXPRESSION_ORACLE), QStringLiteral("27"),
                                  QStringLiteral("400")})
            .split(u'\n');
    // The count matches the 400 passed to the script. The split keeps empty parts, so a final
    // newline still in the text would make 401 lines and fail here.
    QCOMPARE(lines.size(), 400);
    int errors = 0;
    for (const QString& line : lines) {
        // A line holds the expression, a tab, and then either a number or the word error.
        const QStringList parts = line.split(u'\t');
        QCOMPARE(parts.size(), 2);
        const QString& expression = parts.at(0);
        const double value = EvaluateExpression(expression);
        const QString error = LastExpressionError();
        // For a line marked error, some error text is enough; which one is left to testErrors,
        // since the script gives no wording to compare.
        if (parts.at(1) == u"error") {
            ++errors;
            QVERIFY2(!error.isEmpty(),
                     qPrintable(expression + " gave " + QString::number(value, 'g', 17)));
            continue;
        }
        QVERIFY2(error.isEmpty(), qPrintable(expression + ": " + error));
        bool ok = false;
        const double expected = parts.at(1).toDouble(&ok);
        QVERIFY(ok);
        QVERIFY2(closeTo(value, expected),
                 qPrintable(expression + " gave " + QString::number(value, 'g', 17) + ", Python " +
                            parts.at(1)));
    }
    // both outcomes must be well represented for the comparison to mean something
    QVERIFY(errors > 40);
    // Out of 400 lines the two limits demand at least 41 failures and at least 41 values.
    QVERIFY(errors < 360);
}

VX_TEST_MAIN(TestZParser)
#include "tst_Z_parser.moc"
