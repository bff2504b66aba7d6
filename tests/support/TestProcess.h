#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace vxtest {

// Runs an outside program (an oracle such as `stat`, `date` or `xdg-mime`) and
// returns its standard output without the final line break. Fails the running
// test when the program cannot start or exits with an error.
QString runTool(const QString& program, const QStringList& arguments,
                const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

// True when the program is on PATH.
bool haveTool(const QString& program);

} // namespace vxtest
