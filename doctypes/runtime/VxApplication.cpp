/*
 * Runs the commands that a document's type defines. The entry points set ReadOnly and pass a
 * command name and a file to ExecuteCommand, which finds the type and command rows, replaces the
 * file by a download or read-only copy where needed, and leads to the text editor or to
 * RunCommand, which picks the shell, a macro or a program start. The steps share the members for
 * the current command and the current rows of the archive and type tables. A command started while
 * another is running overwrites both, so they must be saved and restored around it.
 */
#include "doctypes/runtime/VxApplication.h"

#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "doctypes/macros/MacroEngine.h"
#include "doctypes/macros/MacroFiles.h"
#include "doctypes/runtime/CommandParams.h"
#include "doctypes/runtime/DocumentViews.h"
#include "doctypes/runtime/WebDocuments.h"
#include "foundation/files/FileAttributes.h"
#include "foundation/files/PathParts.h"
#include "foundation/files/SameFile.h"
#include "foundation/files/ShellFileOps.h"
#include "foundation/files/UniqueNames.h"
#include "foundation/program/AppExec.h"
#include "foundation/program/BusyCursor.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/ProgramStart.h"
#include "foundation/program/VxMessages.h"
#include "foundation/settings/Configuration.h"
#include "foundation/settings/RegTool.h"
#include "foundation/web/Download.h"
#include "foundation/web/WebAddresses.h"
#include "platform/core/UserInterface.h"
#include "platform/data/VxDataSet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>

#include <optional>

namespace {

const QString RunSeparator = QString(34, u'=');
const QString MacroSeparator = QString(31, u'-');

constexpr int HelpCommandNotRegistered = 1100;
constexpr int HelpNoPreview = 1112;

// A function-local static exists from its first use, whatever the start order of other globals.
// The pointer is not owned.
TVxApplication*& currentApplication() {
    static TVxApplication* application = nullptr;
    return application;
}

// The program's private temporary folder, ending in "/"; raises E when it
// cannot be made, so that nothing lands in the current folder instead.
template <class E> QString temporaryFolder() {
    // E is the error type of the caller's task: EWebDocumentError for downloads,
    // EReadOnlyCopyError for read-only copies.
    const QString folder = ProgramTempFolder();
    if (folder.isEmpty()) {
        // The message names the configured path, or the default one when none is configured.
        const QString tried = program().ProgramTempPath;
        throw E(QStringLiteral("Der temporäre Ordner \"%1\" kann nicht angelegt werden.")
                    .arg(tried.isEmpty() ? DefaultProgramTempPath() : tried));
    }
    return folder;
}

// A file name as one parameter of the shell's command-line text.
QString fileParameter(const QString& fileName) {
    // An empty name must stay empty; quoting it would hand the program an empty argument.
    return fileName.isEmpty() ? QString() : quoteCommandLineArgument(fileName);
}

// Values other than minimized and maximized, SW_HIDE among them, give a normal window.
TAppExecWindowState windowStateOf(int showCmd) {
    switch (showCmd) {
    case SW_SHOWMINIMIZED:
        return wsMinimized;
    case SW_SHOWMAXIMIZED:
        return wsMaximized;
    default:
        return wsNormal;
    }
}

} // namespace

// Shell calls and program starts go through these two callables, set here to the real functions.
// The engine is given by reference and must outlive this object.
TVxApplication::TVxApplication(TApplDatabase* ApplDatabase, TVxArchive* Archive,
                               MacroEngine& Engine)
    : ShellExecute(ShellExecuteFile)
    , StartProgram([](TAppExec& exec) { exec.Execute(); })
    , m_applDatabase(ApplDatabase)
    , m_archive(Archive)
    , m_engine(Engine) {}

TVxApplication::TVxApplication(TApplDatabase* ApplDatabase, TVxArchive* Archive)
    : TVxApplication(ApplDatabase, Archive, macroEngine()) {}

// ---- Entry points

