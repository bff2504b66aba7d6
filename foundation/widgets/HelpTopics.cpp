/*
 * Turns a help topic number into a local HTML page and brings it on screen. HelpTopicFile only
 * builds the path, ShowHelpTopic checks that the page exists and chooses how to open it, and
 * ShowHelpTopicOrTell adds a message box when there is no page. An installed opener replaces both
 * the desktop browser and the built-in window.
 */
#include "foundation/widgets/HelpTopics.h"

#include "foundation/program/ProgramContext.h"
#include "platform/core/UserInterface.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>

namespace {

// Returned by reference, so SetHelpPageOpener can replace the function in place; it starts out
// empty.
HelpPageOpener& installedOpener() {
    static HelpPageOpener opener;
    return opener;
}

QString helpFolder() {
    return program().ProgramDir + QStringLiteral("help/");
}

// A desktop without a browser for local pages still shows the page: in a
// window of the program, which follows the pages' links.
void showInHelpWindow(const QString& File) {
    // Without a parent, the window relies on WA_DeleteOnClose to be freed.
    auto* browser = new QTextBrowser;
    browser->setAttribute(Qt::WA_DeleteOnClose);
    browser->setObjectName(QStringLiteral("HelpWindow"));
    browser->setWindowTitle(QStringLiteral("Hilfe"));
    browser->setOpenExternalLinks(true);
    browser->setSource(QUrl::fromLocalFile(File));
    browser->resize(700, 600);
    browser->show();
}

} // namespace

QString HelpTopicFile(int Topic) {
    const QString index = helpFolder() + QStringLiteral("index.html");
    // Topic 12 gives "12.html"; topic 0 falls back to "0.html" when there is no index page.
    if (Topic == 0 && QFileInfo(index).isFile())
        return index;
    return helpFolder() + QStringLiteral("%1.html").arg(Topic);
}

bool ShowHelpTopic(int Topic) {
    const QString file = HelpTopicFile(Topic);
    if (!QFileInfo(file).isFile())
        return false;
    if (installedOpener())
        installedOpener()(file);
    else if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
        showInHelpWindow(file);
    // True tells that the page exists; an installed opener reports no result.
    return true;
}

bool ShowHelpTopicOrTell(int Topic) {
    if (ShowHelpTopic(Topic))
        return true;
    const QString folder = QDir::toNativeSeparators(helpFolder());
    // A missing folder and a missing page get different texts.
    MessageDlg(QFileInfo(helpFolder()).isDir()
                   ? QStringLiteral("Zu diesem Thema ist keine Hilfe installiert: Im Ordner "
                                    "\"%1\" fehlt die Seite \"%2\".")
                         .arg(folder, QFileInfo(HelpTopicFile(Topic)).fileName())
                   : QStringLiteral("Es ist keine Hilfe installiert: Der Ordner \"%1\" fehlt.")
                         .arg(folder),
               mtInformation, mbOK);
    return false;
}

void SetHelpPageOpener(HelpPageOpener Opener) {
    installedOpener() = std::move(Opener);
}
