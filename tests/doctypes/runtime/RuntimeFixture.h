#pragma once

#include "ArchiveFixture.h"
#include "doctypes/macros/MacroCommandNames.h"
#include "doctypes/macros/MacroEngine.h"
#include "doctypes/runtime/DocumentViews.h"
#include "doctypes/runtime/VxApplication.h"
#include "foundation/program/AppExec.h"

#include <QList>
#include <QSqlQuery>
#include <QStringList>

#include <memory>

namespace vxtest {

// What the runtime asked of the desktop shell.
struct ShellCall {
    QString verb;
    QString file;
    QString params;
    int showCmd = -1;
    bool showError = false;
};

// A process starter as the runtime handed it over.
struct ProgramStart {
    QString exeName;
    QStringList params;
    TAppExecWindowState windowState = wsNormal;
    bool wait = false;
    bool changeDir = false;
    QString exePath;
};

// The preview window and the internal text editor, recorded.
class RecordingViews : public DocumentViews {
public:
    struct Call {
        QString what; // "show", "close", "text"
        VxDataSet* dataSet = nullptr;
        QString cmdName;
        bool readOnly = false;
    };
    QList<Call> calls;
    void ShowPreviewWindow(VxDataSet& DataSet) override {
        calls.append({QStringLiteral("show"), &DataSet, {}, false});
    }
    void ClosePreview(VxDataSet& DataSet) override {
        calls.append({QStringLiteral("close"), &DataSet, {}, false});
    }
    void ExecuteInternalTextCommand(VxDataSet& Doc, VxDataSet&, const QString& CmdName,
                                    bool ReadOnly) override {
        calls.append({QStringLiteral("text"), &Doc, CmdName, ReadOnly});
    }
};

// One APPLCMD row; the defaults are those of a new command row.
struct CommandRow {
    bool defaultCmd = true;
    bool execMacro = false;
    QString macro; // VXMACRO, lines joined by "\r\n"
    QString applExe;
    bool fileAsParam = true;
    QString params;
    bool termWait = false;
    int swShow = 3;
    bool changeDir = false;
    QString execEvent;
};

// The world of the runtime tests: an archive and a type database on the test
// engine (ArchiveFixture), a macro engine of the test's own with every
// command family, and the runtime with a recording shell, a recording process
// starter and recording views. The macro monitor's lines are kept.
// A test class derives from it beside QObject; initTestCase calls
// openDatabase(), init setUpRuntime() and cleanup tearDownRuntime().
class RuntimeFixture : public ArchiveFixture {
protected:
    std::unique_ptr<TVxArchive> m_archive;
    std::unique_ptr<MacroEngine> m_engine;
    std::unique_ptr<TVxApplication> m_app;
    RecordingViews m_views;
    QList<ShellCall> m_shellCalls;
    QList<ProgramStart> m_starts;
    bool m_shellAnswer = true;  // what the recording shell answers
    bool m_runPrograms = false; // the recording starter also starts them
    QStringList m_monitor;

    void setUpRuntime() {
        prepareArchive();
        m_config->Protocol = true;
        m_archive = std::make_unique<TVxArchive>();
        openOn(*m_archive);
        m_engine = std::make_unique<MacroEngine>();
        RegisterMacroCommandFamilies(*m_engine);
        m_engine->Databases = {m_archive.get(), m_types.get()};
        m_engine->MonitorSink = [this](const QString& line) { m_monitor.append(line); };
        m_app = std::make_unique<TVxApplication>(m_types.get(), m_archive.get(), *m_engine);
        m_app->ShellExecute = [this](const QString& verb, const QString& file,
                                     const QString& params, int showCmd, bool showError) {
            m_shellCalls.append({verb, file, params, showCmd, showError});
            return m_shellAnswer;
        };
        m_app->StartProgram = [this](TAppExec& exec) {
            m_starts.append({exec.ExeName, exec.ExeParams, exec.WindowState, exec.Wait,
                             exec.ChangeDir, exec.ExePath()});
            if (m_runPrograms)
                exec.Execute();
        };
        setDocumentViews(&m_views);
        SetCurrApplication(m_app.get());
        program().DocumentOpened = false;
        program().DeveloperModeActive = false;
        QFile::remove(ErrorLogFile()); // what opening the archive logged
    }
    void tearDownRuntime() {
        SetCurrApplication(nullptr);
        setDocumentViews(nullptr);
        m_app.reset();
        m_engine.reset();
        m_archive.reset();
        m_types.reset();
        m_views.calls.clear();
        m_shellCalls.clear();
        m_starts.clear();
        m_monitor.clear();
        m_shellAnswer = true;
        m_runPrograms = false;
    }

