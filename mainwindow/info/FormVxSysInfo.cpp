/*
 * Shows system reports in a read-only memo, chosen from a category tree, and saves or prints what
 * the memo holds. Each tree node carries a category number; selecting a node passes the number to
 * ShowCategory, which has the report built afresh and replaces the memo's text. The first showing
 * sizes the window and loads category 0 itself. Saving and printing build nothing: they take the
 * memo's present text, so they always concern the category last shown.
 */
#include "mainwindow/info/FormVxSysInfo.h"

#include "foundation/files/TextFiles.h"
#include "foundation/program/BusyCursor.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/shell/SpecialFolders.h"
#include "foundation/widgets/ActionIcons.h"
#include "foundation/widgets/FormSettings.h"
#include "foundation/widgets/InfoForm.h"
#include "mainwindow/info/SysInfoReport.h"
#include "platform/core/Exception.h"
#include "platform/core/UserInterface.h"

#include <QAction>
#include <QApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>
#include <QScreen>
#include <QStackedLayout>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

// The one category without a node at the start; the constructor gives out 0 to 10, and Ctrl+A in
// the tree adds this one.
constexpr int kDeveloperIndex = 11;
// The role under which a node keeps its category number. ShowCategory casts the number to
// SysInfoCategory, so the numbers given to addNode must agree with that enumeration.
constexpr int kIndexRole = Qt::UserRole;

// With a parent the node goes below it and tree is not used, so callers pass null there; without
// one it becomes a top-level node of tree. Either way the tree ends up owning it.
QTreeWidgetItem* addNode(QTreeWidget* tree, QTreeWidgetItem* parent, int index,
                         const QString& text) {
    auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    node->setText(0, text);
    node->setData(0, kIndexRole, index);
    return node;
}

} // namespace

// The form is destroyed when this returns, which is also when its settings are saved.
void ShowSystemInformation(TDModul& DataModule, const QStringList& Arguments, QWidget* Parent) {
    TFormVxSysInfo form(DataModule, Arguments, Parent);
    userInterface().execDialog(form);
}

TFormVxSysInfo::TFormVxSysInfo(TDModul& DataModule, const QStringList& Arguments, QWidget* Parent)
    : QDialog(Parent)
    , m_dm(DataModule)
    , m_arguments(Arguments) {
    setObjectName(QStringLiteral("FormVxSysInfo"));
    setWindowTitle(QStringLiteral("System-Informationen"));
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setSizeGripEnabled(true);
    // Holds only until the first showing, when showEvent sets the geometry from the screen.
    resize(745, 447);

    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    const auto addButton = [this](const char* name, const QString& caption, const QString& hint) {
        QAction* action = ToolBar->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        action->setToolTip(hint);
        return action;
    };
    BtnClose = addButton("BtnClose", QStringLiteral("Schließen"), QStringLiteral("Schließen"));
    BtnSave = addButton("BtnSave", QStringLiteral("Speichern unter..."),
                        QStringLiteral("In Datei speichern"));
    BtnPrint = addButton("BtnPrint", QStringLiteral("Drucken..."), QStringLiteral("Drucken"));
    BtnHelp = addButton("BtnHelp", QStringLiteral("Direkthilfe"), QStringLiteral("Direkthilfe"));
    BtnHelp->setVisible(false);
    connect(BtnClose, &QAction::triggered, this, &QDialog::accept);
    connect(BtnSave, &QAction::triggered, this, &TFormVxSysInfo::SaveReport);
    connect(BtnPrint, &QAction::triggered, this, &TFormVxSysInfo::PrintReport);
    ApplyActionIcons(*ToolBar);

    TreeViewCategory = new QTreeWidget(this);
    TreeViewCategory->setObjectName(QStringLiteral("TreeViewCategory"));
    TreeViewCategory->setHeaderHidden(true);
    TreeViewCategory->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeViewCategory->setFixedWidth(170);
    addNode(TreeViewCategory, nullptr, 0, QStringLiteral("Allgemein"));
    QTreeWidgetItem* databases =
        addNode(TreeViewCategory, nullptr, 1, QStringLiteral("Datenbanken"));
    addNode(nullptr, databases, 2, QStringLiteral("Archiv"));
    addNode(nullptr, databases, 3, QStringLiteral("Volltextindex"));
    addNode(nullptr, databases, 4, QStringLiteral("Aufzählungen"));
    addNode(nullptr, databases, 5, QStringLiteral("Dokumenttypen"));
    addNode(nullptr, databases, 6, QStringLiteral("System"));
    addNode(TreeViewCategory, nullptr, 7, QStringLiteral("Auswahllisten"));
    QTreeWidgetItem* watch = addNode(TreeViewCategory, nullptr, 8, QStringLiteral("Überwachen"));
    addNode(nullptr, watch, 9, QStringLiteral("Warteliste"));
    addNode(TreeViewCategory, nullptr, 10, QStringLiteral("Betriebssystem"));
    // Lets eventFilter see the tree's key presses before the tree does.
    TreeViewCategory->installEventFilter(this);
    connect(TreeViewCategory, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) {
                // Null when the tree is left without a current node; the memo then keeps its last
                // report.
                if (current)
                    ShowCategory(current->data(0, kIndexRole).toInt());
            });

    InfoMemo = new QPlainTextEdit(this);
    InfoMemo->setObjectName(QStringLiteral("InfoMemo"));
    InfoMemo->setReadOnly(true);
    // The reports line up their values by padding with blanks, so they need unwrapped lines and
    // the fixed-pitch font set below.
    InfoMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    InfoMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    InfoMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont courier(QStringLiteral("Courier"));
    courier.setStyleHint(QFont::TypeWriter);
    courier.setFixedPitch(true);
    courier.setPixelSize(15);
    InfoMemo->setFont(courier);

    PanelWait = new QLabel(QStringLiteral("bitte warten..."), this);
    PanelWait->setObjectName(QStringLiteral("PanelWait"));
    PanelWait->setAlignment(Qt::AlignCenter);

    // The panel lies behind the memo and shows while the memo is hidden.
    auto* stack = new QStackedLayout;
    // StackAll keeps both widgets visible and raises the current one. The first widget added
    // becomes current, so the memo has to be added before the panel to cover it.
    stack->setStackingMode(QStackedLayout::StackAll);
    stack->addWidget(InfoMemo);
    stack->addWidget(PanelWait);
    auto* body = new QHBoxLayout;
    body->addWidget(TreeViewCategory);
    body->addLayout(stack, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ToolBar);
    layout->addLayout(body, 1);

    LoadFormSettings(this);
}

