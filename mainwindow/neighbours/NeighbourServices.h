#pragma once

#include "platform/core/Exception.h"
#include "platform/core/UserInterface.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class DataSource;
class DbConnection;
class QObject;
class QWidget;
class TCustomDocDatabase;
class TApplDatabase;
class TInfoForm;
class TVxArchive;
class TVxDBField;
class VxDataSet;

// What the main window and its data module ask of the subsystems above them.
// Those subsystems depend on the main window, so it reaches them only through
// these interfaces: each subsystem installs its own implementation in the
// program's main() when it is built. Until then the base classes stand in and
// do the least: they change nothing and report what is not there.

// A service of a neighbour that this build does not have.
class ENeighbourServiceMissing : public Exception {
public:
    using Exception::Exception;
};

// What the record editor is told about an import it shows.
struct RecordEditorImport {
    int EditMode = 0;     // TFormDBEdit.EditMode
    int ImportSource = 0; // TFormDBEdit.ImportSource (4: Lotus Notes)
    QString ImportFileName;
    int ImportCount = 0; // files in the batch
};

// The main window's search panel LayoutPanelSearchFields: a widget whose
// search elements record entry builds from the archive's layout file. The
// main window places its own buttons and the full-text field on it; a line
// of the layout named after one of them moves it.
class SearchLayoutPanel {
public:
    virtual ~SearchLayoutPanel() = default;
    virtual QWidget& Widget() = 0;

    struct Request {
        QString LayoutFile;
        QString RegistryPath; // of the remembered search values (HKCU)
        TCustomDocDatabase* Archive = nullptr;
        DataSource* DocDataSource = nullptr;  // table id "DOC"
        DataSource* ApplDataSource = nullptr; // table id "APPL"
        // Any other table id; null when there is none.
        std::function<DataSource*(const QString& TableId)> GetDataSource;
    };
    // Builds the search elements. Raises Exception for a missing layout file.
    virtual void CreateLayout(const Request& Layout) = 0;
    // Remembers the values typed and removes the elements.
    virtual void DestroyLayout() = 0;
    // The stored elements follow the current field definitions.
    virtual void UpdateLayout() = 0;
    // The elements of the field take its pick list again.
    virtual void UpdatePickList(const TVxDBField& Field) = 0;
    // The element of the field PROJECT; null when the layout has none.
    virtual QWidget* ProjectControl() const = 0;

    // An element changed (typed, picked, ticked), the user left one, a date
    // picker drops down its calendar.
    std::function<void(QObject* Sender)> OnEditChange;
    std::function<void(QObject* Sender)> OnEditExit;
    std::function<void(QObject* Sender)> OnDatePickerDropDown;
};

// Record entry and layouts: the record editor (FormDBEdit) and its layouts.
class RecordEntryServices {
public:
    virtual ~RecordEntryServices() = default;
    // Whether the record editor exists; callers test for it before use.
    virtual bool HasRecordEditor() const { return false; }
    // The record editor is showing (drag and drop waits until it closes).
    virtual bool RecordEditorShowing() const { return false; }
    // The record editor builds its three layout panels from the archive's
    // layout file, and destroys them when the archive closes.
    virtual void CreateLayouts(const QString& LayoutFile) { Q_UNUSED(LayoutFile) }
    virtual void DestroyLayouts() {}
    // Its layout panels follow the current field definitions.
    virtual void UpdateLayouts() {}
    // Its layout panels reload one field's pick list.
    virtual void UpdatePickList(TVxDBField& Field) { Q_UNUSED(Field) }
    // The record editor shown modally on the document query's new record of
    // an import; answers mrOk, mrAll ("A&lle übernehmen") or another result
    // for cancel. Without a record editor the record is taken as it is: mrOk.
    virtual TModalResult EditImportedRecord(const RecordEditorImport& Import) {
        Q_UNUSED(Import)
        return mrOk;
    }
    // The search panel of the main window, a child of Owner. Here: none; the
    // main window makes a panel without elements.
    virtual std::unique_ptr<SearchLayoutPanel> CreateSearchLayoutPanel(QWidget& Owner) {
        Q_UNUSED(Owner)
        return nullptr;
    }
    // The layout designer is showing.
    virtual bool LayoutDesignerShowing() const { return false; }
    // The record editor's to-do columns take the archive's lists and the users.
    virtual void UpdateToDoComboBoxes(const QStringList& Types, const QStringList& Names,
                                      const QStringList& Priorities, const QStringList& Users) {
        Q_UNUSED(Types)
        Q_UNUSED(Names)
        Q_UNUSED(Priorities)
        Q_UNUSED(Users)
    }

