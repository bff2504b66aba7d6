#pragma once

#include "platform/core/Exception.h"

#include <QString>
#include <QStringList>

class TApplDatabase;
class TVxArchive;
class TVxDBField;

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

// Record entry and layouts: the record editor (FormDBEdit) and its layouts.
class RecordEntryServices {
public:
    virtual ~RecordEntryServices() = default;
    // Whether the record editor exists; callers test for it before use.
    virtual bool HasRecordEditor() const { return false; }
    // The record editor builds its three layout panels from the archive's
    // layout file, and destroys them when the archive closes.
    virtual void CreateLayouts(const QString& LayoutFile) { Q_UNUSED(LayoutFile) }
    virtual void DestroyLayouts() {}
    // Its layout panels follow the current field definitions.
    virtual void UpdateLayouts() {}
    // Its layout panels reload one field's pick list.
    virtual void UpdatePickList(TVxDBField& Field) { Q_UNUSED(Field) }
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
};

// Capture, mail and printing: folder watching, imports, Lotus Notes links.
class CaptureServices {
public:
    virtual ~CaptureServices() = default;
    // Starts and stops watching the configured folders.
    virtual void DirWatchStart() {}
    virtual void DirWatchStop(int ExitCode) { Q_UNUSED(ExitCode) }
    // The folder import of a start folder (command-line switch "IMPORTPATH=").
    // Here: a line in Error.log names the folder that was not imported.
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
};

// Document types and macros: the macro engine and the document-type runtime.
class DocTypeServices {
public:
    virtual ~DocTypeServices() = default;
    // Macro text with its items expanded. Here: the text unchanged, as an
    // engine that knows no item keeps them all.
    virtual QString ConvertCmdString(const QString& Text) { return Text; }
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
    // Sets a file's access rights from a profile of "access.ini". Here: raises
    // ENeighbourServiceMissing, so that the caller's report shows.
    virtual void SecureSetFileAccessRights(const QString& FileName, const QString& Profile,
                                           const QString& Owner);
};
