// The commands and file extensions of the document types: the part of
// TApplDatabase that works on APPLCMD and FILEEXT.
#include "archive/ApplDatabase.h"

#include "archive/CustomDocDatabase.h"
#include "foundation/database/VxDBUtil.h"
#include "foundation/files/FileLists.h"
#include "foundation/files/PathParts.h"
#include "foundation/program/AppExec.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramStart.h"
#include "foundation/shell/ShellTypes.h"
#include "platform/core/MimeApps.h"
#include "platform/data/DbConnection.h"
#include "platform/data/VxDataSet.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlQuery>

namespace {

const QString kApplName = QStringLiteral("APPLNAME");
const QString kCmdName = QStringLiteral("CMDNAME");

// An extension as given ("pdf", ".pdf"): without one leading dot.
QString withoutLeadingDot(const QString& ext) {
    // Only the first dot goes, so ".tar.gz" becomes "tar.gz". Spaces stay; callers that expect
    // them trim as well.
    return ext.startsWith(QLatin1Char('.')) ? ext.mid(1) : ext;
}

// An empty path answers false before any conversion, and a folder does not count as a file.
bool isExistingFile(const QString& path) {
    return !path.isEmpty() && QFileInfo(nativeFormOf(path)).isFile();
}

// The program of a command: a file, or an application installed as a desktop
// entry, which commands name by its desktop file id.
bool isExistingProgram(const QString& program) {
    return isExistingFile(program) || isInstalledDesktopId(program);
}

// The text of a column of the current record; empty on an empty or closed set.
QString currentText(VxDataSet& dataSet, const QString& column) {
    // The guard lets callers compare the result at once: no current record reads the same as an
    // empty column.
    if (!dataSet.Active() || dataSet.IsEmpty())
        return {};
    return dataSet.FieldByName(column).AsString();
}

// Sets name=value in a name-value list, replacing the value of a name that is
// there already (names without case).
void setNameValue(QStringList& list, const QString& name, const QString& value) {
    // The equals sign belongs to the prefix, so the name ".doc" does not hit a line that begins
    // with ".docx=".
    const QString prefix = name + QLatin1Char('=');
    for (QString& line : list) {
        if (line.startsWith(prefix, Qt::CaseInsensitive)) {
            // The whole line is rewritten, so the name also takes its new spelling. Only the first
            // match is replaced.
            line = prefix + value;
            return;
        }
    }
    list << prefix + value;
}

// Builds one entry of a file-dialog filter, description and mask parted by a bar: "Text" and "txt"
// give "Text (*.txt)|*.txt". Callers join several entries with further bars.
QString filterPair(const QString& description, const QString& ext) {
    const QString mask = QStringLiteral("*.") + ext;
    return description + QStringLiteral(" (") + mask + QStringLiteral(")|") + mask;
}

} // namespace

// ---- Helpers over the connection

QVariant TApplDatabase::commandValue(const QString& ApplName, const QString& CmdName,
                                     const QString& Column) {
    if (!IsConnected())
        return {};
    // A column name cannot be bound as a value, so it is put into the SQL text. Callers must pass
    // a fixed column name here, never input; the two names are bound.
    return Connection()->scalar(
        QStringLiteral("SELECT %1 FROM APPLCMD WHERE APPLNAME = ? AND CMDNAME = ?").arg(Column),
        {ApplName, CmdName});
}

// Asks the database with a query of its own, so neither the current row nor a filter of
// m_tableApplCmd plays a part in the answer.
bool TApplDatabase::commandExists(const QString& ApplName, const QString& CmdName) {
    if (!IsConnected())
        return false;
    QSqlQuery query = Connection()->exec(
        QStringLiteral("SELECT CMDNAME FROM APPLCMD WHERE APPLNAME = ? AND CMDNAME = ?"),
        {ApplName, CmdName});
    return query.next();
}

// ---- Commands

bool TApplDatabase::LocateApplCmd(const QString& CmdName) {
    if (!m_tableApplCmd->Active())
        return false;
    // The key is the current type plus the command name, so the APPL table must stand on the right
    // type first. On success the command table stands on the row found, which callers then edit.
    return TryLocate(*m_tableApplCmd, QStringLiteral("APPLNAME;CMDNAME"), {GetApplName(), CmdName});
}

