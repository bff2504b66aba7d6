#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace vxtest {

// Runs an outside program (an oracle such as `stat`, `date` or `xdg-mime`) and
// returns its standard output without the final line break. Fails the running
// test when the program cannot start or exits with an error.
QString runTool(const QString& program, const QStringList& arguments,
                const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

// The bytes iconv writes for bytes in one encoding converted to another;
// "<iconv failed: ...>" when it refuses them.
QByteArray iconvBytes(const QByteArray& bytes, const QString& from, const QString& to);
// The bytes iconv writes for a text in a code page.
QByteArray iconvBytes(const QString& text, const QString& codePage);

// True when the program is on PATH.
bool haveTool(const QString& program);

} // namespace vxtest

// Skips the test when an outside tool it compares against is missing, but
// fails it on the build machines (CI set), where scripts/install-deps.sh has
// installed every tool: missing there is a fault of the install.
#define VX_REQUIRE_TOOL(present, text)                                                             \
    do {                                                                                           \
        if (!(present)) {                                                                          \
            if (qEnvironmentVariableIsSet("CI"))                                                   \
                QFAIL(text);                                                                       \
            QSKIP(text);                                                                           \
        }                                                                                          \
    } while (false)
