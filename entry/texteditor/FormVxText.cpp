/*
 * A dialog that edits the text of one data set field, as RTF or as plain text. OpenTextRecord or
 * BindField chooses the field, bindTo attaches it through a field data link, and showField loads
 * it into the editor. A user's change runs through textChanged, which asks the link for the edit
 * state; writeField hands the text back when the link wants the field updated, and closeQuery
 * posts or cancels the record on closing. The commands are QAction children found by object name,
 * so menus, bars and the popup share one enabled and checked state. Two flags keep program changes
 * apart from user changes: m_loading while a text is loaded, and Updating while the controls
 * follow the selection.
 */
#include "entry/texteditor/FormVxText.h"

#include "foundation/databinding/DataSource.h"
#include "foundation/databinding/FieldDataLink.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/VxMessages.h"
#include "foundation/settings/Configuration.h"
#include "foundation/web/RtfDocument.h"
#include "foundation/web/RtfTokens.h"
#include "foundation/widgets/ActionIcons.h"
#include "foundation/widgets/FormSettings.h"
#include "foundation/widgets/HelpTopics.h"
#include "mainwindow/actions/MainActionList.h"
#include "mainwindow/bars/BarCustomizeDialog.h"
#include "platform/core/Exception.h"
#include "platform/core/LegacyText.h"
#include "platform/core/Registry.h"
#include "platform/data/VxDataSet.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <QWhatsThis>
#include <QWidgetAction>

#include <cmath>

namespace {

const QString TextIntRtfField = QStringLiteral("RTFTEXT");
const QString TextIntBarLayoutValue = QStringLiteral("BarLayout");
const int TextIntFontSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// The factory is a static inside the function, so it is constructed on first use, whatever the
// initialisation order of other files. The reference lets SetTextPrinterFactory replace it.
TextPrinterFactory& textPrinterFactory() {
    static TextPrinterFactory factory;
    return factory;
}

std::unique_ptr<QPrinter> makeTextPrinter() {
    // An empty factory means the real printer; a factory that is set supplies every printer
    // PrintText uses.
    if (textPrinterFactory())
        return textPrinterFactory()();
    return std::make_unique<QPrinter>(QPrinter::HighResolution);
}

QString textIntBarLayoutKey() {
    return program().ComponentSettingsPath + QStringLiteral("FormVxText.MainMenu");
}

// The local file of a drop, the first one.
QString textIntDroppedFile(const QMimeData* Source) {
    if (!Source || !Source->hasUrls())
        return {};
    for (const QUrl& url : Source->urls())
        if (url.isLocalFile())
            return url.toLocalFile();
    // Links that are not local files give an empty name, and the editor then treats them as
    // ordinary content.
    return {};
}

QByteArray textIntFieldBytes(const VxField& Field) {
    // A byte array is taken unchanged, while any other value goes through its string form as
    // UTF-8. showField decodes plain text as UTF-8 again, so both kinds of field arrive alike.
    const QVariant value = Field.Value();
    return value.typeId() == QMetaType::QByteArray ? value.toByteArray()
                                                   : value.toString().toUtf8();
}

} // namespace

void SetTextPrinterFactory(TextPrinterFactory Factory) {
    textPrinterFactory() = std::move(Factory);
}

// ---- The editor control

TTextEditor::TTextEditor(QWidget* Parent)
    : QTextEdit(Parent) {
    setObjectName(QStringLiteral("Editor"));
    setTabChangesFocus(false);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

bool TTextEditor::canInsertFromMimeData(const QMimeData* Source) const {
    // Local files are accepted in addition to what QTextEdit takes. The paste action follows this
    // answer too, because canPaste asks it about the clipboard.
    return !textIntDroppedFile(Source).isEmpty() || QTextEdit::canInsertFromMimeData(Source);
}

void TTextEditor::insertFromMimeData(const QMimeData* Source) {
    const QString file = textIntDroppedFile(Source);
    // QTextEdit sends pasted as well as dropped data through here, so a file copied to the
    // clipboard also reaches the handler. Without a handler the data is inserted in the usual way,
    // as its text.
    if (!file.isEmpty() && OnFileDropped) {
        OnFileDropped(file);
        return;
    }
    QTextEdit::insertFromMimeData(Source);
}

// ---- The window

TFormVxText::TFormVxText(QWidget* Parent)
    : QDialog(Parent) {
    setObjectName(QStringLiteral("FormVxText"));
    setWindowTitle(QStringLiteral("Vexaro Textverarbeitung"));
    setSizeGripEnabled(true);
    // The main window is embedded only for its menu bar, tool bars and status bar, which a QDialog
    // does not have. QMainWindow makes itself a top-level window, so the Qt::Widget flag is needed
    // to keep it inside the dialog.
    m_bars = new QMainWindow(this);
    m_bars->setObjectName(QStringLiteral("MainMenu"));
    m_bars->setWindowFlags(Qt::Widget);
    auto* central = new QWidget(m_bars);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_ruler = new TTextRuler(central);
    m_editor = new TTextEditor(central);
    column->addWidget(m_ruler);
    column->addWidget(m_editor, 1);
    m_bars->setCentralWidget(central);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_bars);

    m_source = new DataSource(this);
    m_link = new TFieldDataLink(this);
    // The link calls back into the window: showField when the data changes, writeField when the
    // field is to receive the text, and the editor's focus when the field asks for it.
    m_link->OnDataChange = [this] { showField(); };
    m_link->OnUpdateData = [this] { writeField(); };
    m_link->OnFocusControl = [this] { m_editor->setFocus(); };

    // The order matters. buildActions makes the actions and the first pair of font boxes,
    // buildMenus makes the second pair, and buildBars places the first; the status labels must
    // exist too before selectionChanged or modificationChanged runs, since both write to them
    // without a test.
    buildActions();
    buildMenus();
    buildBars();
    ApplyActionIcons(*this);
    buildStatusBar();

    m_editor->OnFileDropped = [this](const QString& FileName) { LoadDroppedFile(FileName); };
    m_ruler->OnIndentsDropped = [this](const TextIndents& Indents) { setRulerIndents(Indents); };
    connect(m_editor, &QTextEdit::textChanged, this, &TFormVxText::textChanged);
    // This connection belongs to the document object the editor has now. Loading therefore fills
    // that document in place; a document exchanged with setDocument would no longer report its
    // modified state here.
    connect(m_editor->document(), &QTextDocument::modificationChanged, this,
            &TFormVxText::modificationChanged);
    connect(m_editor, &QTextEdit::undoAvailable, this, &TFormVxText::undoAvailable);
    connect(m_editor, &QTextEdit::cursorPositionChanged, this, &TFormVxText::selectionChanged);
    connect(m_editor, &QTextEdit::selectionChanged, this, &TFormVxText::selectionChanged);
    connect(m_editor, &QTextEdit::copyAvailable, this, [this](bool Yes) {
        Action("CopyBtn")->setEnabled(Yes);
        Action("CutBtn")->setEnabled(Yes && !m_editor->isReadOnly());
        Action("DelBtn")->setEnabled(Yes && !m_editor->isReadOnly());
    });
    // The clipboard chain: "&Einfügen" follows what the clipboard holds.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            &TFormVxText::updatePaste);
    m_editor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_editor, &QWidget::customContextMenuRequested, this, [this](const QPoint& At) {
        QMenu popup(this);
        popup.setObjectName(QStringLiteral("PopupMenu"));
        for (const char* name :
             {"UndoBtn", "CutBtn", "CopyBtn", "PasteBtn", "DelBtn", "SelectAllBtn", "FormatFont"})
            popup.addAction(Action(name));
        popup.exec(m_editor->viewport()->mapToGlobal(At));
    });
    // The bars' context menu: each bar shown or hidden, and customizing.
    m_bars->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_bars, &QWidget::customContextMenuRequested, this, [this](const QPoint& At) {
        std::unique_ptr<QMenu> popup(m_bars->createPopupMenu());
        if (!popup)
            popup = std::make_unique<QMenu>();
        popup->addSeparator();
        popup->addAction(QStringLiteral("Menü anpassen..."), this, &TFormVxText::CustomizeBars);
        popup->exec(m_bars->mapToGlobal(At));
    });
    // Hints go into the third panel of the status bar.
    m_bars->installEventFilter(this);

    // The size is only the starting value and has to come before LoadFormSettings, which may
    // replace it with the stored one. loadBarLayout needs the finished bars, because restoreState
    // matches them by object name.
    resize(640, 480);
    LoadFormSettings(this);
    loadBarLayout();
    // Nothing has been signalled yet, so the three update methods are called once by hand to give
    // the buttons, boxes and status panels their first state.
    selectionChanged();
    updatePaste();
    undoAvailable(false);
}

