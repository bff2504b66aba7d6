// New documents: the three steps every way of creating a document shares
// (begin a record with the grid's grouping values, let the user complete it in
// the record editor, then open or create its file), the actions of the
// "&Dokument" menu that use them (default values, empty record, attribute
// templates, copy, clone, CAD drawings) and the two actions that edit stored
// field templates with the record editor.

#include "mainwindow/newdocument/NewDocumentFlow.h"

#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "archive/VxDB.h"
#include "archive/VxDBFields.h"
#include "foundation/database/VxDBUtil.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/ProgramTexts.h"
#include "foundation/program/VxMessages.h"
#include "foundation/settings/Configuration.h"
#include "foundation/widgets/HelpTopics.h"
#include "mainwindow/actions/ActionRegistry.h"
#include "mainwindow/actions/MainMenus.h"
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/documentgrid/DocumentGridController.h"
#include "mainwindow/grid/GroupingProxyModel.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "mainwindow/session/ArchiveSession.h"
#include "mainwindow/status/StatusDisplay.h"
#include "platform/core/IniFile.h"
#include "platform/core/NativePath.h"
#include "platform/data/FieldValue.h"
#include "platform/data/VxDataSet.h"

#include <QAction>
#include <QFileInfo>
#include <QHash>
#include <QMenu>
#include <QTreeView>
#include <QWidget>

#include <algorithm>

namespace {

// The record editor's modes used here.
constexpr int EditModeNewRecord = 1;
constexpr int EditModeFieldDefaults = 4;
constexpr int EditModeReplaceValues = 5;

// The document field that holds a number shared by the members of a clone group. The number is the
// DOCID of the document that was cloned first, and older archives may lack the field until a clone
// adds it.
const QString CloneGroupField = QStringLiteral("CLONEGRP");

// The type that each CAD action makes, by its APPLINTERN.
QString cadApplIntern(const QString& actionName) {
    // Built at the first call and kept. The keys must match the action names registered in
    // CreateActions, because the sender's object name is looked up here.
    static const QHash<QString, QString> interns{
        {QStringLiteral("ActAutoCadNewDrawing"), QStringLiteral("AutoCAD.Drawing")},
        {QStringLiteral("ActAutoCadNewBlock"), QStringLiteral("AutoCAD.Block")},
        {QStringLiteral("ActMegaCadNewDrawing"), QStringLiteral("MegaCAD Prt")},
        {QStringLiteral("ActMegaCadNewMacro"), QStringLiteral("MegaCAD Mac")},
    };
    // An unlisted name yields an empty string, which ActDocNewCADExecute takes as "leave the
    // current type row as it is".
    return interns.value(actionName);
}

// Ignores case, so "Project" in a template line and "PROJECT" in the grid's values name the same
// field.
bool isField(const QString& name, const char* wanted) {
    return name.compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0;
}

} // namespace

// The window is the QObject parent and so deletes this object. The other arguments are kept as
// references and not owned, and the data module is the one the session already holds.
NewDocumentFlow::NewDocumentFlow(QWidget& Window, ArchiveSession& Session, ActionRegistry& Actions,
                                 StatusDisplay& Status, DocumentGridController& Grid)
    : QObject(&Window)
    , m_window(Window)
    , m_session(Session)
    , m_dm(Session.DataModule())
    , m_actions(Actions)
    , m_status(Status)
    , m_grid(Grid) {
    setObjectName(QStringLiteral("NewDocumentFlow"));
}

// ---- The actions

