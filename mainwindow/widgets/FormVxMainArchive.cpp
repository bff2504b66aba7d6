// Opening and closing the archive in the main window, and the screen shown
// while none is open.

#include "mainwindow/widgets/FormVxMain.h"

#include "archive/VxArchive.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/VxMessages.h"
#include "foundation/settings/Configuration.h"
#include "foundation/widgets/HelpTopics.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "mainwindow/session/ArchiveSession.h"
#include "mainwindow/session/RecentArchives.h"
#include "mainwindow/status/StatusPresenter.h"
#include "platform/data/VxDataSet.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

namespace {

// Name of the dynamic property that createNoArchiveScreen sets on each link label and eventFilter
// reads back; both sides must use this one name, or clicks find no tag and pass through unhandled.
const char* LinkTagProperty = "tag";

} // namespace

void TFormVxMain::OpenDocumentDatabase(const QString& FileName) {
    m_session->OpenDocumentDatabase(FileName);
}

bool TFormVxMain::CloseDocumentDatabase() {
    return m_session->CloseDocumentDatabase();
}

void TFormVxMain::ReopenDocumentDatabase() {
    m_session->ReopenDocumentDatabase();
}

void TFormVxMain::OpenApplDatabase(const QString& FileName) {
    m_session->OpenApplDatabase(FileName);
}

void TFormVxMain::UpdateLayouts() {
    m_session->UpdateLayouts();
}

bool TFormVxMain::ArchiveOpening() const {
    return m_session->ArchiveOpening();
}

const QStringList& TFormVxMain::RecentArchives() const {
    return m_session->RecentArchiveList().Entries();
}

// ---- The steps of opening and closing that are the window's

void TFormVxMain::ArchiveNotOpened() {
    ShowMainPanel(false, true);
}

void TFormVxMain::ArchiveShown() {
    ShowMainPanel(true, true);
}

// ---- The screen while no archive is open

void TFormVxMain::createNoArchiveScreen() {
    // The screen's parent is the central widget and not the main panel, since a child of a hidden
    // panel could not show while that panel is away.
    QWidget* client = centralWidget();
    m_noArchiveScreen = new QWidget(client);
    m_noArchiveScreen->setObjectName(QStringLiteral("NoArchiveScreen"));
    m_noArchiveScreen->setGeometry(0, m_panelMain->y(), 600, 250);

    auto* image = new QLabel(m_noArchiveScreen);
    image->setObjectName(QStringLiteral("ImageNoArchive"));
    image->setGeometry(60, 80, 50, 50);
    const QString logo = program().ProgramDir + QStringLiteral("logo.bmp");
    // Without the file the label stays empty at 50 by 50, and the texts still line up beside it.
    if (QFileInfo::exists(logo)) {
        const QPixmap pixmap(logo);
        image->setPixmap(pixmap);
        // A file that exists but cannot be decoded gives a null pixmap; the label then keeps its
        // 50 by 50 pixels instead of shrinking to nothing.
        if (!pixmap.isNull())
            image->resize(pixmap.size());
        image->setToolTip(logo);
    }
    // The texts start 40 pixels right of the image as finally sized: 60 + 50 + 40 = 150 without a
    // logo, 60 + 120 + 40 = 220 with one 120 pixels wide. This has to follow the resize above.
    const int left = image->x() + image->width() + 40;
    const int top = image->y();

    auto* label =
        new QLabel(QStringLiteral("Es ist kein Dokumentarchiv geöffnet"), m_noArchiveScreen);
    label->setObjectName(QStringLiteral("LabelNoArchive"));
    label->move(left, top);
    label->adjustSize();

    struct Link {
        const char* name;
        const char* text;
        QString hint;
        int tag;
        int offset;
    };
    // The tag picks the case in noArchiveLinkClicked, so the numbers here and there must change
    // together; they need not be consecutive. The offset counts from the heading's top: with top
    // at 80 the links lie at 115, 140 and 165.
    const Link links[] = {
        {"LinkOpenArchive", "Dokumentarchiv öffnen",
         QStringLiteral("Öffnet ein Archiv (Dokumentdatenbank)"), 1, 35},
        {"LinkNewArchive", "Neues Archiv erstellen", QString(), 2, 60},
        {"LinkOnlineHelp", "Online-Hilfe", QStringLiteral("Hilfethema \"Datenbank öffnen\""), 5,
         85},
    };
    for (const Link& link : links) {
        auto* linkLabel = new QLabel(QString::fromUtf8(link.text), m_noArchiveScreen);
        linkLabel->setObjectName(QLatin1String(link.name));
        linkLabel->setStyleSheet(QStringLiteral("color: blue;"));
        linkLabel->setCursor(Qt::PointingHandCursor);
        linkLabel->setProperty(LinkTagProperty, link.tag);
        const QAction* action = nullptr;
        // The second link borrows the tool tip of its action. If that action is not registered
        // yet, the link falls back to its own hint, which is empty.
        if (link.tag == 2 && (action = Action(QStringLiteral("ActFileDBNew"))))
            linkLabel->setToolTip(action->toolTip());
        else
            linkLabel->setToolTip(link.hint);
        linkLabel->move(left, top + link.offset);
        linkLabel->adjustSize();
        // A plain QLabel reports no clicks, so the window watches the label's events itself in
        // eventFilter.
        linkLabel->installEventFilter(this);
    }
    // A child made after its parent is already on screen stays hidden until shown explicitly.
    m_noArchiveScreen->show();
    // The new screen is stacked on top of its older siblings; raising the panel lets it cover the
    // screen where both are visible.
    m_panelMain->raise();
}

bool TFormVxMain::eventFilter(QObject* Watched, QEvent* Event) {
    if (Event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) {
        // Other watched objects may carry a property of the same name, so the parent is checked as
        // well. Only a release over one of the screen's own links is consumed; the rest goes to
        // the base class.
        const QVariant tag = Watched->property(LinkTagProperty);
        if (tag.isValid() && Watched->parent() == m_noArchiveScreen) {
            noArchiveLinkClicked(tag.toInt());
            return true;
        }
    }
    return QMainWindow::eventFilter(Watched, Event);
}

void TFormVxMain::noArchiveLinkClicked(int Tag) {
    // The two archive links run registered actions as if chosen from a menu, so they take the same
    // path as the menu items. An unknown tag does nothing.
    switch (Tag) {
    case 1:
        ExecuteAction(QStringLiteral("ActFileDbOpen"), ActionSource::Menu);
        break;
    case 2:
        ExecuteAction(QStringLiteral("ActFileDBNew"), ActionSource::Menu);
        break;
    case 5:
        // The help topic of opening an archive, which that action carries once
        // it is entered.
        if (const QAction* open = Action(QStringLiteral("ActFileDbOpen")))
            ShowHelpTopic(open->property("HelpContext").toInt());
        break;
    default:
        break;
    }
}
