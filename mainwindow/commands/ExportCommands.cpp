// The export of the current search and the overview print.

#include "mainwindow/commands/ExportCommands.h"

#include "archive/VxArchive.h"
#include "foundation/files/PathParts.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/ProgramStart.h"
#include "foundation/program/ProgramTexts.h"
#include "mainwindow/actions/ActionRegistry.h"
#include "mainwindow/commands/GridExport.h"
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/session/ArchiveSession.h"
#include "mainwindow/status/StatusDisplay.h"
#include "platform/core/UserInterface.h"
#include "platform/data/VxDataSet.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QStringList>
#include <QTreeView>

#include <iterator>

namespace {

// What an entry of the export dialog writes and what follows the writing.
struct ExportEntry {
    const char16_t* text;
    const char16_t* extension; // added to a chosen name without one
    bool rowset;               // the document query's records, else the grid
    GridExportFormat format;   // the grid writer's format
    bool offerToOpen;          // ask whether to open the file, else inform
};

// The dialog's entries in their order. The binary exchange format has no entry:
// the archive refuses to write it.
const ExportEntry ExportEntries[] = {
    {u"XML-Austauschdaten (*.xml)", u"xml", true, GridExportFormat::Xml, false},
    {u"HTML Datei (*.htm, *.html)", u"htm", false, GridExportFormat::Html, true},
    {u"XML Tabelle (*.xml)", u"xml", false, GridExportFormat::Xml, true},
    {u"Microsoft Excel 4.0 (*.xls)", u"xls", false, GridExportFormat::Excel4, true},
    {u"Text (Tab getrennt) (*.txt)", u"txt", false, GridExportFormat::TabText, true},
    {u"CSV (Semikolongetrennt) (*.csv)", u"csv", false, GridExportFormat::SemicolonText, false},
    {u"CSV (Kommagetrennt) (*.csv)", u"csv", false, GridExportFormat::CommaText, false},
};

constexpr int ExportEntryCount = int(std::size(ExportEntries));

const QString ExportCaption = QStringLiteral("Dokumenttabelle exportieren");
const QString OpenQuestion = QStringLiteral("\rSoll die Datei jetzt geöffnet werden?");
const QString OverviewFileName = QStringLiteral("~vxpexp.html");
const QString ReplaceQuestion =
    QStringLiteral("Die Datei \"%1\" ist bereits vorhanden. Möchten Sie sie ersetzen?");

QString exportFilter() {
    QStringList entries;
    for (const ExportEntry& entry : ExportEntries)
        entries << QString::fromUtf16(entry.text);
    return entries.join(QStringLiteral(";;"));
}

// The dialog always reports its entry; should it not, its first entry holds,
// as it is the one the dialog starts with.
const ExportEntry& exportEntry(int chosen) {
    return ExportEntries[chosen >= 0 && chosen < ExportEntryCount ? chosen : 0];
}

// The file the user chose, with the chosen entry's extension when the name
// has none. The dialog cannot add that extension itself, so the question
// whether to replace a file is asked here, for the completed name; "Nein"
// shows the dialog again. Empty when the user cancelled.
QString chooseExportFile(FileRequest& request) {
    request.confirmOverwrite = false;
    for (;;) {
        const QStringList chosen = userInterface().askForFiles(request);
        if (chosen.isEmpty())
            return {};
        QString fileName = chosen.constFirst();
        if (extensionOfPath(fileName).isEmpty())
            fileName += u'.' + QString::fromUtf16(exportEntry(request.chosenFilter).extension);
        if (!QFileInfo::exists(fileName) ||
            MessageDlg(ReplaceQuestion.arg(fileName), mtConfirmation, mbYesNo) == mrYes)
            return fileName;
        request.fileName = pathWithoutExtension(fileName);
    }
}

void openFile(const QString& fileName) {
    ShellExecuteFile(QStringLiteral("open"), fileName, QString(), SW_SHOWNORMAL, true);
}

} // namespace

ExportCommands::ExportCommands(QWidget& Window, ArchiveSession& Session, ActionRegistry& Actions,
                               StatusDisplay& Status, QTreeView& Grid)
    : QObject(&Window)
    , m_dm(Session.DataModule())
    , m_actions(Actions)
    , m_status(Status)
    , m_grid(Grid) {
    setObjectName(QStringLiteral("ExportCommands"));
}

void ExportCommands::CreateActions() {
    m_actions.Add(QStringLiteral("ActFileDbExport"), QStringLiteral("&Exportieren..."),
                  [this](QObject*) { ActFileDbExportExecute(); });
    m_actions.Add(QStringLiteral("ActFileDbExportHtml"), QStringLiteral("Übersicht &drucken"),
                  [this](QObject*) { ActFileDbExportHtmlExecute(); });
    const auto queryOpen = [this] {
        const VxDataSet* query = m_dm.DocArchive()->QueryDoc();
        return query && query->Active();
    };
    for (const char* name : {"ActFileDbExport", "ActFileDbExportHtml"})
        m_actions.SetUpdateRule(QLatin1String(name), queryOpen);
}

void ExportCommands::ActFileDbExportExecute() {
    TVxArchive& archive = *m_dm.DocArchive();
    if (!archive.QueryDocBrowseMode(pcmPost))
        return;
    if (archive.QueryDoc()->IsEmpty()) {
        MessageDlg(rsCurrentSearchEmpty.toString(), mtInformation, mbOK);
        return;
    }

    FileRequest request;
    request.mode = FileRequest::SaveFile;
    request.caption = ExportCaption;
    request.filter = exportFilter();
    request.directory = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    request.fileName = pathWithoutExtension(m_exportFileName);
    const QString fileName = chooseExportFile(request);
    if (fileName.isEmpty())
        return;
    const ExportEntry& entry = exportEntry(request.chosenFilter);
    m_exportFileName = fileName;

    m_status.SetWaitCursor(true);
    const auto normalCursor = qScopeGuard([this] { m_status.SetWaitCursor(false); });
    archive.DisableTodoPopup();
    const auto resumeReminder = qScopeGuard([&archive] { archive.EnableTodoPopup(); });

    if (entry.rowset) {
        archive.ExportToFile(fileName, true);
    } else {
        fetchAllGridRows(*m_grid.model());
        exportGridModel(*m_grid.model(), m_grid.header(), entry.format, fileName);
    }
    if (!QFileInfo::exists(fileName))
        return;
    const QString done = formatText(rsDataExportedTo, {fileName});
    if (!entry.offerToOpen) {
        MessageDlg(done, mtInformation, mbOK);
        return;
    }
    if (MessageDlg(done + OpenQuestion, mtConfirmation, mbYesNo) == mrYes)
        openFile(fileName);
}

// The user prints the overview from the program that opens it. It lies in the
// user's private temporary folder, which no one else can write to.
void ExportCommands::ActFileDbExportHtmlExecute() {
    const QString folder = ProgramTempFolder();
    if (folder.isEmpty())
        throw EGridExport(QStringLiteral("Der temporäre Ordner \"%1\" kann nicht angelegt werden.")
                              .arg(program().ProgramTempPath.isEmpty()
                                       ? DefaultProgramTempPath()
                                       : program().ProgramTempPath));
    const QString fileName = folder + OverviewFileName;
    fetchAllGridRows(*m_grid.model());
    exportGridModel(*m_grid.model(), m_grid.header(), GridExportFormat::Html, fileName);
    openFile(fileName);
}
