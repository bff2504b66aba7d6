// The program vexmigrate: converts a version-5 archive into the new archive
// that the main program has created, then ends. Exit code 0 after a complete
// conversion, 1 after a failed one, 2 when it did not start
// (docs/converter.md).

#include "archive/fulltext/TextExtraction.h"
#include "converter/program/VexmigrateMain.h"
#include "converter/shared/ConverterHelpers.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/widgets/ProgramUserInterface.h"

#include <QApplication>

int main(int argc, char** argv) {
    ProgramUserInterface userInterface;
    QApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("Vexaro"));
    // No display name: Qt would append it to the window's caption.
    application.setApplicationDisplayName(QString());
    // VX_HEADLESS_UI: boxes go to the error output and take their default
    // answer, so that a test can run the program without anyone to click.
    const bool headless = qEnvironmentVariableIsSet("VX_HEADLESS_UI");
    InitializeProgram({.mainProgram = false, .userInterface = headless ? nullptr : &userInterface});
    SetFtiTextExtraction({.CreateTextFile = ConverterCreateTextFile, .GetOlePropertyList = {}});

    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    TFormVexmigrateMain form(arguments);
    form.CloseAtEnd = headless;
    form.show();
    QApplication::exec();
    return form.ExitCodeOfRun();
}
