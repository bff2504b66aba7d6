// Deleting documents (with their files and version files into the desktop's
// trash), archiving and recovering them, and the actions on the versions of
// the current document that the record editor's versions tab uses too. The
// rights and the row operations are the archive's; the dialogs come from the
// record entry neighbour, version commands from the document-type runtime.

#include "mainwindow/commands/DeleteCommands.h"

#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "foundation/files/ShellFileOps.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/VxMessages.h"
#include "foundation/settings/Configuration.h"
#include "mainwindow/actions/ActionRegistry.h"
#include "mainwindow/actions/MainMenus.h"
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/documentgrid/DocumentSelection.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "mainwindow/session/ArchiveSession.h"
#include "mainwindow/status/StatusDisplay.h"
#include "mainwindow/ui/WidgetHint.h"
#include "platform/data/VxDataSet.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>
#include <QScopeGuard>
#include <QWidget>

namespace {

// The names tie the parts together: the registry finds the actions by them for the update rules,
// the enabling and the comparison with the sender. A changed name has to change for the record
// editor's versions tab too.
const QString ActDocDelete = QStringLiteral("ActDocDelete");
const QString ActDocArchiveDoc = QStringLiteral("ActDocArchiveDoc");
const QString ActDocRecoverDoc = QStringLiteral("ActDocRecoverDoc");
const QString ActDocVersNew = QStringLiteral("ActDocVersNew");
const QString ActDocVersEditDB = QStringLiteral("ActDocVersEditDB");
const QString ActDocVersOpen = QStringLiteral("ActDocVersOpen");
const QString ActDocVersPreview = QStringLiteral("ActDocVersPreview");
const QString ActDocVersDelete = QStringLiteral("ActDocVersDelete");

// "short|long": the short part is the tool tip, the long one the status text.
// Into the trash; a failure only goes to the error log.
void trashFile(const QString& fileName, bool confirm, QStringList& trashed) {
    // Only files that really went are listed, since ActDocDeleteExecute shows this list to the
    // user after a cancel.
    if (ShellDeleteFile(fileName, confirm))
        trashed << fileName;
    else
        WriteErrorLog(fileName + QStringLiteral(" konnte nicht gelöscht werden."));
}

QString documentName(TVxArchive& archive) {
    const QString name = archive.QueryDoc()->FieldByName(QStringLiteral("NAME")).AsString();
    // A document without a name is asked about by its number, for example "42".
    return name.isEmpty() ? QString::number(archive.CurrentDocID()) : name;
}

// The preview kind of the current document's type; not set while the type
// database is on another type.
TDocPreviewType currentPreviewKind(TDModul& dataModule) {
    TVxArchive& archive = *dataModule.DocArchive();
    TApplDatabase& types = *dataModule.ApplDatabase();
    // dptNotSet means unknown, not "has no preview": UpdateDocVersActions disables the preview for
    // dptNone only. Reading the kind while the type database stands on another type would give
    // that type's kind.
    if (!archive.IsConnected() || !types.IsConnected() || !archive.ApplMatchesCurrDoc())
        return dptNotSet;
    return types.GetDocPreviewType();
}

} // namespace

DeleteCommands::DeleteCommands(QWidget& Window, ArchiveSession& Session, ActionRegistry& Actions,
                               StatusDisplay& Status, DocumentSelection& Selection)
    : QObject(&Window)
    , m_window(Window)
    , m_dm(Session.DataModule())
    , m_actions(Actions)
    , m_status(Status)
    , m_selection(Selection) {
    setObjectName(QStringLiteral("DeleteCommands"));
}

