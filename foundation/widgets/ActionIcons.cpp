/*
 * Gives actions and buttons their icons by object name, from one fixed table. ApplyActionIcons
 * walks the children of a widget and looks each name up; ActionIcon then turns the entry's icon
 * name into a theme icon, with the built-in SVG of the same name as the fallback. Icons and texts
 * already set are kept, so the table only fills gaps.
 */
#include "foundation/widgets/ActionIcons.h"

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QWidget>

// Outside any namespace: the macro declares the resource's function.
static void initActionIconResources() {
    // The static makes the registration run once, on the first call, however often icons are asked
    // for.
    static const bool done = [] {
        Q_INIT_RESOURCE(ActionIcons);
        return true;
    }();
    Q_UNUSED(done);
}

namespace {

// Compares the exact name, letter case included, and takes the first match, so a second entry for
// the same name would have no effect. The pointer leads into the static table and stays valid;
// null means the name is not listed.
const ActionIconEntry* entryFor(const QString& objectName) {
    for (const ActionIconEntry& entry : ActionIconTable())
        if (objectName == QLatin1String(entry.objectName))
            return &entry;
    return nullptr;
}

} // namespace

// Each entry holds the object name, the icon name and a caption. An empty caption means that the
// button's text is left alone. Several object names may share an icon, but an object name should
// appear once.
const QList<ActionIconEntry>& ActionIconTable() {
    // Tool bars and tool buttons first, then the menus' actions.
    static const QList<ActionIconEntry> table{
        {"dxBarDBNavFirst", "go-first", ""},
        {"dxBarDBNavPrev", "go-previous", ""},
        {"dxBarDBNavNext", "go-next", ""},
        {"dxBarDBNavLast", "go-last", ""},
        {"BtnSearch", "edit-find", "Suchen"},
        {"BtnLockSearch", "system-lock-screen", "Permanent"},
        {"CloseBtn", "window-close", ""},
        {"BtnZoomPopup", "zoom-fit-best", ""},
        {"DocDBNavigatorFirst", "go-first", ""},
        {"DocDBNavigatorPrior", "go-previous", ""},
        {"DocDBNavigatorNext", "go-next", ""},
        {"DocDBNavigatorLast", "go-last", ""},
        {"ActTodoNew", "appointment-new", ""},
        {"ActTodoEdit", "document-edit", ""},
        {"ActTodoDelete", "edit-delete", ""},
        {"ActFilterShowTodosForDoc", "x-office-document", ""},
        {"ActFilterShowAllTodos", "x-office-calendar", ""},
        {"ActFilterAllUser", "system-users", ""},
        {"dxBarBtnClose", "window-close", ""},
        // The internal text editor's bars.
        {"UndoBtn", "edit-undo", ""},
        {"CutBtn", "edit-cut", ""},
        {"CopyBtn", "edit-copy", ""},
        {"PasteBtn", "edit-paste", ""},
        {"DelBtn", "edit-delete", ""},
        {"BoldButton", "format-text-bold", ""},
        {"ItalicButton", "format-text-italic", ""},
        {"UnderlineButton", "format-text-underline", ""},
        {"LeftAlign", "format-justify-left", ""},
        {"CenterAlign", "format-justify-fill", ""},
        {"RightAlign", "format-justify-right", ""},
        {"BulletsButton", "view-list-bullet", ""},
        {"FilePost", "document-save", ""},
        {"PrintButton", "document-print", ""},
        {"FileExitItem", "window-close", ""},
        {"HelpToRTF", "help-contents", ""},
        {"HelpContextPopup", "help-faq", ""},
        {"dxBarBtnOpen", "document-open", ""},
        {"dxBarBtnSave", "document-save-as", ""},
        {"dxBarBtnPrint", "document-print", ""},
        {"dxBarBtnClear", "edit-clear", ""},
        {"dxBarBtnHelp", "help-contents", ""},
        {"BtnClose", "window-close", ""},
        {"BtnSave", "document-save-as", ""},
        {"BtnPrint", "document-print", ""},
        {"BtnHelp", "help-faq", ""},
        {"ActFileDbOpen", "folder-open", ""},
        {"ActFileDbClose", "window-close", ""},
        {"ActFileExit", "application-exit", ""},
        {"ActDocOpen", "document-open", ""},
        {"ActDocPrint", "document-print", ""},
        {"ActDocPreview", "document-print-preview", ""},
        {"ActDocEditDB", "document-properties", ""},
        {"ActDocOpenFolder", "folder", ""},
        {"ActDocNewDefault", "document-new", ""},
        {"ActDocNewEmpty", "list-add", ""},
        {"ActDocDelete", "edit-delete", ""},
        {"ActDocSendTo", "document-send", ""},
        {"ActDocSendToEMail", "mail-send", ""},
        {"ActEditCut", "edit-cut", ""},
        {"ActEditCopy", "edit-copy", ""},
        {"ActEditPaste", "edit-paste", ""},
        {"ActEditSelectAll", "edit-select-all", ""},
        {"ActEditReplaceValues", "edit-find-replace", ""},
        {"ActSearchExecute", "edit-find", ""},
        {"ActSearchAll", "system-search", ""},
        {"ActSearchReset", "edit-clear", ""},
        {"ActSearchClearEdits", "edit-clear-all", ""},
        {"ActViewToDo", "x-office-calendar", ""},
        {"ActDocNewToDo", "appointment-new", ""},
        {"ActAdminPreferences", "preferences-system", ""},
        {"ActZoomAuto", "zoom-fit-best", ""},
        {"ActZoomFull", "zoom-original", ""},
        {"ActHelpContents", "help-contents", ""},
        {"ActHelpContextHelp", "help-faq", ""},
        {"ActHelpAbout", "help-about", ""},
    };
    return table;
}