QStringList TApplDatabase::GetCmdNameList() {
    QStringList names;
    VxDataSet& commands = *m_tableApplCmd;
    if (!commands.Active() || commands.IsEmpty())
        return names;
    // The walk below moves the table, so the place is kept and taken up again afterwards; the
    // caller's current command stays current.
    const VxDataSet::TBookmark position = commands.GetBookmark();
    // Keeps attached controls from following each step of the walk. It must be paired with
    // EnableControls below.
    commands.DisableControls();
    for (commands.First(); !commands.Eof(); commands.Next())
        names << commands.FieldByName(kCmdName).AsString();
    if (commands.BookmarkValid(position))
        commands.GotoBookmark(position);
    commands.EnableControls();
    return names;
}

// The standard commands are judged by the letters in VISIBLECMDS of the current type, a summary
// that UpdateVisibleCmds derives from the APPLCMD rows. Other named commands are looked up in
// APPLCMD itself.
bool TApplDatabase::IsCmdVisible(TApplCmdKind Kind, const QString& CmdName) {
    const QString letters = currentText(*m_tableAppl, QStringLiteral("VISIBLECMDS"));
    switch (Kind) {
    case ackNew:
        return letters.contains(u'N');
    case ackOpen:
        return letters.contains(u'O');
    case ackPrint:
        return letters.contains(u'P');
    case ackPreview:
        // The preview has no letter in VISIBLECMDS; it shows as soon as the type has a preview
        // kind other than "none".
        return GetDocPreviewType() != dptNotSet && GetDocPreviewType() != dptNone;
    case ackNamed:
        // This one named command has a letter of its own, so it needs no query.
        if (CmdName.compare(cmdListAssociatedFiles, Qt::CaseInsensitive) == 0)
            return letters.contains(u'L');
        try {
            return commandValue(GetApplName(), CmdName, QStringLiteral("VISIBLE")).toString() ==
                   QLatin1String("T");
        } catch (const Exception& error) {
            // A failed query hides the command instead of passing the error on to the caller.
            qWarning().noquote() << "TApplDatabase.IsCmdVisible:" << error.message();
            return false;
        }
    default:
        return false;
    }
}

// Gives the same answer as IsCmdVisible for every kind. The command name matters for ackNamed
// alone, so the standard kinds pass an empty one.
bool TApplDatabase::IsCmdAvailable(TApplCmdKind Kind, const QString& CmdName) {
    switch (Kind) {
    case ackNew:
    case ackOpen:
    case ackPrint:
        return IsCmdVisible(Kind, QString());
    case ackPreview:
        return GetDocPreviewType() != dptNotSet && GetDocPreviewType() != dptNone;
    case ackNamed:
        return IsCmdVisible(ackNamed, CmdName);
    default:
        return false;
    }
}

// Creates the command or overwrites the one of the same name. The APPL table is moved to ApplName
// and stays there. Errors derived from Exception do not reach the caller: they end in a false
// result with the open record cancelled.
bool TApplDatabase::SaveApplCmd(const QString& ApplName, const QString& CmdName,
                                const QString& Caption, const QString& ExeName, bool DefaultCmd,
                                bool Visible, const QString& Params, const QStringList& Macro,
                                bool TermWait) {
    VxDataSet& commands = *m_tableApplCmd;
    try {
        // Must come before LocateApplCmd, which searches under the current type.
        if (!LocateApplName(ApplName))
            return false;
        // Saving the same command twice therefore changes the one row and adds no second.
        if (LocateApplCmd(CmdName))
            commands.Edit();
        else
            commands.Append();
        commands.FieldByName(kApplName).SetAsString(ApplName);
        commands.FieldByName(kCmdName).SetAsString(CmdName);
        commands.FieldByName(QStringLiteral("CMDCAPTION")).SetAsString(Caption);
        commands.FieldByName(QStringLiteral("DEFAULTCMD")).SetAsBoolean(DefaultCmd);
        commands.FieldByName(QStringLiteral("VISIBLE")).SetAsBoolean(Visible);
        commands.FieldByName(QStringLiteral("APPLEXE")).SetAsString(ExeName);
        commands.FieldByName(QStringLiteral("TERMWAIT")).SetAsBoolean(TermWait);
        // The macro switch follows from the list. An empty list turns it off but leaves a macro
        // text already stored in the row as it is.
        commands.FieldByName(QStringLiteral("EXECMACRO")).SetAsBoolean(!Macro.isEmpty());
        if (!Macro.isEmpty())
            commands.FieldByName(QStringLiteral("VXMACRO"))
                .SetAsString(Macro.join(QStringLiteral("\r\n")));
        // The two columns are set against each other: empty Params switch FILEASPARAM on, while a
        // text such as "/p" switches it off and is stored below.
        commands.FieldByName(QStringLiteral("FILEASPARAM")).SetAsBoolean(Params.isEmpty());
        commands.FieldByName(QStringLiteral("PARAMS")).SetAsString(Params);
        commands.Post();
        return true;
    } catch (const EAbort&) {
        // A handler refused the command and has said why.
    } catch (const Exception&) {
        WriteErrorLogFmt(u"Befehl \"%s\" konnte für \"%s\" nicht gespeichert werden.",
                         {CmdName, ApplName});
    }
    // When filling or posting fails, the record is still open. Cancelling drops the half-filled
    // row so that the table can be used again. The state is checked because the error may have
    // come before Edit or Append.
    if (commands.State() == DataSetState::dsEdit || commands.State() == DataSetState::dsInsert)
        commands.Cancel();
    return false;
}