    // -- The extended search of the main window
    // The record editor in search mode on the field template row (in edit
    // state); true on OK with Where := its WHERE text. Here: cancelled.
    virtual bool EditSearchTemplate(VxDataSet& Template, QString& Where) {
        Q_UNUSED(Template)
        Q_UNUSED(Where)
        return false;
    }
    // ---- The record editor on the current document (the window's "E&igenschaften...")
    // What the user did in the record editor.
    struct DocumentEditAnswer {
        TModalResult Result = mrCancel;
        bool LastRemarkChanged = false; // the field LASTREMARK was changed
        QString LastRemarkCaption;      // the caption of that field in the editor
    };
    // Binds the record editor to the document query (edit mode 0), whose
    // record is in edit state, and shows it modally. Here: cancelled.
    virtual DocumentEditAnswer EditCurrentDocument() { return {}; }
    // Releases the editor from the document query after either answer.
    virtual void UnbindRecordEditor() {}
    // ---- The record editor on a new record or a field template row
    // Binds the record editor to the data set in an edit mode (1 new record
    // of the document query, 4 the field defaults, 5 the replace values of the
    // current search). Here: nothing.
    virtual void BindRecordEditor(VxDataSet& DataSet, int EditMode) {
        Q_UNUSED(DataSet)
        Q_UNUSED(EditMode)
    }
    // Shows the bound record editor modally; its answer. Here: cancelled.
    virtual TModalResult ShowRecordEditor() { return mrCancel; }

    // ---- The field editor "Dokumentattribute definieren" (TFormEditFields)
    struct FieldEditorAnswer {
        bool FieldsChanged = false; // field definitions were changed
        bool LayoutChanged = false; // the layout was changed
    };
    // Whether the field editor exists; the action that shows it is disabled
    // without it.
    virtual bool HasFieldEditor() const { return false; }
    // Shows it modally for the archive. Here: raises ENeighbourServiceMissing.
    virtual FieldEditorAnswer ShowFieldEditor(TVxArchive& Archive);

    // ---- Sending documents: the internal text editor's export
    // Whether the editor can export internal texts; until it can, the send-to
    // actions skip internal documents with a line in Error.log.
    virtual bool HasInternalTextExport() const { return false; }
    // Writes the internal text of the current document (the document query
    // and its DOCBLOBS row) to FileName, or with an empty FileName to a file
    // the user chooses in the editor's export dialog; false when nothing was
    // written (cancelled). Here: raises ENeighbourServiceMissing.
    virtual bool ExportInternalText(VxDataSet& DocumentQuery, VxDataSet& BlobsQuery,
                                    const QString& FileName);

    // ---- Deleting documents and versions, and the version dialog
    // (FormVxMainDelete.cpp)
    // The delete dialog (TFormDeleteFileDlg) with its boxes "&Datei(en)
    // löschen" and "Dateien &einzeln bestätigen"; the actions that need it
    // are disabled without it.
    virtual bool HasDeleteFileDialog() const { return false; }
    struct DeleteFileAnswer {
        TModalResult Result = mrCancel;
        bool DeleteFiles = false; // "&Datei(en) löschen" ticked
        bool ConfirmEach = false; // "Dateien &einzeln bestätigen" ticked
    };
    // One document (or version) called Name with its file; Question replaces
    // the dialog's own question when not empty; FilesBoxEnabled: the files
    // box may be ticked. Here: raises ENeighbourServiceMissing.
    virtual DeleteFileAnswer ExecuteDeleteOne(const QString& Name, const QString& FileName,
                                              bool FilesBoxEnabled,
                                              const QString& Question = QString());
    // Count documents. Here: raises ENeighbourServiceMissing.
    virtual DeleteFileAnswer ExecuteDeleteMany(int Count, bool FilesBoxEnabled);
    // The version dialog (TFormDocVers) on the archive's versions query; the
    // actions that need it are disabled without it.
    virtual bool HasDocVersDialog() const { return false; }
    class DocVersDialog {
    public:
        virtual ~DocVersDialog() = default;
        virtual void SetNewVersion(bool New) = 0;
        // Appends the version row Version; false when that failed.
        virtual bool AppendVersion(int Version) = 0;
        virtual TModalResult ShowModal() = 0;
    };
    // A new dialog. Here: raises ENeighbourServiceMissing.
    virtual std::unique_ptr<DocVersDialog> CreateDocVersDialog();
    // The file chosen on the record editor's versions tab.
    virtual QString VersionsTabFileName() const { return {}; }