TFormVxText::~TFormVxText() {
    SaveFormSettings(this);
    saveBarLayout();
    // The link lets go of the data source before QObject deletes the two as children, so it is not
    // attached while they are being destroyed.
    m_link->SetDataSource(nullptr);
}

QAction* TFormVxText::addAction(const char* Name, const QString& Caption, const QString& Hint,
                                const QKeySequence& Shortcut) {
    auto* action = new QAction(Caption, this);
    action->setObjectName(QLatin1String(Name));
    // "Short|long": the short part is the tip, the long one the status line.
    action->setToolTip(Hint.section(u'|', 0, 0));
    // A hint without a bar serves as both texts: "Text drucken" is its own first and last section.
    action->setStatusTip(Hint.section(u'|', -1));
    action->setShortcut(Shortcut);
    return action;
}

QAction* TFormVxText::Action(const char* Name) const {
    // Only direct children are searched, so actions that belong to menus or bars cannot be found
    // by mistake. An unknown name gives null, and the callers use the result without a test, so a
    // renamed action has to be renamed in every name list too.
    return findChild<QAction*>(QLatin1String(Name), Qt::FindDirectChildrenOnly);
}

void TFormVxText::buildActions() {
    connect(addAction("FilePost", QStringLiteral("&Übernehmen"),
                      QStringLiteral("Übernehmen|Änderungen in Datenbank speichern")),
            &QAction::triggered, this, &TFormVxText::FilePostClick);
    QAction* open =
        addAction("FileOpenItem", QStringLiteral("&Importieren..."),
                  QStringLiteral("Text aus Datei laden"), QKeySequence(QStringLiteral("Ctrl+I")));
    open->setVisible(false); // designed, never offered
    connect(addAction("FileSaveAsItem", QStringLiteral("&Exportieren..."),
                      QStringLiteral("Text in Datei speichern")),
            &QAction::triggered, this, [this] { FileSaveAsClick(); });
    connect(addAction("PrintButton", QStringLiteral("&Drucken..."), QStringLiteral("Text drucken"),
                      QKeySequence(QStringLiteral("Ctrl+P"))),
            &QAction::triggered, this, &TFormVxText::PrintButtonClick);
    connect(addAction("FileExitItem", QStringLiteral("&Schließen"),
                      QStringLiteral("Textverarbeitung verlassen")),
            &QAction::triggered, this, &QDialog::close);
    connect(addAction("UndoBtn", QStringLiteral("&Rückgängig"),
                      QStringLiteral("Rückgängig|Letzten Befehl rückgängig machen"),
                      QKeySequence(QStringLiteral("Ctrl+Z"))),
            &QAction::triggered, m_editor, &QTextEdit::undo);
    connect(addAction("EditAllUndo", QStringLiteral("Alles Rück&gängig"),
                      QStringLiteral("Alle Änderungen verwerfen")),
            &QAction::triggered, this, &TFormVxText::EditAllUndoClick);
    connect(addAction("CutBtn", QStringLiteral("&Ausschneiden"),
                      QStringLiteral("Ausschneiden|Markierten Text in Zwischenablage ausschneiden"),
                      QKeySequence(QStringLiteral("Ctrl+X"))),
            &QAction::triggered, m_editor, &QTextEdit::cut);
    connect(addAction("CopyBtn", QStringLiteral("&Kopieren"),
                      QStringLiteral("Kopieren|Markierten Text in Zwischenablage kopieren"),
                      QKeySequence(QStringLiteral("Ctrl+C"))),
            &QAction::triggered, m_editor, &QTextEdit::copy);
    connect(addAction("PasteBtn", QStringLiteral("&Einfügen"),
                      QStringLiteral("Einfügen|Text aus Zwischenablage einfügen"),
                      QKeySequence(QStringLiteral("Ctrl+V"))),
            &QAction::triggered, m_editor, &QTextEdit::paste);
    // textCursor returns a copy, but deleting through it still changes the document and can be
    // undone. The clipboard is left alone, unlike with the cut command.
    connect(addAction("DelBtn", QStringLiteral("Löschen"),
                      QStringLiteral("Löschen|Löscht den markierten Text")),
            &QAction::triggered, this, [this] { m_editor->textCursor().removeSelectedText(); });
    connect(addAction("SelectAllBtn", QStringLiteral("&Alles markieren"),
                      QStringLiteral("Alles markieren|Markiert den gesamten Text")),
            &QAction::triggered, m_editor, &QTextEdit::selectAll);
    connect(addAction("FormatFont", QStringLiteral("&Schriftart ändern..."),
                      QStringLiteral("Schriftart ändern")),
            &QAction::triggered, this, &TFormVxText::chooseFont);
    const auto check = [this](const char* name, const QString& caption) {
        QAction* action = addAction(name, caption, caption);
        action->setCheckable(true);
        return action;
    };
    // The format buttons listen to triggered, not toggled. triggered comes only from the user's
    // action, so the setChecked calls in selectionChanged do not change the text.
    connect(check("BoldButton", QStringLiteral("Fett")), &QAction::triggered, this,
            [this](bool On) {
                QTextCharFormat format;
                format.setFontWeight(On ? QFont::Bold : QFont::Normal);
                mergeFormat(format);
            });
    connect(check("ItalicButton", QStringLiteral("Kursiv")), &QAction::triggered, this,
            [this](bool On) {
                QTextCharFormat format;
                format.setFontItalic(On);
                mergeFormat(format);
            });
    connect(check("UnderlineButton", QStringLiteral("Unterstrichen")), &QAction::triggered, this,
            [this](bool On) {
                QTextCharFormat format;
                format.setFontUnderline(On);
                mergeFormat(format);
            });
    auto* alignment = new QActionGroup(this);
    // The optional policy lets all three buttons be up. Clicking the button that is down raises
    // it, but setAlignment applies its value regardless of the checked state, and selectionChanged
    // then puts it down again.
    alignment->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    // "Blocksatz" justifies; a stored centred paragraph shows no button down.
    for (const auto& [name, caption, align] :
         {std::tuple{"LeftAlign", "Linksbündig", int(Qt::AlignLeft)},
          std::tuple{"CenterAlign", "Blocksatz", int(Qt::AlignJustify)},
          std::tuple{"RightAlign", "Rechtsbündig", int(Qt::AlignRight)}}) {
        QAction* action = check(name, QString::fromUtf8(caption));
        // The alignment travels with the action as a number: setAlignment reads it to format the
        // paragraph, and selectionChanged reads it to find the button that matches.
        action->setData(align);
        alignment->addAction(action);
    }
    connect(alignment, &QActionGroup::triggered, this, &TFormVxText::setAlignment);
    connect(check("BulletsButton", QStringLiteral("Absatzmarke")), &QAction::triggered, this,
            &TFormVxText::setBullets);
    connect(addAction("HelpContentsItem", QStringLiteral("&Hilfethemen"),
                      QStringLiteral("Hilfe zum Vexaro")),
            &QAction::triggered, this, [] { ShowHelpTopicOrTell(0); });
    connect(addAction("HelpToRTF", QStringLiteral("&Textverarbeitung"),
                      QStringLiteral("Hilfe zur Textverarbeitung")),
            &QAction::triggered, this, [] { ShowHelpTopicOrTell(6000); });
    connect(addAction("HelpContextPopup", QStringLiteral("&Direkthilfe"),
                      QStringLiteral("Direkthilfe")),
            &QAction::triggered, this, [] { QWhatsThis::enterWhatsThisMode(); });

    // The dialog is only the first parent of this pair; buildBars moves the boxes to the Format
    // bar. The menu's pair is made in buildMenus.
    makeFontBoxes(0, this, QString());
}

