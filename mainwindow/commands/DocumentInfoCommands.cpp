// Information about the files of the documents the user means: their
// properties, their dependent files, their shell menu and the access report.
// The access report is the administration's, reached through the neighbours.

#include "mainwindow/commands/DocumentInfoCommands.h"

#include "archive/VxArchive.h"
#include "foundation/desktop/FileProperties.h"
#include "foundation/files/FileDates.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "foundation/widgets/InfoForm.h"
#include "mainwindow/actions/ActionRegistry.h"
#include "mainwindow/actions/MainMenus.h"
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/documentgrid/DocumentSelection.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "mainwindow/session/ArchiveSession.h"
#include "mainwindow/status/StatusDisplay.h"
#include "platform/core/NativePath.h"
#include "platform/core/UserInterface.h"
#include "platform/data/VxDataSet.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMimeDatabase>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

// Adds four actions to the end of "&Dokument" and carries them out on document files. The archive
// has one current document, from which the file name is read; so properties and the access report
// take the ids from the selection, locate them one after another and finally return to the
// document that was current before. The list of dependent files and the shell menu do not walk the
// selection. Refreshing the document actions and showing the shell menu are done by two callbacks,
// which are tested before use and may stay unset. Properties fall back to a window built here when
// the desktop shows none.
constexpr int FileAccessInfoHelpContext = 16300;
constexpr int ReportSeparatorLength = 91;

// Notes an Escape key while the access report lets events through.
class EscapeWatch : public QObject {
public:
    // Installed on the application object, the filter sees key events whichever widget has the
    // focus. The destructor takes it out again, so Escape is caught only during the lifetime of
    // the watch.
    EscapeWatch() { qApp->installEventFilter(this); }
    ~EscapeWatch() override { qApp->removeEventFilter(this); }
    bool pressed() const { return m_pressed; }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Escape) {
            // The flag is never cleared, so each run needs its own watch. Returning true swallows
            // the key, and no widget reacts to the same Escape.
            m_pressed = true;
            return true;
        }
        return QObject::eventFilter(Watched, Event);
    }

private:
    bool m_pressed = false;
};

QString fileTimeText(const QDateTime& time) {
    // Qt gives an invalid time where the file system does not supply one, for instance the
    // creation time; the field then stays empty.
    return time.isValid()
               ? QLocale(QLocale::German).toString(time, QStringLiteral("dd.MM.yyyy HH:mm:ss"))
               : QString();
}

// "0644 (rw-r--r--)"
QString fileModeText(QFileDevice::Permissions mode) {
    // The order of the rows is the order of the letters in the text: owner, group, others, each as
    // r, w, x.
    const struct {
        QFileDevice::Permission flag;
        char letter;
        int bit;
    } bits[] = {{QFileDevice::ReadOwner, 'r', 0400}, {QFileDevice::WriteOwner, 'w', 0200},
                {QFileDevice::ExeOwner, 'x', 0100},  {QFileDevice::ReadGroup, 'r', 040},
                {QFileDevice::WriteGroup, 'w', 020}, {QFileDevice::ExeGroup, 'x', 010},
                {QFileDevice::ReadOther, 'r', 04},   {QFileDevice::WriteOther, 'w', 02},
                {QFileDevice::ExeOther, 'x', 01}};
    int octal = 0;
    QString letters;
    for (const auto& bit : bits) {
        const bool set = mode.testFlag(bit.flag);
        // For owner read and write, group read and others read, this adds up 0400 | 0200 | 040 |
        // 04 = 0644, while the letters grow to rw-r--r--.
        octal |= set ? bit.bit : 0;
        letters += set ? QLatin1Char(bit.letter) : QLatin1Char('-');
    }
    // Base 8 padded with zeros to four places turns the digits 644 into "0644".
    return QStringLiteral("%1 (%2)").arg(octal, 4, 8, QLatin1Char('0')).arg(letters);
}