    // ---- Scanning (ScanController): the record editor in edit mode 3
    // The size of the panel the scan preview must fit into (PanelImagePreview).
    virtual QSize ScanPreviewBounds() const { return {}; }
    // Shows the scanned page, already fitted, in ImageScanPreview.
    virtual void SetScanPreview(const QImage& Image) { Q_UNUSED(Image) }
    // The entries of the image-format choice (CoBoxImageFormat), and adding one.
    virtual QStringList ScanImageFormats() const { return {}; }
    virtual void AddScanImageFormat(const QString& Entry) { Q_UNUSED(Entry) }

    // ---- Layout design from the options menu (FormVxMainOptions.cpp)
    // Whether the layout designer exists; the five layout actions are
    // disabled without it.
    virtual bool HasLayoutDesigner() const { return false; }
    // Creates the modeless layout designer once, gives it Panel (the main
    // window's search fields) to design and shows it. Here: raises
    // ENeighbourServiceMissing.
    virtual void ShowLayoutDesigner(QWidget& Panel) {
        Q_UNUSED(Panel)
        throw ENeighbourServiceMissing(QStringLiteral("Der Layout-Designer ist nicht verfügbar."));
    }
    // The record editor's layout panels.
    enum class EditorLayoutPanel { MainFields, Drawing, Other };
    // The record editor in layout-design mode (EditMode 7) without a data
    // set, at its designed place with left edge 2, designing Panel (the
    // drawing and other panels show their pages "&Zeichnung" and "&Weitere"),
    // sizeable and modal; afterwards a dialog again, centred on the screen,
    // also after errors. Here: raises ENeighbourServiceMissing.
    virtual void DesignEditorLayout(EditorLayoutPanel Panel) {
        Q_UNUSED(Panel)
        throw ENeighbourServiceMissing(QStringLiteral("Der Layout-Designer ist nicht verfügbar."));
    }
};

// Capture, mail and printing: folder watching, imports, Lotus Notes links.
class CaptureServices {
public:
    virtual ~CaptureServices() = default;
    // The folder watcher leaves this file alone (the program made it).
    virtual void DirWatchAddIgnoredFile(const QString& FileName) { Q_UNUSED(FileName) }
    // Starts and stops watching the configured folders.
    virtual void DirWatchStart() {}
    virtual void DirWatchStop(int ExitCode) { Q_UNUSED(ExitCode) }
    // Folder watching runs (DirWatchActive).
    virtual bool DirWatchActive() const { return false; }
    // The folder import of a start folder (command-line switch "IMPORTPATH=").
    // Here: raises ENeighbourServiceMissing; the start-up tells the user.
    virtual void ExecuteImportPath(const QString& Folder);
    // Whether the text is a Lotus Notes link ("{COM:LotusNotes,...").
    virtual bool IsLotusNotesLink(const QString& Text) const {
        Q_UNUSED(Text)
        return false;
    }
    // The body text of the Notes document of a link; false when it cannot be read.
    virtual bool ReadLotusNotesText(const QString& Link, QString& Text) {
        Q_UNUSED(Link)
        Q_UNUSED(Text)
        return false;
    }
    // Whether the program's import to-do list exists; callers test for it.
    virtual bool HasImportTodoList() const { return false; }
    // The display text of the import to-do list (TImportTodoList.GetInfo);
    // empty when it is empty or absent.
    virtual QString ImportTodoListText() { return {}; }
    // The folder watch's ignore list (TDirWatchNotifyFileList.GetList); null
    // when it does not exist.
    virtual std::optional<QStringList> DirWatchIgnoreList() { return std::nullopt; }
    // The main window's folder monitor as the system report shows it.
    struct DirMonitorState {
        bool Exists = false;      // the monitor was made (watching started)
        bool Active = false;      // it watches
        QString Path;             // its path, macro items resolved
        bool ProcessingOn = true; // the data of watched folders is processed
    };
    virtual DirMonitorState DirMonitor() const { return {}; }

