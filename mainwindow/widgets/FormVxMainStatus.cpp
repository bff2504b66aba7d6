// TFormVxMain: the status bar, the hint popup, the table information panel,
// the recently opened documents and the window's stored panels and switches.

#include "mainwindow/widgets/FormVxMain.h"

#include "archive/VxArchive.h"
#include "archive/fulltext/FullTextRetrieval.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "foundation/widgets/FormSettings.h"
#include "mainwindow/widgets/HintPopup.h"
#include "platform/core/Registry.h"
#include "platform/data/VxDataSet.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScopeGuard>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

namespace {

constexpr int MaxLastOpenedDocuments = 10;
constexpr int ThreadProgressWidth = 80;
// The narrowest the project navigator may become beside its splitter.
constexpr int SplitterProjectNavMinSize = 30;

const QString ValuePanelSearchHeight = QStringLiteral("PanelSearchHeight");
const QString ValuePanelProjectNavVisible = QStringLiteral("PanelProjectNavVisible");
const QString ValuePanelProjectNavWidth = QStringLiteral("PanelProjectNavWidth");
const QString ValueShowDBSelectCombo = QStringLiteral("ShowDBSelectCombo");
const QString ValueLockSearch = QStringLiteral("LockSearch");
const QString ValueScanShowSource = QStringLiteral("ScanShowSource");
const QString ValueShowDockedPreview = QStringLiteral("ShowDockedPreview");

QString countPart(int count) {
    return QString::number(count) +
           (count == 1 ? QStringLiteral(" Dokument, ") : QStringLiteral(" Dokumente, "));
}

} // namespace

// ---- Status bar

void TFormVxMain::ShowFtiProgress(int Max, int Pos) {
    if (Max == 0) {
        m_threadProgressPanel->setFixedWidth(0);
        m_threadProgressPanel->hide();
        return;
    }
    if (m_threadProgressPanel->isHidden()) {
        m_threadProgressPanel->setFixedWidth(ThreadProgressWidth);
        m_threadProgressPanel->show();
    }
    m_threadProgressBar->setMaximum(Max);
    m_threadProgressBar->setValue(Pos);
    m_threadProgressBar->setToolTip(QStringLiteral("aktualisiere Gesamtindex"));
    m_threadProgressBar->setStatusTip(
        QStringLiteral("aktualisiere Gesamtindex: noch %1 Wörter").arg(Max - Pos));
}

// ---- Hint popup

void TFormVxMain::ShowHintPopup(const QString& Text) {
    ShowHintPopup(Text, 0, 0, QColor(), 0);
}

void TFormVxMain::ShowHintPopup(const QString& Text, int X, int Y, const QColor& Colour,
                                int Width) {
    if (!m_hintPopup)
        m_hintPopup = new HintPopup(this);
    QPoint position(X, Y);
    if (X == 0) {
        const QStatusBar* bar = statusBar();
        position = mapToGlobal(QPoint(bar->width() - 200, bar->geometry().top() - 20));
    }
    m_hintPopup->ShowHint(Text, position, Colour, Width);
}

// ---- Table information

void TFormVxMain::UpdateTableInfo() {
    if (program().DeveloperModeActive) {
        const QString sql = m_dm.DocArchive()->QueryDoc()->SQL();
        m_tableInfoText->setText(sql);
        m_tableInfoText->setToolTip(sql);
        return;
    }
    m_tableInfoText->setText(m_tableCaption + QStringLiteral(": ") + m_countPart + m_markedPart);
    m_tableInfoText->setToolTip(QString());
}

// The document query counts with SELECT COUNT(*): a large result is not read
// just to be counted.
void TFormVxMain::UpdateDocCount() {
    const std::shared_ptr<TConfiguration> config = program().Configuration();
    m_countPart.clear();
    if (config && config->ShowDocCount) {
        SetWaitCursor(true);
        ShowStatusText(QStringLiteral("Gefundene Dokumente werden gezählt..."));
        try {
            m_countPart = countPart(m_dm.DocArchive()->QueryDocRecordCount());
        } catch (const Exception& error) {
            WriteErrorLog(QStringLiteral("TFormVxMain.UpdateDocCount: ") + error.message());
        }
        SetWaitCursor(false);
        ShowStatusText(m_currentHint);
    }
    UpdateTableInfo();
}

// ---- Recently opened documents

void TFormVxMain::createLastOpenedMenu() {
    m_menuLastOpened = new QMenu(QStringLiteral("&Erneut öffnen"), this);
    m_menuLastOpened->setObjectName(QStringLiteral("MenuLastOpenedDocuments"));
    m_menuLastOpened->menuAction()->setStatusTip(QStringLiteral("Zuletzt geöffnete Dokumente"));
    m_menuLastOpened->setEnabled(false);
    Menu(QStringLiteral("Da&tei"))->addMenu(m_menuLastOpened);
}

// The entry is built from the current record of the document query.
void TFormVxMain::AddLastOpenedDocument(int DOCID) {
    TVxArchive& archive = *m_dm.DocArchive();
    QString name;
    if (const VxField* field = archive.QueryDoc()->FindField(QStringLiteral("NAME")))
        name = field->AsString();
    if (name.isEmpty())
        name = QFileInfo(archive.CurrentFileName()).fileName();
    const QString entry = QString::number(DOCID) + QStringLiteral(": ") + name;

    m_menuLastOpened->setEnabled(true);
    if (!m_lastOpenedDocuments.removeOne(entry) &&
        m_lastOpenedDocuments.size() >= MaxLastOpenedDocuments)
        m_lastOpenedDocuments.removeFirst();
    m_lastOpenedDocuments.append(entry);
    fillLastOpenedMenu();
}