// Our own properties window, for a desktop without a file manager that
// shows them.
void showOwnFileProperties(QWidget* Parent, const QString& FileName) {
    const QFileInfo info(FileName);
    QDialog dialog(Parent);
    dialog.setObjectName(QStringLiteral("FormFileProperties"));
    dialog.setWindowTitle(QStringLiteral("Eigenschaften von %1").arg(info.fileName()));
    // The form layout starts without a parent; addLayout below hands it to the dialog's layout.
    // The labels are children of the dialog and go with it when it leaves the stack.
    auto* form = new QFormLayout;
    const auto row = [&](const char* name, const QString& caption, const QString& value) {
        auto* label = new QLabel(value, &dialog);
        label->setObjectName(QLatin1String(name));
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(caption, label);
    };
    QString domain;
    QString owner;
    // Only the owner's name is shown here; Qt's own answer, which may be empty, steps in when the
    // lookup fails.
    if (!GetFileOwner(FileName, domain, owner))
        owner = info.owner();
    row("LabelName", QStringLiteral("Name:"), info.fileName());
    row("LabelType", QStringLiteral("Typ:"), QMimeDatabase().mimeTypeForFile(info).comment());
    row("LabelSize", QStringLiteral("Größe:"),
        QStringLiteral("%1 Bytes").arg(QLocale(QLocale::German).toString(info.size())));
    row("LabelFolder", QStringLiteral("Ort:"), toNativePath(info.absolutePath()));
    row("LabelCreated", QStringLiteral("Erstellt:"), fileTimeText(info.birthTime()));
    row("LabelModified", QStringLiteral("Geändert:"), fileTimeText(info.lastModified()));
    row("LabelAccessed", QStringLiteral("Letzter Zugriff:"), fileTimeText(info.lastRead()));
    row("LabelOwner", QStringLiteral("Besitzer:"), owner);
    row("LabelMode", QStringLiteral("Zugriffsrechte:"), fileModeText(info.permissions()));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    layout->addWidget(buttons);
    userInterface().execDialog(dialog);
}

// The owner line of the access report; the host stands in for the domain.
QString fileOwnerLine(const QString& FileName) {
    QString domain;
    QString user;
    // Cleared first, so that a failure does not report a code left over from an earlier call.
    errno = 0;
    if (GetFileOwner(FileName, domain, user))
        return QStringLiteral("Ersteller/Besitzer: Domäne \"%1\", User \"%2\"").arg(domain, user);
    // Copied at once, because building the message could itself change errno.
    const int error = errno;
    return QStringLiteral("Ersteller/Besitzer konnte nicht ermittelt werden, Fehler %1: %2")
        .arg(error)
        .arg(QString::fromLocal8Bit(std::strerror(error)));
}

} // namespace

// The window is the Qt parent and deletes this object. The other parts are held as references and
// must outlive it.
DocumentInfoCommands::DocumentInfoCommands(QWidget& Window, ArchiveSession& Session,
                                           ActionRegistry& Actions, StatusDisplay& Status,
                                           DocumentSelection& Selection)
    : QObject(&Window)
    , m_window(Window)
    , m_session(Session)
    , m_dm(Session.DataModule())
    , m_actions(Actions)
    , m_status(Status)
    , m_selection(Selection) {
    setObjectName(QStringLiteral("DocumentInfoCommands"));
}

// ---- The actions

void DocumentInfoCommands::CreateActions(MainMenus& Menus) {
    QMenu* document = Menus.Menu(QStringLiteral("&Dokument"));
    document->addSeparator();
    document->addAction(m_actions.Add("ActDocApiShowPropDlg", "Datei-Eigenschaften",
                                      [this](QObject*) { ActDocApiShowPropDlgExecute(); }));
    document->addAction(m_actions.Add("ActDocInfoAssociatedFiles", "Liste abhängiger Dateien",
                                      [this](QObject*) { ActDocInfoAssociatedFilesExecute(); }));
    document->addAction(m_actions.Add("ActDocPopupSystemMenu", "Systemmenü", [this](QObject*) {
        if (ShowDocumentShellMenu)
            ShowDocumentShellMenu(QCursor::pos());
    }));
    document->addAction(m_actions.Add("ActDocShowFileAccessInfo", "Info &Zugriffsrechte",
                                      [this](QObject*) { ActDocShowFileAccessInfoExecute(); }));
    // aboutToShow comes before the menu appears, so the refreshed states are already in place when
    // the user sees it.
    connect(document, &QMenu::aboutToShow, this, &DocumentInfoCommands::MainMenuDocumentClick);

    // The rule looks at the current document only, although properties and report run over the
    // selection. Both loops must therefore still cope with documents whose file is missing.
    const auto fileExists = [this] { return m_session.CurrentFileExists(); };
    for (const char* name :
         {"ActDocApiShowPropDlg", "ActDocInfoAssociatedFiles", "ActDocPopupSystemMenu"})
        m_actions.SetUpdateRule(QLatin1String(name), fileExists);
    // The report needs the administration's part as well.
    m_actions.SetUpdateRule(QStringLiteral("ActDocShowFileAccessInfo"), [this] {
        return m_session.CurrentFileExists() && m_dm.Admin().HasFileAccessRightsReport();
    });
}