void TVxApplication::Execute(const QString& name, bool readOnly) {
    // Must be set before ExecuteCommand, which decides by it whether the command gets a read-only
    // copy.
    ReadOnly = readOnly;
    writeProtocol(QStringLiteral("Dokument geöffnet (%1)").arg(name));
    ExecuteCommand(name, docField(QStringLiteral("FILENAME")), false);
    program().DocumentOpened = true;
}

void TVxApplication::ExecuteVersionCommand(int VersionNo, const QString& name, bool readOnly) {
    // Makes the version's row current, from which CurrentVersFileName reads below. A version that
    // does not exist ends the call without a protocol entry.
    if (!m_archive->LocateDocVers(m_archive->CurrentDocID(), VersionNo))
        return;
    ReadOnly = readOnly;
    writeProtocol(QStringLiteral("Dokumentversion %1 geöffnet (%2)").arg(VersionNo).arg(name));
    // The true keeps the document's edit date, as opening a stored version is no edit of the
    // document.
    ExecuteCommand(name, m_archive->CurrentVersFileName(), true);
}

// The file runs under the current document's own type: ExecuteCommand looks the command up by the
// document's APPLNAME, not by this file's extension.
void TVxApplication::ExecuteAssociatedFileCommand(const QString& name, const QString& FileName,
                                                  bool readOnly) {
    ReadOnly = readOnly;
    writeProtocol(QStringLiteral("abhängige Datei %1 geöffnet (%2)").arg(FileName, name));
    ExecuteCommand(name, FileName, false);
}

// True says that the type has a command for the event and that it was passed to Execute, not that
// it succeeded. Without a known type or command nothing is run and nothing reported.
bool TVxApplication::ExecuteEventCommand(const QString& EventName) {
    const QString applName = docField(QStringLiteral("APPLNAME"));
    if (!m_applDatabase->LocateApplName(applName))
        return false;
    const QString name = m_applDatabase->GetExecEventCmdName(applName, EventName);
    if (name.isEmpty())
        return false;
    Execute(name, false);
    return true;
}

void TVxApplication::PreviewDocument(bool readOnly) {
    ReadOnly = readOnly;
    PreviewFile(docField(QStringLiteral("FILENAME")), *m_archive->QueryDoc());
}

void TVxApplication::PreviewVersion(int VersionNo, bool readOnly) {
    // A preview of the document itself is closed first, even if the version then turns out not to
    // exist.
    ClosePreview(*m_archive->QueryDoc());
    if (!m_archive->LocateDocVers(m_archive->CurrentDocID(), VersionNo))
        return;
    ReadOnly = readOnly;
    PreviewFile(m_archive->CurrentVersFileName(), *m_archive->QueryDocVers());
}

void TVxApplication::ClosePreview(VxDataSet& DataSet) {
    documentViews().ClosePreview(DataSet);
}

void TVxApplication::ImportFile(const QString& SourceFile, const QString& NewFile) {
    ReadOnly = false;
    // Set before the command runs, as its macro reads the two names through {source} and
    // {currdocfilename}.
    m_engine.MacroSource = SourceFile;
    m_engine.MacroCurrDocFileName = NewFile;
    // Reads the current row of the file extension table, so the caller must have located the
    // extension of the imported file beforehand.
    const QString name =
        m_applDatabase->TableFileExt()->FieldByName(QStringLiteral("CMDIMPORT")).AsString();
    ExecuteCommand(name, NewFile, false);
}

void TVxApplication::ExportFile(const QString& SourceFile, const QString& TargetFile) {
    ReadOnly = false;
    // The extension of the target decides, not that of the source. Results 4 and 5 run the export
    // command named in the extension table; other results lead to a plain copy.
    const int handling = m_applDatabase->CheckFileExt(extensionOfPath(nativeFormOf(TargetFile)));
    if (handling == 4 || handling == 5) {
        const QString name =
            m_applDatabase->TableFileExt()->FieldByName(QStringLiteral("CMDEXPORT")).AsString();
        ExecuteCommand(name, SourceFile, false);
        return;
    }
    CopyFileTo(nativeFormOf(SourceFile), nativeFormOf(TargetFile), true, true);
}

// ---- Finding the type and the command