// The font and size boxes: one pair on the Format bar (0), one in the menu
// "Zeichen" (1), both acting alike and both following the selection.
void TFormVxText::makeFontBoxes(int Index, QWidget* Parent, const QString& Suffix) {
    auto* name = new QFontComboBox(Parent);
    name->setObjectName(QStringLiteral("FontName") + Suffix);
    name->setToolTip(QStringLiteral("Schriftart"));
    name->setStatusTip(QStringLiteral("Schriftart auswählen"));
    name->setMaxVisibleItems(12);
    // currentFontChanged is also emitted when the program sets the font. For that reason
    // selectionChanged blocks the signal, and mergeFormat does nothing while Updating is set.
    connect(name, &QFontComboBox::currentFontChanged, this, [this](const QFont& Font) {
        QTextCharFormat format;
        // Only the family is put into the format, so merging it leaves size, weight and the other
        // properties of mixed text as they are.
        format.setFontFamilies({Font.family()});
        mergeFormat(format);
    });
    auto* size = new QComboBox(Parent);
    size->setObjectName(QStringLiteral("FontSize") + Suffix);
    size->setEditable(true);
    size->setMaxVisibleItems(12);
    size->setToolTip(QStringLiteral("Schriftgrad"));
    size->setStatusTip(QStringLiteral("Schriftgrad (Größe) wählen"));
    for (const int points : TextIntFontSizes)
        size->addItem(QString::number(points));
    // textActivated reports only a choice or entry by the user, so the setEditText in
    // selectionChanged does not come back here.
    connect(size, &QComboBox::textActivated, this, [this](const QString& Text) {
        bool ok = false;
        const int points = Text.trimmed().toInt(&ok);
        // Only whole positive sizes count: " 14 " gives 14 points, while "12.5", "0" or a word
        // changes nothing. The rejected entry stays in the box until the next selectionChanged
        // overwrites it.
        if (!ok || points <= 0)
            return;
        QTextCharFormat format;
        format.setFontPointSize(points);
        mergeFormat(format);
    });
    m_fontNames[Index] = name;
    m_fontSizes[Index] = size;
}

