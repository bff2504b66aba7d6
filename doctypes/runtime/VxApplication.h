#pragma once

#include "archive/VxDB.h"
#include "platform/core/Exception.h"

#include <QString>

#include <functional>

class MacroEngine;
class QObject;
class TAppExec;
class TApplDatabase;
class TVxArchive;
class VxDataSet;

// A read-only copy of a document's file could not be made; the command does
// not run.
class EReadOnlyCopyError : public Exception {
public:
    using Exception::Exception;
};

// How a command reaches the desktop shell: ShellExecuteFile's arguments and
// answer. Tests install a recording one.
using TShellExecuteFunction =
    std::function<bool(const QString& Verb, const QString& FileName, const QString& Params,
                       int ShowCmd, bool ShowError)>;
// Starts the prepared process starter (TAppExec::Execute); tests record it.
using TStartProgramFunction = std::function<void(TAppExec& Exec)>;

// Runs the commands of document types on documents: every "new", "open",
// "print", "preview" and named command of a type, the previews, the commands
// on versions and associated files, and the import and export commands of
// file extensions. It makes the document's type current in the type database
// (or the type of the file's extension, or registers one), finds the command
// in APPLCMD and runs it through the desktop shell, as a command macro or as a
// program with its arguments. See docs/document-types.md.
//
// The program has one, CurrApplication(), created by the data module with the
// archive and the type database. Main thread only.
class TVxApplication {
public:
    // Neither database is owned. Engine is the macro engine that expands the
    // commands' macro text and holds the current file.
    TVxApplication(TApplDatabase* ApplDatabase, TVxArchive* Archive, MacroEngine& Engine);
    TVxApplication(TApplDatabase* ApplDatabase, TVxArchive* Archive);
    TVxApplication(const TVxApplication&) = delete;
    TVxApplication& operator=(const TVxApplication&) = delete;

    TApplDatabase* ApplDatabase() const { return m_applDatabase; }
    TVxArchive* Archive() const { return m_archive; }

    // ---- The last command; the next one overwrites them
    QString CurrFileName;
    TDocClassType DocClassType = dctUnknown;
    QString CmdName;
    TApplCmdKind CmdKind = ackNone;
    // The command works on a write-protected copy in the program's temporary
    // folder. Kept until a caller sets it again; import and export clear it.
    bool ReadOnly = false;

    // ---- Running commands on the current document
    // The command on the document's file, with the protocol entry "Dokument
    // geöffnet (<command>)"; sets DocumentOpened. Errors of a read-only copy
    // or a download propagate.
    void Execute(const QString& CmdName, bool ReadOnly);
    // The command on the file of version VersionNo of the current document,
    // leaving the document's edit date; nothing when there is no such version.
    void ExecuteVersionCommand(int VersionNo, const QString& CmdName, bool ReadOnly);
    // The command on a file that belongs to the current document.
    void ExecuteAssociatedFileCommand(const QString& CmdName, const QString& FileName,
                                      bool ReadOnly);
    // The command bound to the event (APPLCMD EXECEVENT: AfterEditDBFields,
    // OnFileChange, ...) of the current document's type, through Execute; false
    // when the type binds none.
    bool ExecuteEventCommand(const QString& EventName);

    // ---- Previews
    void PreviewDocument(bool ReadOnly);
    void PreviewVersion(int VersionNo, bool ReadOnly);
    void ClosePreview(VxDataSet& DataSet);
    // The preview of a file by the type's preview kind; the preview window
    // follows DataSet.
    void PreviewFile(const QString& FileName, VxDataSet& DataSet);

    // ---- Import and export by file extension
    // Creates NewFile from SourceFile with the import command of the current
    // FILEEXT row (the caller made it current: CheckFileExt answered 3 or 5).
    void ImportFile(const QString& SourceFile, const QString& NewFile);
    // Exports SourceFile to TargetFile with the export command of the target's
    // extension, or copies it over TargetFile when the type has none. The caller
    // sets the engine's MacroDest to TargetFile first.
    void ExportFile(const QString& SourceFile, const QString& TargetFile);

    // ---- What the commands call outside; tests replace them
    TShellExecuteFunction ShellExecute;
    TStartProgramFunction StartProgram;

private:
    // What a running command needs again after another command ran within it
    // (the event command of a post it makes): its own fields and the rows of
    // its type and command in the type database.
    struct CommandState {
        QString CurrFileName;
        TDocClassType DocClassType = dctUnknown;
        QString CmdName;
        TApplCmdKind CmdKind = ackNone;
        bool ReadOnly = false;
        QString ApplName;
    };
    CommandState commandState() const;
    void restoreCommandState(const CommandState& State);

    void ExecuteCommand(const QString& Name, const QString& FileName, bool KeepEditDate);
    bool CheckDocType();
    void RunCommand();
    bool ExecuteCommandLine();
    void ExecuteCommandMacro();
    QString GetUrlDocument(const QString& Url);
    QString DownloadIntoDocumentFolder(const QString& Url, const QString& Name);
    QString DownloadIntoTempFolder(const QString& Url, const QString& Name);
    void postDownloadedFileName(const QString& FileName);
    void MakeReadOnlyCopy();
    QString GetShellVerb() const;
    void writeProtocol(const QString& Text);
    QString docField(const QString& FieldName) const;

    TApplDatabase* m_applDatabase;
    TVxArchive* m_archive;
    MacroEngine& m_engine;
};

// One user-defined command of the current document's type, as the main
// window's list "benutzerdefinierte Befehle" holds it.
class TVxCommand {
public:
    TVxCommand(const QString& CmdName, const QString& CmdCaption);
    QString CmdName;
    QString CmdCaption;
};

// The program's runtime; null until the data module has created it.
TVxApplication* CurrApplication();
void SetCurrApplication(TVxApplication* Application);

// The archive's OnExecuteCommand handler: runs the event command through
// CurrApplication() (not read-only); nothing while there is none.
void DocArchiveExecuteCommand(QObject* Sender, const QString& CmdName);