void TVxApplication::ExecuteCommand(const QString& name, const QString& FileName,
                                    bool KeepEditDate) {
    // CheckDocType has to come first, since it makes the type current whose commands LocateApplCmd
    // searches. An unknown type and an unknown command end in the same message.
    if (!CheckDocType() || !m_applDatabase->LocateApplCmd(name)) {
        ReportError(QStringLiteral("Befehl \"%1.%2\" ist nicht registriert.")
                        .arg(docField(QStringLiteral("APPLNAME")), name),
                    HelpCommandNotRegistered);
        return;
    }
    // The members change only after the command was found, so a failed lookup leaves those of the
    // previous command in place.
    CmdName = name;
    CmdKind = CmdNameToCmdKind(name);
    CurrFileName = FileName;
    // The document's own class comes first. The class of the type stands in when the document has
    // none yet or a new one is being made.
    DocClassType = m_archive->GetCurrDocType();
    if (DocClassType == dctUnknown || CmdKind == ackNew)
        DocClassType = m_applDatabase->GetDocClassType();
    // The download comes before the read-only copy, which needs a local file. Documents of class
    // dctWeb keep their address and pass it to the command.
    if (DocClassType == dctFile && IsInternetUrl(FileName))
        CurrFileName = GetUrlDocument(FileName);
    // An address or a missing file cannot be copied; the command then gets the name unchanged.
    if (ReadOnly && QFileInfo(nativeFormOf(CurrFileName)).isFile())
        MakeReadOnlyCopy();
    // Set after the download and the copy, so that {currdocfilename} names the file the command
    // really works on.
    m_engine.MacroCurrDocFileName = CurrFileName;
    // Applies to the open command alone; printing or previewing is no edit.
    if (!KeepEditDate && CmdKind == ackOpen)
        m_archive->UpdateEditDate();

    switch (DocClassType) {
    case dctFile:
    case dctWeb:
    case dctMail:
        RunCommand();
        break;
    case dctIntern:
        // The editor receives the query and not the text, so the document's row must be selected
        // before the call.
        m_archive->SelectDocBlobs(m_archive->CurrentDocID());
        documentViews().ExecuteInternalTextCommand(*m_archive->QueryDoc(),
                                                   *m_archive->QueryDocBlobs(), CmdName, ReadOnly);
        break;
    default:
        ReportError(QStringLiteral("Unbekannter Dokumenttyp."));
        break;
    }
}

// Looks for the type by the record's name, then by the file's extension, and at last tries to
// register it. On true a type is current, which may have another name than the record's APPLNAME;
// the protocol tells so.
bool TVxApplication::CheckDocType() {
    const QString applName = docField(QStringLiteral("APPLNAME"));
    if (m_applDatabase->LocateApplName(applName))
        return true;
    const QString prefix =
        QStringLiteral("Fehler: Dokumenttyp \"%1\" nicht definiert, ").arg(applName);
    const QString fileName = docField(QStringLiteral("FILENAME"));
    // The extension is taken from the native form of the path, as the record may hold a path
    // written the other platform's way.
    if (m_applDatabase->LocateFileExt(extensionOfPath(nativeFormOf(fileName))) > 0) {
        writeProtocol(prefix + QStringLiteral("Dokument wurde mit \"%1\" geöffnet")
                                   .arg(m_applDatabase->GetApplName()));
        return true;
    }
    if (m_applDatabase->AutoRegistFileDocType(fileName, true, applName)) {
        writeProtocol(prefix + QStringLiteral("wurde jetzt registriert."));
        return true;
    }
    writeProtocol(prefix + QStringLiteral("Dokument konnte nicht geöffnet werden"));
    return false;
}

// ---- Running the command

