// "&Senden an": the selected documents' files leave the archive, one at a
// time through the save dialog (the type's export command may convert them),
// several into a folder, or all as attachments of a new mail. Internal
// documents are written out as text files first, web documents become
// Internet shortcuts. A document whose state locks "ActDocSendTo" is never
// sent, and every document sent gets a protocol line.

#include "mainwindow/commands/SendToCommands.h"

#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "foundation/files/ExtensionLists.h"
#include "foundation/files/FileNameChecks.h"
#include "foundation/files/ShellFileOps.h"
#include "foundation/files/UniqueNames.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/VxMessages.h"
#include "foundation/settings/Configuration.h"
#include "foundation/shell/SpecialFolders.h"
#include "foundation/web/WebAddresses.h"
#include "mainwindow/actions/ActionRegistry.h"
#include "mainwindow/actions/MainMenus.h"
#include "mainwindow/commands/DocumentActionHelpers.h"
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/documentgrid/DocumentSelection.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "mainwindow/session/ArchiveSession.h"
#include "mainwindow/status/StatusDisplay.h"
#include "platform/core/LegacyText.h"
#include "platform/core/NativePath.h"
#include "platform/core/WindowsErrors.h"
#include "platform/data/VxDataSet.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QWidget>

namespace {

// The locks for folder and mail are tested under this name too, not under the names of their own
// actions.
const QString SendToAction = QStringLiteral("ActDocSendTo");
const QString SaveDialogCaption = QStringLiteral("Dokument senden an");

// A missing field and an empty one look the same to the caller.
QString fieldText(const TVxArchive& archive, const QString& name) {
    const VxField* field = archive.QueryDoc()->FindField(name);
    return field ? field->AsString() : QString();
}

// Reads the record the archive stands on, so LocateDocID must have succeeded first.
bool currentDocumentLocked(const TVxArchive& archive) {
    return TVxArchive::IsActionLocked({SendToAction}, fieldText(archive, QStringLiteral("STATE")));
}

// The kind of the current document's type; none when the type is unknown.
TDocClassType typeKindOfCurrentDocument(TApplDatabase& types) {
    // The type record has to be located before its kind is read; otherwise the answer would belong
    // to whichever type was current before.
    return types.LocateCurrDocAppl() ? types.GetDocClassType() : dctUnknown;
}

// Text cleaned to a file name without extension; the DOCID when nothing is left.
QString documentFileName(const QString& text, int docID) {
    // Trimming comes before the test, so a name of blanks alone also falls back to the DOCID:
    // document 4711 becomes "4711".
    const QString name = RemoveInvalidFileNameChars(text, true).trimmed();
    return name.isEmpty() ? QString::number(docID) : name;
}

// A new empty file of that name in the program's temporary folder, numbered
// when the name is taken there, so that two documents of one name stay two
// files; empty (logged) when none can be made.
QString newTempFile(const QString& name) {
    const QString folder = ProgramTempFolder();
    // The name is appended directly, so the folder text has to end with a separator. Without a
    // folder nothing is created, and the empty result leads to the log entry below.
    const QString file = folder.isEmpty() ? QString() : CreateUniqueFile(folder + name);
    if (file.isEmpty())
        WriteErrorLog(
            QStringLiteral("In \"%1\" konnte nicht geschrieben werden.").arg(folder + name));
    return file;
}

// Goes to the log instead of a dialog, so a long selection is not interrupted for each such
// document; the callers then go on with the next one.
void logInternalDocumentSkipped(int docID) {
    WriteErrorLog(QStringLiteral("Senden an: das interne Dokument %1 wurde übersprungen, der "
                                 "Export interner Dokumente ist nicht verfügbar.")
                      .arg(docID));
}

// The current internal document's text in a new file of the temporary
// folder named by [Document] DefaultFileName + ".txt"; empty when nothing was
// written.
QString exportInternalTextFile(TDModul& dm) {
    // Works on the record the archive stands on; the caller must have located the document.
    TVxArchive& archive = *dm.DocArchive();
    const int docID = archive.CurrentDocID();
    const QString name = documentFileName(
        dm.DocTypes().ConvertCmdString(ConfigurationInForce()->DefaultFileName), docID);
    const QString file = newTempFile(name + QStringLiteral(".txt"));
    if (file.isEmpty())
        return {};
    // The file already exists, empty, at this point. The guard removes it when the export fails or
    // throws, and is dismissed once the text has been written.
    auto removeFile = qScopeGuard([&file] { QFile::remove(file); });
    // The blobs must be selected for this DOCID before QueryDocBlobs is handed to the exporter.
    archive.SelectDocBlobs(docID);
    if (!dm.RecordEntry().ExportInternalText(*archive.QueryDoc(), *archive.QueryDocBlobs(), file))
        return {};
    removeFile.dismiss();
    return file;
}

// An Internet shortcut to Url in a new file of the temporary folder; empty
// when it could not be written.
QString writeUrlTempFile(const QString& name, const QString& url) {
    const QString file = newTempFile(name + QStringLiteral(".url"));
    // Covers two outcomes at once: an empty name when no file could be made, which newTempFile has
    // already logged, and the finished file.
    if (file.isEmpty() || WriteUrlFile(file, url))
        return file;
    // The file was created before writing, so a failed write would leave a useless one behind.
    QFile::remove(file);
    WriteErrorLog(QStringLiteral("In \"%1\" konnte nicht geschrieben werden.").arg(file));
    return {};
}

// Both names lead to one file (also through links). Names that differ only in
// letter case are different files here.
bool isSameFile(const QString& source, const QString& target) {
    // canonicalFilePath is empty for a path that does not exist. A new target is therefore never
    // the same file; without the test, two missing files would compare equal.
    const QString canonicalTarget = QFileInfo(target).canonicalFilePath();
    return !canonicalTarget.isEmpty() && canonicalTarget == QFileInfo(source).canonicalFilePath();
}

// The beginning of a mail: the lines of "sendmail.txt" in the common files
// folder, else the two built-in lines.
QStringList mailIntroduction() {
    QFile file(
        toNativePath(ConfigurationInForce()->CommonFilesPath + QStringLiteral("sendmail.txt")));
    // The built-in lines replace a file that cannot be opened, not an empty one: empty text ends
    // as an empty list, and the mail starts with the document lines.
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("Sehr geehrte Damen und Herren,"),
                QStringLiteral("mit dieser Mail erhalten Sie folgende Dokumente:")};
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = decodeLegacyText(file.readAll()).text.split(lineBreak);
    // A final line break leaves an empty last element: "A", CR LF, "B", CR LF splits into "A", "B"
    // and "". One such element is dropped; further blank lines at the end are kept as spacing.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

// ---- The actions

SendToCommands::SendToCommands(QWidget& Window, ArchiveSession& Session, ActionRegistry& Actions,
                               StatusDisplay& Status, DocumentSelection& Selection)
    : QObject(&Window)
    , m_window(Window)
    , m_dm(Session.DataModule())
    , m_actions(Actions)
    , m_status(Status)
    , m_selection(Selection) {
    // The window is the QObject parent and deletes this object with itself. The other references
    // are kept, not copied, and must stay valid as long as the actions can run.
    setObjectName(QStringLiteral("SendToCommands"));
}

void SendToCommands::CreateActions(MainMenus& Menus) {
    // Both mail actions share this handler, so they behave alike and differ in their names and
    // captions.
    const auto mail = [this](QObject*) { ActDocSendToEMailExecute(); };
    QAction* eMail = m_actions.Add("ActDocSendToEMail", "Senden an EMail-Empfänger", mail);
    QAction* newMail = m_actions.Add("ActDocSendToEMailNewDoc", "Mit neue EMail senden", mail);
    QAction* disk = m_actions.Add("ActDocSendToDisk", "Senden an Diskette (&A)",
                                  [this](QObject*) { ActDocSendToDiskExecute(); });
    QAction* other = m_actions.Add("ActDocSendTo", "&Senden an andere...",
                                   [this](QObject*) { ActDocSendToExecute(); });
    other->setToolTip(QStringLiteral("Senden an"));
    other->setStatusTip(QStringLiteral("Dokumentdatei kopieren"));
    // There is no drive A: here.
    m_actions.List().SetVisible(disk, false);

    QMenu* document = Menus.Menu(QStringLiteral("&Dokument"));
    auto* sendToMenu = new QMenu(QStringLiteral("&Senden an"), document);
    sendToMenu->setObjectName(QStringLiteral("MDocSendTo"));
    sendToMenu->addActions({eMail, newMail});
    sendToMenu->addSeparator();
    sendToMenu->addActions({disk, other});
    // The submenu goes in front of this action if it is already in the document menu. If it is not
    // registered or not placed there yet, the null pointer makes insertMenu append at the end, so
    // the order in which menus are built decides the position.
    QAction* before = m_actions.Action(QStringLiteral("ActDocEditDB"));
    document->insertMenu(before && document->actions().contains(before) ? before : nullptr,
                         sendToMenu);

    // The rules are stored and evaluated later, so they capture this object and ask for the
    // selection at that time.
    const auto selected = [this] { return m_selection.HasSelectedDocuments(); };
    for (const char* name : {"ActDocSendTo", "ActDocSendToDisk"})
        m_actions.SetUpdateRule(QLatin1String(name), selected);
    // Mail needs the send-mail dialog as well.
    const auto withMail = [this] {
        return m_selection.HasSelectedDocuments() && m_dm.Capture().HasSendMail();
    };
    m_actions.SetUpdateRule(QStringLiteral("ActDocSendToEMail"), withMail);
    m_actions.SetUpdateRule(QStringLiteral("ActDocSendToEMailNewDoc"), withMail);
}

void SendToCommands::ActDocSendToExecute() {
    // A refusal ends the command before any document is located or any dialog opens.
    if (!m_dm.DocArchive()->QueryDocBrowseMode(pcmPost))
        return;
    // A count of exactly one leads to the save dialog, where name and format can be chosen; any
    // other count goes to the folder dialog.
    if (m_selection.Count() == 1)
        SendDocumentsOneByOne();
    else
        SendDocumentsToFolder(QString());
}

void SendToCommands::ActDocSendToDiskExecute() {
    if (!m_dm.DocArchive()->QueryDocBrowseMode(pcmPost))
        return;
    // Even a single document goes through the folder dialog here; the empty name is what makes
    // SendDocumentsToFolder ask.
    SendDocumentsToFolder(QString());
}

// The selection as DOCIDs, read once: protocol lines and exports must not
// change what is sent.
QList<int> SendToCommands::documentsToSend() {
    // The focused row is selected before the DOCIDs are read, so that it can be part of the list.
    m_selection.SelectFocusedRow();
    return withoutAdjacentDuplicates(m_selection.DocIDs());
}

// ---- One document at a time

void SendToCommands::SendDocumentsOneByOne() {
    TVxArchive& archive = *m_dm.DocArchive();
    TApplDatabase& types = *m_dm.ApplDatabase();
    DocTypeServices& docTypes = m_dm.DocTypes();
    // Each document is handled on its own: a cancelled dialog or a failed copy skips to the next
    // one, and documents already copied stay copied.
    for (const int docID : documentsToSend()) {
        // A DOCID that can no longer be found is passed over without a message.
        if (!archive.LocateDocID(docID))
            continue;
        if (currentDocumentLocked(archive)) {
            MessageDlg(QStringLiteral("Das Dokument ist gesperrt und darf nicht kopiert werden."),
                       mtWarning, mbOK);
            continue;
        }
        const TDocClassType kind = archive.GetCurrDocType();
        // No message either: without a known type it is not clear how the document would have to
        // be exported.
        if (kind == dctUnknown)
            continue;
        if (kind == dctIntern) {
            RecordEntryServices& editor = m_dm.RecordEntry();
            if (!editor.HasInternalTextExport()) {
                logInternalDocumentSkipped(docID);
                continue;
            }
            archive.SelectDocBlobs(docID);
            // The empty name leaves the target to the exporter, whereas exportInternalTextFile
            // passes a finished path. The protocol line depends on its success.
            if (editor.ExportInternalText(*archive.QueryDoc(), *archive.QueryDocBlobs(), QString()))
                archive.WriteProtocol(docID, QStringLiteral("Als Datei gespeichert (Senden an)"));
            continue;
        }
        // The converted path serves the file branch and the not-found message. The shortcut branch
        // takes the archive's own text instead, since a web address is not a path.
        const QString fileName = toNativePath(archive.CurrentFileName());
        FileRequest request;
        request.mode = FileRequest::SaveFile;
        request.caption = SaveDialogCaption;
        request.confirmOverwrite = true;
        if (archive.CurrentFileExists()) {
            const QFileInfo file(fileName);
            // Moves the type table to this document's type, which the dialog filter below is taken
            // from. GetCurrDocType above ran on the archive and not on this table.
            types.LocateCurrDocAppl();
            request.directory = file.absolutePath();
            // Name and extension are proposed separately: "plan.v2.dwg" gives "plan.v2" with the
            // suffix "dwg".
            request.fileName = file.completeBaseName();
            request.defaultSuffix = file.suffix();
            request.filter = QtDialogFilter(types.GetSaveDialogFilter(fileName));
            const QStringList chosen = userInterface().askForFiles(request);
            if (chosen.isEmpty())
                continue;
            m_window.update();
            const QString target = chosen.first();
            // Set before ExportFile runs, so that the destination is already known when the type's
            // export command needs it.
            docTypes.SetMacroDest(target);
            // Must be tested before the export, which would otherwise use one file as source and
            // target at the same time. The dialog's overwrite question does not cover this,
            // because the user may confirm it.
            if (isSameFile(fileName, target)) {
                MessageDlg(QStringLiteral("Quell- und Zieldatei sind gleich."), mtError, mbOK);
                continue;
            }
            if (!docTypes.ExportFile(fileName, target)) {
                // Shows the system's last error, so no other call should be placed between the
                // failed export and this one.
                ShowLastErrorMessage();
                continue;
            }
            archive.WriteProtocol(docID, QStringLiteral("Datei nach ") + target +
                                             QStringLiteral(" kopiert"));
        } else if (archive.CurrentFileIsURL()) {
            request.directory = GetSpecialFolder(CSIDL_PERSONAL);
            request.fileName =
                RemoveInvalidFileNameChars(fieldText(archive, QStringLiteral("NAME")), true);
            request.defaultSuffix = QStringLiteral("url");
            request.filter = QtDialogFilter(QStringLiteral("Internetverknüpfung (*.url)|*.url"));
            const QStringList chosen = userInterface().askForFiles(request);
            if (chosen.isEmpty())
                continue;
            const QString target = chosen.first();
            docTypes.SetMacroDest(target);
            if (!WriteUrlFile(target, archive.CurrentFileName()))
                ReportError(
                    QStringLiteral("In \"%1\" konnte nicht geschrieben werden.").arg(target));
        } else {
            // Reached when the document has neither an existing file nor a web address.
            ShowFileNotFound(fileName);
        }
    }
}

// ---- Several documents into a folder

void SendToCommands::SendDocumentsToFolder(const QString& Folder) {
    QString folder = Folder;
    // An empty folder means that the user is asked; cancelling that dialog ends the command before
    // anything is prepared.
    if (folder.isEmpty()) {
        folder =
            BrowseForFolder(CSIDL_DESKTOP, QString(), QStringLiteral("Zielverzeichnis wählen"));
        if (folder.isEmpty())
            return;
        m_dm.DocTypes().SetMacroDest(folder);
    }
    TVxArchive& archive = *m_dm.DocArchive();
    TApplDatabase& types = *m_dm.ApplDatabase();
    const QList<int> docIDs = documentsToSend();
    // Both live outside the inner block because the summary after it still needs them.
    int locked = 0;
    QStringList missing;
    {
        QStringList files;
        QStringList tempFiles;
        // Written once the files arrived: a line must not claim a copy that
        // was cancelled or failed.
        QList<QPair<int, QString>> protocol;
        m_status.SetWaitCursor(true);
        // Runs on every way out of the block, exceptions included. The temporary files must live
        // until the copy has returned, and they are gone and the cursor is restored before the
        // summary dialog opens.
        const auto restore = qScopeGuard([&] {
            m_status.SetWaitCursor(false);
            for (const QString& file : std::as_const(tempFiles))
                QFile::remove(file);
        });
        // Completes the protocol texts: with "Datei" and the folder D:\Ziel the line reads: Datei
        // nach "D:\Ziel" kopiert.
        const QString into = QStringLiteral(" nach \"") + folder + QStringLiteral("\" kopiert");
        try {
            // This loop just collects; nothing reaches the target folder until the single copy
            // call below. Locked and missing documents are counted or noted instead of reported
            // one by one.
            for (const int docID : docIDs) {
                if (!archive.LocateDocID(docID))
                    continue;
                if (currentDocumentLocked(archive)) {
                    ++locked;
                    continue;
                }
                const TDocClassType kind = typeKindOfCurrentDocument(types);
                if (kind == dctUnknown)
                    continue;
                if (kind == dctIntern) {
                    if (!m_dm.RecordEntry().HasInternalTextExport()) {
                        logInternalDocumentSkipped(docID);
                        continue;
                    }
                    const QString file = exportInternalTextFile(m_dm);
                    if (file.isEmpty())
                        continue;
                    files << file;
                    // Listed in both places: as a source for the copy and for removal afterwards.
                    tempFiles << file;
                    protocol.append({docID, QStringLiteral("Als Datei") + into});
                    continue;
                }
                const QString fileName = toNativePath(archive.CurrentFileName());
                if (archive.CurrentFileExists()) {
                    // The archive's own file must not get into tempFiles, or the guard would
                    // delete the original.
                    files << fileName;
                    protocol.append({docID, QStringLiteral("Datei") + into});
                } else if (archive.CurrentFileIsURL()) {
                    // The shortcut needs a real file to be copied like the others. Two web
                    // documents of one name get separate files through newTempFile.
                    const QString file = writeUrlTempFile(
                        documentFileName(fieldText(archive, QStringLiteral("NAME")), docID),
                        archive.CurrentFileName());
                    if (file.isEmpty())
                        continue;
                    files << file;
                    tempFiles << file;
                    protocol.append({docID, QStringLiteral("Als Internetverknüpfung") + into});
                } else {
                    missing << fileName;
                }
            }
            if (!files.isEmpty()) {
                // All files go in one call with one result, so the protocol lines are written for
                // all collected documents or for none.
                if (ShellCopyDocFiles(files, folder)) {
                    for (const auto& [docID, text] : std::as_const(protocol))
                        archive.WriteProtocol(docID, text);
                } else if (GetLastError() != ERROR_CANCELLED) {
                    // A cancelled copy is the user's own wish and gets no message. The error code
                    // is read directly after the copy, before another call can change it.
                    ShowLastErrorMessage();
                }
            }
        } catch (const EAbort&) {
            // Stopped and reported by whoever aborted.
        } catch (const Exception& error) {
            ReportError(error.message());
        }
    }
    // Up to two paragraphs in one dialog. With two locked documents and no missing files it shows
    // just the first, beginning with "2 Dokument(e)"; with neither there is no dialog.
    QStringList parts;
    if (locked > 0)
        parts << QString::number(locked) +
                     QStringLiteral(" Dokument(e) sind gesperrt und wurden nicht kopiert.");
    if (!missing.isEmpty())
        parts << QStringLiteral("Folgende Dokumentdateien wurden nicht gefunden und konnten "
                                "daher nicht kopiert werden:\n") +
                     missing.join(QLatin1Char('\n'));
    if (!parts.isEmpty())
        MessageDlg(parts.join(QStringLiteral("\n\n")), mtWarning, mbOK);
}

// ---- By mail

void SendToCommands::ActDocSendToEMailExecute() {
    TVxArchive& archive = *m_dm.DocArchive();
    if (!archive.QueryDocBrowseMode(pcmPost))
        return;
    TApplDatabase& types = *m_dm.ApplDatabase();
    // Problems are gathered here and shown once, before the mail dialog, so the user can decide
    // knowing all of them.
    QStringList messages;
    QStringList attachments;
    QStringList documentLines;
    QList<int> attached;
    for (const int docID : documentsToSend()) {
        if (!archive.LocateDocID(docID))
            continue;
        const QString name = fieldText(archive, QStringLiteral("NAME"));
        if (currentDocumentLocked(archive)) {
            messages << QStringLiteral("Das Dokument \"") + name +
                            QStringLiteral("\" ist gesperrt und darf nicht kopiert werden.");
            continue;
        }
        QString file;
        // Files and internal documents can be attached. Other kinds, web documents and unknown
        // types among them, are left out without a message.
        switch (typeKindOfCurrentDocument(types)) {
        case dctFile:
            file = toNativePath(archive.CurrentFileName());
            break;
        case dctIntern:
            // The mail program reads the text file later: it stays.
            if (!m_dm.RecordEntry().HasInternalTextExport()) {
                logInternalDocumentSkipped(docID);
                continue;
            }
            file = exportInternalTextFile(m_dm);
            if (file.isEmpty())
                continue;
            break;
        default:
            continue;
        }
        // Checked for both kinds, so that the mail is not offered an attachment that does not
        // exist.
        if (!QFileInfo(file).isFile()) {
            messages << QStringLiteral("Datei nicht gefunden: ") + file;
            continue;
        }
        // The three lists grow together after the last check, so the attachments, the lines in the
        // text and the later protocol name the same documents.
        attachments << file;
        // With project "Nord", name "Grundriss" and file plan.pdf the line reads: -Projekt Nord,
        // Dokument Grundriss (plan.pdf), with a blank in front.
        documentLines << QStringLiteral(" -Projekt ") +
                             fieldText(archive, QStringLiteral("PROJECT")) +
                             QStringLiteral(", Dokument ") + name + QStringLiteral(" (") +
                             QFileInfo(file).fileName() + QLatin1Char(')');
        attached << docID;
    }
    // Without messages the question is skipped. Any answer but yes, closing the dialog included,
    // ends the command before the mail dialog and before any protocol line.
    if (!messages.isEmpty() &&
        MessageDlg(QStringLiteral("Meldungen:\n") + messages.join(QLatin1Char('\n')) +
                       QStringLiteral("\nMöchten Sie fortfahren?"),
                   mtConfirmation, mbYesNo) != mrYes)
        return;
    // The introduction comes first, then one line per attachment. A false result returns here, so
    // the protocol stays without an entry for a mail that was not sent.
    if (!m_dm.Capture().ShowSendMailDialog(attachments, mailIntroduction() + documentLines,
                                           QStringLiteral("Dokumente")))
        return;
    // Only what went with the mail is recorded as sent.
    for (const int docID : std::as_const(attached))
        archive.WriteProtocol(docID, QStringLiteral("Datei per EMail gesendet"));
}
