/*
 * Builds the program's two databases, links them to each other, and puts a data source over each
 * of eight of their data sets for the forms. Events raised by the databases land in handlers here,
 * which pass them to the main window or to one of four exchangeable service objects. The window
 * and the services are looked up at the moment of each event, so installing another one needs no
 * new binding. The constructor runs in a fixed order: program values, databases, data sources,
 * handlers, document-type runtime, and last the global pointer behind DModul(). The destructor
 * closes both databases while handlers and services still exist.
 */
#include "mainwindow/datamodule/DModul.h"

#include "archive/ApplDatabase.h"
#include "archive/VxDBField.h"
#include "foundation/databinding/DataSource.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "foundation/shell/SpecialFolders.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "platform/core/IniFile.h"
#include "platform/core/UserInterface.h"
#include "platform/data/VxDataSet.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>

// Entries are separated by ";;" with their patterns in brackets. The first entry joins the
// patterns of the next two, so a new extension has to be added in both places.
const QString ArchiveFileFilter =
    QStringLiteral("Datenbanken (*.vxp *.vxcs *.apl *.aplcs);;Dokumentarchive (*.vxp *.vxcs);;"
                   "Anwendungsdatenbanken (*.apl *.aplcs);;Vexaro 5.0 Archive (document.db)");

// The last two entries share *.txt, so the file extension alone cannot tell tab from comma
// separation; the chosen entry has to decide.
const QString GridExportFilter =
    QStringLiteral("HTML Datei (*.htm *.html);;XML Datei (*.xml);;Microsoft Excel 4.0 (*.xls);;"
                   "Text (Tabs getrennt) (*.txt);;Text (Komma getrennt) (*.txt)");

namespace {

TDModul* g_dataModule = nullptr;

// Stands in while no window is installed. It is built at first use and its methods are the empty
// defaults, so the handlers can call Window() without a null test.
TDModulWindow& noWindow() {
    static TDModulWindow window;
    return window;
}

// The registry path of "local.ini" [Options] RegistryPath in the program's
// folder, taken as it stands; the current one without that file or key.
QString localRegistryPath(const QString& current) {
    // The two parts are joined as they are, so ProgramDir has to end with a path separator.
    const QString file = program().ProgramDir + QStringLiteral("local.ini");
    if (!QFileInfo::exists(file))
        return current;
    return IniFile(file).readString(QStringLiteral("Options"), QStringLiteral("RegistryPath"),
                                    current);
}

} // namespace

// The four services start as default objects because their accessors dereference the pointers
// without a test. A setter must therefore never be given null.
TDModul::TDModul(QObject* Owner)
    : QObject(Owner)
    , m_recordEntry(std::make_shared<RecordEntryServices>())
    , m_capture(std::make_shared<CaptureServices>())
    , m_docTypes(std::make_shared<DocTypeServices>())
    , m_admin(std::make_shared<AdminServices>()) {
    // The database layer stands on Qt's SQLite driver; without it no archive
    // can open, and the start must say so before any window exists.
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        throw Exception(QStringLiteral("Der SQLite-Treiber von Qt (QSQLITE) ist nicht verfügbar."));
    program().IsMainProgram = true;
    program().SetProgramNames(QStringLiteral("Vexaro"), QStringLiteral("Pro"));
    // The path in force at this point, after the program names are set, serves as the fallback.
    program().SetRegistryPath(localRegistryPath(program().RegistryPath));
    ProgramTempFolder();
    // Comes after SetRegistryPath, so that a path from "local.ini" is already in place when the
    // settings object is built anew.
    program().RecreateConfiguration();

    m_applDatabase = new TApplDatabase(this);
    m_docArchive = new TVxArchive(this);
    // Each database gets a pointer to the other, so both must exist before either link is made.
    m_docArchive->SetApplDatabase(m_applDatabase);
    m_applDatabase->SetDocArchive(m_docArchive);
    bindDataSources();
    bindEvents();
    m_docTypes->CreateApplication(m_applDatabase, m_docArchive);
    // Set last: code called during construction still gets null from DModul(), and a constructor
    // that throws leaves no pointer to a half-built module.
    g_dataModule = this;
}