void DeleteCommands::CreateActions(MainMenus& Menus) {
    QMenu* menu = Menus.Menu(QStringLiteral("&Dokument"));
    const auto add = [this](const QString& name, const char* caption, const char* hint,
                            TMainActionList::Handler handler) {
        QAction* action = m_actions.Add(name, QString::fromUtf8(caption), std::move(handler));
        // An empty C string stands for "no hint", and setHint is then not called at all.
        if (*hint)
            setHint(action, QString::fromUtf8(hint));
        return action;
    };
    menu->addAction(add(ActDocDelete, "&Löschen",
                        "Dokument löschen|Löscht den markierten Dokumentdatensatz",
                        [this](QObject*) { ActDocDeleteExecute(); }));
    menu->addAction(add(ActDocArchiveDoc, "Dokument &archivieren...",
                        "Dokument archivieren|Alte Dokumente archivieren",
                        [this](QObject*) { ActDocArchiveDocExecute(); }));
    menu->addAction(add(ActDocRecoverDoc, "&Wiederherstellen...",
                        "Stellt archivierte Dokumente wieder her",
                        [this](QObject*) { ActDocRecoverDocExecute(); }));
    // New version and properties share one handler, which tells them apart by the sender. The
    // sender therefore has to be passed through.
    menu->addAction(add(ActDocVersNew, "Ve&rsion archivieren...",
                        "Archiviert den aktuellen Versionsstand des Dokumentes",
                        [this](QObject* sender) { ActDocVersEditDBExecute(sender); }));
    // The record editor's versions tab shows the others.
    add(ActDocVersEditDB, "E&igenschaften...", "",
        [this](QObject* sender) { ActDocVersEditDBExecute(sender); });
    add(ActDocVersOpen, "Ö&ffnen", "Dokumentversion öffnen",
        [this](QObject*) { ActDocVersOpenExecute(); });
    add(ActDocVersPreview, "&Vorschau", "", [this](QObject*) { ActDocVersPreviewExecute(); });
    add(ActDocVersDelete, "&Löschen", "Dokumentversion löschen",
        [this](QObject*) { ActDocVersDeleteExecute(); });

    // CanDeleteDoc looks at the current record only, so it decides for a single selection. With
    // several selected the action is enabled without asking, and each record is checked when it is
    // deleted.
    m_actions.SetUpdateRule(ActDocDelete, [this] {
        const VxDataSet* query = m_dm.DocArchive()->QueryDoc();
        const int selected = m_selection.Count();
        // (without the delete dialog in this build it stays disabled)
        return query && query->Active() && m_dm.RecordEntry().HasDeleteFileDialog() &&
               (selected > 1 || (selected == 1 && m_dm.DocArchive()->CanDeleteDoc()));
    });
    m_actions.SetUpdateRule(ActDocArchiveDoc, [this] { return ActDocArchiveDocUpdate(); });
    m_actions.SetUpdateRule(ActDocRecoverDoc, [this] { return ActDocRecoverDocUpdate(); });
    // The version actions have no update rule. Their state is set here once and has to be set
    // again by calling this method whenever the versions shown change.
    UpdateDocVersActions();
}

void DeleteCommands::setGridUpdatesEnabled(bool Enabled) {
    // The grid's hook is optional: without one the call does nothing.
    if (SetGridUpdatesEnabled)
        SetGridUpdatesEnabled(Enabled);
}

// admin.ini [Secure] DisallowDeleteFile off, or the administrator level.
bool DeleteCommands::filesMayBeDeleted() const {
    // Without a configuration only the administrator level permits it. The answer covers files
    // alone, not the records.
    const std::shared_ptr<const TConfiguration> config = ConfigurationInForce();
    return program().AdminLevelActive || (config && config->AllowDeleteFile);
}

// ---- Deleting documents