void ShowDocumentFileProperties(QWidget* Parent, const QString& FileName) {
    // A missing file for which the desktop shows no dialog ends here without any window.
    if (!ShowFileProperties(FileName) && QFileInfo::exists(FileName))
        showOwnFileProperties(Parent, FileName);
}

// ---- Document information

void DocumentInfoCommands::ActDocApiShowPropDlgExecute() {
    TVxArchive& archive = *m_dm.DocArchive();
    const int current = archive.CurrentDocID();
    // Locating moves the archive's current document; the guard brings the earlier one back even
    // when an exception leaves the loop.
    const auto back = qScopeGuard([&archive, current] { archive.LocateDocID(current); });
    for (const int docID : m_selection.DocIDs()) {
        // An id that cannot be located is passed over, since CurrentFileName would not belong to
        // it.
        if (!archive.LocateDocID(docID))
            continue;
        ShowDocumentFileProperties(&m_window, toNativePath(archive.CurrentFileName()));
    }
    // The properties may change the file; the next activation checks it.
    const std::shared_ptr<TConfiguration> config = program().Configuration();
    // Without a configuration the flag stays as it was. Otherwise it is set once after the loop,
    // whether or not a dialog was shown.
    if (config && (config->CreateMode == 2 || config->CreateMode == 3))
        program().DocumentOpened = true;
}

void DocumentInfoCommands::ActDocInfoAssociatedFilesExecute() {
    QStringList files;
    m_dm.DocArchive()->GetAssociatedFiles(files, true);
    // Two files a.doc and a.tif give the heading and then each name on its own line; an empty list
    // leaves the heading alone.
    ShowMessage(QStringLiteral("Dateien des Dokuments:\r") + files.join(QLatin1Char('\r')));
}

void DocumentInfoCommands::ActDocShowFileAccessInfoExecute() {
    TVxArchive& archive = *m_dm.DocArchive();
    AdminServices& admin = m_dm.Admin();
    TInfoForm form(&m_window);
    form.setWindowTitle(QStringLiteral("Information Dateizugriffsrechte"));
    form.HelpContext = FileAccessInfoHelpContext;
    form.AskForSave = false;
    QStringList lines;
    {
        // The inner block ends before the dialog opens. By then the current document, status text
        // and cursor are restored and the Escape filter is gone, so Escape reaches the dialog
        // normally.
        const int current = archive.CurrentDocID();
        m_status.SetWaitCursor(true);
        EscapeWatch escape;
        const auto restore = qScopeGuard([this, &archive, current] {
            archive.LocateDocID(current);
            m_status.ShowStatusText(QString());
            m_status.SetWaitCursor(false);
        });
        // Stays true until a document has been located, so skipped ids leave no separator at the
        // top; three documents get two separators.
        bool first = true;
        for (const int docID : m_selection.DocIDs()) {
            if (!archive.LocateDocID(docID))
                continue;
            if (!first)
                lines << QString() << QString(ReportSeparatorLength, u'=') << QString();
            first = false;
            const QString file = toNativePath(archive.CurrentFileName());
            if (!QFileInfo::exists(file)) {
                lines << QStringLiteral("Datei: \"%1\" nicht gefunden").arg(file);
            } else {
                lines << QStringLiteral("Datei: \"%1\"").arg(file) << QString();
                // An abort is passed on and ends the command without showing a report, though the
                // guard still restores the state. Any other Exception becomes a line of text, and
                // the run goes on with the owner and the next document.
                try {
                    lines << admin.FileAccessRightsReport(file);
                } catch (const EAbort&) {
                    throw;
                } catch (const Exception& error) {
                    lines << error.message();
                }
                lines << QString() << fileOwnerLine(file);
            }
            m_status.ShowStatusText(QStringLiteral(" < Abbruch mit ESC > "));
            // The loop keeps the event queue waiting, so a key press reaches the watch only here.
            // The check follows the finished section, and what was collected up to the break is
            // still shown.
            QCoreApplication::processEvents();
            if (escape.pressed())
                break;
        }
    }
    form.InfoMemo->setPlainText(lines.join(QLatin1Char('\n')));
    // Adding the flag to the present state keeps the other window state bits.
    form.setWindowState(form.windowState() | Qt::WindowMaximized);
    userInterface().execDialog(form);
}

// Without EnableAct a change of the current document leaves the document
// actions as they were (the grid's selection handler skips them).
void DocumentInfoCommands::MainMenuDocumentClick() {
    // With EnableAct on, the actions already follow the current document and need no refresh here.
    if (!ConfigurationInForce()->EnableAct && UpdateDocumentActions)
        UpdateDocumentActions();
}