void NewDocumentFlow::CreateActions(MainMenus& Menus) {
    QMenu* document = Menus.Menu(QStringLiteral("&Dokument"));
    // The entry that leads the menu so far; the new ones are inserted before it one after another,
    // so they appear in the order of the calls below. In an empty menu this is null, and Qt then
    // appends instead.
    QAction* first = document->actions().value(0);
    QAction* newDefault = m_actions.Add("ActDocNewDefault", "&Neues Dokument...",
                                        [this](QObject*) { ActDocNewDefaultExecute(true); });
    QAction* newEmpty = m_actions.Add("ActDocNewEmpty", "&Leerer Datensatz...",
                                      [this](QObject*) { ActDocNewDefaultExecute(false); });
    document->insertActions(first, {newDefault, newEmpty});
    // "&Vorlagen" holds the list "Dokumentvorlagen": one entry per template,
    // filled when the submenu opens.
    m_templatesMenu = new QMenu(QStringLiteral("&Vorlagen"), document);
    m_templatesMenu->setObjectName(QStringLiteral("MDocNewTemplateList"));
    document->insertMenu(first, m_templatesMenu);
    // The submenu is refilled each time it is about to show, so the list follows the template file
    // without a restart.
    connect(m_templatesMenu, &QMenu::aboutToShow, this,
            &NewDocumentFlow::MDocNewTemplateListGetData);
    // Both actions share one handler, which tells them apart by the sender's object name. Renaming
    // an action here means changing the comparison in ActDocNewCopyAndCloneExecute too.
    const auto copyOrClone = [this](QObject* sender) { ActDocNewCopyAndCloneExecute(sender); };
    document->insertActions(first,
                            {m_actions.Add("ActDocNewCopy", "&Kopie erstellen...", copyOrClone),
                             m_actions.Add("ActDocNewClone", "Kl&onen...", copyOrClone)});
    document->insertAction(first,
                           m_actions.Add("ActDocDefaultEntries", "&Feldstandardwerte...",
                                         [this](QObject*) { ActDocDefaultEntriesExecute(); }));
    document->insertSeparator(first);
    Menus.Menu(QStringLiteral("&Bearbeiten"))
        ->addAction(m_actions.Add("ActEditReplaceValues", "Erse&tzen...",
                                  [this](QObject*) { ActEditReplaceValuesExecute(); }));

    // One handler serves the four CAD actions; cadApplIntern turns the sender's name into the
    // document type.
    const auto cad = [this](QObject* sender) { ActDocNewCADExecute(sender); };
    QMenu* autoCad = Menus.Menu(QStringLiteral("Auto&CAD"));
    autoCad->addAction(m_actions.Add("ActAutoCadNewDrawing", "Neue &Zeichnung...", cad));
    autoCad->addAction(m_actions.Add("ActAutoCadNewBlock", "Neues &Bauteil...", cad));
    QMenu* megaCad = Menus.Menu(QStringLiteral("&MegaCAD"));
    megaCad->addAction(m_actions.Add("ActMegaCadNewDrawing", "Neue &Zeichnung...", cad));
    megaCad->addAction(m_actions.Add("ActMegaCadNewMacro", "Neues &Makro...", cad));

    // Without an attribute template file there are no templates to offer.
    if (!QFileInfo::exists(toNativePath(AttributeIniFile())))
        m_templatesMenu->menuAction()->setVisible(false);
    installUpdateRules();
}

