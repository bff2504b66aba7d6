#include "mainwindow/program/ProgramApplication.h"

#include "mainwindow/datamodule/DModul.h"

#include "archive/ApplDatabase.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/widgets/DModImages.h"
#include "foundation/widgets/ProgramWidgets.h"
#include "platform/core/Exception.h"
#include "platform/core/UserInterface.h"
#include "platform/data/VxDataSet.h"

#include <QPointer>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

ProgramApplication::ProgramApplication(int& argc, char** argv)
    : QApplication(argc, argv) {
    // Qt appends a display name to every window title (" — Vexaro"); the
    // titles are the windows' own captions, so the name stays empty. A run
    // that sets a title for its time puts this empty one back.
    setApplicationDisplayName(QString());
}

bool ProgramApplication::notify(QObject* Receiver, QEvent* Event) {
    try {
        return QApplication::notify(Receiver, Event);
    } catch (const EAbort&) {
        // The silent abort ends an operation the user or a handler stopped.
    } catch (const Exception& error) {
        HandleException(error.message());
    } catch (const std::exception& error) {
        HandleException(QString::fromUtf8(error.what()));
    }
    return true;
}

void ProgramApplication::HandleException(const QString& Message) {
    // The application's own box: the message alone, never diverted to the
    // run's error target nor given the administrator's text as ReportError's.
    WriteErrorLog(Message);
    userInterface().showError(Message);
}

namespace {

// The pipe between the signal handler and the event loop; made once per
// process and kept, since a signal may arrive at any time.
int g_signalPipe[2] = {-1, -1};

void writeSignalByte(int) {
    const int savedErrno = errno;
    const char byte = 1;
    // A full pipe already holds a pending request; nothing is lost.
    [[maybe_unused]] const ssize_t written = write(g_signalPipe[1], &byte, 1);
    errno = savedErrno;
}

// Reads the pipe on the main thread and calls the close function.
class TerminationWatch : public QObject {
public:
    explicit TerminationWatch(QObject* parent)
        : QObject(parent)
        , m_notifier(g_signalPipe[0], QSocketNotifier::Read, this) {
        connect(&m_notifier, &QSocketNotifier::activated, this, [this] { drainAndClose(); });
    }
    std::function<void()> Close;

private:
    void drainAndClose() {
        char bytes[64];
        while (read(g_signalPipe[0], bytes, sizeof bytes) > 0) {
        }
        if (Close)
            Close();
    }

    QSocketNotifier m_notifier;
};

QPointer<TerminationWatch> g_watch;

bool makeSignalPipe() {
    if (g_signalPipe[0] >= 0)
        return true;
    return pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) == 0;
}

} // namespace

void InstallTerminationHandlers(std::function<void()> Close) {
    Q_ASSERT(QCoreApplication::instance());
    if (!makeSignalPipe()) {
        WriteErrorLog(QStringLiteral("InstallTerminationHandlers: ") +
                      QString::fromLocal8Bit(strerror(errno)));
        return;
    }
    if (!g_watch)
        g_watch = new TerminationWatch(QCoreApplication::instance());
    g_watch->Close = std::move(Close);
    struct sigaction action {};
    action.sa_handler = writeSignalByte;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signalNumber, &action, nullptr);
}

QString StartErrorText() {
    return QStringLiteral(
        "Startfehler beim Erzeugen der Datenbank-Objekte. Vermutlich ist die "
        "MDAC-Datenbankschnittstelle nicht installiert. Bitte installieren Sie die "
        "Datenbanktreiber von Qt (die Debian-Pakete libqt6sql6-sqlite und libqt6sql6-mysql), "
        "zum Beispiel mit \"sudo apt-get install libqt6sql6-sqlite libqt6sql6-mysql\".");
}

std::unique_ptr<TDModul> CreateDataModule(const std::function<std::unique_ptr<TDModul>()>& Make) {
    QString message;
    try {
        std::unique_ptr<TDModul> module = Make();
        const TDModImages* images = programWidgets().DModImages;
        if (module && module->ApplDatabase() && images && images->DocImages)
            module->ApplDatabase()->DocImages = images->DocImages->PngPictures();
        return module;
    } catch (const Exception& error) {
        message = error.message();
    } catch (const std::exception& error) {
        message = QString::fromUtf8(error.what());
    }
    MessageDlg(StartErrorText() + u'\n' + message, mtInformation, mbOK);
    return nullptr;
}