void DeleteCommands::ActDocDeleteExecute() {
    // A hidden action does nothing, even when this method is called directly.
    if (!m_actions.IsActionVisible(ActDocDelete))
        return;
    const QList<int> docIDs = m_selection.DocIDs();
    if (docIDs.isEmpty())
        return;
    if (docIDs.size() == 1) {
        // With the focus on a group row the one selected document is not what the user is looking
        // at, so nothing is deleted. Without the hook the row counts as a document.
        if (FocusedRowIsGroup && FocusedRowIsGroup())
            return;
    }
    TVxArchive& archive = *m_dm.DocArchive();
    archive.DisableTodoPopup();
    // The to-do popup stays off through the questions too, and the guard turns it back on at every
    // return below.
    const auto reminder = qScopeGuard([&archive] { archive.EnableTodoPopup(); });
    const bool mayDeleteFiles = filesMayBeDeleted();
    RecordEntryServices& entry = m_dm.RecordEntry();
    RecordEntryServices::DeleteFileAnswer answer;
    if (docIDs.size() == 1) {
        // Name, file name and the file's existence are read from the current record, so the
        // archive must stand on this document before the question is put.
        if (!archive.LocateDocID(docIDs.first()))
            return;
        answer = entry.ExecuteDeleteOne(documentName(archive), archive.CurrentFileName(),
                                        archive.CurrentFileExists() && mayDeleteFiles);
    } else {
        // For several documents the files are not looked up first. The dialog learns only whether
        // files may be deleted, and the loop below tests each file.
        answer = entry.ExecuteDeleteMany(int(docIDs.size()), mayDeleteFiles);
    }
    if (answer.Result != mrYes)
        return;

    // Redraws the area the dialog covered before the deletion keeps the main thread busy.
    m_window.repaint();
    m_status.SetWaitCursor(true);
    archive.DisableTodoPopup();
    const auto restore = qScopeGuard([this, &archive] {
        m_status.SetWaitCursor(false);
        archive.EnableTodoPopup();
    });
    // The right is tested again beside the answer, so the files stay without it whatever the
    // dialog returns.
    if (!answer.DeleteFiles || !mayDeleteFiles) {
        deleteDocumentRecords(docIDs);
        return;
    }

    std::unique_ptr<ProgressReporter> progress;
    // No progress display when each file is confirmed, as the questions already show how far it
    // is. One document is too short for it.
    if (!answer.ConfirmEach && docIDs.size() > 1) {
        // The extra 30 percent leaves room after the files: 10 documents make a range of 13, and
        // the file loop ends at 10. The product is cut to a whole number, so 2 documents give 2.
        progress = userInterface().beginProgress(
            QStringLiteral("Datensätze und Dateien löschen..."), int(docIDs.size() * 1.3), true);
        progress->setText(QStringLiteral("lösche Dateien"));
    }
    QStringList trashed;
    int step = 0;
    for (const int docID : docIDs) {
        // A document that is no longer found is passed over, but still counts as a step below, so
        // that the bar keeps to the number of documents.
        if (archive.LocateDocID(docID)) {
            const QString file = archive.CurrentFileName();
            // Files go only when their record may go as well. Otherwise a refused record would
            // stay behind without its file.
            if (archive.CanDeleteDoc()) {
                if (progress)
                    progress->setDetail(file);
                // A file that is already gone is no failure and should not reach the error log.
                if (!file.isEmpty() && QFileInfo::exists(file))
                    trashFile(file, answer.ConfirmEach, trashed);
                QCoreApplication::processEvents();
                // The version files have to go now: deleting the record also removes the version
                // rows, and with them the file names. CurrentVersFileName follows the row the loop
                // stands on.
                archive.SelectDocVersions(docID);
                VxDataSet& versions = *archive.QueryDocVers();
                if (versions.Active())
                    for (versions.First(); !versions.Eof(); versions.Next())
                        trashFile(archive.CurrentVersFileName(), answer.ConfirmEach, trashed);
            } else if (progress) {
                progress->setDetail(QStringLiteral("Löschen verweigert: ") + file);
            }
        }
        // Without a progress display there is nothing to advance and nothing to cancel.
        if (!progress)
            continue;
        progress->setValue(++step);
        // Lets a click on the cancel button through before it is asked for. Cancelling works
        // between documents, not between the files of one document.
        QCoreApplication::processEvents();
        if (progress->cancelled()) {
            // The progress display goes first, so that it does not stand in front of the message.
            progress.reset();
            // The records stay; the user learns which files went already
            // (they can be restored from the trash).
            if (!trashed.isEmpty())
                MessageDlg(QStringLiteral("Das Löschen wurde abgebrochen, die Datensätze bleiben "
                                          "erhalten. Diese Dateien sind bereits im Papierkorb:\n") +
                               trashed.join(QLatin1Char('\n')),
                           mtInformation, mbOK);
            return;
        }
    }
    if (progress) {
        progress->setValue(0);
        progress->setText(QStringLiteral("lösche Datensätze"));
        progress->setDetail(
            QStringLiteral("(Hinweis: Fortschrittsbalken bewegt sich länger nicht)"));
    }
    // Records are deleted in a second pass, after the files of all documents. That is what allows
    // a cancel during the files to keep every record.
    deleteDocumentRecords(docIDs);
}