// A box with its caption as an item of a menu.
void TFormVxText::addMenuBox(QMenu* Menu, const QString& Caption, QWidget* Box) {
    auto* item = new QWidget(Menu);
    auto* row = new QHBoxLayout(item);
    row->setContentsMargins(4, 2, 4, 2);
    row->addWidget(new QLabel(Caption, item));
    // The box moves into the row widget and the action takes ownership of that row, so the menu's
    // action keeps caption and box alive together.
    Box->setParent(item);
    row->addWidget(Box, 1);
    auto* action = new QWidgetAction(Menu);
    action->setDefaultWidget(item);
    Menu->addAction(action);
}

void TFormVxText::buildMenus() {
    QMenuBar* bar = m_bars->menuBar();
    bar->setObjectName(QStringLiteral("MainMenuBar"));
    bar->setWindowTitle(QStringLiteral("Hauptmenü"));
    // A name starting with "-" makes a separator; every other name must belong to an action that
    // buildActions has already created.
    const auto menu = [this](QMenu* target, std::initializer_list<const char*> names) {
        for (const char* name : names) {
            if (name[0] == '-')
                target->addSeparator();
            else
                target->addAction(Action(name));
        }
    };
    menu(bar->addMenu(QStringLiteral("&Datei")), {"FilePost", "-", "FileOpenItem", "FileSaveAsItem",
                                                  "-", "PrintButton", "-", "FileExitItem"});
    menu(bar->addMenu(QStringLiteral("&Bearbeiten")),
         {"UndoBtn", "EditAllUndo", "-", "CutBtn", "CopyBtn", "PasteBtn", "DelBtn", "-",
          "SelectAllBtn"});
    QMenu* format = bar->addMenu(QStringLiteral("&Format"));
    menu(format, {"FormatFont"});
    QMenu* characters = format->addMenu(QStringLiteral("Zeichen"));
    // The suffix gives the second pair object names of its own, such as "FontNameMenu", so the
    // boxes in the menu can be told apart from those on the bar.
    makeFontBoxes(1, characters, QStringLiteral("Menu"));
    addMenuBox(characters, QStringLiteral("Schriftart: "), m_fontNames[1]);
    addMenuBox(characters, QStringLiteral("Schriftgrad:"), m_fontSizes[1]);
    menu(characters, {"-", "BoldButton", "ItalicButton", "UnderlineButton"});
    menu(format->addMenu(QStringLiteral("Absatz")),
         {"LeftAlign", "CenterAlign", "RightAlign", "-", "BulletsButton"});
    menu(bar->addMenu(QStringLiteral("&Hilfe")),
         {"HelpContentsItem", "HelpToRTF", "HelpContextPopup"});
}

void TFormVxText::buildBars() {
    const auto bar = [this](const char* name, const QString& title) {
        QToolBar* toolBar = m_bars->addToolBar(title);
        // saveState and restoreState identify a bar by its object name. Renaming one makes its
        // stored position useless, while the title may change freely.
        toolBar->setObjectName(QLatin1String(name));
        return toolBar;
    };
    QToolBar* edit = bar("BarEdit", QStringLiteral("Bearbeiten"));
    for (const char* name : {"UndoBtn", "CutBtn", "CopyBtn", "PasteBtn", "DelBtn"})
        edit->addAction(Action(name));
    QToolBar* format = bar("BarFormat", QStringLiteral("Format"));
    format->addWidget(m_fontNames[0]);
    format->addWidget(m_fontSizes[0]);
    for (const char* name : {"BoldButton", "ItalicButton", "UnderlineButton", "LeftAlign",
                             "CenterAlign", "RightAlign", "BulletsButton"})
        format->addAction(Action(name));
    // Four bars in one row put the format buttons into the overflow menu:
    // the file and help bars go to a second row.
    m_bars->addToolBarBreak();
    QToolBar* file = bar("BarFile", QStringLiteral("Datei"));
    for (const char* name : {"FilePost", "PrintButton", "FileExitItem"})
        file->addAction(Action(name));
    QToolBar* help = bar("BarHelp", QStringLiteral("Hilfe"));
    for (const char* name : {"HelpToRTF", "HelpContextPopup"})
        help->addAction(Action(name));
}