// Closing can still call the main window. A window installed with SetWindow must therefore be
// alive here, or have been taken out with SetWindow(nullptr).
TDModul::~TDModul() {
    // The comparison keeps the pointer of another module created later. From here on DModul()
    // gives null, also to code reached by the events of closing.
    if (g_dataModule == this)
        g_dataModule = nullptr;
    // Closed while the module is whole: closing raises events that reach its
    // handlers, which must not run once only the QObject part is left.
    m_docArchive->Close();
    m_applDatabase->Close();
    // Follows both Close calls, so that a command text converted while closing still finds the
    // document-type runtime.
    m_docTypes->FreeApplication();
}

TDModul* DModul() {
    return g_dataModule;
}

TDModulWindow& TDModul::Window() const {
    return m_window ? *m_window : noWindow();
}

// The old services go away with their last owner. A reference taken earlier from RecordEntry()
// does not keep them alive, so it must not be held across this call.
void TDModul::SetRecordEntry(std::shared_ptr<RecordEntryServices> Services) {
    m_recordEntry = std::move(Services);
}

void TDModul::SetCapture(std::shared_ptr<CaptureServices> Services) {
    m_capture = std::move(Services);
}

// The old runtime is freed before the pointer changes, since afterwards the old services could no
// longer be reached from here. Services must not be null, because the new runtime is created on
// them at once.
void TDModul::SetDocTypes(std::shared_ptr<DocTypeServices> Services) {
    m_docTypes->FreeApplication();
    m_docTypes = std::move(Services);
    m_docTypes->CreateApplication(m_applDatabase, m_docArchive);
}

void TDModul::SetAdmin(std::shared_ptr<AdminServices> Services) {
    m_admin = std::move(Services);
}

void TDModul::bindDataSources() {
    // Each source is owned by this module and carries the name of its member, so it can also be
    // found by object name.
    const auto make = [this](const char* name, VxDataSet* dataSet) {
        auto* source = new DataSource(this);
        source->setObjectName(QLatin1String(name));
        source->SetDataSet(dataSet);
        return source;
    };
    // The data set pointers are fetched once, here, so both databases must already exist.
    DataSourceDoc = make("DataSourceDoc", m_docArchive->QueryDoc());
    DataSourceDocVers = make("DataSourceDocVers", m_docArchive->QueryDocVers());
    DataSourceTodo = make("DataSourceTodo", m_docArchive->QueryTodo());
    DataSourcePrtcl = make("DataSourcePrtcl", m_docArchive->QueryPrtcl());
    DataSourceAppl = make("DataSourceAppl", m_applDatabase->TableAppl());
    DataSourceApplCmd = make("DataSourceApplCmd", m_applDatabase->TableApplCmd());
    DataSourceFileExt = make("DataSourceFileExt", m_applDatabase->TableFileExt());
    DataSourceTemplate = make("DataSourceTemplate", m_applDatabase->TableTemplate());
    // Only the document source reports changes to the module; the other seven just serve the
    // forms.
    DataSourceDoc->OnDataChange = [this](DataSource& sender, VxField* field) {
        DataSourceDocDataChange(sender, field);
    };
}