void TVxApplication::RunCommand() {
    // Clears the mark left by an earlier macro, which would otherwise stop this one before its
    // first line.
    m_engine.MacroExit = false;
    m_engine.WriteMacroMonitor(RunSeparator);
    m_engine.WriteMacroMonitor(
        QStringLiteral("Ausführung: %1, Befehl: %2").arg(CurrFileName, CmdName));
    // CHANGEDIR concerns the started program alone (ExecuteCommandLine): this
    // program's current folder never changes, as other threads work with
    // relative paths meanwhile.
    VxDataSet& command = *m_applDatabase->TableApplCmd();
    // The flags have a fixed rank: DEFAULTCMD wins over EXECMACRO, and a row with neither starts a
    // program. The row is the one ExecuteCommand located.
    if (command.FieldByName(QStringLiteral("DEFAULTCMD")).AsBoolean()) {
        m_engine.WriteMacroMonitor(QStringLiteral("ShellExecute ") + CurrFileName);
        ShellExecute(GetShellVerb(), CurrFileName, QString(),
                     command.FieldByName(QStringLiteral("SWSHOW")).AsInteger(), true);
        return;
    }
    if (command.FieldByName(QStringLiteral("EXECMACRO")).AsBoolean())
        ExecuteCommandMacro();
    else
        ExecuteCommandLine();
}

// The shell gets "open" for new and preview; other names are passed as they are, so "print" stays
// "print".
QString TVxApplication::GetShellVerb() const {
    return CmdKind == ackNew || CmdKind == ackPreview ? QStringLiteral("open") : CmdName;
}

// False means that the start raised EAppExec and was reported; RunCommand does not look at the
// result.
bool TVxApplication::ExecuteCommandLine() {
    // As a guard it closes the monitor's section on the early returns and on exceptions too.
    const auto writeEnd = qScopeGuard([this] {
        m_engine.WriteMacroMonitor(QStringLiteral("Ausführung beendet"));
        m_engine.WriteMacroMonitor(RunSeparator);
    });
    // Locates the row itself and so does not depend on where the caller left the table.
    if (!m_applDatabase->LocateApplCmd(CmdName)) {
        MessageDlg(QStringLiteral("Der Befehl \"%1\" wurde nicht gefunden.\r"
                                  "Überprüfen Sie bitte die Einstellungen im "
                                  "Menü Ansicht-Optionen-Dokumenttyp, Seite Erweitert.\r")
                           .arg(CmdName) +
                       AdministratorText(),
                   mtError, mbOK);
        return true;
    }
    VxDataSet& command = *m_applDatabase->TableApplCmd();
    TAppExec exec;
    exec.Clear();
    exec.Wait = command.FieldByName(QStringLiteral("TERMWAIT")).AsBoolean();
    exec.WindowState = windowStateOf(command.FieldByName(QStringLiteral("SWSHOW")).AsInteger());
    QString programFile = nativeFormOf(m_applDatabase->GetDefaultCmdExe());
    // No program at all: the start fails naming the one the command asks for.
    if (programFile.isEmpty())
        programFile = nativeFormOf(command.FieldByName(QStringLiteral("APPLEXE")).AsString());
    exec.ExeName = programFile;
    // The program runs in its own folder when it has one; without it, in ours.
    exec.ChangeDir = command.FieldByName(QStringLiteral("CHANGEDIR")).AsBoolean();
    const QString programFolder = QFileInfo(programFile).absolutePath();
    // A bare name such as "editor" has no folder of its own: absolutePath would give this
    // program's current folder, hence the test for "/".
    if (exec.ChangeDir && programFile.contains(u'/') && QFileInfo(programFolder).isDir())
        exec.SetExePath(programFolder);
    // The cursor exists just for a start that waits, and lives in the function's scope so that it
    // lasts until the program has ended.
    std::optional<BusyCursor> busy;
    if (exec.Wait)
        busy.emplace();
    // The file and each parameter word are one argument each: nothing in a
    // file name or a field value can add, split or join arguments.
    if (command.FieldByName(QStringLiteral("FILEASPARAM")).AsBoolean())
        exec.ExeParams << CurrFileName;
    // The parameter words follow the file. With PARAMS /p "{Doc:Title}" and the title "My letter"
    // the program gets the two arguments /p and My letter.
    exec.ExeParams << ExpandCommandParams(m_engine,
                                          command.FieldByName(QStringLiteral("PARAMS")).AsString());
    m_engine.MacroAppRunning = false;
    try {
        StartProgram(exec);
    } catch (const EAppExec& error) {
        ReportError(error.message());
        return false;
    }
    return true;
}

