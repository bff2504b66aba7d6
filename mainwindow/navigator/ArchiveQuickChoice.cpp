/*
 * Drives a combo box for switching between document archives: it lists the archive folder's files,
 * follows the open archive and opens the entry the user picks. An event filter refills the list
 * just before it opens, and a pick then runs through quickChoiceChanged, which checks the lock,
 * the pending edits and the full-text thread before anything is opened. A pick from the list and
 * one from the file picker end in the same opening method. The box's text is the shared state: it
 * is matched by file name against the open archive, and refused picks set it back.
 */
#include "mainwindow/navigator/ArchiveQuickChoice.h"

#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "foundation/files/PathParts.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/VxMessages.h"
#include "foundation/settings/Configuration.h"
#include "mainwindow/actions/ActionRegistry.h"
#include "mainwindow/session/ArchiveSession.h"
#include "mainwindow/ui/EventHook.h"
#include "mainwindow/ui/WidgetHint.h"
#include "platform/core/NativePath.h"
#include "platform/core/UserInterface.h"
#include "platform/data/VxDataSet.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalBlocker>

namespace {

// Compared by its text to recognise the pick; a listed file cannot be mistaken for it, since those
// names end in .vxp or .vxcs.
const QString OtherArchiveEntry = QStringLiteral("(andere...)");
constexpr int OpenLockedHelpContext = 16100;

// The keys that open a combo box's list.
bool opensPopup(const QKeyEvent& event) {
    // The arrow keys count only together with Alt; without it they cause no refill.
    return event.key() == Qt::Key_F4 ||
           ((event.key() == Qt::Key_Down || event.key() == Qt::Key_Up) &&
            event.modifiers().testFlag(Qt::AltModifier)) ||
           event.key() == Qt::Key_Space;
}

} // namespace

ArchiveQuickChoice::ArchiveQuickChoice(QWidget& Window, ArchiveSession& Session,
                                       ActionRegistry& Actions, QWidget& PanelParent)
    : QObject(&Window)
    , m_window(Window)
    , m_session(Session)
    , m_actions(Actions) {
    setObjectName(QStringLiteral("ArchiveQuickChoice"));
    m_panel = new QWidget(&PanelParent);
    m_panel->setObjectName(QStringLiteral("PanelCmbxDBSelect"));
    auto* layout = new QHBoxLayout(m_panel);
    layout->setContentsMargins(0, 0, 0, 0);
    m_box = new QComboBox(m_panel);
    m_box->setObjectName(QStringLiteral("CmBxDBSelect"));
    setHint(m_box, QStringLiteral("Archiv-Schnellauswahl"));
    layout->addWidget(m_box);

    m_box->installEventFilter(
        new EventHook(this, [this](QObject*, QEvent* event) { return quickChoiceEvent(event); }));
    // The activated signal comes from the user's choice only, not from setCurrentIndex, but also
    // when the same entry is picked again; quickChoiceChanged therefore checks for the open
    // archive first.
    connect(m_box, &QComboBox::activated, this, [this] { quickChoiceChanged(); });
}

void ArchiveQuickChoice::ShowArchiveQuickChoice(bool Visible) {
    // Must come before the selection, which is ignored while the box is hidden.
    m_panel->setVisible(Visible);
    TVxArchive& archive = m_session.Archive();
    if (Visible && archive.IsConnected())
        SelectArchiveInQuickChoice(archive.DatabaseName());
}

// The list is read again each time it opens, so that archives added to the
// archive folder meanwhile show; the press or key that opens it reaches this
// filter before the box, so the items are in place when the list shows.
bool ArchiveQuickChoice::quickChoiceEvent(QEvent* Event) {
    const bool opens =
        (Event->type() == QEvent::MouseButtonPress &&
         static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) ||
        (Event->type() == QEvent::KeyPress && opensPopup(*static_cast<QKeyEvent*>(Event)));
    if (opens)
        FillArchiveQuickChoice();
    // False lets the event go on to the box, which still has to open its list.
    return false;
}

void ArchiveQuickChoice::FillArchiveQuickChoice() {
    // Taken before clear() empties the box, so that the selection can be restored afterwards.
    const QString shown = m_box->currentText();
    const std::shared_ptr<TConfiguration> config = program().Configuration();
    if (config && config->DropDownCount > 0)
        m_box->setMaxVisibleItems(config->DropDownCount);
    const QDir folder(toNativePath(ArchiveFolder()));
    QStringList entries;
    // One pass per pattern keeps the kinds apart: b.vxp and a.vxcs give "b.vxp", "a.vxcs",
    // "(andere...)", sorted by name only within each kind.
    for (const char* pattern : {"*.vxp", "*.vxcs"})
        entries << folder.entryList({QLatin1String(pattern)}, QDir::Files, QDir::Name);
    entries << OtherArchiveEntry;
    const QSignalBlocker quiet(m_box);
    m_box->clear();
    m_box->addItems(entries);
    // A shown archive from outside the folder is missing in the new list; the selection adds it
    // again, behind "(andere...)".
    if (!shown.isEmpty() && shown != OtherArchiveEntry)
        SelectArchiveInQuickChoice(shown);
}