QIcon FallbackActionIcon(const QString& IconName) {
    // Has to come before the lookup below, since a ":/" path is found only once its resource is
    // registered.
    initActionIconResources();
    const QString file =
        QStringLiteral(":/foundation/images/actions/") + IconName + QStringLiteral(".svg");
    // The check keeps a missing file from giving an icon that is not null yet draws nothing;
    // callers can rely on isNull().
    return QFile::exists(file) ? QIcon(file) : QIcon();
}

QIcon ActionIcon(const QString& ObjectName) {
    const ActionIconEntry* entry = entryFor(ObjectName);
    if (!entry)
        return {};
    const QString name = QLatin1String(entry->iconName);
    // The fallback is built before the theme is asked, so the SVG is looked up even when the theme
    // has the icon. With neither of them the result is a null icon.
    return QIcon::fromTheme(name, FallbackActionIcon(name));
}

void ApplyActionIcons(QWidget& Root) {
    // findChildren searches all levels below the root but leaves out the root itself. Only objects
    // that exist at this moment are reached, so the call belongs after the widgets and actions are
    // created.
    for (QAction* action : Root.findChildren<QAction*>()) {
        // Names not in the table are passed over, so their actions are not touched at all.
        if (action->icon().isNull() && entryFor(action->objectName()))
            action->setIcon(ActionIcon(action->objectName()));
    }
    for (QAbstractButton* button : Root.findChildren<QAbstractButton*>()) {
        const ActionIconEntry* entry = entryFor(button->objectName());
        if (!entry)
            continue;
        // Icon and caption are decided separately: a button with its own icon can still get a
        // caption, and one with its own text can still get an icon.
        if (button->icon().isNull())
            button->setIcon(ActionIcon(button->objectName()));
        // The second test reads the caption's first character, which is zero for an empty string.
        // "BtnSearch" without a text gets "Suchen", while "CloseBtn" stays without one.
        if (button->text().isEmpty() && *entry->caption)
            button->setText(QString::fromUtf8(entry->caption));
    }
}