// Gives the current type its "new", "open" and "print" commands, all with the same program, which
// may be empty. Commands that exist are left untouched, so a second call does not reset changed
// ones. The type's row has to be found by name in SaveApplCmd, so it is posted before this call.
void TApplDatabase::CreateStandardCmds(const QString& ExeName) {
    const QString applName = GetApplName();
    struct StandardCmd {
        QString name;
        QString caption;
        bool visible;
    };
    // A mail type gets "new" as a hidden command; the row exists, but UpdateVisibleCmds then
    // leaves out the letter N.
    const StandardCmd standardCmds[] = {
        {QStringLiteral("new"), QStringLiteral("Neu..."), GetDocClassType() != dctMail},
        {QStringLiteral("open"), QStringLiteral("Öffnen"), true},
        {QStringLiteral("print"), QStringLiteral("Drucken..."), true},
    };
    // Asked of the table itself: while a new type is inserted its detail rows
    // do not show yet.
    for (const StandardCmd& cmd : standardCmds) {
        if (!commandExists(applName, cmd.name))
            SaveApplCmd(applName, cmd.name, cmd.caption, ExeName, true, cmd.visible, QString(), {},
                        false);
    }
}

// Rebuilds VISIBLECMDS of the current type from its APPLCMD rows. With "new" and "print" visible
// and "open" hidden the result is "NP". IsCmdVisible reads these letters, so this must run after
// each change to the commands.
void TApplDatabase::UpdateVisibleCmds() {
    const QString applName = GetApplName();
    QString letters;
    const auto visible = [&](const QString& cmdName) {
        return commandValue(applName, cmdName, QStringLiteral("VISIBLE")).toString() ==
               QLatin1String("T");
    };
    if (visible(QStringLiteral("new")))
        letters += u'N';
    if (visible(QStringLiteral("open")))
        letters += u'O';
    if (visible(QStringLiteral("print")))
        letters += u'P';
    try {
        // For the letter L it is enough that the command exists; its VISIBLE column is not asked.
        if (commandExists(applName, cmdListAssociatedFiles.toString()))
            letters += u'L';
    } catch (const Exception& error) {
        qWarning().noquote() << "TApplDatabase.UpdateVisibleCmds:" << error.message();
    }
    // The letters are always built in the order N, O, P, L, so a plain text comparison tells
    // whether anything changed. Without a change the APPL row is not written.
    if (letters != currentText(*m_tableAppl, QStringLiteral("VISIBLECMDS")))
        SetApplFieldValue(QStringLiteral("VISIBLECMDS"), letters);
}

// Keeps HASEXECEVENT of the current type in step with its commands: true as soon as one of them
// has a text in EXECEVENT. GetExecEventCmdName relies on the flag to skip its lookup.
void TApplDatabase::UpdateHasExecEvent() {
    if (!IsConnected())
        return;
    QSqlQuery query = Connection()->exec(
        QStringLiteral("SELECT EXECEVENT FROM APPLCMD WHERE APPLNAME = ?"), {GetApplName()});
    bool hasEvent = false;
    // One command with an event decides the matter, so reading stops there. A null column reads as
    // an empty text and does not count.
    while (!hasEvent && query.next())
        hasEvent = !query.value(0).toString().isEmpty();
    if (hasEvent != m_tableAppl->FieldByName(QStringLiteral("HASEXECEVENT")).AsBoolean())
        SetApplFieldValue(QStringLiteral("HASEXECEVENT"),
                          hasEvent ? QStringLiteral("T") : QStringLiteral("F"));
}