void TDModul::bindEvents() {
    TVxArchive& archive = *m_docArchive;
    // One function serves both databases. It holds the module and not the services, so after
    // SetDocTypes the next conversion already uses the new ones.
    const auto convert = [this](QObject* sender, const QString& src, QString& value) {
        VxDBConvertCmdStr(sender, src, value);
    };
    const auto hint = [this](QObject* sender, const QString& text) {
        VxDBShowHintPopup(sender, text);
    };
    archive.OnConvertCmdStr = convert;
    m_applDatabase->OnConvertCmdStr = convert;
    archive.OnShowHintPopup = hint;
    m_applDatabase->OnShowHintPopup = hint;
    // Files the archive moves or names in watched folders are not imported again.
    archive.DirWatchAddIgnoredFile = [this](QObject*, const QString& file) {
        Capture().DirWatchAddIgnoredFile(file);
    };
    archive.OnGetActionProtect = [this](QObject* sender, const QString& src, bool& value) {
        DocArchiveGetActionProtect(sender, src, value);
    };
    archive.BeforeExecuteQueryDoc = [this](VxDataSet& dataSet, TSqlExecuteMode mode) {
        DocArchiveBeforeExecuteQueryDoc(dataSet, mode);
    };
    archive.AfterExecuteQueryDoc = [this](VxDataSet& dataSet, TSqlExecuteMode mode) {
        DocArchiveAfterExecuteQueryDoc(dataSet, mode);
    };
    archive.OnCaptionChange = [this](QObject* sender) { DocArchiveCaptionChange(sender); };
    archive.OnNewPickListItem = [this](QObject* sender, TVxDBField& field) {
        DocArchiveNewPickListItem(sender, field);
    };
    archive.OnUpdateFtiThreadInfo = [this](QObject* sender, int max, int pos) {
        DocArchiveUpdateFtiThreadInfo(sender, max, pos);
    };
    archive.OnChangeDocTableSource = [this](QObject* sender, TDocTableSource source) {
        DocArchiveChangeDocTableSource(sender, source);
    };
    archive.OnConvertFileForFTI = [this](QObject* sender, const QString& src, QString& dst) {
        DocArchiveConvertFileForFTI(sender, src, dst);
    };
    archive.OnExecuteCommand = [this](QObject* sender, const QString& name) {
        DocArchiveExecuteCommand(sender, name);
    };
    archive.OnSetFileAccessRights = [this](QObject* sender, const QString& file,
                                           const QString& rights, const QString& owner) {
        DocArchiveSetFileAccessRights(sender, file, rights, owner);
    };
    archive.OnTodoPopup = [this](VxDataSet& dataSet) { DocArchiveTodoPopup(dataSet); };
    m_applDatabase->OnTableApplModified = [this](VxDataSet& dataSet) {
        ApplDatabaseTableApplModified(dataSet);
    };
}

// ---- Lookups

DataSource* TDModul::GetDataSourceOfTable(const QString& TableId, const QObject* Form) const {
    const QString name = TableId.toUpper();
    // Form is tested for null first. Otherwise a call without a form would match a
    // RecordEditorForm that is still null. The record editor's own source must also be set, else
    // the general one is returned.
    if (name == u"DOC" || name == u"DOCUMENT" || name == u"DOCARCH")
        return Form && Form == RecordEditorForm && RecordEditorDataSource ? RecordEditorDataSource
                                                                          : DataSourceDoc;
    if (name == u"DOCVERS")
        return DataSourceDocVers;
    if (name == u"PRTCL" || name == u"DOCPRTCL")
        return DataSourcePrtcl;
    if (name == u"TODO")
        return DataSourceTodo;
    if (name == u"APPL")
        return DataSourceAppl;
    if (name == u"APPLCMD")
        return DataSourceApplCmd;
    if (name == u"FILEEXT")
        return DataSourceFileExt;
    if (name == u"TEMPLATE")
        return DataSourceTemplate;
    return nullptr;
}

VxDataSet* TDModul::GetDataSetOfTable(const QString& TableName) const {
    return DataSetOfTable(m_docArchive, m_applDatabase, TableName);
}

// Covers more tables than the data source lookup: FLDTEMPL and DOCBLOBS have a connection here but
// no data source. The returned pointer is borrowed and does not keep the connection alive.
DbConnection* TDModul::GetConnectionOfTable(const QString& TableName) const {
    const QString name = TableName.toUpper();
    static const QStringList archiveTables{QStringLiteral("DOC"),      QStringLiteral("DOCUMENT"),
                                           QStringLiteral("DOCARCH"),  QStringLiteral("FLDTEMPL"),
                                           QStringLiteral("DOCBLOBS"), QStringLiteral("DOCVERS"),
                                           QStringLiteral("DOCPRTCL"), QStringLiteral("TODO")};
    static const QStringList typeTables{QStringLiteral("APPL"), QStringLiteral("APPLCMD"),
                                        QStringLiteral("FILEEXT"), QStringLiteral("TEMPLATE")};
    if (archiveTables.contains(name))
        return m_docArchive->Connection().get();
    if (typeTables.contains(name))
        return m_applDatabase->Connection().get();
    return nullptr;
}

