#include "mainwindow/widgets/NoArchiveScreen.h"

#include "foundation/program/ProgramContext.h"
#include "foundation/widgets/HelpTopics.h"
#include "mainwindow/actions/ActionRegistry.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

namespace {

const char* LinkTagProperty = "tag";

} // namespace

NoArchiveScreen::NoArchiveScreen(QWidget& Client, QWidget& PanelMain, ActionRegistry& Actions)
    : QWidget(&Client)
    , m_actions(Actions) {
    setObjectName(QStringLiteral("NoArchiveScreen"));
    setGeometry(0, PanelMain.y(), 600, 250);

    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("ImageNoArchive"));
    image->setGeometry(60, 80, 50, 50);
    const QString logo = program().ProgramDir + QStringLiteral("logo.bmp");
    if (QFileInfo::exists(logo)) {
        const QPixmap pixmap(logo);
        image->setPixmap(pixmap);
        if (!pixmap.isNull())
            image->resize(pixmap.size());
        image->setToolTip(logo);
    }
    const int left = image->x() + image->width() + 40;
    const int top = image->y();

    auto* label = new QLabel(QStringLiteral("Es ist kein Dokumentarchiv geöffnet"), this);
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
    const Link links[] = {
        {"LinkOpenArchive", "Dokumentarchiv öffnen",
         QStringLiteral("Öffnet ein Archiv (Dokumentdatenbank)"), 1, 35},
        {"LinkNewArchive", "Neues Archiv erstellen", QString(), 2, 60},
        {"LinkOnlineHelp", "Online-Hilfe", QStringLiteral("Hilfethema \"Datenbank öffnen\""), 5,
         85},
    };
    for (const Link& link : links) {
        auto* linkLabel = new QLabel(QString::fromUtf8(link.text), this);
        linkLabel->setObjectName(QLatin1String(link.name));
        linkLabel->setStyleSheet(QStringLiteral("color: blue;"));
        linkLabel->setCursor(Qt::PointingHandCursor);
        linkLabel->setProperty(LinkTagProperty, link.tag);
        const QAction* action = nullptr;
        if (link.tag == 2 && (action = m_actions.Action(QStringLiteral("ActFileDBNew"))))
            linkLabel->setToolTip(action->toolTip());
        else
            linkLabel->setToolTip(link.hint);
        linkLabel->move(left, top + link.offset);
        linkLabel->adjustSize();
        linkLabel->installEventFilter(this);
    }
    show();
    PanelMain.raise();
}

bool NoArchiveScreen::eventFilter(QObject* Watched, QEvent* Event) {
    if (Event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) {
        const QVariant tag = Watched->property(LinkTagProperty);
        if (tag.isValid() && Watched->parent() == this) {
            linkClicked(tag.toInt());
            return true;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}

void NoArchiveScreen::linkClicked(int Tag) {
    switch (Tag) {
    case 1:
        m_actions.ExecuteAction(QStringLiteral("ActFileDbOpen"), ActionSource::Menu);
        break;
    case 2:
        m_actions.ExecuteAction(QStringLiteral("ActFileDBNew"), ActionSource::Menu);
        break;
    case 5:
        // The help topic of opening an archive, which that action carries once
        // it is entered.
        if (const QAction* open = m_actions.Action(QStringLiteral("ActFileDbOpen")))
            ShowHelpTopicOrTell(open->property("HelpContext").toInt());
        break;
    default:
        break;
    }
}