void TFormVxText::buildStatusBar() {
    QStatusBar* status = m_bars->statusBar();
    status->setObjectName(QStringLiteral("StatusBar"));
    // These are minimum widths for line and column, the "geändert" mark and the hint; only the
    // last panel stretches with the window.
    const int widths[] = {180, 90, 50};
    for (int i = 0; i < 3; ++i) {
        m_status[i] = new QLabel(status);
        m_status[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        m_status[i]->setMinimumWidth(widths[i]);
        status->addWidget(m_status[i], i == 2 ? 1 : 0);
    }
    m_status[1]->setAlignment(Qt::AlignCenter);
}

// ---- Binding

void TFormVxText::OpenTextRecord() {
    // DocumentSet must be set before this call, and BlobQuery as well when the document set has no
    // RTF field of its own. Either one missing is a programming error and ends in an exception.
    if (!DocumentSet)
        throw Exception(QStringLiteral("Interner Fehler (TFormVxText.OpenTextRecord)"));
    m_plain = false;
    // The text lives in one of two places. If the document set carries the field, it is bound
    // directly; otherwise the row of the same DOCID in DOCBLOBS is opened through BlobQuery.
    if (DocumentSet->FindField(TextIntRtfField)) {
        bindTo(*DocumentSet, TextIntRtfField);
    } else {
        if (!BlobQuery)
            throw Exception(QStringLiteral("Interner Fehler (TFormVxText.OpenTextRecord)"));
        const int docId = DocumentSet->FieldByName(QStringLiteral("DOCID")).AsInteger();
        BlobQuery->Close();
        // The id is passed as a parameter instead of being put into the SQL text.
        BlobQuery->SetSQL(QStringLiteral("SELECT * FROM DOCBLOBS\nWHERE DOCID = ?"), {docId});
        BlobQuery->Open();
        // A read-only look changes nothing, not even the missing row.
        if (!IsReadOnly()) {
            if (BlobQuery->IsEmpty()) {
                BlobQuery->Append();
                BlobQuery->FieldByName(QStringLiteral("DOCID")).SetAsInteger(docId);
            } else {
                BlobQuery->Edit();
            }
        }
        bindTo(*BlobQuery, TextIntRtfField);
    }
    m_editor->document()->setModified(false);
}

void TFormVxText::BindField(VxDataSet& DataSet, const QString& FieldName, bool PlainText) {
    // The mode has to be known before bindTo, because showField decides by m_plain how the stored
    // bytes are read.
    m_plain = PlainText;
    // Without rich text the editor also strips the formatting from pasted content, so a plain
    // field cannot pick it up that way while the format commands are disabled.
    m_editor->setAcceptRichText(!PlainText);
    for (const char* name : {"FormatFont", "BoldButton", "ItalicButton", "UnderlineButton",
                             "LeftAlign", "CenterAlign", "RightAlign", "BulletsButton"})
        Action(name)->setEnabled(!PlainText);
    for (int i = 0; i < 2; ++i) {
        m_fontNames[i]->setEnabled(!PlainText);
        m_fontSizes[i]->setEnabled(!PlainText);
    }
    m_ruler->setVisible(!PlainText);
    bindTo(DataSet, FieldName);
    m_editor->document()->setModified(false);
}

void TFormVxText::bindTo(VxDataSet& DataSet, const QString& FieldName) {
    // The link is detached while data set and field name change, so it never sees the new data set
    // together with the old field name. It is attached again only when both fit.
    m_link->SetDataSource(nullptr);
    m_source->SetDataSet(&DataSet);
    m_link->SetFieldName(FieldName);
    m_link->SetDataSource(m_source);
    showField();
}

void TFormVxText::SetReadOnly(bool ReadOnly) {
    m_editor->setReadOnly(ReadOnly);
    m_link->SetReadOnly(ReadOnly);
    // This only switches actions off. Leaving the read-only state does not turn one on by itself;
    // undoAvailable, updatePaste and updateStatus decide that from the editor's state.
    for (const char* name : {"FilePost", "EditAllUndo", "UndoBtn", "CutBtn", "PasteBtn", "DelBtn"})
        Action(name)->setEnabled(!ReadOnly && Action(name)->isEnabled());
}

bool TFormVxText::IsReadOnly() const {
    return m_editor->isReadOnly();
}

QByteArray TFormVxText::StoredText() const {
    // Plain text is given as UTF-8 and formatted text as RTF, the two forms showField can read
    // back.
    if (m_plain)
        return m_editor->toPlainText().toUtf8();
    return rtfOfDocument(*m_editor->document());
}

void TFormVxText::showField() {
    // Filling the document emits the same signals as typing. Without the flag, textChanged would
    // put the record into edit state and modificationChanged would report a changed text merely
    // because one was shown. The guard lowers the flag even if reading the RTF throws.
    m_loading = true;
    const auto done = qScopeGuard([this] { m_loading = false; });
    const VxField* field = m_link->Field();
    // No field means an empty editor, so the text of the previous record does not stay visible.
    const QByteArray stored = field ? textIntFieldBytes(*field) : QByteArray();
    if (m_plain)
        m_editor->setPlainText(QString::fromUtf8(stored));
    else
        readRtfIntoDocument(stored, *m_editor->document());
    // The loaded text becomes the starting point: it counts as unmodified, and undo cannot go back
    // to the text shown before it.
    m_editor->document()->setModified(false);
    m_editor->document()->clearUndoRedoStacks();
    selectionChanged();
}

// The stored text is written only when it was changed.
void TFormVxText::writeField() {
    VxField* field = m_link->Field();
    if (!field || !m_editor->document()->isModified())
        return;
    const QByteArray text = StoredText();
    // RTF bytes pass through Latin-1 because it maps each byte to the character of the same value,
    // so none is lost or combined. Plain text is real UTF-8 and has to be decoded as such.
    field->SetAsString(m_plain ? QString::fromUtf8(text) : QString::fromLatin1(text));
}

void TFormVxText::textChanged() {
    if (m_loading)
        return;
    // The data set must accept the edit state before the change is reported to the link. QTextEdit
    // also signals format changes here, so making a word bold opens the record just as typing
    // does.
    if (!m_link->Edit())
        return;
    m_link->Modified();
}

void TFormVxText::modificationChanged(bool Changed) {
    m_status[1]->setText(Changed ? QStringLiteral("geändert") : QString());
    // The program-wide flag is raised only for a change by the user, not while showField is
    // loading.
    if (Changed && !m_loading)
        program().InternalTextModified = true;
}

void TFormVxText::undoAvailable(bool Available) {
    // Saving and discarding are offered together with undo: when the user has undone everything
    // back to the loaded text, there is nothing left to save and all three go off. A read-only
    // text offers none of them.
    const bool writable = !m_editor->isReadOnly();
    Action("UndoBtn")->setEnabled(writable && Available);
    Action("EditAllUndo")->setEnabled(writable && Available);
    Action("FilePost")->setEnabled(writable && Available);
}

// ---- Selection and status

void TFormVxText::selectionChanged() {
    // The controls are about to be set from the text. Updating makes mergeFormat, setAlignment and
    // setBullets return at once, so showing a format cannot apply it to the selection.
    Updating = true;
    const auto done = qScopeGuard([this] { Updating = false; });
    const QTextCursor cursor = m_editor->textCursor();
    const QTextBlockFormat block = cursor.blockFormat();
    // Qt stores a hanging indent as a left margin with a negative first-line indent, while the
    // ruler wants the first line and the distance of the rest from it. A margin of 30 with a text
    // indent of -10 gives First 20 and Left 10; setRulerIndents does the reverse.
    m_ruler->SetIndents({int(std::lround(block.leftMargin() + block.textIndent())),
                         int(std::lround(-block.textIndent())),
                         int(std::lround(block.rightMargin()))});
    const QTextCharFormat chr = selectionCharFormat();
    // Every weight above medium shows as bold, so demi-bold text puts the button down as well.
    Action("BoldButton")->setChecked(chr.fontWeight() > QFont::Medium);
    Action("ItalicButton")->setChecked(chr.fontItalic());
    Action("UnderlineButton")->setChecked(chr.fontUnderline());
    Action("BulletsButton")->setChecked(cursor.currentList() != nullptr);
    // Text without a size or family of its own reports 0 or an empty list; the boxes then show the
    // editor's font, which is what such text is displayed in.
    const qreal size =
        chr.fontPointSize() > 0 ? chr.fontPointSize() : m_editor->font().pointSizeF();
    const QString family = chr.fontFamilies().toStringList().value(0);
    const QString shownFamily = family.isEmpty() ? m_editor->font().family() : family;
    // Runs on every cursor move: the font box searches its list only on a change.
    for (int i = 0; i < 2; ++i) {
        // The box shows whole points only: 10.5 appears as 11. The text itself keeps its exact
        // size unless the user picks a new one.
        m_fontSizes[i]->setEditText(QString::number(qRound(size)));
        if (m_fontNames[i]->currentFont().family() == shownFamily)
            continue;
        const QSignalBlocker blocker(m_fontNames[i]);
        m_fontNames[i]->setCurrentFont(QFont(shownFamily));
    }
    // The vertical bits are masked off so that the rest can be compared with the buttons' values.
    // A paragraph with no horizontal alignment stored gives 0 and is shown as left-aligned.
    const Qt::Alignment align = block.alignment() & Qt::AlignHorizontal_Mask;
    for (const char* name : {"LeftAlign", "CenterAlign", "RightAlign"}) {
        QAction* action = Action(name);
        const auto value = Qt::Alignment(action->data().toInt());
        action->setChecked(value == Qt::AlignLeft
                               ? (align == 0 || align == Qt::AlignLeft || align == Qt::AlignLeading)
                               : align == value);
    }
    updateStatus();
}

void TFormVxText::updateStatus() {
    const QTextCursor cursor = m_editor->textCursor();
    // With a selection the start counts, whichever way it was dragged.
    const int start = cursor.selectionStart();
    const QTextBlock block = m_editor->document()->findBlock(start);
    // "Zeile" is the number of the paragraph, since blocks are counted and not wrapped screen
    // lines. Both numbers start at 1: a start at position 25 in a block beginning at 20 shows
    // column 6.
    m_status[0]->setText(QString::asprintf("Zeile: %3d    Spalte: %3d", block.blockNumber() + 1,
                                           start - block.position() + 1));
    const bool selected = cursor.hasSelection();
    Action("CopyBtn")->setEnabled(selected);
    Action("CutBtn")->setEnabled(selected && !m_editor->isReadOnly());
    Action("DelBtn")->setEnabled(selected && !m_editor->isReadOnly());
}

void TFormVxText::updatePaste() {
    // Called when the clipboard changes and when the window is shown, so the action is right even
    // if the content was copied in another program.
    Action("PasteBtn")->setEnabled(!m_editor->isReadOnly() && m_editor->canPaste());
}

// ---- Format commands

void TFormVxText::mergeFormat(const QTextCharFormat& Format) {
    // In plain mode no format may enter the document, because StoredText would not save it.
    if (Updating || m_plain)
        return;
    // Merging changes only the properties set in Format. Without a selection it sets the format
    // for the next typed characters. The update afterwards brings both pairs of font boxes and the
    // buttons into line.
    m_editor->mergeCurrentCharFormat(Format);
    selectionChanged();
}

// The format of the selection's first character, else the typing format.
QTextCharFormat TFormVxText::selectionCharFormat() const {
    const QTextCursor cursor = m_editor->textCursor();
    if (!cursor.hasSelection())
        return m_editor->currentCharFormat();
    QTextCursor inside(m_editor->document());
    // A cursor's charFormat describes the character before its position, so the cursor goes one
    // past the start. For a selection from 5 to 9, position 6 gives the format of the character at
    // 5, while position 5 would give that of its left neighbour.
    inside.setPosition(cursor.selectionStart() + 1);
    return inside.charFormat();
}

void TFormVxText::setAlignment(QAction* Button) {
    if (Updating || m_plain)
        return;
    // The value comes from the button and not from its checked state, and applies to every
    // paragraph the selection touches.
    m_editor->setAlignment(Qt::Alignment(Button->data().toInt()));
    selectionChanged();
}

void TFormVxText::setBullets(bool On) {
    if (Updating || m_plain)
        return;
    QTextCursor cursor = m_editor->textCursor();
    if (On) {
        cursor.createList(QTextListFormat::ListDisc);
    } else if (QTextList* list = cursor.currentList()) {
        // QTextList moves the list's indent into a block it removes, so the paragraph would stay
        // indented without its bullet. Indent 0 takes it back to the margin. Outside a list,
        // switching off does nothing.
        list->remove(cursor.block());
        QTextBlockFormat format = cursor.blockFormat();
        format.setIndent(0);
        cursor.setBlockFormat(format);
    }
}

void TFormVxText::setRulerIndents(const TextIndents& Indents) {
    if (m_plain || m_editor->isReadOnly())
        return;
    QTextCursor cursor = m_editor->textCursor();
    QTextBlockFormat format;
    // The reverse of the calculation in selectionChanged: First 20 and Left 10 give a left margin
    // of 30 and a text indent of -10, so the first line starts at 20 and the others at 30.
    format.setLeftMargin(Indents.First + Indents.Left);
    format.setTextIndent(-Indents.Left);
    format.setRightMargin(Indents.Right);
    // Only the three indents are merged, so alignment and list membership of the selected
    // paragraphs remain.
    cursor.mergeBlockFormat(format);
    selectionChanged();
}

void TFormVxText::chooseFont() {
    QFontDialog dialog(m_editor->currentCharFormat().font(), this);
    dialog.setObjectName(QStringLiteral("FontDialog"));
    if (userInterface().execDialog(dialog) == mrOk) {
        QTextCharFormat format;
        // Only the properties that the chosen font states explicitly are taken over; the rest of
        // the selection's formatting is kept.
        format.setFont(dialog.selectedFont(), QTextCharFormat::FontPropertiesSpecifiedOnly);
        m_editor->mergeCurrentCharFormat(format);
    }
    // The focus returns to the text after a cancelled dialog too.
    m_editor->setFocus();
}

// ---- Commands

void TFormVxText::FilePostClick() {
    VxDataSet* dataSet = m_link->DataSet();
    if (!dataSet)
        return;
    // Post has to come before setModified, because writeField skips a document that is not marked
    // as modified. If Post throws, the mark stays and the text still counts as unsaved.
    dataSet->Post();
    // The record goes straight back into edit state, so the user can continue writing in the open
    // window.
    dataSet->Edit();
    m_editor->document()->setModified(false);
    Action("EditAllUndo")->setEnabled(false);
    Action("FilePost")->setEnabled(false);
}

void TFormVxText::EditAllUndoClick() {
    VxDataSet* dataSet = m_link->DataSet();
    if (!dataSet)
        return;
    // What has to be discarded depends on the state. An edited row is cancelled and opened again.
    // A new row has no stored version to return to, and cancelling would remove the row itself, so
    // only its field is cleared.
    switch (dataSet->State()) {
    case DataSetState::dsBrowse:
        dataSet->Edit();
        break;
    case DataSetState::dsEdit:
        dataSet->Cancel();
        dataSet->Edit();
        break;
    case DataSetState::dsInsert:
        if (VxField* field = m_link->Field())
            field->Clear();
        break;
    case DataSetState::dsInactive:
        break;
    }
    // The editor is filled again from the field, which also empties the undo list; the discarded
    // changes cannot be brought back.
    showField();
    Action("EditAllUndo")->setEnabled(false);
    Action("FilePost")->setEnabled(false);
}

bool TFormVxText::FileSaveAsClick() {
    FileRequest request;
    request.mode = FileRequest::SaveFile;
    request.caption = QStringLiteral("Exportieren");
    request.directory = program().ProgramDir;
    // The order of the filters matters: the suffix chosen below relies on index 0 being RTF.
    request.filter = QStringLiteral("Rich-Text-Datei (*.rtf);;Text Datei (*.TXT *.txt)");
    request.defaultSuffix = QStringLiteral("txt");
    request.confirmOverwrite = true;
    const QStringList chosen = userInterface().askForFiles(request);
    if (chosen.isEmpty())
        return false;
    QString file = chosen.first();
    // A typed suffix is kept. "Brief" becomes "Brief.rtf" with the first filter and "Brief.txt"
    // with the other.
    if (QFileInfo(file).suffix().isEmpty())
        file += request.chosenFilter == 0 ? QStringLiteral(".rtf") : QStringLiteral(".txt");
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard takes the wait cursor away even when SaveToFile throws.
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    SaveToFile(file);
    return true;
}

void TFormVxText::SaveToFile(const QString& FileName) {
    // The suffix alone decides the format, whatever filter was chosen: ".txt" in upper or lower
    // case writes UTF-8 text without formatting, and any other suffix writes RTF.
    const bool text = QFileInfo(FileName).suffix().compare(u"txt", Qt::CaseInsensitive) == 0;
    const QByteArray bytes =
        text ? m_editor->toPlainText().toUtf8() : rtfOfDocument(*m_editor->document());
    // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed or
    // short write leaves an existing file as it was.
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Exception(QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden: %2")
                            .arg(FileName, file.errorString()));
}

void TFormVxText::PrintButtonClick() {
    PrintText(true);
}

bool TFormVxText::PrintText(bool AskPrinter) {
    const std::unique_ptr<QPrinter> printer = makeTextPrinter();
    if (AskPrinter) {
        QPrintDialog dialog(printer.get(), this);
        dialog.setObjectName(QStringLiteral("PrintDialog"));
        // Cancelling the dialog prints nothing and returns false. The wait cursor is set only
        // afterwards, so it does not cover the dialog.
        if (userInterface().execDialog(dialog) != mrOk)
            return false;
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    printer->setDocName(documentName());
    m_editor->document()->print(printer.get());
    return true;
}

void TFormVxText::LoadDroppedFile(const QString& FileName) {
    // The drop is refused here as well, because this method can be reached without the editor's
    // own read-only check.
    if (m_editor->isReadOnly())
        return;
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Die Datei \"%1\" konnte nicht gelesen werden: %2")
                            .arg(FileName, file.errorString()));
    const QByteArray data = file.readAll();
    // The file is read before the record is touched, so an unreadable file leaves the data set in
    // its old state.
    if (!m_link->Edit())
        return;
    // Loading through the document keeps the change undoable as one step.
    QTextDocument loaded;
    // In plain mode even an RTF file is taken as text, so its control words appear in the editor;
    // with formatting allowed, the content and not the suffix decides.
    if (m_plain || !isRtfData(data))
        loaded.setPlainText(decodeLegacyText(data).text);
    else
        readRtfIntoDocument(data, loaded);
    QTextCursor cursor(m_editor->document());
    // The whole text is replaced, wherever the file was dropped.
    cursor.select(QTextCursor::Document);
    cursor.insertFragment(QTextDocumentFragment(&loaded));
    m_link->Modified();
    m_editor->document()->setModified(true);
    m_editor->setFocus();
}