// Finds the command that a type runs on an event; empty when there is none or the lookup fails.
// The flag is read from the current APPL row but the lookup goes by ApplName, so the table has to
// stand on that type when this is called.
QString TApplDatabase::GetExecEventCmdName(const QString& ApplName, const QString& EventName) {
    try {
        if (!m_tableAppl->Active() || m_tableAppl->IsEmpty() ||
            !m_tableAppl->FieldByName(QStringLiteral("HASEXECEVENT")).AsBoolean() ||
            !m_tableApplCmd->Active())
            return {};
        const QVariant name = m_tableApplCmd->Lookup(QStringLiteral("APPLNAME;EXECEVENT"),
                                                     {ApplName, EventName}, kCmdName);
        return name.isNull() ? QString() : name.toString();
    } catch (const EAbort&) {
        return {};
    } catch (const Exception& error) {
        qWarning().noquote() << "TApplDatabase.GetExecEventCmdName:" << error.message();
        return {};
    }
}

// Asks across all types, since the condition names no APPLNAME. It tells whether an event concerns
// any command at all.
bool TApplDatabase::HasExecEventCmd(const QString& EventName) {
    if (!IsConnected())
        return false;
    QSqlQuery query = Connection()->exec(
        QStringLiteral("SELECT CMDNAME FROM APPLCMD WHERE EXECEVENT = ?"), {EventName});
    return query.next();
}

// Looks for the program in steps: this program for internal documents, then the application of the
// current document's file, then APPLEXE of the current command, and last the application
// associated with the extension. A later step is taken only when the earlier ones gave no existing
// program, so the result can still be empty.
QString TApplDatabase::GetDefaultCmdExe() {
    const TDocClassType kind = GetDocClassType();
    if (kind == dctUnknown)
        return {};
    if (kind == dctIntern)
        return QCoreApplication::applicationFilePath();
    VxDataSet& command = *m_tableApplCmd;
    const bool hasCommand = command.Active() && !command.IsEmpty();
    QString exe;
    // The current document has a say only if the archive is connected, its query stands on a
    // record and that document is of the current type. Otherwise the file of a foreign type would
    // choose the program.
    if (hasCommand && command.FieldByName(QStringLiteral("DEFAULTCMD")).AsBoolean() &&
        m_docArchive && m_docArchive->IsConnected() && m_docArchive->QueryDoc() &&
        m_docArchive->QueryDoc()->Active() && !m_docArchive->QueryDoc()->IsEmpty() &&
        currentText(*m_docArchive->QueryDoc(), kApplName)
                .compare(GetApplName(), Qt::CaseInsensitive) == 0) {
        exe = FindOpenApplication(m_docArchive->CurrentFileName());
        if (!isExistingProgram(exe))
            exe = GetFirstExistingFile(command, QStringLiteral("APPLEXE"));
    } else if (hasCommand) {
        exe = GetFirstExistingFile(command, QStringLiteral("APPLEXE"));
    }
    // Reached with an empty exe as well, for instance when the type has no command. A web type is
    // asked for under "htm" instead of its FILEEXT.
    if (!isExistingProgram(exe))
        exe = FindAssociatedApplication(kind == dctWeb
                                            ? QStringLiteral("htm")
                                            : currentText(*m_tableAppl, QStringLiteral("FILEEXT")));
    return exe;
}