void TVxApplication::ExecuteCommandMacro() {
    // Private variables and the DDE program parameter live for one command
    // macro, whatever ends it.
    const auto cleanUp = qScopeGuard([this] {
        m_engine.MacroPrivateVars.reset();
        m_engine.DdeExeParam.clear();
        m_engine.WriteMacroMonitor(QStringLiteral("Makro abgearbeitet"));
    });
    // The pattern tries "\r\n" first, so a Windows line end counts as one break; with "\r" in
    // front it would add an empty line after each line.
    QStringList lines = m_applDatabase->TableApplCmd()
                            ->FieldByName(QStringLiteral("VXMACRO"))
                            .AsString()
                            .split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    try {
        // If the preparation fails, it is reported and no line is run; the guard above still
        // cleans up.
        PrepareMacro(m_engine, lines);
    } catch (const EMacroFileError& error) {
        ReportError(error.message());
        return;
    }
    m_engine.WriteMacroMonitor(MacroSeparator);
    // MacroExit is tested between lines, so the line that sets it is still finished and the ones
    // after it are skipped.
    for (qsizetype i = 0; i < lines.size() && !m_engine.MacroExit; ++i) {
        QString line = lines.at(i);
        // Read anew for each line, so a macro can switch stepping on or off on its way.
        if (m_engine.MacroStepMode) {
            TextRequest request{QStringLiteral("Makro-Eingabeaufforderung"),
                                QStringLiteral("Zeile"), line};
            // Cancelling skips this one line and goes on with the next. A changed text is run in
            // place of the line but not stored.
            if (!userInterface().askForText(request))
                continue;
            line = request.text;
        }
        const QString result = m_engine.ConvertCmdString(line);
        // What a line leaves after its items have run has no receiver, so developers are shown it.
        // The line number counts from 0.
        if (program().DeveloperModeActive && !result.isEmpty())
            ShowMessage(QStringLiteral("Entwickler: Zeile %1 des Makros ist nach ConvertCmdString "
                                       "nicht leer:\r")
                            .arg(i) +
                        result);
    }
}

// ---- Files of commands: web documents and read-only copies

QString TVxApplication::GetUrlDocument(const QString& Url) {
    // ExecuteCommand has tested this already; the check is for other callers.
    if (!IsInternetUrl(Url))
        throw EWebDocumentError(QStringLiteral("\"%1\" ist keine URL.").arg(Url));
    const auto settings = program().Configuration();
    // Without settings the value is 1, the download into the document folder.
    const int handling = settings ? settings->WebFileHandling : 1;
    // With 0 and 3 the command gets the address itself. Further down, 1 stores the file with the
    // documents and 2 uses the temporary folder; other values are logged and treated like 0.
    if (handling == 0 || handling == 3)
        return Url;
    if (handling != 1 && handling != 2) {
        WriteErrorLog(QStringLiteral("WebFileHandling %1 ist nicht definiert, die Adresse \"%2\" "
                                     "wird ohne Download geöffnet.")
                          .arg(handling)
                          .arg(Url));
        return Url;
    }
    const QString name = UrlDocumentName(Url);
    if (name.isEmpty())
        throw EWebDocumentError(QStringLiteral("\"%1\" ist keine URL.").arg(Url));
    return handling == 1 ? DownloadIntoDocumentFolder(Url, name)
                         : DownloadIntoTempFolder(Url, name);
}