// ---- Showing and closing

TModalResult TFormVxText::ShowModal() {
    return userInterface().execDialog(*this);
}

QString TFormVxText::documentName() const {
    // Without a document set or a NAME field the name is empty, so the window can also be used for
    // a field bound through BindField.
    return DocumentSet && DocumentSet->FindField(QStringLiteral("NAME"))
               ? DocumentSet->FieldByName(QStringLiteral("NAME")).AsString()
               : QString();
}

void TFormVxText::showEvent(QShowEvent* Event) {
    setWindowTitle(documentName() + QStringLiteral(" - ") + QStringLiteral("Textverarbeitung"));
    ApplyBarManagerSettings(m_bars);
    // Whatever happened to the document before the window appears does not count as a change;
    // closeQuery asks for modifications from here on.
    m_editor->document()->setModified(false);
    undoAvailable(m_editor->document()->isUndoAvailable());
    // Decided at showing because the read-only state may be set after construction. A read-only
    // text then refuses a drop from the start.
    m_editor->setAcceptDrops(!m_editor->isReadOnly());
    updateStatus();
    updatePaste();
    m_editor->setFocus();
    QDialog::showEvent(Event);
}

void TFormVxText::done(int Result) {
    // QDialog leads accept, reject and the window's close button to done, so this one check covers
    // all of them. Returning without the base call keeps the window open.
    if (!closeQuery())
        return;
    QDialog::done(Result);
}