bool TApplDatabase::ExecuteDefaultCmd(const QString& Params) {
    // GetDefaultCmdExe may give a file path or a desktop file id; both are handled below.
    const QString exe = nativeFormOf(GetDefaultCmdExe());
    if (exe.isEmpty())
        return false;
    // Folder and window settings come from the current command row. Without one the program starts
    // with no change of folder and in a normal window.
    const bool changeDir = m_tableApplCmd->Active() && !m_tableApplCmd->IsEmpty() &&
                           m_tableApplCmd->FieldByName(QStringLiteral("CHANGEDIR")).AsBoolean();
    const int showCmd = m_tableApplCmd->Active() && !m_tableApplCmd->IsEmpty()
                            ? m_tableApplCmd->FieldByName(QStringLiteral("SWSHOW")).AsInteger()
                            : SW_SHOWNORMAL;
    const QFileInfo program(exe);
    // An application named by its desktop entry starts as a program does.
    const bool desktopApplication = isInstalledDesktopId(exe);
    // Whatever is neither a desktop application nor an executable file is handed to the shell to
    // open. Only this path uses showCmd.
    if (!desktopApplication && (!program.isFile() || !program.isExecutable()))
        return ShellExecuteFile(QStringLiteral("open"), exe, Params, showCmd, false);
    // The folder is the child's only: this program's own folder never changes,
    // since other threads work with relative paths at the same time.
    TAppExec exec;
    exec.ExeName = exe;
    // Params is one command-line text; each of its words is one argument.
    exec.ExeParams = splitCommandLine(Params);
    exec.ChangeDir = changeDir;
    // A desktop entry has no folder of its own.
    if (!desktopApplication)
        exec.SetExePath(program.absolutePath());
    // Only a failed start is turned into false; other exceptions go on to the caller.
    try {
        exec.Execute();
    } catch (const EAppExecWinExec& error) {
        qWarning().noquote() << "TApplDatabase.ExecuteDefaultCmd:" << error.message();
        return false;
    }
    return true;
}

// Names the program that shows the preview of the current type. OLE and command previews use the
// program of the default command, while graphics, HTML or text, and PDF are shown by this program
// itself.
QString TApplDatabase::GetDocPreviewExe() {
    switch (GetDocPreviewType()) {
    case dptQuickView:
        return {}; // there is no quick viewer here
    case dptProgram:
        return GetFirstExistingFile(*m_tableAppl, QStringLiteral("DOCPREVIEWEXE"));
    case dptOleObject:
    case dptCommand:
        return GetDefaultCmdExe();
    case dptGraphic:
    case dptHtmlText:
    case dptPdf:
        return QCoreApplication::applicationFilePath();
    default:
        return {};
    }
}

// Makes current the first type whose "open" command resolves to the given program. If the type of
// a matching row cannot be located, the search goes on with the next row.
bool TApplDatabase::LocateApplByOpenExe(const QString& ExeName) {
    if (!IsConnected())
        return false;
    try {
        // A separate query leaves the current row of m_tableApplCmd out of the search; only the
        // APPL table is moved.
        std::unique_ptr<VxDataSet> query(CreateQuery());
        query->SetSQL(QStringLiteral("SELECT APPLNAME, APPLEXE FROM APPLCMD WHERE CMDNAME = ?"),
                      {QStringLiteral("open")});
        query->Open();
        for (; !query->Eof(); query->Next()) {
            // Program paths compare with case here.
            if (GetFirstExistingFile(*query, QStringLiteral("APPLEXE")) == ExeName &&
                LocateApplName(query->FieldByName(kApplName).AsString()))
                return true;
        }
    } catch (const EAbort&) {
    } catch (const Exception& error) {
        qWarning().noquote() << "TApplDatabase.LocateApplByOpenExe:" << error.message();
    }
    return false;
}

// ---- File extensions

int TApplDatabase::CheckFileExt(const QString& Ext) {
    // The result grades how the current type knows the extension: 0 not at all, 1 as its main
    // extension, 2 as a further one, 3 with an import command, 4 with an export command, 5 with
    // both. LocateFileExt and CheckApplFileExt use the same numbers.
    const QString ext = withoutLeadingDot(Ext).trimmed();
    if (ext.isEmpty() || !m_tableAppl->Active() || m_tableAppl->IsEmpty())
        return 0;
    if (ext.compare(currentText(*m_tableAppl, QStringLiteral("FILEEXT")), Qt::CaseInsensitive) == 0)
        return 1;
    const QString applName = GetApplName();
    // A hit moves the FILEEXT table to the row from which the check below reads its command
    // columns.
    if (!m_tableFileExt->Active() ||
        !TryLocate(*m_tableFileExt, QStringLiteral("APPLNAME;FILEEXT"), {applName, ext}))
        return 0;
    int match = 2;
    // A command counts only if it exists in APPLCMD. A name without such a command is logged and
    // does not raise the grade; an empty column is no error.
    const auto check = [&](const QString& column, const QString& kindText) {
        const QString cmdName = m_tableFileExt->FieldByName(column).AsString();
        if (cmdName.isEmpty())
            return false;
        if (commandExists(applName, cmdName))
            return true;
        WriteErrorLog(kindText + QStringLiteral(" \"") + applName + QLatin1Char('.') + cmdName +
                      QStringLiteral("\" wurde nicht gefunden"));
        return false;
    };
    if (check(QStringLiteral("CMDIMPORT"), QStringLiteral("Import-Funktion")))
        match = 3;
    // Import alone stays 3, export alone turns 2 into 4, and both together turn 3 into 5.
    if (check(QStringLiteral("CMDEXPORT"), QStringLiteral("Export-Funktion")))
        match = match == 3 ? 5 : 4;
    return match;
}