    // ---- The folder import "Dokumentdateien importieren" (TFormImportPath)
    // Whether it exists; the actions that show it are disabled without it.
    virtual bool HasFolderImport() const { return false; }
    // Shows the dialog modally. Here: raises ENeighbourServiceMissing.
    virtual void ShowFolderImport();
    // Project entries from the folders of a chosen folder tree, after the
    // user's confirmation, without the dialog. Here: raises
    // ENeighbourServiceMissing.
    virtual void ImportProjectsFromPath();

    // ---- The print engine (TFormPrintEx): its own print dialog, separator
    // pages and the print run of the selected documents. Here: absent, and
    // printing goes through the desktop's print dialog.
    virtual bool HasPrintEngine() const { return false; }
    // Creates the print dialog once.
    virtual void PrintExCreate() {}
    virtual void PrintExAddProtocolLine(const QString& Line) { Q_UNUSED(Line) }
    // The dialog's last answer: mrOk, mrAll ("&Alle": every marked document
    // without a further dialog) or another result for cancel.
    virtual TModalResult PrintExModalResult() const { return mrNone; }
    virtual void PrintExResetModalResult() {}
    // Shows the print dialog modally and answers as PrintExModalResult.
    virtual TModalResult PrintExShowModal() { return mrCancel; }
    virtual void PrintExSetPrintFileName(const QString& FileName) { Q_UNUSED(FileName) }
    virtual void PrintSeparatorBeforeJob() {}
    virtual void PrintSeparatorBeforeDoc() {}
    virtual void PrintSeparatorAfterJob() {}
    virtual void PrintExSetDocumentCounter(int Number, int Count) {
        Q_UNUSED(Number)
        Q_UNUSED(Count)
    }
    // Prints the current document and waits for its print job.
    virtual void PrintCurrentDocument() {}
    // The user cancelled in the print progress window.
    virtual bool PrintCancelled() const { return false; }
    virtual void PrintExFinishPrintJob() {}

    // ---- Imports of what is dropped on or pasted into the main window; every
    // new document takes the lines "field=value" of Values. Here: raise
    // ENeighbourServiceMissing, so that the caller's report shows.
    // Files: local files (a mail message arrives as an ".eml" file).
    virtual void ImportFiles(const QStringList& Files, const QStringList& Values);
    // Virtual files of a drop (a mail program's messages and attachments):
    // each a name as the other program gives it and the bytes.
    using VirtualFileList = QList<std::pair<QString, QByteArray>>;
    virtual void ImportFileContents(const VirtualFileList& Files, const QStringList& Values);
    // The messages the Eudora mail program has on its clipboard.
    virtual void ImportEudoraMessages(const QStringList& Values);
    // A Lotus Notes document: Lines holds the text of its editor, null when
    // the document is to be read through its link.
    virtual void ImportLotusNotesDocument(const QStringList& Values, const QStringList* Lines);

    // ---- Sending documents by mail (the dialog "Senden an EMail-Empfänger")
    // Whether it exists; the actions that send by mail are disabled without it.
    virtual bool HasSendMail() const { return false; }
    // Shows it with the attachments, the mail text's lines and the subject;
    // true when the user sent the mail. Here: raises ENeighbourServiceMissing.
    virtual bool ShowSendMailDialog(const QStringList& Attachments, const QStringList& Text,
                                    const QString& Subject);