// A changed text is posted; an unchanged pending row is dropped, so that
// nothing is posted without a change.
bool TFormVxText::closeQuery() {
    VxDataSet* dataSet = m_link->DataSet();
    if (!dataSet)
        return true;
    const DataSetState state = dataSet->State();
    // In any other state no change is pending, so there is nothing to post or drop.
    if (state != DataSetState::dsEdit && state != DataSetState::dsInsert)
        return true;
    if (!m_editor->document()->isModified() || m_editor->isReadOnly()) {
        dataSet->Cancel();
        return true;
    }
    try {
        dataSet->Post();
        // Reached only after a successful Post, so a failed one keeps its mark.
        m_editor->document()->setModified(false);
        return true;
    } catch (const EAbort&) {
        // EAbort is caught ahead of the general handler and passed on, so it brings up neither the
        // log entry nor the question. The exception leaves done before the base call, and the
        // window stays open.
        throw;
    } catch (const Exception& error) {
        WriteErrorLog(QStringLiteral("TFormVxText.FormCloseQuery: ") + error.message());
    }
    // After a failed Post the user decides: any answer but yes keeps the window and the text, and
    // yes gives the change up.
    if (MessageDlg(QStringLiteral("Daten konnten nicht gespeichert werden! Fenster trotzdem "
                                  "schließen?"),
                   mtConfirmation, TMsgDlgButtons(mbYes) | mbNo, 0) != mrYes)
        return false;
    // Closed anyway: the record leaves its edit state without the change.
    dataSet->Cancel();
    return true;
}