int TApplDatabase::LocateFileExt(const QString& Ext) {
    const QString ext = withoutLeadingDot(Ext).trimmed();
    if (ext.isEmpty() || !m_tableAppl->Active())
        return 0;
    // The main extension wins over every further one.
    if (TryLocate(*m_tableAppl, QStringLiteral("FILEEXT"), {ext}))
        return 1;
    try {
        // CheckFileExt judges the current type only, so the table itself walks through the types.
        // Returning from inside the loop leaves it on the matching type, as callers of a locate
        // expect. If several types know the extension, the first in table order wins.
        for (m_tableAppl->First(); !m_tableAppl->Eof(); m_tableAppl->Next()) {
            const int match = CheckFileExt(ext);
            if (match != 0)
                return match;
        }
    } catch (const EAbort&) {
    } catch (const Exception& error) {
        qWarning().noquote() << "TApplDatabase.LocateFileExt:" << error.message();
    }
    return 0;
}

// Grades like CheckFileExt, but for a type given by name and without moving any table. A filled
// command column is enough here; whether the command exists in APPLCMD is not asked.
int TApplDatabase::CheckApplFileExt(const QString& ApplName, const QString& Ext) {
    const QString ext = withoutLeadingDot(Ext);
    if (ext.isEmpty() || !IsConnected())
        return 0;
    // When the type is the current one, its main extension is at hand and saves the queries.
    if (m_tableAppl->Active() && !m_tableAppl->IsEmpty() && GetApplName() == ApplName &&
        ext.compare(currentText(*m_tableAppl, QStringLiteral("FILEEXT")), Qt::CaseInsensitive) == 0)
        return 1;
    try {
        DbConnection& db = *Connection();
        QSqlQuery appl =
            db.exec(QStringLiteral("SELECT FILEEXT FROM APPL WHERE APPLNAME = ?"), {ApplName});
        if (!appl.next())
            return 0;
        if (ext.compare(appl.value(0).toString(), Qt::CaseInsensitive) == 0)
            return 1;
        QSqlQuery further = db.exec(QStringLiteral("SELECT CMDIMPORT, CMDEXPORT FROM FILEEXT "
                                                   "WHERE FILEEXT = ? AND APPLNAME = ?"),
                                    {ext, ApplName});
        if (!further.next())
            return 0;
        // With only CMDEXPORT filled the match goes from 2 to 4, with both columns filled from 3
        // to 5.
        int match = further.value(0).toString().isEmpty() ? 2 : 3;
        if (!further.value(1).toString().isEmpty())
            match = match == 3 ? 5 : 4;
        return match;
    } catch (const Exception& error) {
        qWarning().noquote() << "TApplDatabase.CheckApplFileExt:" << error.message();
        return 0;
    }
}

QString TApplDatabase::GetApplNameOfFileExt(const QString& Ext) {
    const QString ext = withoutLeadingDot(Ext.trimmed());
    if (ext.isEmpty() || !IsConnected())
        return {};
    try {
        // APPL is asked first, so a type with this main extension wins over one that lists it as a
        // further extension.
        for (const QString& table : {QStringLiteral("APPL"), QStringLiteral("FILEEXT")}) {
            QSqlQuery query = Connection()->exec(
                QStringLiteral("SELECT APPLNAME FROM %1 WHERE FILEEXT = ?").arg(table), {ext});
            if (query.next())
                return query.value(0).toString();
        }
    } catch (const Exception& error) {
        qWarning().noquote() << "TApplDatabase.GetApplNameOfFileExt:" << error.message();
    }
    return {};
}

