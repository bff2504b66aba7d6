// The help menu "&Hilfe": topics, manual, what's-this mode, about box, the
// short guides and the maker's web pages.

#include "mainwindow/menus/HelpController.h"

#include "foundation/program/MakerAddresses.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/ProgramStart.h"
#include "foundation/widgets/HelpTopics.h"
#include "mainwindow/actions/ActionRegistry.h"
#include "mainwindow/actions/MainMenus.h"
#include "mainwindow/info/AboutForm.h"
#include "mainwindow/session/ArchiveSession.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QUrl>
#include <QWhatsThis>

namespace {

// The help file's contents and index.
constexpr int HelpContentsTopic = 0;
constexpr int HelpToSearchTopic = 1500;
constexpr int HelpAdminTopic = 21;

// The web entries of "&Hilfe" and where each takes its address.
struct WebEntry {
    const char* name;
    const char* caption; // empty: the program's name + "-Homepage"
    // A pointer to a member rather than an address: the entry names the field, and
    // SetHelpAddresses reads it from whichever table it is given.
    QStringView MakerAddressTable::*address;
};
// The order here is the order in the menu. Both CreateActions and SetHelpAddresses walk this
// table, so a new row gets its action, address and visibility without further code.
constexpr WebEntry WebEntries[] = {
    {"ActHelpWebHome", "", &MakerAddressTable::HomePage},
    {"ActHelpWebOrder", "Online-&Shop", &MakerAddressTable::ShopPage},
    {"ActHelpWebUpdate", "Software-&Update", &MakerAddressTable::UpdatePage},
    {"ActHelpWebSupportMail", "Su&pportanfrage", &MakerAddressTable::SupportMail},
    {"ActHelpWebSupportSeiten", "Supp&ortseiten", &MakerAddressTable::SupportPages},
    {"ActHelpWebNewsletter", "&Newsletter abonnieren", &MakerAddressTable::NewsletterPage},
};

} // namespace

HelpController::HelpController(QWidget& Window, ArchiveSession& Session, ActionRegistry& Actions,
                               MainMenus& Menus, const QStringList& Arguments)
    : QObject(&Window)
    , m_window(Window)
    , m_session(Session)
    , m_actions(Actions)
    , m_menus(Menus)
    , m_arguments(Arguments) {
    setObjectName(QStringLiteral("HelpController"));
}

void HelpController::CreateActions() {
    QMenu* help = m_menus.Menu(QStringLiteral("&Hilfe"));
    // Registers the action and appends it to the menu in one step, so the order of the calls below
    // is the order of the entries. Without a key argument the action gets an empty shortcut.
    const auto add = [this, help](const char* name, const QString& caption,
                                  std::function<void()> run, const QKeySequence& key = {}) {
        help->addAction(m_actions.Add(
            QLatin1String(name), caption, [run = std::move(run)](QObject*) { run(); }, key));
    };
    add("ActHelpContents", QStringLiteral("&Hilfethemen"),
        [] { ShowHelpTopicOrTell(HelpContentsTopic); });
    add("ActHelpUserManual", QStringLiteral("Benutzerhandbuch"), [] {
        ShellExecuteFile(QStringLiteral("open"),
                         program().ProgramDir + QStringLiteral("handbuch.pdf"), QString(),
                         SW_SHOWMAXIMIZED, true);
    });
    add(
        "ActHelpContextHelp", QStringLiteral("&Direkthilfe"),
        [] { QWhatsThis::enterWhatsThisMode(); }, QKeySequence(Qt::SHIFT | Qt::Key_F1));
    add("ActHelpToSearch", QStringLiteral("&Suchfunktionen"),
        [] { ShowHelpTopicOrTell(HelpToSearchTopic); });
    add("ActHelpAdmin", QStringLiteral("Administrator-&Hilfe"),
        [] { ShowHelpTopicOrTell(HelpAdminTopic); });
    // The caption is refreshed after ShowAboutBox has returned; the hook may be unset.
    add("ActHelpAbout", QStringLiteral("In&fo"), [this] {
        ShowAboutBox(m_session.DataModule(), m_arguments, &m_window);
        if (UpdateCaption)
            UpdateCaption();
    });

    help->addSeparator();
    // Only the submenu is made here; its entries are read from the folder each time it opens.
    m_howToMenu = help->addMenu(QStringLiteral("Liste der Kurzanleitungen"));
    m_howToMenu->setObjectName(QStringLiteral("MHelpHowToList"));
    connect(m_howToMenu, &QMenu::aboutToShow, this, &HelpController::MHelpHowToListGetData);

    help->addSeparator();
    for (const WebEntry& entry : WebEntries) {
        const QString name = QLatin1String(entry.name);
        // An empty caption starts with the terminating zero, so this test is false for it and the
        // caption is made from the program's name.
        const QString caption = *entry.caption
                                    ? QString::fromUtf8(entry.caption)
                                    : program().ProgramName + QStringLiteral("-Homepage");
        // The action's name is captured, not its address. The address is looked up at the click,
        // so a later call of SetHelpAddresses takes effect without new connections.
        add(entry.name, caption, [this, name] { openHelpAddress(name); });
    }
    // Has to follow the loop, because SetHelpAddresses uses the web actions without testing
    // whether they exist.
    SetHelpAddresses(MakerAddresses);
    // Asked once, here: a manual that is copied into the folder later does not make the entry
    // appear until the menu is built again.
    m_actions.SetActionVisible(
        QStringLiteral("ActHelpUserManual"),
        QFileInfo::exists(program().ProgramDir + QStringLiteral("handbuch.pdf")));
}