// ---- Small services

bool TDModul::SelectExeFile(const QString& StartFile, QString& FileName) {
    FileRequest request;
    request.mode = FileRequest::OpenFile;
    request.caption = QStringLiteral("Anwendung öffnen");
    request.filter = QStringLiteral("Anwendungen (*)");
    const QFileInfo start(StartFile);
    // A StartFile that is empty, missing or a folder leaves directory and name unset in the
    // request.
    if (start.isFile()) {
        request.directory = start.absolutePath();
        request.fileName = start.fileName();
    }
    const QStringList chosen = userInterface().askForFiles(request);
    // On cancel FileName keeps the caller's value.
    if (chosen.isEmpty())
        return false;
    FileName = chosen.first();
    return true;
}

QString TDModul::GetAutoFileNameSyntax(int Choice) {
    switch (Choice) {
    case 1:
        return QStringLiteral("{Doc:DocNo}");
    case 2:
        return QStringLiteral("{Doc:DocNo}_{Doc:DocID}");
    case 3:
    case 4:
        return QStringLiteral("{Doc:Name,Validate}");
    // Zero, negative numbers and 5 or more end here too, so the caller always gets a usable text.
    default:
        return QStringLiteral("{Doc:DocID}");
    }
}

void TDModul::LoadUsers() {
    const QString file = UsersItmFile();
    // A file that cannot be read leaves the list as it is.
    if (QFile probe(file); !QFileInfo(file).isFile() || !probe.open(QIODevice::ReadOnly))
        return;
    // The probe is closed again before this read. A readable but empty file does replace the user
    // list, with an empty one.
    QStringList users = ReadPickListFile(file);
    users.removeAll(QString());
    // Sorting ignores case: "Bert", "", "anna" becomes "anna", "Bert", where a case-sensitive sort
    // would put "Bert" first. Duplicates stay.
    users.sort(Qt::CaseInsensitive);
    program().UserList = users;
}

// Hands the same four lists to the record entry and to the window. LoadUsers does not call this,
// so a newly loaded user list reaches the combo boxes only after a call here.
void TDModul::UpdateToDoComboBoxes() {
    const TVxArchive& archive = *m_docArchive;
    m_recordEntry->UpdateToDoComboBoxes(archive.TodoTypeList(), archive.TodoNameList(),
                                        archive.TodoPrtList(), program().UserList);
    Window().UpdateToDoComboBoxes(archive.TodoTypeList(), archive.TodoNameList(),
                                  archive.TodoPrtList(), program().UserList);
}

// ---- Handlers

void TDModul::DataSourceDocDataChange(DataSource&, VxField* Field) {
    // A change of one field is passed over; only a null Field, meaning the record as a whole, goes
    // on.
    if (Field)
        return;
    const VxDataSet* query = m_docArchive->QueryDoc();
    // While a record is being edited or added the window is not told, but the flag below is
    // cleared in either case.
    if (query && query->State() == DataSetState::dsBrowse)
        Window().CurrentDocChanged();
    program().InternalTextModified = false;
}

void TDModul::VxDBConvertCmdStr(QObject*, const QString& Src, QString& Value) {
    Value = m_docTypes->ConvertCmdString(Src);
}

void TDModul::VxDBShowHintPopup(QObject*, const QString& Text) {
    Window().ShowHintPopup(Text);
}

void TDModul::DocArchiveGetActionProtect(QObject*, const QString& Src, bool& Value) {
    Value = Window().IsActionProtected(Src);
}

// Opens a bracket that DocArchiveAfterExecuteQueryDoc closes. Without that second event the wait
// cursor would stay and the document source would remain disabled.
void TDModul::DocArchiveBeforeExecuteQueryDoc(VxDataSet&, TSqlExecuteMode) {
    Window().SetWaitCursor(true);
    DataSourceDoc->SetEnabled(false);
    Window().ShowStatusText(QStringLiteral("Datenbank wird durchsucht..."));
}