QStringList TApplDatabase::GetApplNamesOfFileExts(const QString& Exts) {
    QString list = Exts;
    // The list comes in the form ".bmp.jpg.". Without its outer dots the split gives "bmp" and
    // "jpg" and no empty parts.
    if (list.startsWith(QLatin1Char('.')))
        list.remove(0, 1);
    if (list.endsWith(QLatin1Char('.')))
        list.chop(1);
    QStringList names;
    if (list.isEmpty() || !IsConnected())
        return names;
    // The extensions come from file names: they are bound, never put into the text.
    const QStringList exts = list.split(QLatin1Char('.'));
    QVariantList values;
    for (const QString& ext : exts)
        values << ext;
    QStringList marks;
    // One mark for each extension, so marks and bound values match in number: two extensions give
    // "FILEEXT IN (?,?)".
    marks.fill(QStringLiteral("?"), exts.size());
    const QString condition = exts.size() > 1
                                  ? QStringLiteral("FILEEXT IN (") + marks.join(u',') + u')'
                                  : QStringLiteral("FILEEXT = ?");
    // Types found by main extension come first. The two results are simply joined, so a type that
    // matches in both tables can appear twice.
    names << applNamesWhere(QStringLiteral("APPL"), condition, values);
    names << applNamesWhere(QStringLiteral("FILEEXT"), condition, values);
    return names;
}

void TApplDatabase::GetFileExtApplList(QStringList& List) {
    if (!IsConnected())
        return;
    // The order matters: setNameValue replaces earlier entries, so with APPL read last the type
    // with the main extension wins. If FILEEXT gave ".jpg=A" and APPL has B for jpg, the list ends
    // with ".jpg=B".
    for (const QString& table : {QStringLiteral("FILEEXT"), QStringLiteral("APPL")}) {
        QSqlQuery query =
            Connection()->exec(QStringLiteral("SELECT FILEEXT, APPLNAME FROM %1").arg(table));
        while (query.next()) {
            const QString ext = query.value(0).toString();
            // A row without an extension would leave an entry for a bare dot.
            if (!ext.isEmpty())
                setNameValue(List, QLatin1Char('.') + ext, query.value(1).toString());
        }
    }
}

// Adds a further extension to the type. False means an empty extension only; a failed insert
// throws, unlike SaveApplCmd, which logs and returns false.
bool TApplDatabase::AddFileExt(const QString& Ext, const QString& FilterName,
                               const QString& ApplName) {
    if (Ext.isEmpty())
        return false;
    const QString ext = withoutLeadingDot(Ext);
    VxDataSet& exts = *m_tableFileExt;
    exts.Append();
    try {
        exts.FieldByName(kApplName).SetAsString(ApplName);
        exts.FieldByName(QStringLiteral("FILEEXT")).SetAsString(ext);
        exts.FieldByName(QStringLiteral("DLGFILTERNAME"))
            .SetAsString(FilterName.isEmpty() ? DefaultFileExtFilterName(ext) : FilterName);
        exts.Post();
    } catch (...) {
        // Ends the insert before the error goes on, so that the table is not left with an
        // unfinished row.
        exts.Cancel();
        throw;
    }
    return true;
}

// ---- File-dialog filters

QString TApplDatabase::GetOpenDialogFilter() const {
    // Offers the main extension only; the further ones are left to GetApplFileFilter.
    const QString ext = currentText(*m_tableAppl, QStringLiteral("FILEEXT"));
    return filterPair(GetApplName(), ext);
}

// Builds a filter whose first entry fits the file's own extension, followed by the formats the
// type can export. The first description is the type's name for its main extension, else the
// filter name of the matching FILEEXT row, else a default made from the extension.
QString TApplDatabase::GetSaveDialogFilter(const QString& FileName) {
    const QString ext = withoutLeadingDot(extensionOfPath(nativeFormOf(FileName)));
    const QString applName = GetApplName();
    QString description;
    if (ext.compare(currentText(*m_tableAppl, QStringLiteral("FILEEXT")), Qt::CaseInsensitive) == 0)
        description = applName;
    QString exports;
    if (IsConnected()) {
        QSqlQuery query = Connection()->exec(
            QStringLiteral(
                "SELECT FILEEXT, CMDEXPORT, DLGFILTERNAME FROM FILEEXT WHERE APPLNAME = ?"),
            {applName});
        // One pass serves both purposes: it finds the missing description and collects each row
        // that has an export command.
        while (query.next()) {
            const QString rowExt = query.value(0).toString();
            const QString filterName = query.value(2).toString();
            if (description.isEmpty() && rowExt.compare(ext, Qt::CaseInsensitive) == 0)
                description = filterName;
            if (!query.value(1).toString().isEmpty())
                exports += QLatin1Char('|') + filterPair(filterName, rowExt);
        }
    }
    if (description.isEmpty())
        description = DefaultFileExtFilterName(ext);
    return filterPair(description, ext) + exports;
}