// May be called again with another table, but only after CreateActions. Each address is stored as
// data in its action, where openHelpAddress finds it, and an entry without an address is hidden.
void HelpController::SetHelpAddresses(const MakerAddressTable& Addresses) {
    for (const WebEntry& entry : WebEntries) {
        QAction* action = m_actions.Action(QLatin1String(entry.name));
        const QString address = (Addresses.*entry.address).toString();
        action->setData(address);
        m_actions.SetActionVisible(action->objectName(), !address.isEmpty());
    }
    // Comes after the loop because it shows the address stored there. Only the home page has its
    // address as status tip and tool tip.
    QAction* home = m_actions.Action(QStringLiteral("ActHelpWebHome"));
    home->setStatusTip(home->data().toString());
    home->setToolTip(home->statusTip());
}

void HelpController::openHelpAddress(const QString& ActionName) {
    QString address = m_actions.Action(ActionName)->data().toString();
    // The entry is hidden without an address, but the action could still be run by its name.
    if (address.isEmpty())
        return;
    // The support entry holds a bare mail address, so the scheme and a subject are added here. The
    // subject is percent-encoded because blanks or an "&" would break the link: " Support-Anfrage"
    // becomes "%20Support-Anfrage".
    if (ActionName == QLatin1String("ActHelpWebSupportMail"))
        address = QStringLiteral("mailto:") + address + QStringLiteral("?subject=") +
                  QString::fromLatin1(QUrl::toPercentEncoding(program().FullProgramName +
                                                              QStringLiteral(" Support-Anfrage")));
    ShellExecuteFile(QStringLiteral("open"), address, QString(), SW_SHOWNORMAL, true);
}

void HelpController::MHelpHowToListGetData() {
    // Clearing deletes the old entries, which belong to the menu, together with their connections;
    // without it every opening would add the guides once more.
    m_howToMenu->clear();
    const QDir folder(program().ProgramDir + QStringLiteral("HowTo"));
    // Only PDF files directly in the folder are listed, sorted by name regardless of case. If the
    // folder does not exist, the list is empty and so is the menu.
    const QFileInfoList guides =
        folder.entryInfoList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& guide : guides) {
        // The ampersand makes the first letter the access key. completeBaseName cuts only the last
        // extension, so "Scan.v2.pdf" appears as "Scan.v2".
        QAction* item = m_howToMenu->addAction(QLatin1Char('&') + guide.completeBaseName());
        // Copied so that the connection owns its path; the list of guides is gone when the entry
        // is clicked.
        const QString file = guide.filePath();
        connect(item, &QAction::triggered, this, [file] {
            ShellExecuteFile(QStringLiteral("open"), file, QString(), SW_SHOWMAXIMIZED, true);
        });
    }
}