void TFormVxMain::ClearLastOpenedDocuments() {
    m_lastOpenedDocuments.clear();
    m_menuLastOpened->setEnabled(false);
    fillLastOpenedMenu();
}

// Each entry carries its DOCID for the opening of documents.
void TFormVxMain::fillLastOpenedMenu() {
    m_menuLastOpened->clear();
    for (const QString& entry : m_lastOpenedDocuments) {
        QAction* action = m_menuLastOpened->addAction(entry);
        action->setData(entry.section(QLatin1Char(':'), 0, 0).toInt());
    }
}

// ---- Stored panels and switches

// Read in the order they are written: a key of an older version ends early,
// and the values before its end still apply.
void TFormVxMain::LoadMainComponentSettings() {
    LoadFormSettings(this);
    QWidget* dbSelectPanel = findChild<QWidget*>(QStringLiteral("PanelCmbxDBSelect"));
    auto* splitterMain = findChild<QSplitter*>(QStringLiteral("SplitterMain"));
    Registry registry(RegAccess::Read);
    registry.setRootKey(RootKey::CurrentUser);
    try {
        if (!registry.openKeyReadOnly(program().ComponentSettingsPath + objectName())) {
            dbSelectPanel->hide();
            return;
        }
        const int searchHeight = std::max(1, registry.readInteger(ValuePanelSearchHeight));
        const QList<int> heights = splitterMain->sizes();
        const int total = heights.size() == 2 ? heights[0] + heights[1] : 0;
        splitterMain->setSizes({searchHeight, std::max(1, total - searchHeight)});

        m_panelProjectNav->setVisible(registry.readBool(ValuePanelProjectNavVisible));

        // A navigator wider than the search panel beside it gets half the window.
        int navWidth = registry.readInteger(ValuePanelProjectNavWidth);
        if (width() - navWidth < navWidth)
            navWidth = width() / 2;
        navWidth = std::max(navWidth, SplitterProjectNavMinSize);
        m_splitterProjectNav->setSizes({navWidth, std::max(1, width() - navWidth)});

        dbSelectPanel->setVisible(registry.readBool(ValueShowDBSelectCombo));

        m_lockSearch = registry.readBool(ValueLockSearch);
        SetActionChecked(QStringLiteral("ActSearchLock"), m_lockSearch);

        m_scanShowSource = registry.readBool(ValueScanShowSource);
        if (m_scanOptShowSource)
            m_scanOptShowSource->setChecked(m_scanShowSource);
        m_showDockedPreview = registry.readBool(ValueShowDockedPreview);
    } catch (const ERegistryException&) {
        // A missing or unreadable value ends the reading; nothing to report.
    }
}

void TFormVxMain::SaveMainComponentSettings() {
    SaveFormSettings(this);
    const QWidget* searchFields = findChild<QWidget*>(QStringLiteral("LayoutPanelSearchFields"));
    const QWidget* dbSelectPanel = findChild<QWidget*>(QStringLiteral("PanelCmbxDBSelect"));
    const bool lockSearch = Action(QStringLiteral("ActSearchLock"))
                                ? IsActionChecked(QStringLiteral("ActSearchLock"))
                                : m_lockSearch;

    Registry registry(RegAccess::Write);
    registry.setRootKey(RootKey::CurrentUser);
    if (!registry.openKey(program().ComponentSettingsPath + objectName(), true))
        throw ERegistryException(QStringLiteral("Registrierungsschlüssel \"%1\" konnte nicht "
                                                "geöffnet werden")
                                     .arg(program().ComponentSettingsPath + objectName()));
    registry.writeInteger(ValuePanelSearchHeight, searchFields->height());
    registry.writeBool(ValuePanelProjectNavVisible, !m_panelProjectNav->isHidden());
    registry.writeInteger(ValuePanelProjectNavWidth, m_panelProjectNav->width());
    registry.writeBool(ValueShowDBSelectCombo, !dbSelectPanel->isHidden());
    registry.writeBool(ValueLockSearch, lockSearch);
    registry.writeBool(ValueScanShowSource, m_scanShowSource);
    registry.writeBool(ValueShowDockedPreview, m_showDockedPreview);
}

// ---- Activation

void TFormVxMain::UpdateCurrentDocumentIndex() {
    const std::shared_ptr<TConfiguration> config = program().Configuration();
    if (!config || !config->UpdateOnActivate ||
        (config->CreateMode != 2 && config->CreateMode != 3))
        return;
    TVxArchive& archive = *m_dm.DocArchive();
    if (!archive.IsConnected() || !archive.QueryDoc()->Active() || archive.QueryDoc()->IsEmpty() ||
        !archive.FullTextRetrieval())
        return;
    const bool hourglass = config->CreateMode == 2;
    if (hourglass)
        SetWaitCursor(true);
    const auto restore = qScopeGuard([this, hourglass] {
        if (hourglass)
            SetWaitCursor(false);
        ShowStatusText(QString());
    });
    ShowStatusText(QStringLiteral("Volltextindex aktualisieren, lese Datei \"%1\"...")
                       .arg(QFileInfo(archive.CurrentFileName()).fileName()));
    archive.FullTextRetrieval()->UpdateCurrDocumentIfChanged();
}