void TDModul::DocArchiveAfterExecuteQueryDoc(VxDataSet& DataSet, TSqlExecuteMode) {
    Window().SetWaitCursor(false);
    Window().ShowStatusText(Window().CurrentHint());
    // Enabled before the window refreshes, so the bound controls are live again when count and
    // current document are shown.
    DataSourceDoc->SetEnabled(true);
    // A query that did not open still gets cursor, status text and source restored, but count and
    // document display are left alone.
    if (DataSet.Active()) {
        Window().UpdateDocCount();
        Window().CurrentDocChanged();
    }
}

void TDModul::DocArchiveCaptionChange(QObject*) {
    Window().UpdateCaption();
}

void TDModul::DocArchiveNewPickListItem(QObject*, TVxDBField& Field) {
    Window().UpdatePickListControls(Field);
}

void TDModul::DocArchiveUpdateFtiThreadInfo(QObject*, int AMax, int APos) {
    Window().ShowFtiProgress(AMax, APos);
}

void TDModul::DocArchiveChangeDocTableSource(QObject*, TDocTableSource Source) {
    TDModulWindow& window = Window();
    const bool current = Source == dtsDocument;
    window.SetActionChecked(QStringLiteral("ActViewDtsDocument"), current);
    // The two actions exclude each other: with dtsDocument ActDocArchiveDoc is visible and
    // ActDocRecoverDoc hidden, with another source the reverse.
    window.SetActionVisible(QStringLiteral("ActDocRecoverDoc"), !current);
    window.SetActionVisible(QStringLiteral("ActDocArchiveDoc"), current);
    // Follows the visibility calls, so that protection has the last word on the action just shown.
    window.ApplyActionProtection(current ? QStringLiteral("ActDocArchiveDoc")
                                         : QStringLiteral("ActDocRecoverDoc"));
    // Derived from the state the window reports for ActViewDtsDocument and not from Source, so
    // that action must have been set first.
    window.SetActionChecked(QStringLiteral("ActViewDtsDocArchive"),
                            !window.IsActionChecked(QStringLiteral("ActViewDtsDocument")));
    window.UpdateCaption();
}

// ADstName is assigned only after the text was read and the temporary file opened. On each early
// return it keeps the caller's value.
void TDModul::DocArchiveConvertFileForFTI(QObject*, const QString& ASrcFile, QString& ADstName) {
    if (!m_capture->IsLotusNotesLink(ASrcFile))
        return;
    QString text;
    if (!m_capture->ReadLotusNotesText(ASrcFile, text))
        return;
    const QString file = CreateTempFileName();
    QFile out(file);
    // The empty name is tested first, so no file is opened under it.
    if (file.isEmpty() || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    // Written as UTF-8. The file is closed when the handler returns, so the text is complete on
    // disk before the archive goes on with ADstName.
    out.write(text.toUtf8());
    ADstName = file;
}

void TDModul::DocArchiveExecuteCommand(QObject*, const QString& CmdName) {
    m_docTypes->Execute(CmdName, false);
}

void TDModul::DocArchiveSetFileAccessRights(QObject*, const QString& AFileName,
                                            const QString& AAccessRights, const QString& AOwner) {
    // An Exception is reported and ends here, so rights that could not be set do not break off the
    // archive's operation. Exceptions of other types pass through.
    try {
        m_admin->SecureSetFileAccessRights(AFileName, AAccessRights, AOwner);
    } catch (const Exception& error) {
        ReportError(QStringLiteral("Datei-Zugriffsrechte konnten nicht gesetzt werden (1):\n\r") +
                    error.message());
    }
}

void TDModul::DocArchiveTodoPopup(VxDataSet& DataSet) {
    Window().ShowTodoPopup(DataSet, *m_docArchive);
}

void TDModul::ApplDatabaseTableApplModified(VxDataSet&) {
    // Set before the window is called, so the window can already read or clear it while reloading.
    // Without a window it simply stays set.
    ApplTypesModified = true;
    Window().ReloadTypeImages();
}