QString TVxApplication::DownloadIntoDocumentFolder(const QString& Url, const QString& Name) {
    BusyCursor busy;
    const QString folder = m_archive->GetDocPath();
    QDir().mkpath(folder);
    QString target;
    if (IsZipDocumentName(Name)) {
        // Takes off the four characters of ".zip": "Brief.doc.zip" holds the entry "Brief.doc".
        const QString entry = Name.chopped(4);
        target = folder + entry;
        // Changes target in place to a free name, so no existing document is overwritten. The
        // entry keeps its own name, by which it is found in the archive.
        MakeUniqueFileName(target);
        const QString tempFolder = temporaryFolder<EWebDocumentError>();
        // The archive is fetched and unpacked in the temporary folder, so that just the finished
        // document reaches the document folder.
        DownloadUrlToFile(Url, tempFolder + Name);
        const QString unpacked = UnpackWebDocument(tempFolder + Name, tempFolder, entry);
        const bool copied = ShellCopyDocFile(unpacked, target, true);
        // The unpacked file goes whether or not the copy succeeded; the result was noted before,
        // so the error can still be raised.
        QFile::remove(unpacked);
        // The record keeps its address unless the file is really there.
        if (!copied)
            throw EWebDocumentError(QStringLiteral("Die Datei \"%1\" konnte nicht nach \"%2\" "
                                                   "kopiert werden.")
                                        .arg(unpacked, target));
    } else {
        target = folder + Name;
        MakeUniqueFileName(target);
        DownloadUrlToFile(Url, target);
    }
    // Comes last, because from here on the record names the local file and no longer the address.
    postDownloadedFileName(target);
    return target;
}

// The post runs the type's AfterPostChangedDoc command through this runtime
// while this command is half done; it goes on as itself afterwards.
void TVxApplication::postDownloadedFileName(const QString& FileName) {
    // The nested Execute overwrites CurrFileName, CmdName and ReadOnly and moves the type and
    // command rows, and ExecuteCommand goes on reading them after GetUrlDocument returns.
    const CommandState running = commandState();
    // The guard restores the state even when the post raises an exception.
    const auto restore = qScopeGuard([&] { restoreCommandState(running); });
    SetFieldValue(*m_archive->QueryDoc(), QStringLiteral("FILENAME"), FileName);
}

// The record keeps its address here, so the next opening downloads the file again. There is no
// search for a free name.
QString TVxApplication::DownloadIntoTempFolder(const QString& Url, const QString& Name) {
    const QString tempFolder = temporaryFolder<EWebDocumentError>();
    DownloadUrlToFile(Url, tempFolder + Name);
    if (IsZipDocumentName(Name))
        return UnpackWebDocument(tempFolder + Name, tempFolder, Name.chopped(4));
    return tempFolder + Name;
}

void TVxApplication::MakeReadOnlyCopy() {
    const QString source = nativeFormOf(CurrFileName);
    // The copy keeps the file's name, so "/home/u/Brief.doc" becomes "Brief.doc" in the temporary
    // folder and the type's program still sees the right extension.
    const QString target = temporaryFolder<EReadOnlyCopyError>() + fileNamePart(source);
    // A downloaded file may lie there already; otherwise a copy of an earlier
    // opening is replaced, its write protection lifted first.
    if (!SameFilePath(source, target)) {
        if (QFileInfo(target).isFile())
            SetFileReadOnly(target, false);
        // A folder of that name would take the copy inside it.
        if (QFileInfo(target).isDir() || !ShellCopyDocFile(source, target, false))
            throw EReadOnlyCopyError(QStringLiteral("Datei \"%1\" kann nicht schreibgeschützt "
                                                    "geöffnet werden. Fehler beim Kopieren nach "
                                                    "\"%2\"")
                                         .arg(source, target));
    }
    // Also reached when the file already lay in the temporary folder; it is then protected where
    // it is.
    SetFileReadOnly(target, true);
    CurrFileName = target;
}

// ---- Previews