// Has two forms. With names it gives dialog entries such as "A (*.doc)|*.doc|B (*.rtf)|*.rtf",
// without names the bare masks "*.doc;*.rtf". An unknown type or a missing connection gives the
// entry for all files, or an empty text without names.
QString TApplDatabase::GetApplFileFilter(const QString& ApplName, bool WithNames) {
    if (!IsConnected())
        return WithNames ? QStringLiteral("Alle Dateien (*.*)|*.*") : QString();
    DbConnection& db = *Connection();
    QSqlQuery appl =
        db.exec(QStringLiteral("SELECT FILEEXT FROM APPL WHERE APPLNAME = ?"), {ApplName});
    if (!appl.next())
        return WithNames ? QStringLiteral("Alle Dateien (*.*)|*.*") : QString();
    const QString mainExt = appl.value(0).toString();
    QString filter;
    if (!mainExt.isEmpty())
        filter = WithNames ? filterPair(ApplName, mainExt) : QStringLiteral("*.") + mainExt;
    QSqlQuery further =
        db.exec(QStringLiteral("SELECT FILEEXT, DLGFILTERNAME FROM FILEEXT WHERE APPLNAME = ?"),
                {ApplName});
    while (further.next()) {
        const QString ext = further.value(0).toString();
        if (WithNames)
            filter += QLatin1Char('|') + filterPair(further.value(1).toString(), ext);
        else
            filter += QStringLiteral(";*.") + ext;
    }
    // When the type has no main extension, the first further one brings its separator along:
    // ";*.rtf" becomes "*.rtf".
    if (filter.startsWith(QLatin1Char('|')) || filter.startsWith(QLatin1Char(';')))
        filter.remove(0, 1);
    return filter;
}

// ---- Handlers of APPLCMD and FILEEXT

void TApplDatabase::tableApplCmdAfterInsert(VxDataSet& DataSet) {
    // Defaults for a new command row. SaveApplCmd overwrites most of them but sets neither
    // CHANGEDIR nor SWSHOW, so for its new rows these defaults are what ExecuteDefaultCmd later
    // reads. The type must be current already, as its kind decides the window size.
    const TDocClassType kind = GetDocClassType();
    DataSet.FieldByName(QStringLiteral("CHANGEDIR")).SetAsBoolean(false);
    DataSet.FieldByName(QStringLiteral("VISIBLE")).SetAsBoolean(true);
    DataSet.FieldByName(QStringLiteral("SWSHOW"))
        .SetAsInteger(kind == dctFile || kind == dctWeb ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    DataSet.FieldByName(QStringLiteral("DEFAULTCMD")).SetAsBoolean(true);
    DataSet.FieldByName(QStringLiteral("TERMWAIT")).SetAsBoolean(false);
    DataSet.FieldByName(QStringLiteral("EXECMACRO")).SetAsBoolean(false);
    DataSet.FieldByName(QStringLiteral("FILEASPARAM")).SetAsBoolean(true);
}

void TApplDatabase::tableApplCmdBeforePost(VxDataSet& DataSet) {
    const QString cmdName = DataSet.FieldByName(kCmdName).AsString();
    // The name is half of the key by which commands are found, so a row without it is refused.
    // Abort raises the EAbort that SaveApplCmd takes as already reported.
    if (cmdName.isEmpty()) {
        ReportError(QStringLiteral("Geben Sie bitte eine Bezeichnung für den Befehl ein."));
        Abort();
    }
    // A command without a caption shows its name.
    VxField& caption = DataSet.FieldByName(QStringLiteral("CMDCAPTION"));
    if (caption.AsString().isEmpty())
        caption.SetAsString(cmdName);
}

// VISIBLECMDS and HASEXECEVENT on the APPL row are derived from the commands, so both are worked
// out anew after every post.
void TApplDatabase::tableApplCmdAfterPost(VxDataSet&) {
    UpdateVisibleCmds();
    UpdateHasExecEvent();
}

void TApplDatabase::tableFileExtBeforePost(VxDataSet& DataSet) {
    VxField& ext = DataSet.FieldByName(QStringLiteral("FILEEXT"));
    // Extensions are stored in lower case and without dots, ".PDF" as "pdf". Queries in this unit
    // bind the extension without its leading dot and rely on that form.
    ext.SetAsString(QString(ext.AsString()).remove(QLatin1Char('.')).toLower());
}
