#pragma once

#include <QApplication>
#include <QString>

#include <functional>
#include <memory>

class TDModul;

// The application object of the program ZadaRud. An exception that escapes an
// event handler or a slot ends there, not the program: notify() writes its
// message to the error log, shows the standard error box and counts the event
// as handled. Our exceptions (Exception, message()) and std::exception
// (what()) are handled so; the silent abort (EAbort) is dropped without a
// word; anything else goes on to the caller.
class ProgramApplication : public QApplication {
    Q_OBJECT
public:
    ProgramApplication(int& argc, char** argv);

    bool notify(QObject* Receiver, QEvent* Event) override;

private:
    void HandleException(const QString& Message);
};

// Turns SIGTERM, SIGINT and SIGHUP into a call of Close on the main thread, so
// that the program ends by its normal path (the main window closes, asks what
// it asks and saves). The signal handler only writes a byte to a pipe; the
// application's event loop reads it. Needs the application object; a later
// call replaces Close. Signals that arrive while one is pending call Close once.
void InstallTerminationHandlers(std::function<void()> Close);

// The text of the box shown when the program's database objects cannot be
// created; the program appends the error's message on a line of its own.
QString StartErrorText();

// Creates the data module with Make and gives its type database the
// program's document pictures (the types it registers show them in the
// grid). When that raises, the start error box (OK only) shows
// StartErrorText and the error's message on a line of its own, and the answer
// is null: the program then ends with a non-zero exit code before any window
// exists.
std::unique_ptr<TDModul> CreateDataModule(const std::function<std::unique_ptr<TDModul>()>& Make);