// Every action here works in the record editor; without it they stay off.
void NewDocumentFlow::installUpdateRules() {
    // The small lambdas are captured by value in the rules below, since the rules run long after
    // this method has returned.
    const auto editor = [this] { return m_dm.RecordEntry().HasRecordEditor(); };
    const auto queryOpen = [this] {
        const VxDataSet* query = m_session.Archive().QueryDoc();
        return query && query->Active();
    };
    // ActDocNewUpdate, also ActDocNewCloneUpdate
    const auto newUpdate = [this, editor] { return editor() && m_session.ActDocNewUpdate(); };
    // The rule for the four actions is the same: a record editor must exist and the session must
    // allow new documents.
    for (const char* name :
         {"ActDocNewDefault", "ActDocNewEmpty", "ActDocNewCopy", "ActDocNewClone"})
        m_actions.SetUpdateRule(QLatin1String(name), newUpdate);
    m_actions.SetUpdateRule(QStringLiteral("ActDocDefaultEntries"),
                            [queryOpen, editor] { return editor() && queryOpen(); });
    // The CAD drawings also need their program on this machine.
    for (const char* name : {"ActAutoCadNewDrawing", "ActAutoCadNewBlock", "ActMegaCadNewDrawing",
                             "ActMegaCadNewMacro"})
        m_actions.SetUpdateRule(QLatin1String(name), [this, name, queryOpen, editor] {
            // The hook is looked at when the rule runs, not when it is installed, so the window
            // may wire it after CreateActions. While it is unset, the CAD actions stay off.
            return editor() && queryOpen() && CadProgramInstalled &&
                   CadProgramInstalled(QLatin1String(name));
        });
    m_actions.SetUpdateRule(QStringLiteral("ActEditReplaceValues"), [this, queryOpen, editor] {
        return editor() && queryOpen() && m_session.Archive().CanEditDocAttributes();
    });
}

// ---- The three steps

bool NewDocumentFlow::BeginNewDocument() {
    TVxArchive& archive = m_session.Archive();
    VxDataSet* query = archive.QueryDoc();
    // Any edit in progress is posted first, so that Append does not start on top of it. A refused
    // post, a missing query or one not in browse state gives false, and the callers then stop
    // without a message.
    if (!archive.QueryDocBrowseMode(pcmPost) || !query || query->State() != DataSetState::dsBrowse)
        return false;
    // Read before Append, so the values come from the row the user stood on and not from the new
    // record. EditNewDocument assigns them later.
    m_groupingValues = focusedGroupingValues();
    RecordEntryServices& editor = m_dm.RecordEntry();
    // A true result leaves the editor bound to the query. EditNewDocument releases it, so that
    // call has to follow.
    editor.BindRecordEditor(*query, EditModeNewRecord);
    try {
        query->Append();
    } catch (...) {
        // If Append fails, EditNewDocument is never reached, so the binding is undone here before
        // the error goes on to the caller.
        editor.UnbindRecordEditor();
        throw;
    }
    return true;
}

// Fills the new record in rising priority: first Values, then the grouping values, and last the
// navigator's project where PROJECT is still empty. True means the user confirmed; this method
// does not post the record itself, which is left to the step after it.
bool NewDocumentFlow::EditNewDocument(bool SetType, const QStringList& Values,
                                      const std::function<bool()>& Accept) {
    TVxArchive& archive = m_session.Archive();
    VxDataSet& query = *archive.QueryDoc();
    RecordEntryServices& editor = m_dm.RecordEntry();
    // Undoes the binding made by BeginNewDocument on each way out, whether confirmed, cancelled or
    // left by an exception.
    struct Unbind {
        RecordEntryServices& editor;
        ~Unbind() { editor.UnbindRecordEditor(); }
    } unbind{editor};

    const auto assign = [&query](const QString& line, bool setType) {
        // Splits at the first equals sign, so "TITLE=a=b" sets TITLE to "a=b". A line without one
        // (-1) or without a name before it (0) is skipped, as is a field the table does not have.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0)
            return;
        const QString name = line.left(equals).trimmed();
        // With SetType false the grouping values may not change the document type. Otherwise a
        // copy or CAD drawing made inside a group of another type would take over that group's
        // type.
        if (!setType && isField(name, "APPLNAME"))
            return;
        if (VxField* field = query.FindField(name))
            field->SetAsString(line.mid(equals + 1));
    };
    // Lines in Values may always set the type, since they are passed in on purpose; SetType
    // restricts just the grouping values.
    for (const QString& line : Values)
        assign(line, true);
    // Assigned second, so for a field named in both lists the group wins over the template.
    for (const QString& line : std::as_const(m_groupingValues))
        assign(line, SetType);
    // A project from a default, a copied record, a template or the group is kept; the navigator's
    // selection just fills a gap.
    if (VxField* project = query.FindField(QStringLiteral("PROJECT"));
        project && project->AsString().isEmpty()) {
        const QString path = selectedProjectPath();
        if (!path.isEmpty())
            project->SetAsString(path);
    }

    m_status.SetCountPart(QString());
    m_status.UpdateTableInfo();
    TModalResult answer = mrNone;
    // The editor reopens with the same record as long as the user confirms but Accept refuses.
    // Accept is not asked after a cancel, and without an Accept the loop runs once.
    do {
        answer = editor.ShowRecordEditor();
        m_window.update();
    } while (answer == mrOk && Accept && !Accept());
    if (answer == mrOk) {
        archive.InitDocDates(archive.CurrentFileName());
        return true;
    }
    // Drops the appended record, so a caller that gets false has nothing left to undo.
    archive.QueryDocBrowseMode(pcmCancel);
    return false;
}

