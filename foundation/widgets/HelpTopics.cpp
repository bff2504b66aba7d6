#include "foundation/widgets/HelpTopics.h"

#include "foundation/program/ProgramContext.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {

HelpPageOpener& installedOpener() {
    static HelpPageOpener opener;
    return opener;
}

} // namespace

QString HelpTopicFile(int Topic) {
    return program().ProgramDir + QStringLiteral("help/%1.html").arg(Topic);
}

bool ShowHelpTopic(int Topic) {
    const QString file = HelpTopicFile(Topic);
    if (!QFileInfo(file).isFile())
        return false;
    if (installedOpener())
        installedOpener()(file);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    return true;
}

void SetHelpPageOpener(HelpPageOpener Opener) {
    installedOpener() = std::move(Opener);
}
