// A client of the macro channel in a process of its own:
//   MacroSendClient <text> <name> <folder>
// Exit code 0 when the text was handed over.

#include "mainwindow/program/MacroChannel.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 4)
        return 2;
    return MacroChannel::Send(arguments[1], arguments[2], arguments[3]) ? 0 : 1;
}