    // ---- The import to-do list (TImportTodoList) and folder watching
    // (ImportListController). The list operations do nothing while there is
    // no list (HasImportTodoList).
    // One entry: event kind (0 handed over, 1 created, 2 deleted, 3 modified,
    // 4 renamed), source kind (5 browser page, 6 SendTo or macro, 7 scanner
    // file, 8 fax, 9 folder watch), the file and for renames the old name.
    struct ImportTodoItem {
        int Kind = 0;
        int SourceKind = 0;
        QString FileName;
        QString OldName;
        QString DisplayText; // TImportTodoListObject.GetDisplayText
    };
    // BeginUpdate holds the list's worker back (nested); EndUpdate lets it go.
    virtual void ImportListBeginUpdate() {}
    virtual void ImportListEndUpdate() {}
    virtual bool ImportListUpdating() const { return false; }
    virtual void ImportListAddEvent(int Kind, int SourceKind, const QString& OldName,
                                    const QString& FileName) {
        Q_UNUSED(Kind)
        Q_UNUSED(SourceKind)
        Q_UNUSED(OldName)
        Q_UNUSED(FileName)
    }
    // The first entry (taken off the list when Remove) and Count := the
    // number of entries; none when the list is empty.
    virtual std::optional<ImportTodoItem> ImportListGetFirstItem(bool Remove, int& Count) {
        Q_UNUSED(Remove)
        Count = 0;
        return std::nullopt;
    }
    virtual void ImportListClear() {}
    // A line of the list's log (written only in developer mode).
    virtual void ImportListWriteLog(const QString& Text) { Q_UNUSED(Text) }
    // The file passes the import filters of the watched folders for the
    // event kind. Here: never.
    virtual bool DirWatchAcceptsFile(const QString& FileName, int Kind) {
        Q_UNUSED(FileName)
        Q_UNUSED(Kind)
        return false;
    }
    // The current time lies in the folder watch's working time.
    virtual bool DirWatchIsWorkTime() { return true; }
    // Imports one file (FileKind 1) or web address (FileKind 3) as a
    // document with the field values (lines "field=value") and the source's
    // defaults; with ShowDialog the record editor shows, where the user may
    // clear ShowDialog (the rest without the editor) or set CancelAll. True
    // when a document was posted. Here: raises ENeighbourServiceMissing.
    virtual bool HasImportDocumentFile() const { return false; }
    virtual bool ImportDocumentFile(const QString& FileName, int SourceKind, int FileKind,
                                    int RemainingCount, bool& CancelAll, bool& ShowDialog,
                                    const QStringList& FieldValues);
    // The number of files matching admin.ini [ImportFax] SourceFileMask.
    virtual int FaxImportFileCount() { return 0; }
    // The directory monitor (TDirMon): events arrive in the main thread with
    // names relative to Path.
    class FolderMonitor {
    public:
        virtual ~FolderMonitor() = default;
        std::function<void(const QString& Name)> OnCreated;
        std::function<void(const QString& Name)> OnModified;
        std::function<void(const QString& OldName, const QString& NewName)> OnRenamed;
        virtual void SetPath(const QString& Path) = 0;
        virtual QString Path() const = 0;
        virtual void SetWatchSubTree(bool SubTree) = 0;
        // Raises EDirMonError (an Exception) when the folder cannot be watched.
        virtual void SetActive(bool Active) = 0;
        virtual bool Active() const = 0;
    };
    // A new monitor. Here: raises ENeighbourServiceMissing.
    virtual std::unique_ptr<FolderMonitor> CreateDirMonitor();
    // What folder watching asks of the main window; the controller of watched
    // folders installs them while it exists and empty ones when it goes.
    struct FolderWatchCalls {
        // Starts the window's monitor; false when it does not watch.
        std::function<bool()> StartDirMonitor;
        std::function<void()> StopDirMonitor;
        // Works the list off (main thread).
        std::function<void()> BatchImportTodoList;
        // Files wait on the list (main thread).
        std::function<void()> ImportListReady;
        // The watched folder, macro items resolved.
        std::function<QString()> WatchedPath;
        // The current document's file; empty without one.
        std::function<QString()> CurrentFileName;
        // The window's switch for working off watched folders' files is on.
        std::function<bool()> ProcessingOn;
        // The archive's connection, whose settings the list's worker opens
        // its own with; null without an open archive.
        std::function<std::shared_ptr<const DbConnection>()> ArchiveConnection;
    };
    virtual void SetFolderWatchCalls(const FolderWatchCalls& Calls) { Q_UNUSED(Calls) }

    // ---- The document scanner (TDocumentScanner) and its OCR program
    // (ScanController, ImportListController)
    // Whether it exists; without it a scan offers no PDF and no file is a
    // scanner file.
    virtual bool HasDocumentScanner() const { return false; }
    struct DocumentScannerSettings {
        QString OcrExeName;     // the OCR program
        QString SrcFileExtList; // source extensions, a dot-separated list (".jpg.tif.")
        QString DstFileExt = QStringLiteral(".pdf");
    };
    virtual DocumentScannerSettings DocumentScanner() const { return {}; }
    // The file lies directly in the scanner's folder with a source extension.
    virtual bool IsScannerFile(const QString& FileName) {
        Q_UNUSED(FileName)
        return false;
    }
    // Runs the OCR program on a scanned file and waits; the result file (the
    // scan itself when the program made none). Here: raises
    // ENeighbourServiceMissing.
    virtual QString ExecuteOcr(const QString& FileName);

    // ---- The administrator's settings reload (FormVxMainAdminMenu.cpp)
    // The print dialog, when it exists, reads its configuration (PrintEx.ini)
    // again.
    virtual void PrintExReloadConfiguration() {}
};