// Expects a record confirmed in EditNewDocument. If its file already exists, the record is posted
// and the file opened, and CmdName plays no part; otherwise the file is created and CmdName is run
// on it.
void NewDocumentFlow::ExecuteNewDocument(const QString& CmdName) {
    TVxArchive& archive = m_session.Archive();
    try {
        if (archive.CurrentFileExists()) {
            archive.QueryDocBrowseMode(pcmPost);
            m_dm.DocTypes().Execute(QStringLiteral("open"), !archive.CanEditDocFile());
        } else {
            archive.CreateNewDocFile();
            m_dm.DocTypes().Execute(CmdName, false);
        }
        m_session.AddLastOpenedDocument(archive.CurrentDocID());
    } catch (...) {
        // The help topic is shown in addition to the error, which is rethrown so that the calling
        // action can cancel and report it. The list of last opened documents and the count are
        // then not updated.
        ShowHelpTopic(90001);
        throw;
    }
    m_status.UpdateDocCount();
}

// ---- Where the user stands

// The grouping columns' values at the grid's focused row; none ungrouped.
QStringList NewDocumentFlow::focusedGroupingValues() {
    QStringList values;
    // The lines come in the form "FIELD=value", which EditNewDocument and GroupAndProjectValues
    // split again.
    if (!m_grid.Grouping()->GroupColumns().isEmpty())
        m_grid.DnDGetTargetFieldValues(values, m_grid.Grid()->currentIndex());
    return values;
}

QString NewDocumentFlow::selectedProjectPath() const {
    // While the hook is unset the result is the same as for no selection, and no project is filled
    // in.
    return SelectedProjectPath ? SelectedProjectPath() : QString();
}

QStringList NewDocumentFlow::GroupAndProjectValues() {
    QStringList values = focusedGroupingValues();
    // Compares the part before the first equals sign, so "Project=Plant" counts as a project. The
    // navigator's project is added just when the group gives none, which keeps PROJECT from
    // appearing twice.
    const bool hasProject = std::any_of(values.cbegin(), values.cend(), [](const QString& line) {
        return isField(line.section(QLatin1Char('='), 0, 0).trimmed(), "PROJECT");
    });
    if (const QString project = selectedProjectPath(); !hasProject && !project.isEmpty())
        values << QStringLiteral("PROJECT=") + project;
    return values;
}

// ---- New records

// The record is created, its file made or opened and the protocol written;
// errors of the steps are reported here, as the menu cannot take them.
void NewDocumentFlow::ActDocNewDefaultExecute(bool WithDefaults) {
    TVxArchive& archive = m_session.Archive();
    try {
        if (!BeginNewDocument())
            return;
        // Applied before the editing step, so that the grouping values can overwrite a default for
        // the same field.
        if (WithDefaults)
            archive.ApplyDefaultEntries();
        if (!EditNewDocument(true))
            return;
        ExecuteNewDocument(QStringLiteral("new"));
        // Written last, so a cancelled or failed creation leaves no protocol entry.
        archive.WriteProtocol(archive.NewDocID(), QStringLiteral("Dokument erstellt"));
    } catch (const EAbort&) {
    } catch (const Exception& error) {
        // The record may still be in insert state when a step fails, so it is dropped before the
        // message appears. An EAbort, caught above, ends the action without a message.
        archive.QueryDocBrowseMode(pcmCancel);
        ReportError(error.message());
    }
}