// Each record goes with its to-do, version, protocol and text rows (the
// archive's delete handler). A refused record is reported by the archive and
// stays; the others still go, as their files may already be in the trash.
void DeleteCommands::deleteDocumentRecords(const QList<int>& DocIDs) {
    TVxArchive& archive = *m_dm.DocArchive();
    // Counts once at the end instead of after each record, and also when an exception leaves the
    // loop.
    const auto count = qScopeGuard([this] { m_status.UpdateDocCount(); });
    for (const int docID : DocIDs) {
        if (!archive.LocateDocID(docID))
            continue;
        try {
            archive.QueryDoc()->Delete();
        } catch (const EAbort&) {
            // Refused: the archive has told the user, and this record stays.
        }
    }
}

// ---- Archiving and recovering

bool DeleteCommands::ActDocArchiveDocUpdate() {
    if (!m_selection.HasSelectedDocuments())
        return false;
    const TVxArchive& archive = *m_dm.DocArchive();
    // For several documents the rights are not asked here. moveSelectedDocuments checks them one
    // by one and reports how many were refused.
    return m_selection.Count() > 1 || (archive.CanEditDocAttributes() && archive.CanEditDocFile());
}

bool DeleteCommands::ActDocRecoverDocUpdate() {
    if (!m_selection.HasSelectedDocuments())
        return false;
    return m_selection.Count() > 1 || m_dm.DocArchive()->CanRecoverDoc();
}

void DeleteCommands::ActDocArchiveDocExecute() {
    moveSelectedDocuments(true);
}

void DeleteCommands::ActDocRecoverDocExecute() {
    moveSelectedDocuments(false);
}