// Document types and macros: the macro engine and the document-type runtime.
class DocTypeServices {
public:
    virtual ~DocTypeServices() = default;
    // Macro text with its items expanded. Here: the text unchanged, as an
    // engine that knows no item keeps them all.
    virtual QString ConvertCmdString(const QString& Text) { return Text; }
    // The file that the macro items of a source ({Source:...}) read.
    virtual void SetMacroSource(const QString& FileName) { Q_UNUSED(FileName) }
    // Forgets the macros' private variables, so that a command starts without them.
    virtual void ClearMacroPrivateVars() {}
    // Runs a command of the current document's type on its file
    // (TVxApplication.Execute). Here: nothing.
    virtual void Execute(const QString& CmdName, bool ReadOnly) {
        Q_UNUSED(CmdName)
        Q_UNUSED(ReadOnly)
    }
    // The document-type runtime is created with the two databases, and freed
    // before them.
    virtual void CreateApplication(TApplDatabase* ApplDatabase, TVxArchive* Archive) {
        Q_UNUSED(ApplDatabase)
        Q_UNUSED(Archive)
    }
    virtual void FreeApplication() {}

    // ---- The document-type runtime on the selected documents, the dialog
    // "Öffnen mit" and the file's shell menu
    // The current document's preview (TVxApplication.PreviewDocument). Here: nothing.
    virtual void PreviewDocument(bool ReadOnly) { Q_UNUSED(ReadOnly) }
    // A command of the current document's type on another file of the
    // document (TVxApplication.ExecuteAssociatedFileCommand). Here: nothing.
    virtual void ExecuteAssociatedFileCommand(const QString& CmdName, const QString& FileName,
                                              bool ReadOnly) {
        Q_UNUSED(CmdName)
        Q_UNUSED(FileName)
        Q_UNUSED(ReadOnly)
    }
    // The dialog "Öffnen mit" in its open-with mode, Program prefilled; true
    // for OK with the chosen program in Program. Here: there is none.
    virtual bool HasOpenWithDialog() const { return false; }
    virtual bool ShowOpenWithDialog(QString& Program) {
        Q_UNUSED(Program)
        return false;
    }
    // The same dialog in its run mode ("&Ausführen..."): true for OK with the
    // chosen program in Program. Here: there is none (HasOpenWithDialog).
    virtual bool ShowRunProgramDialog(QString& Program) {
        Q_UNUSED(Program)
        return false;
    }
    // The shell menu of a file at a screen point, and what the user chose:
    // rename is left to the caller, delete has been carried out.
    enum class ShellMenuChoice { NotShown, Nothing, Rename, Delete, Other };
    virtual ShellMenuChoice ShowShellContextMenu(const QString& FileName, const QPoint& Pos) {
        Q_UNUSED(FileName)
        Q_UNUSED(Pos)
        return ShellMenuChoice::NotShown;
    }

    // ---- Sending documents
    // The target that the macro item {dest} names from now on.
    virtual void SetMacroDest(const QString& FileName) { Q_UNUSED(FileName) }
    // Exports a document file to Target by the export command of Target's
    // extension, else copies it there; true when Target was written, else
    // the last error (WindowsErrors.h) says why. Here: the copy, replacing
    // Target (the caller's save dialog asked before).
    virtual bool ExportFile(const QString& Source, const QString& Target);

    // ---- The CAD menus' set-up assistants and the developer menu's macro
    // tools (FormVxMainDocInfo.cpp)
    // Whether the CAD set-up assistants exist; without them the menus'
    // set-up actions are disabled and a missing CAD type is only named.
    virtual bool HasCadSetup() const { return false; }
    // Shows the set-up assistant of a CAD type modally: "autocad.drawing" or
    // "megacad prt" (lower case). Here: raises ENeighbourServiceMissing.
    virtual void ShowCadSetup(const QString& ApplIntern);
    // Whether the macro engine's tools exist; the developer menu's macro
    // items are disabled without them.
    virtual bool HasMacroTools() const { return false; }
    // The engine writes its steps into the window from now on. Here: raises
    // ENeighbourServiceMissing.
    virtual void ConnectMacroMonitor(TInfoForm& Monitor);
    // The engine's single-step flag ("Makro Eingabeaufforderung"). Here:
    // raises ENeighbourServiceMissing.
    virtual void SetMacroStepMode(bool Step);
    // Runs a macro file; its errors propagate. Here: raises
    // ENeighbourServiceMissing.
    virtual void ExecuteMacroFile(const QString& FileName);

