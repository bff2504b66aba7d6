// Web pages from the browser: "Web-Browser" offers the pages the user has
// open (the address on the clipboard, the selected tabs of Firefox's windows)
// and takes the chosen one over as a new web document.

#include "mainwindow/capture/BrowserCaptureController.h"

#include "archive/VxArchive.h"
#include "archive/VxDB.h"
#include "foundation/settings/Configuration.h"
#include "mainwindow/actions/ActionRegistry.h"
#include "mainwindow/actions/MainMenus.h"
#include "mainwindow/browser/BrowserPages.h"
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "mainwindow/newdocument/NewDocumentSteps.h"
#include "mainwindow/session/ArchiveSession.h"
#include "mainwindow/status/StatusDisplay.h"
#include "platform/core/UserInterface.h"
#include "platform/data/VxDataSet.h"

#include <QAction>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QMimeData>
#include <QScopeGuard>
#include <QWidget>

namespace {

const QString ActDocNewCaptureURL = QStringLiteral("ActDocNewCaptureURL");

// How ImportDocumentFile is asked to take a page over.
constexpr int SourceKindBrowser = 5;
constexpr int FileKindWebAddress = 3;

// The browsers of BrowserList whose pages can be read here.
bool isFirefox(const QString& name) {
    return name.compare(QLatin1String("firefox"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("mozilla"), Qt::CaseInsensitive) == 0;
}

QIcon themeIcon(const char* name) {
    return QIcon::fromTheme(QLatin1String(name));
}

} // namespace

BrowserCaptureController::BrowserCaptureController(QWidget& Window, ArchiveSession& Session,
                                                   ActionRegistry& Actions, StatusDisplay& Status,
                                                   NewDocumentSteps& Steps)
    : QObject(&Window)
    , m_window(Window)
    , m_session(Session)
    , m_dm(Session.DataModule())
    , m_actions(Actions)
    , m_status(Status)
    , m_steps(Steps) {
    setObjectName(QStringLiteral("BrowserCaptureController"));
}

void BrowserCaptureController::CreateActions(MainMenus& Menus) {
    QAction* capture = m_actions.Add(ActDocNewCaptureURL, QStringLiteral("Web-Browser"),
                                     [this](QObject*) { ActDocNewCaptureURLExecute(); });
    capture->setToolTip(QStringLiteral("Internetadresse vom Browser übernehmen"));
    capture->setStatusTip(capture->toolTip());
    m_popupBrowserURL = new QMenu(&m_window);
    m_popupBrowserURL->setObjectName(QStringLiteral("PopupBrowserURL"));
    connect(m_popupBrowserURL, &QMenu::aboutToShow, this,
            &BrowserCaptureController::PopupBrowserURLPopup);
    capture->setMenu(m_popupBrowserURL);

    // With the other ways of making a new document, after the field defaults.
    QMenu* document = Menus.Menu(QStringLiteral("&Dokument"));
    const QList<QAction*> entries = document->actions();
    qsizetype at = 0;
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (entries[i]->objectName() == QLatin1String("ActDocDefaultEntries"))
            at = i + 1;
    document->insertAction(entries.value(at), capture);

    // The common rule of the new-document actions joined with the import of
    // the capture subsystem, which makes the document.
    m_actions.SetUpdateRule(ActDocNewCaptureURL, [this] {
        return m_session.ActDocNewUpdate() && m_dm.Capture().HasImportDocumentFile();
    });
}

void BrowserCaptureController::ActDocNewCaptureURLExecute() {
    FillBrowserUrlMenu();
    const QList<QAction*> items = m_popupBrowserURL->actions();
    if (items.size() == 1) {
        items.first()->trigger();
        return;
    }
    // Not exec(): the menu's entries do their work when clicked.
    m_popupBrowserURL->popup(QCursor::pos());
}

void BrowserCaptureController::PopupBrowserURLPopup() {
    FillBrowserUrlMenu();
}

// An address listed by several sources shows once, with the first one's title.
void BrowserCaptureController::FillBrowserUrlMenu() {
    m_popupBrowserURL->clear();
    QStringList listed;
    const auto addPages = [this, &listed](const QList<BrowserPage>& pages, const QIcon& icon) {
        for (const BrowserPage& page : pages) {
            if (listed.contains(page.Url))
                continue;
            listed << page.Url;
            AddBrowserUrlItem(page.Title, page.Url, icon);
        }
    };

    if (const QMimeData* data = QGuiApplication::clipboard()->mimeData())
        if (const std::optional<BrowserPage> page = ClipboardBrowserPage(*data))
            addPages({*page}, themeIcon("web-browser"));

    for (const QString& browser : ConfigurationInForce()->BrowserList) {
        if (!isFirefox(browser))
            continue;
        addPages(FirefoxSessionPages(), themeIcon("firefox"));
        break; // "firefox" and "mozilla" name the same session store
    }

    if (m_popupBrowserURL->actions().isEmpty()) {
        QAction* none =
            m_popupBrowserURL->addAction(QStringLiteral("(kein Browser-Fenster gefunden)"));
        none->setToolTip(QStringLiteral("Hilfe zur Browser-Funktion"));
        none->setStatusTip(none->toolTip());
        connect(none, &QAction::triggered, this,
                &BrowserCaptureController::CaptureURLPopupNoURLClick);
    }
}

// The address is the entry's hint; it is set as it is (an address may hold
// the "|" that divides other hints).
void BrowserCaptureController::AddBrowserUrlItem(const QString& Title, const QString& Url,
                                                 const QIcon& Icon) {
    auto* item = new QAction(m_popupBrowserURL);
    if (!Url.isEmpty()) {
        QString caption = Title.isEmpty() ? Url : Title;
        item->setText(caption.replace(QLatin1Char('&'), QStringLiteral("&&")));
        item->setToolTip(Url);
        item->setStatusTip(Url);
        if (!Icon.isNull())
            item->setIcon(QIcon(Icon.pixmap(16, 16)));
        connect(item, &QAction::triggered, this, [this, item] { CaptureURLPopupClick(*item); });
    }
    m_popupBrowserURL->addAction(item);
}

void BrowserCaptureController::CaptureURLPopupClick(QAction& Item) {
    CaptureUrlDocument(QString(Item.text()).replace(QStringLiteral("&&"), QStringLiteral("&")),
                       Item.statusTip());
}

void BrowserCaptureController::CaptureURLPopupNoURLClick() {
    MessageDlg(QStringLiteral("Es wurde kein Browser-Fenster mit geöffneter Internetseite "
                              "gefunden. Starten Sie Ihren Web-Browser und öffnen Sie die Seite "
                              "oder Datei, die Sie übernehmen möchten."),
               mtInformation, TMsgDlgButtons(mbOK) | mbHelp, 1021);
}

void BrowserCaptureController::CaptureUrlDocument(const QString& Name, const QString& Url) {
    if (!m_session.Archive().QueryDocBrowseMode(pcmPost))
        return;
    QStringList values = m_steps.GroupAndProjectValues();
    values << QStringLiteral("NAME=") + Name << QStringLiteral("FILENAME=") + Url
           << QStringLiteral("DOCTYPE=W");
    bool cancelAll = false;
    bool showDialog = ConfigurationInForce()->ShowDlgCapture;
    // A document may be posted before the import fails.
    const auto count = qScopeGuard([this] { m_status.UpdateDocCount(); });
    m_dm.Capture().ImportDocumentFile(Url, SourceKindBrowser, FileKindWebAddress, 1, cancelAll,
                                      showDialog, values);
}