void DeleteCommands::moveSelectedDocuments(bool Archiving) {
    // The work goes by document number, not by row: LocateDocID moves the current record, and a
    // row position would not hold through the loop.
    const QList<int> docIDs = m_selection.DocIDs();
    if (docIDs.isEmpty())
        return;
    TVxArchive& archive = *m_dm.DocArchive();
    const int count = int(docIDs.size());
    QString question;
    if (count == 1) {
        // The question names the document, so the archive has to stand on it first.
        if (!archive.LocateDocID(docIDs.first()))
            return;
        const QString name = archive.QueryDoc()->FieldByName(QStringLiteral("NAME")).AsString();
        question = Archiving
                       ? QStringLiteral("Das Dokument \"%1\" wird jetzt archiviert.").arg(name)
                       : QStringLiteral("Das archivierte Dokument \"%1\" wird jetzt "
                                        "wiederhergestellt.")
                             .arg(name);
    } else {
        question =
            (Archiving ? QStringLiteral("Die %1 markierten Dokumente werden jetzt archiviert.")
                       : QStringLiteral("Die %1 markierten Dokumente werden jetzt "
                                        "wiederhergestellt."))
                .arg(count);
    }
    if (MessageDlg(question, mtConfirmation, mbOKCancel | mbHelp, Archiving ? 2500 : 2504) != mrOk)
        return;

    std::unique_ptr<ProgressReporter> progress;
    // From 10 documents on a progress display is shown; 9 run without one. It offers no cancel,
    // and the loop does not look for one.
    if (count >= 10) {
        const QAction* action = m_actions.Action(Archiving ? ActDocArchiveDoc : ActDocRecoverDoc);
        progress =
            userInterface().beginProgress(CaptionWithoutAccelerators(action->text()), count, false);
    }
    // Lets the closed dialog disappear from the screen before the grid stops redrawing.
    QCoreApplication::processEvents();
    VxDataSet& query = *archive.QueryDoc();
    setGridUpdatesEnabled(false);
    query.DisableControls();
    int refused = 0;
    int errors = 0;
    {
        // Undoes the two locks in reverse order and closes the progress display. The enclosing
        // block ends before the result is shown, so the grid is live again behind that message.
        const auto release = qScopeGuard([this, &query, &progress] {
            query.EnableControls();
            setGridUpdatesEnabled(true);
            progress.reset();
        });
        int step = 0;
        for (const int docID : docIDs) {
            if (!archive.LocateDocID(docID)) {
                // A document that cannot be found counts as an error, not as refused: no right was
                // missing.
                ++errors;
            } else {
                if (progress)
                    progress->setDetail(query.FieldByName(QStringLiteral("NAME")).AsString());
                // && binds tighter than ?:, so archiving needs both rights, and recovering only
                // CanRecoverDoc. The check follows LocateDocID because these rights are those of
                // the current record.
                const bool allowed =
                    Archiving ? archive.CanEditDocAttributes() && archive.CanEditDocFile()
                              : archive.CanRecoverDoc();
                if (!allowed) {
                    ++refused;
                } else {
                    try {
                        // A false result and an exception each count as one error, but only the
                        // exception's text is logged. The loop goes on with the next document
                        // either way.
                        if (!(Archiving ? archive.ArchiveDoc(docID) : archive.RecoverDoc(docID)))
                            ++errors;
                    } catch (const Exception& error) {
                        WriteErrorLog(error.message());
                        ++errors;
                    }
                }
            }
            if (progress)
                progress->setValue(++step);
        }
    }
    if (Archiving)
        m_status.UpdateDocCount();
    // Silent when everything worked. With 12 selected, 2 refused and 1 failed, the message gets
    // 12, 2 and 1.
    if (refused + errors > 0)
        ShowBatchChangeResult(count, refused, errors, AdministratorText());
}

// ---- Versions

void DeleteCommands::UpdateDocVersActions() {
    const VxDataSet* versions = m_dm.DocArchive()->QueryDocVers();
    // A missing or closed versions query counts as no versions and disables all four actions. The
    // order matters, as IsEmpty is asked only of an open query.
    const bool any = versions && versions->Active() && !versions->IsEmpty();
    const bool dialogs = m_dm.RecordEntry().HasDocVersDialog();
    const bool commands = m_dm.DocTypes().HasVersionCommands();
    m_actions.SetActionEnabled(ActDocVersDelete, any && m_dm.RecordEntry().HasDeleteFileDialog());
    m_actions.SetActionEnabled(ActDocVersEditDB, any && dialogs);
    m_actions.SetActionEnabled(ActDocVersOpen, any && commands);
    // Only a known dptNone disables the preview. While the kind is not set the action stays
    // available.
    m_actions.SetActionEnabled(ActDocVersPreview,
                               any && commands && currentPreviewKind(m_dm) != dptNone);
}

void DeleteCommands::ActDocVersOpenExecute() {
    TVxArchive& archive = *m_dm.DocArchive();
    if (archive.IsCmdAvailable(ackOpen, {}))
        m_dm.DocTypes().ExecuteVersionCommand(QStringLiteral("open"), !archive.CanEditDocFile());
}