void NewDocumentFlow::MDocNewTemplateListGetData() {
    // Clearing also deletes the old entries, as the menu owns them, and with them their
    // connections.
    m_templatesMenu->clear();
    for (const QString& name : AttributeTemplateNames()) {
        QAction* entry = m_templatesMenu->addAction(name);
        // The name is captured by value, because the loop variable is gone by the time the entry
        // is clicked.
        connect(entry, &QAction::triggered, this, [this, name] { MDocNewTemplateListClick(name); });
    }
}

QStringList NewDocumentFlow::AttributeTemplateNames() const {
    const QString file = toNativePath(AttributeIniFile());
    if (!QFileInfo::exists(file))
        return {};
    return IniFile(file).sections();
}

void NewDocumentFlow::MDocNewTemplateListClick(const QString& TemplateName) {
    if (TemplateName.isEmpty())
        return;
    TVxArchive& archive = m_session.Archive();
    // Read at the click, not when the menu was filled. Each line of the section, such as
    // "TITLE=Offer", becomes one field assignment in EditNewDocument.
    const QStringList values =
        IniFile(toNativePath(AttributeIniFile())).sectionValues(TemplateName);
    try {
        // The second step runs just when the first succeeded, since it relies on the appended
        // record and the bound editor.
        if (!BeginNewDocument() || !EditNewDocument(true, values))
            return;
        ExecuteNewDocument(QStringLiteral("new"));
        archive.WriteProtocol(archive.NewDocID(), QStringLiteral("Dokument erstellt, Vorlage \"") +
                                                      TemplateName + QLatin1Char('"'));
    } catch (const EAbort&) {
    } catch (const Exception& error) {
        archive.QueryDocBrowseMode(pcmCancel);
        ReportError(error.message());
    }
}

// ---- Copy and clone