void ArchiveQuickChoice::SelectArchiveInQuickChoice(const QString& FileName) {
    // Visibility is judged relative to the window, so a box not hidden itself counts even before
    // the window is shown.
    if (!m_box->isVisibleTo(&m_window) || FileName.isEmpty())
        return;
    const QString name = fileNamePart(toNativePath(FileName));
    const QSignalBlocker quiet(m_box);
    if (m_box->findText(name) < 0)
        m_box->addItem(name);
    m_box->setCurrentIndex(m_box->findText(name));
}

// The entry that names the open archive; it may lie outside the archive
// folder, where no file of that name need be.
bool ArchiveQuickChoice::isOpenArchive(const QString& Entry) const {
    const TVxArchive& archive = m_session.Archive();
    return archive.IsConnected() && Entry == fileNamePart(toNativePath(archive.DatabaseName()));
}

void ArchiveQuickChoice::quickChoiceChanged() {
    TVxArchive& archive = m_session.Archive();
    // Kept for the refusals below, which put the box back on this archive.
    const QString current = archive.DatabaseName();
    if (isOpenArchive(m_box->currentText()))
        return;
    if (m_actions.IsActionHidden(QStringLiteral("ActFileDbOpen"))) {
        MessageDlg(QStringLiteral("\"Datenbank öffnen\" wurde vom Administrator gesperrt."),
                   mtWarning, TMsgDlgButtons(mbOK) | mbHelp, OpenLockedHelpContext);
        // The box goes on showing the open archive.
        SelectArchiveInQuickChoice(current);
        return;
    }
    // Remembered before the opening, to tell at the end whether another type database came with
    // the archive.
    const QString typesName = m_session.Types().DatabaseName();
    try {
        // Pending changes to the current document are settled before its archive is left; if that
        // throws, the switch is given up and the archive stays open.
        archive.QueryDocBrowseMode(pcmPost);
    } catch (const Exception& error) {
        ReportError(error.message());
        SelectArchiveInQuickChoice(current);
        return;
    }
    const QString entry = m_box->currentText();
    if (archive.FtiThreadRunning()) {
        ShowFtiUpdateRunning();
        SelectArchiveInQuickChoice(current);
    } else if (entry == OtherArchiveEntry) {
        openOtherArchive();
        // Still on "(andere...)" means that the dialog brought no new selection. The name is read
        // afresh because the open archive may have changed meanwhile; an empty one leaves the box
        // as it is.
        if (m_box->currentText() == OtherArchiveEntry)
            SelectArchiveInQuickChoice(archive.DatabaseName());
    } else {
        // The entry is a bare file name, so the folder's path has to end with a separator.
        openArchiveOfQuickChoice(toNativePath(ArchiveFolder()) + entry);
    }
    if (m_session.Types().DatabaseName() != typesName && ReloadTypeImages)
        ReloadTypeImages();
}

// The archive file dialog: the action's once it is entered, else the same
// choice through the file picker.
void ArchiveQuickChoice::openOtherArchive() {
    if (m_actions.Action(QStringLiteral("ActFileDbOpen"))) {
        m_actions.ExecuteAction(QStringLiteral("ActFileDbOpen"), ActionSource::Menu);
        return;
    }
    FileRequest request;
    request.mode = FileRequest::OpenFile;
    request.caption = QStringLiteral("Datenbank öffnen");
    request.directory = toNativePath(ArchiveFolder());
    request.filter = QStringLiteral("Dokumentarchive (*.vxp *.vxcs)");
    const QStringList chosen = userInterface().askForFiles(request);
    if (!chosen.isEmpty())
        openArchiveOfQuickChoice(chosen.first());
}

void ArchiveQuickChoice::openArchiveOfQuickChoice(const QString& FileName) {
    try {
        m_session.OpenDocumentDatabase(FileName);
    } catch (const EAbort&) {
        // Refused and reported already.
    } catch (const Exception& error) {
        ReportError(QStringLiteral("Datenbank konnte nicht geöffnet werden:\r") + error.message());
    }
    // The connection decides, not the exception: whatever way the opening ended, without a
    // connected archive the closing below runs, through the action if it is registered and
    // directly in the session otherwise.
    if (m_session.Archive().IsConnected())
        return;
    if (m_actions.Action(QStringLiteral("ActFileDbClose")))
        m_actions.ExecuteAction(QStringLiteral("ActFileDbClose"), ActionSource::Name);
    else
        m_session.CloseDocumentDatabase();
}