    // ---- Versions of the current document (FormVxMainDelete.cpp)
    // Whether the runtime runs commands on versions; opening and previewing
    // versions are disabled without it.
    virtual bool HasVersionCommands() const { return false; }
    // A command of the type on the versions query's current file
    // (TVxApplication.ExecuteVersionCommand). Here: raises
    // ENeighbourServiceMissing.
    virtual void ExecuteVersionCommand(const QString& CmdName, bool ReadOnly);
    // The preview of the versions query's current file
    // (TVxApplication.PreviewVersion). Here: raises ENeighbourServiceMissing.
    virtual void PreviewVersion(bool ReadOnly);

    // ---- The macro monitor and the abort flag (ImportListController)
    // A line in the macro monitor when it is open.
    virtual void WriteMacroMonitor(const QString& Line) { Q_UNUSED(Line) }
    // Clears the flag with which a macro's dialog stopped the macros.
    virtual void ClearMacroAbort() {}

    // ---- The document-type window "Registrierte Dokumenttypen" (TFormAppl)
    // of the options menu (FormVxMainOptions.cpp)
    // Whether it exists; the action that shows it is disabled without it.
    virtual bool HasApplicationWindow() const { return false; }
    // Shows it modally, with the hourglass until it shows; changes of the
    // type table are signalled by the type database's event. Here: raises
    // ENeighbourServiceMissing.
    virtual void ShowApplicationWindow() {
        throw ENeighbourServiceMissing(
            QStringLiteral("Das Fenster der Dokumenttypen ist nicht verfügbar."));
    }
};

// Administration and options: file access rights, the set-up assistant, the
// user's lists and the dialogs of the administrator password and the login.
class AdminServices {
public:
    virtual ~AdminServices() = default;
    // The current user (the system's account or one of its groups) is in the
    // comma list of accounts. Here: never.
    virtual bool IsUserInList(const QString& CommaText) {
        Q_UNUSED(CommaText)
        return false;
    }
    // Asks for the administrator password (the prompt replaces the dialog's
    // own when not empty); false when cancelled. Here: cancelled.
    virtual bool AskAdminPassword(const QString& Prompt, QString& Password) {
        Q_UNUSED(Prompt)
        Q_UNUSED(Password)
        return false;
    }
    // The login dialog of a user the system gives no name for: true when a
    // name was entered (UserName is set); false when the program must end.
    // Here: false.
    virtual bool ExecuteLoginForm() { return false; }
    // Shows a data set in an editable table window (caption after FileName);
    // true when the user changed it. Here: nothing is shown, false.
    virtual bool ShowDataSetTable(VxDataSet& DataSet, const QString& FileName) {
        Q_UNUSED(DataSet)
        Q_UNUSED(FileName)
        return false;
    }
    // Sets a file's access rights from a profile of "access.ini". Here: raises
    // ENeighbourServiceMissing, so that the caller's report shows.
    virtual void SecureSetFileAccessRights(const QString& FileName, const QString& Profile,
                                           const QString& Owner);

    // -- The search dialogs of the main window
    // Whether the full-text search input exists; its action is disabled
    // without it.
    virtual bool HasFullTextSearchDialog() const { return false; }
    // The full-text search input: true on OK with the words and the join
    // word ("AND" or "OR"). Here: cancelled.
    virtual bool AskFullTextSearch(QString& Words, QString& Operator) {
        Q_UNUSED(Words)
        Q_UNUSED(Operator)
        return false;
    }
    // Whether the SQL query window exists (the record editor hides its
    // button without it).
    virtual bool HasSqlWindow() const { return false; }
    // Opens the SQL query window with the text; false when there is none.
    // Here: false, and the caller reports "nicht verfügbar".
    virtual bool ShowSqlWindow(const QString& Sql) {
        Q_UNUSED(Sql)
        return false;
    }