    // A command of the type written straight into APPLCMD: a new row, or the
    // row of that name (a new type has "new", "open" and "print" already).
    void addCommand(const QString& applName, const QString& cmdName, const CommandRow& row = {}) {
        if (!m_types->LocateApplName(applName))
            qFatal("no type %s", qPrintable(applName));
        VxDataSet& cmd = *m_types->TableApplCmd();
        if (m_types->LocateApplCmd(cmdName))
            cmd.Edit();
        else
            cmd.Append();
        cmd.FieldByName(QStringLiteral("APPLNAME")).SetAsString(applName);
        cmd.FieldByName(QStringLiteral("CMDNAME")).SetAsString(cmdName);
        cmd.FieldByName(QStringLiteral("DEFAULTCMD")).SetAsBoolean(row.defaultCmd);
        cmd.FieldByName(QStringLiteral("EXECMACRO")).SetAsBoolean(row.execMacro);
        cmd.FieldByName(QStringLiteral("VXMACRO")).SetAsString(row.macro);
        cmd.FieldByName(QStringLiteral("APPLEXE")).SetAsString(row.applExe);
        cmd.FieldByName(QStringLiteral("FILEASPARAM")).SetAsBoolean(row.fileAsParam);
        cmd.FieldByName(QStringLiteral("PARAMS")).SetAsString(row.params);
        cmd.FieldByName(QStringLiteral("TERMWAIT")).SetAsBoolean(row.termWait);
        cmd.FieldByName(QStringLiteral("SWSHOW")).SetAsInteger(row.swShow);
        cmd.FieldByName(QStringLiteral("CHANGEDIR")).SetAsBoolean(row.changeDir);
        cmd.FieldByName(QStringLiteral("EXECEVENT")).SetAsString(row.execEvent);
        cmd.Post();
    }
    // A further extension of the type with its import and export commands.
    void addFileExt(const QString& applName, const QString& ext, const QString& importCmd = {},
                    const QString& exportCmd = {}) {
        if (!m_types->LocateApplName(applName) || !m_types->AddFileExt(ext, {}, applName))
            qFatal("cannot add %s to %s", qPrintable(ext), qPrintable(applName));
        VxDataSet& exts = *m_types->TableFileExt();
        exts.Edit();
        exts.FieldByName(QStringLiteral("CMDIMPORT")).SetAsString(importCmd);
        exts.FieldByName(QStringLiteral("CMDEXPORT")).SetAsString(exportCmd);
        exts.Post();
    }
    // Posts a document of the type with that file and makes it current; its DOCID.
    int postDocument(const QString& applName, const QString& fileName,
                     const QString& name = QStringLiteral("Angebot Müller"),
                     const QString& docType = QStringLiteral("D")) {
        VxDataSet& query = *m_archive->QueryDoc();
        query.Append();
        query.FieldByName(QStringLiteral("NAME")).SetAsString(name);
        query.FieldByName(QStringLiteral("APPLNAME")).SetAsString(applName);
        query.FieldByName(QStringLiteral("FILENAME")).SetAsString(fileName);
        query.FieldByName(QStringLiteral("DOCTYPE")).SetAsString(docType);
        query.Post();
        return m_archive->NewDocID();
    }
    // The document's protocol texts in the order written (the tests run on
    // SQLite, whose rowid keeps it).
    QStringList protocol(int docId) {
        QStringList texts;
        QSqlQuery query = m_db->exec(
            QStringLiteral("SELECT PROTOCOL FROM DOCPRTCL WHERE DOCID = ? ORDER BY rowid"),
            {docId});
        while (query.next())
            texts.append(query.value(0).toString());
        return texts;
    }
};

} // namespace vxtest