// The child widgets still exist here; they are deleted after this body has run.
TFormVxSysInfo::~TFormVxSysInfo() {
    SaveFormSettings(this);
}

// Walks the whole tree, children of closed nodes included, and returns the first node with the
// number. Every node needs its number set: a missing one would read as 0 and pass for "Allgemein".
QTreeWidgetItem* TFormVxSysInfo::CategoryNode(int Index) const {
    for (QTreeWidgetItemIterator it(TreeViewCategory); *it; ++it)
        if ((*it)->data(0, kIndexRole).toInt() == Index)
            return *it;
    return nullptr;
}

// The order matters: the memo is hidden first, then pending events are handled so that the waiting
// panel gets painted, and only then does the building start, which blocks the window. The guard
// brings the memo back on every way out, also when building the report throws.
void TFormVxSysInfo::ShowCategory(int Index) {
    InfoMemo->hide();
    const auto restore = qScopeGuard([this] { InfoMemo->show(); });
    QApplication::processEvents(); // lets "bitte warten..." show
    const BusyCursor busy;
    InfoMemo->setPlainText(
        BuildSysInfoReport(static_cast<SysInfoCategory>(Index), m_dm, m_arguments, m_missingFile)
            .join(QLatin1Char('\n')));
}

void TFormVxSysInfo::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A window can get several show events; sizing it and loading the first report belong to the
    // first one only.
    if (m_shown)
        return;
    m_shown = true;
    // Nodes 0 and 1 come from the constructor, so CategoryNode cannot return null for them here.
    CategoryNode(1)->setExpanded(true);
    if (const QScreen* screen =
            this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // Five percent margin on each side: on a screen of 1920 x 1080 the window starts at 96, 54
        // and measures 1728 x 972. The multiplication comes before the division because 5 / 100 is
        // 0 in integers.
        setGeometry(area.width() * 5 / 100, area.height() * 5 / 100, area.width() * 90 / 100,
                    area.height() * 90 / 100);
    }
    ShowCategory(0);
    // The report is already in the memo. Without the blocker, making node 0 current would emit
    // currentItemChanged and build it a second time.
    const QSignalBlocker blocker(TreeViewCategory);
    TreeViewCategory->setCurrentItem(CategoryNode(0));
}

bool TFormVxSysInfo::eventFilter(QObject* watched, QEvent* event) {
    if (watched == TreeViewCategory && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Control must be the only modifier, so Ctrl+Shift+A is left alone. Returning true keeps
        // the key from the tree's own handling; in the memo, which is not watched, Ctrl+A still
        // selects all.
        if (key->key() == Qt::Key_A && key->modifiers() == Qt::ControlModifier) {
            addDeveloperNode();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Pressing the keys again adds no second node. The new node is not selected, so its report is
// built only when the user picks it.
void TFormVxSysInfo::addDeveloperNode() {
    if (CategoryNode(kDeveloperIndex))
        return;
    addNode(TreeViewCategory, nullptr, kDeveloperIndex, QStringLiteral("ENTWICKLER"));
}

void TFormVxSysInfo::SaveReport() {
    FileRequest request;
    request.mode = FileRequest::SaveFile;
    request.caption = QStringLiteral("Datei speichern");
    request.directory = GetSpecialFolder(CSIDL_PERSONAL);
    request.filter = QStringLiteral("Textdatei (*.txt)");
    request.defaultSuffix = QStringLiteral("txt");
    const QStringList chosen = userInterface().askForFiles(request);
    // Empty when the user cancelled.
    if (chosen.isEmpty())
        return;
    const BusyCursor busy;
    try {
        SaveTextToFile(InfoMemo->toPlainText(), chosen.first(), true);
    } catch (const Exception& error) {
        // A failed write is reported and goes no further: the window stays open with its text, and
        // the user can try another file.
        ReportError(error.message());
    }
}

void TFormVxSysInfo::PrintReport() {
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (userInterface().execDialog(dialog) != mrOk)
        return;
    // Draws the window at once where the print dialog covered it, instead of waiting until
    // printing is over and the event loop runs again.
    repaint();
    const BusyCursor busy;
    PrintTo(printer);
}

void TFormVxSysInfo::PrintTo(QPrinter& Printer) {
    // A copy, so the memo on the screen keeps its 15 pixels.
    QFont font = InfoMemo->font();
    font.setPointSize(10); // the memo's size in pixels would be tiny at the printer's resolution
    PrintPlainText(Printer, font, InfoMemo->toPlainText());
}