    // ---- The database dialogs of "Da&tei" and the table viewer
    // Whether they exist; the actions that show them are disabled without
    // them. Each shows its dialog modally; here each raises
    // ENeighbourServiceMissing.
    virtual bool HasDatabaseDialogs() const { return false; }
    // "Neue Datenbank" (TFormDbNew) on the open archive and type database:
    // whether it exists, and what was made.
    virtual bool HasNewDatabaseDialog() const { return false; }
    struct NewDatabaseAnswer {
        int Kind = 0; // 1 a type database, 3 an archive, 0 nothing
        QString FileName;
    };
    virtual NewDatabaseAnswer ShowNewDatabase(TVxArchive& Archive, TApplDatabase& Types);
    // "Datenbank-Import" (TFormDBImport).
    virtual void ShowDatabaseImport();
    // "Datenbank-Eigenschaften" (TFormDbProps): which connection settings
    // were written.
    struct DatabasePropertiesAnswer {
        bool ArchiveChanged = false;
        bool TypesChanged = false;
    };
    virtual DatabasePropertiesAnswer ShowDatabaseProperties();
    // "Verzeichnisse ändern" (TFormChangeDocPath).
    virtual void ShowChangeDocPath();
    // "Datenbankpflege" (TFormDbRepair) on both databases.
    virtual void ShowDatabaseRepair(TVxArchive& Archive, TApplDatabase& Types);
    // "Synchronisieren" (TFormDbMatch).
    virtual void ShowDatabaseMatch();
    // The table viewer ("Tabelle " + name) on a table of the connection
    // (ShowDatabaseTable).
    virtual void ShowDatabaseTable(const QString& TableName, DbConnection& Connection);

    // ---- The main window's access report "Info &Zugriffsrechte"
    // (FormVxMainDocInfo.cpp)
    // Whether the report of a file's access rights exists; the action is
    // disabled without it.
    virtual bool HasFileAccessRightsReport() const { return false; }
    // The access rights of a file as text lines. Here: raises
    // ENeighbourServiceMissing.
    virtual QStringList FileAccessRightsReport(const QString& FileName);

    // ---- Access rights set when the application becomes active again
    // (FormVxMainHelp.cpp)
    // Whether SecureSetFileAccessRights sets rights; without it the main
    // window leaves them pending.
    virtual bool HasSecureFileAccessRights() const { return false; }
    // ---- The administrator's and options menus (FormVxMainAdminMenu.cpp,
    // FormVxMainOptions.cpp). Without a dialog its action is disabled.
    // The options dialog "Administrator-Einstellungen" (TFormOptions), shown
    // modally on Page first when Page is not empty; ArchiveOpen: an archive is
    // open. It writes the settings it changes itself. Here: raises
    // ENeighbourServiceMissing.
    virtual bool HasOptionsDialog() const { return false; }
    virtual void ShowOptionsDialog(const QString& Page, bool ArchiveOpen) {
        Q_UNUSED(Page)
        Q_UNUSED(ArchiveOpen)
        throw ENeighbourServiceMissing(
            QStringLiteral("Der Einstellungen-Dialog ist nicht verfügbar."));
    }
    // The pick-list editor (TFormCustomizePickLists) shown modally for the
    // archive; the names of the field definitions whose pick lists changed, in
    // the editor's order (empty: nothing changed). Here: raises
    // ENeighbourServiceMissing.
    virtual bool HasPickListEditor() const { return false; }
    virtual QStringList ShowPickListEditor(TVxArchive& Archive) {
        Q_UNUSED(Archive)
        throw ENeighbourServiceMissing(
            QStringLiteral("Der Auswahllisten-Editor ist nicht verfügbar."));
    }
    // The setup assistant (TFormSetupAssistent), modal; it may change the
    // type table. Here: raises ENeighbourServiceMissing.
    virtual bool HasSetupAssistant() const { return false; }
    // Record entry's calls: the named file-access-rights profiles (the
    // sections of access.ini; here none) and the question whether a document
    // type for e-mails is to be set up (here: no, with a line in Error.log).
    virtual QStringList GetFileAccessRightsNames() { return {}; }
    virtual bool AskCreateEMailDocType();
    virtual void ShowSetupAssistant() {
        throw ENeighbourServiceMissing(QStringLiteral("Der Assistent ist nicht verfügbar."));
    }
    // The window of the indexer and folder-watch services (TFormIndexerInfo),
    // modal. Here: raises ENeighbourServiceMissing.
    virtual bool HasIndexerInfo() const { return false; }
    virtual void ShowIndexerInfo() {
        throw ENeighbourServiceMissing(
            QStringLiteral("Das Fenster des ServerIndexers ist nicht verfügbar."));
    }
    // Rewrites the section DirWatchApplications of an indexer.ini from the
    // document types; with Ask it asks first. Here: the file stays as it is
    // and a line in Error.log says so.
    virtual void WriteIndexerDirWatchApplications(const QString& IniFile, bool Ask);
};