// The source's group number is written only after the clone was posted, so a
// cancelled clone leaves the source as it was.
void NewDocumentFlow::ActDocNewCopyAndCloneExecute(QObject* Sender) {
    TVxArchive& archive = m_session.Archive();
    const QString senderName = Sender ? Sender->objectName() : QString();
    const bool copy = senderName == u"ActDocNewCopy";
    const bool clone = senderName == u"ActDocNewClone";
    try {
        // Remembered before a possible reopening, which loses the position; GotoDocID uses it to
        // return to the source. It also serves as the number of a new clone group.
        const int docID = archive.CurrentDocID();
        // The first clone in an archive without CLONEGRP has to add the field, which changes the
        // table, so the user is asked first. Any answer but OK ends the action with nothing
        // changed.
        if (clone && !archive.QueryDoc()->FindField(CloneGroupField)) {
            if (MessageDlg(QStringLiteral("Dem Dokumentarchiv wird jetzt das neue Datenbankfeld "
                                          "\"CLONEGRP\" hinzugefügt. Das Archiv wird anschließend "
                                          "neu geöffnet."),
                           mtInformation, TMsgDlgButtons(mbOK) | mbCancel | mbHelp, 1023) != mrOk)
                return;
            archive.AddCloneGroupField();
            m_session.ReopenDocumentDatabase();
            // After the reopening: the idle update may have run while the
            // archive was closed and hidden it.
            m_actions.SetActionVisible(QStringLiteral("ActSearchClone"), true);
            if (!archive.GotoDocID(docID))
                return;
        }

        const TDocClassType kind = archive.GetCurrDocType();
        // Names and values are copied out before BeginNewDocument, because after Append the
        // query's fields belong to the new, empty record. The file name is saved for the same
        // reason.
        QList<QPair<QString, QVariant>> source;
        for (const VxField* field : archive.QueryDoc()->Fields())
            source.append({field->FieldName(), field->Value()});
        const QString sourceFile = archive.CurrentFileName();

        if (!BeginNewDocument())
            return;
        // Fetched here and not at the top, as the archive may have been reopened in between.
        VxDataSet& query = *archive.QueryDoc();
        for (const auto& [name, value] : std::as_const(source))
            if (IsCopyableDocField(name))
                if (VxField* field = query.FindField(name))
                    field->SetValue(value);

        bool joinSource = false;
        if (copy) {
            // A document named "Plan" is offered as "Kopie von Plan"; a null name stays null. The
            // user can still change it in the editor.
            if (VxField* name = query.FindField(QStringLiteral("NAME")); name && !name->IsNull())
                name->SetAsString(QStringLiteral("Kopie von ") + name->AsString());
            // Except for web documents, the copy takes the source's file as its template and an
            // automatic file name, so that it does not point at the source's own file.
            if (kind != dctWeb) {
                if (VxField* templ = query.FindField(QStringLiteral("TEMPLATE")))
                    templ->SetAsString(sourceFile);
                query.FieldByName(QStringLiteral("FILENAME")).SetAsString(rsAutomatic.toString());
            }
        } else if (clone) {
            VxField* group = query.FindField(CloneGroupField);
            // Decides the group number. If source 57 has no group, the clone gets 57 and the
            // source must join later. If the copy loop brought over group 12, the clone keeps 12
            // and the source needs no change.
            if (group && IsFieldEmpty(group)) {
                group->SetAsInteger(docID);
                joinSource = true;
            }
        } else {
            WriteErrorLog(
                QStringLiteral("TFormVxMain.ActDocNewCopyAndCloneExecute: unbekannter Sender"));
        }

        // False keeps the type copied from the source, whatever group the grid's focus is in.
        if (!EditNewDocument(false))
            return;
        // A clone is posted here and its file is not opened, so ExecuteNewDocument is skipped. If
        // the post is refused, neither the source nor the protocol is touched.
        if (clone) {
            if (!archive.QueryDocBrowseMode(pcmPost))
                return;
            // Written by SQL because the query now stands on the clone, not on the source. For
            // source 57 this sets CLONEGRP to 57 in the row with DOCID 57.
            if (joinSource)
                archive.Connection()->execute(
                    QStringLiteral("UPDATE %1 SET CLONEGRP = ? WHERE DOCID = ?")
                        .arg(archive.DocTableName()),
                    {docID, docID});
            archive.WriteProtocol(archive.NewDocID(), QStringLiteral("Dokument geklont"));
        } else {
            ExecuteNewDocument(QStringLiteral("open"));
            archive.WriteProtocol(archive.NewDocID(),
                                  QStringLiteral("Dokument als Kopie erstellt"));
            if (copy && RunAfterEditDBFields)
                RunAfterEditDBFields();
        }
    } catch (const EAbort&) {
    } catch (const Exception& error) {
        archive.QueryDocBrowseMode(pcmCancel);
        ReportError(error.message());
    }
}

// ---- CAD documents

void NewDocumentFlow::ActDocNewCADExecute(QObject* Sender) {
    TVxArchive& archive = m_session.Archive();
    TApplDatabase& types = m_session.Types();
    try {
        if (!BeginNewDocument())
            return;
        // The defaults come first, so that the CAD type set below replaces a type they may
        // contain.
        archive.ApplyDefaultEntries();
        const QString intern = cadApplIntern(Sender ? Sender->objectName() : QString());
        // Moves the types table to the CAD type; GetApplName below then reads the name from that
        // row.
        if (!intern.isEmpty())
            types.LocateAppl(QStringLiteral("APPLINTERN"), intern);
        archive.QueryDoc()
            ->FieldByName(QStringLiteral("APPLNAME"))
            .SetAsString(types.GetApplName());
        // False again, so that a grouping by type cannot replace the CAD type just set.
        if (!EditNewDocument(false))
            return;
        ExecuteNewDocument(QStringLiteral("new"));
        archive.WriteProtocol(archive.NewDocID(), QStringLiteral("Dokument erstellt"));
    } catch (const EAbort&) {
    } catch (const Exception& error) {
        archive.QueryDocBrowseMode(pcmCancel);
        ReportError(error.message());
    }
}