bool TFormVxText::eventFilter(QObject* Watched, QEvent* Event) {
    // Left to itself, QMainWindow would show the tip as a temporary status bar message, which
    // hides the labels added with addWidget. Returning true stops that and keeps line, column and
    // hint visible side by side. An empty tip clears the panel.
    if (Watched == m_bars && Event->type() == QEvent::StatusTip) {
        m_status[2]->setText(static_cast<QStatusTipEvent*>(Event)->tip());
        return true;
    }
    return QDialog::eventFilter(Watched, Event);
}

void TFormVxText::CustomizeBars() {
    const std::shared_ptr<TConfiguration> config = program().Configuration();
    // A missing configuration is treated like a locked one.
    if (!config || config->BarCustomizing == 0) {
        ShowFunctionLockedByAdmin();
        return;
    }
    QList<CustomizableBar> bars;
    QList<ActionGroup> groups;
    // Each top menu becomes a customizable bar, such as "Hauptmenü - Datei", and a group of
    // commands. Separators, submenus and invisible actions are left out of the group, so
    // "FileOpenItem" is not offered there.
    for (QAction* item : m_bars->menuBar()->actions()) {
        QMenu* menu = item->menu();
        const QString caption = CaptionWithoutAccelerators(item->text());
        bars.append({QStringLiteral("Hauptmenü - ") + caption, menu});
        ActionGroup group{caption, {}};
        for (QAction* action : menu->actions())
            if (!action->isSeparator() && !action->menu() && action->isVisible())
                group.Actions.append(action);
        groups.append(group);
    }
    // Only the bars placed directly in the main window are wanted, not tool bars nested deeper in
    // its widgets.
    for (QToolBar* bar : m_bars->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
        bars.append({bar->windowTitle(), bar});
    MenuLook look;
    look.LargeIcons = config->MenuLargeImages;
    look.ShowHint = config->ShowHint;
    look.HintShortCuts = config->HintShortCuts;
    look.RecentFirst = config->MenuShowRecentFirst;
    look.Animations = config->MenuAnimations;
    // The dialog receives the address of look, so look has to outlive it. Nothing is applied or
    // stored here before the user confirms.
    BarCustomizeDialog dialog(bars, groups, &look, this);
    if (userInterface().execDialog(dialog) != mrOk)
        return;
    dialog.Apply();
    // The settings are read back from the dialog because the user may have changed them there.
    look = dialog.Look();
    SetMenuSettings(look.LargeIcons, look.ShowHint, look.HintShortCuts, look.RecentFirst,
                    look.Animations);
}

// ---- The bar layout, per user

void TFormVxText::loadBarLayout() {
    Registry registry(RegAccess::Read);
    registry.setRootKey(RootKey::CurrentUser);
    try {
        // Without a stored value the arrangement from buildBars stays. A read error is only
        // logged, since the window works with that arrangement just as well.
        if (registry.openKeyReadOnly(textIntBarLayoutKey()) &&
            registry.valueExists(TextIntBarLayoutValue))
            m_bars->restoreState(registry.readBinaryData(TextIntBarLayoutValue));
    } catch (const ERegistryException& error) {
        WriteErrorLog(QStringLiteral("TFormVxText.FormCreate: ") + error.message());
    }
}

void TFormVxText::saveBarLayout() {
    // This runs in the destructor, which an exception must not leave; a registry error is
    // therefore logged and the layout simply not remembered.
    try {
        Registry registry;
        registry.setRootKey(RootKey::CurrentUser);
        // The key is created when missing, so the first closing already stores the layout.
        if (registry.openKey(textIntBarLayoutKey(), true))
            registry.writeBinaryData(TextIntBarLayoutValue, m_bars->saveState());
    } catch (const ERegistryException& error) {
        WriteErrorLog(QStringLiteral("TFormVxText.FormDestroy: ") + error.message());
    }
}