void TVxApplication::PreviewFile(const QString& FileName, VxDataSet& DataSet) {
    // Makes the type current that GetDocPreviewType, GetDocPreviewExe and GetApplName are asked
    // about below. CheckDocType has written its failure to the protocol, so there is no further
    // message.
    if (!CheckDocType())
        return;
    CmdName = QStringLiteral("preview");
    CmdKind = ackPreview;
    CurrFileName = FileName;
    // A web address is no file and goes on unchanged.
    if (ReadOnly && QFileInfo(nativeFormOf(CurrFileName)).isFile())
        MakeReadOnlyCopy();
    DocClassType = m_archive->GetCurrDocType();
    m_engine.MacroCurrDocFileName = CurrFileName;

    switch (m_applDatabase->GetDocPreviewType()) {
    case dptNotSet:
    case dptNone:
        ReportError(QStringLiteral("Für \"%1\" ist keine Vorschau definiert.")
                        .arg(m_applDatabase->GetApplName()),
                    HelpNoPreview);
        break;
    case dptQuickView: {
        // There is no quick viewer on this desktop; the shell is asked only
        // for one that is configured.
        const QString viewer = GetQuickViewCommand();
        if (viewer.isEmpty() || !ShellExecute(QStringLiteral("open"), viewer,
                                              fileParameter(CurrFileName), SW_SHOW, true))
            MessageDlg(QStringLiteral("Anwendung Windows-Schnellansicht nicht gefunden. Die "
                                      "Vorschau kann nicht angezeigt werden."),
                       mtError, TMsgDlgButtons(mbOK) | mbHelp, HelpNoPreview);
        break;
    }
    case dptProgram:
        // The preview program gets the file as one quoted parameter, so blanks in its name do not
        // split it.
        ShellExecute(QStringLiteral("open"), m_applDatabase->GetDocPreviewExe(),
                     fileParameter(CurrFileName), SW_SHOW, true);
        break;
    case dptOleObject:
    case dptGraphic:
    case dptHtmlText:
    case dptPdf:
        // The data set tells the window what to show: PreviewDocument passes the document query,
        // PreviewVersion the versions query.
        documentViews().ShowPreviewWindow(DataSet);
        break;
    case dptCommand:
        Execute(QStringLiteral("preview"), false);
        break;
    default:
        break;
    }
}

// ---- Small helpers

TVxApplication::CommandState TVxApplication::commandState() const {
    // The type is saved by the name of the located row, not by the record's APPLNAME, because
    // CheckDocType may have settled on another type by the extension. The values must stand in the
    // order of the struct's fields.
    return {CurrFileName, DocClassType, CmdName, CmdKind, ReadOnly, m_applDatabase->GetApplName()};
}

void TVxApplication::restoreCommandState(const CommandState& State) {
    CurrFileName = State.CurrFileName;
    DocClassType = State.DocClassType;
    CmdName = State.CmdName;
    CmdKind = State.CmdKind;
    ReadOnly = State.ReadOnly;
    // Runs in a scope guard: locating raises nothing, a failure is "not found".
    m_applDatabase->LocateApplName(State.ApplName);
    // Comes after the type, since the command name is looked up among the commands of the current
    // type.
    m_applDatabase->LocateApplCmd(State.CmdName);
}

void TVxApplication::writeProtocol(const QString& Text) {
    m_archive->WriteProtocol(m_archive->CurrentDocID(), Text);
}

// A missing query or field gives an empty text, so callers need no check of their own and go the
// way of an unknown type or an empty file name.
QString TVxApplication::docField(const QString& FieldName) const {
    VxDataSet* query = m_archive->QueryDoc();
    const VxField* field = query ? query->FindField(FieldName) : nullptr;
    return field ? field->AsString() : QString();
}

TVxCommand::TVxCommand(const QString& name, const QString& caption)
    : CmdName(name)
    , CmdCaption(caption) {}

TVxApplication* CurrApplication() {
    return currentApplication();
}

// The object is not owned: whoever installs it must pass nullptr before destroying it, or later
// events would run on a dead pointer.
void SetCurrApplication(TVxApplication* Application) {
    currentApplication() = Application;
}

// Starts a command that the archive asks for by name; without an installed runtime the request is
// dropped. It can arrive while another command is running, which postDownloadedFileName provides
// for.
void DocArchiveExecuteCommand(QObject*, const QString& CmdName) {
    TVxApplication* application = CurrApplication();
    if (!application)
        return;
    // Raised from the archive's post: the record is stored, so the failure of
    // its command is reported here and does not undo the post.
    try {
        application->Execute(CmdName, false);
    } catch (const Exception& error) {
        ReportError(error.message());
    }
}