// ---- Field templates in the record editor

namespace {

// A field template bound to the record editor for one run: unbound, its
// edit cancelled and closed however the run ends.
class TemplateInEditor {
public:
    TemplateInEditor(RecordEntryServices& Editor, VxDataSet& Template, int EditMode)
        : m_editor(Editor)
        , m_template(Template) {
        m_editor.BindRecordEditor(m_template, EditMode);
    }
    // The editor lets go of the template before its state changes. After a Post or Cancel the
    // template is no longer in an edit state, so the Cancel here catches runs that ended early, by
    // an exception for example.
    ~TemplateInEditor() {
        m_editor.UnbindRecordEditor();
        if (m_template.State() == DataSetState::dsEdit ||
            m_template.State() == DataSetState::dsInsert)
            m_template.Cancel();
        m_template.Close();
    }
    // A copy would unbind and close the same template a second time.
    TemplateInEditor(const TemplateInEditor&) = delete;
    TemplateInEditor& operator=(const TemplateInEditor&) = delete;

private:
    // Both are references, so the editor and the template must outlive this object; it is meant as
    // a local within one action.
    RecordEntryServices& m_editor;
    VxDataSet& m_template;
};

} // namespace

void NewDocumentFlow::ActDocDefaultEntriesExecute() {
    TVxArchive& archive = m_session.Archive();
    RecordEntryServices& editor = m_dm.RecordEntry();
    try {
        // Selects the row first; QueryFldTempl then hands out the query standing on it.
        archive.SelectFieldTemplate(QStringLiteral("Default"), true);
        VxDataSet& templ = *archive.QueryFldTempl();
        // Created before Edit, so that a failing Edit is cleaned up too. On an exception the
        // destructor runs before the catch block, and the template is already closed when the
        // message appears.
        const TemplateInEditor editing(editor, templ, EditModeFieldDefaults);
        templ.Edit();
        if (editor.ShowRecordEditor() == mrOk)
            templ.Post();
        else
            templ.Cancel();
    } catch (const EAbort&) {
    } catch (const Exception& error) {
        ReportError(error.message());
    }
}

// The editor itself applies the values to the current search; the template
// row is always cancelled, so that it stays empty.
void NewDocumentFlow::ActEditReplaceValuesExecute() {
    TVxArchive& archive = m_session.Archive();
    RecordEntryServices& editor = m_dm.RecordEntry();
    try {
        // Pending changes of the current document are posted before values are replaced; if that
        // is refused, nothing starts.
        if (!archive.QueryDocBrowseMode(pcmPost))
            return;
        // Each user has a row of their own: for a user named "anna" it is "ReplaceValues.anna".
        archive.SelectFieldTemplate(QStringLiteral("ReplaceValues.") + program().UserName, true);
        VxDataSet& templ = *archive.QueryFldTempl();
        const TemplateInEditor editing(editor, templ, EditModeReplaceValues);
        templ.Edit();
        // Blanks the row inside the edit, so the editor opens without values, and the blanking
        // itself is undone by the cancel.
        archive.ClearFieldTemplate();
        // The answer is not needed: the row is cancelled when "editing" goes out of scope, after
        // OK as well.
        editor.ShowRecordEditor();
    } catch (const EAbort&) {
    } catch (const Exception& error) {
        ReportError(error.message());
    }
}