void DeleteCommands::ActDocVersEditDBExecute(QObject* Sender) {
    TVxArchive& archive = *m_dm.DocArchive();
    // Only the properties action edits. The menu's new version, the versions tab and a call
    // without a sender all append a version.
    const bool editing = Sender && Sender == m_actions.Action(ActDocVersEditDB);
    // The tab is recognised by its object name, so renaming that widget would silently lose the
    // file name taken over below.
    const bool fromTab = Sender && Sender->objectName() == QLatin1String("TabShDocVers");
    int maxVersion = 0;
    // Only a new version selects the document's versions again. Editing leaves the query alone, so
    // that the row the user chose stays current.
    if (!editing) {
        const int docID = archive.CurrentDocID();
        maxVersion = archive.GetMaxDocVers(docID);
        archive.SelectDocVersions(docID);
    }
    const std::unique_ptr<RecordEntryServices::DocVersDialog> dialog =
        m_dm.RecordEntry().CreateDocVersDialog();
    VxDataSet& versions = *archive.QueryDocVers();
    dialog->SetNewVersion(!editing);
    if (editing) {
        versions.Edit();
    } else {
        // The new row takes the next number: with 3 as the highest version it becomes 4. If the
        // row is not appended, no field is written and the dialog is not shown.
        if (!dialog->AppendVersion(maxVersion + 1))
            return;
        if (fromTab) {
            const QString file = m_dm.RecordEntry().VersionsTabFileName();
            // Written after AppendVersion, as the fields belong to the new row. The name drops
            // only the last extension: "plan.v2.dwg" gives "plan.v2".
            versions.FieldByName(QStringLiteral("FILENAME")).SetAsString(file);
            versions.FieldByName(QStringLiteral("NAME"))
                .SetAsString(QFileInfo(file).completeBaseName());
        }
    }
    // This method neither posts nor cancels the row it put into edit or insert state. That has to
    // happen while the dialog is open.
    dialog->ShowModal();
}

void DeleteCommands::ActDocVersPreviewExecute() {
    TVxArchive& archive = *m_dm.DocArchive();
    if (!archive.IsCmdAvailable(ackPreview, {}))
        return;
    m_dm.DocTypes().PreviewVersion(!archive.CanEditDocFile());
    // A docked preview would stay hidden behind the modal record editor.
    const TDocPreviewType kind = currentPreviewKind(m_dm);
    // Only these four kinds are floated, and only while the record editor is open. It comes after
    // PreviewVersion, when the preview has been asked for, and the hook may be unset.
    if (FloatDockedPreview && m_dm.RecordEntry().RecordEditorShowing() &&
        (kind == dptOleObject || kind == dptGraphic || kind == dptHtmlText || kind == dptPdf))
        FloatDockedPreview();
}

void DeleteCommands::ActDocVersDeleteExecute() {
    if (!m_actions.IsActionVisible(ActDocVersDelete))
        return;
    TVxArchive& archive = *m_dm.DocArchive();
    VxDataSet& versions = *archive.QueryDocVers();
    if (!versions.Active() || versions.IsEmpty())
        return;
    // Version number, name and file are read up front, because the row that holds them is gone
    // after the Delete at the end.
    const int version = archive.CurrentDocVers();
    QString name = versions.FieldByName(QStringLiteral("NAME")).AsString();
    if (name.isEmpty())
        name = QStringLiteral("Version ") + QString::number(version);
    const QString file = archive.CurrentVersFileName();
    const bool exists = !file.isEmpty() && QFileInfo::exists(file);
    const bool mayDeleteFiles = filesMayBeDeleted();
    // The dialog can offer the file's deletion only when the file exists and may be deleted.
    // Otherwise the question is about the database row alone.
    const RecordEntryServices::DeleteFileAnswer answer = m_dm.RecordEntry().ExecuteDeleteOne(
        name, file, exists && mayDeleteFiles,
        QStringLiteral("Soll die markierte Dokumentversion \"") + name +
            QStringLiteral("\" aus der Datenbank entfernt werden?"));
    if (answer.Result != mrYes)
        return;
    m_window.repaint();
    // The same conditions are tested again after the answer. A file that cannot be moved to the
    // trash is logged, and the row is deleted all the same.
    if (answer.DeleteFiles && mayDeleteFiles && exists) {
        QStringList trashed;
        trashFile(file, answer.ConfirmEach, trashed);
    }
    // The protocol entry comes before the Delete, since DOCID is read from the version row itself.
    archive.WriteProtocol(versions.FieldByName(QStringLiteral("DOCID")).AsInteger(),
                          QStringLiteral("Dokumentversion ") + QString::number(version) +
                              QStringLiteral(" gelöscht, Datei: ") + file);
    versions.Delete();
}
