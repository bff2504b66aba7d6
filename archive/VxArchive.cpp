/*
 * Keeps an archive's document records, their files and their index entries in step. Open connects
 * the database, applies the archive's own options and starts the reminder timer. After that the
 * work hangs on the document query's handlers: an edit snapshots state and rights, the handler
 * before a post compares against them, stamps or checks the record and may move its file, and a
 * failed post moves the file back. A delete spans several callbacks that share a transaction flag
 * and the document's number. Permission checks combine the configuration, the owner, the
 * administrator level and the record's state.
 */
#include "archive/VxArchive.h"

#include "archive/VxDB.h"

#include "archive/ApplDatabase.h"
#include "archive/ArchiveSchema.h"
#include "archive/VxDBField.h"
#include "archive/fulltext/FullTextRetrieval.h"
#include "foundation/database/VxDBUtil.h"
#include "foundation/files/DriveTypes.h"
#include "foundation/files/FileAttributes.h"
#include "foundation/files/PathParts.h"
#include "foundation/files/SameFile.h"
#include "foundation/files/ShellFileOps.h"
#include "foundation/files/UniqueNames.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/ProgramTexts.h"
#include "foundation/program/SystemNames.h"
#include "foundation/program/VxMessages.h"
#include "foundation/settings/Configuration.h"
#include "platform/core/IniFile.h"
#include "platform/core/NativePath.h"
#include "platform/core/UserInterface.h"
#include "platform/data/DbError.h"
#include "platform/data/VxDataSet.h"

#include <QFileInfo>
#include <QTimer>

namespace {

// IsActionLocked lowercases these action names and looks for them between dots in the value
// configured for a state, so changing one breaks the lock entries that name it.
const QString kActEditAtt = QStringLiteral("ActHiddenDocEditAtt");
const QString kActEditState = QStringLiteral("ActHiddenDocEditState");
const QString kActEditFile = QStringLiteral("ActHiddenDocEditFile");
const QString kActDocDelete = QStringLiteral("ActDocDelete");
const QString kAutomatic = QStringLiteral("[automatisch]");
const QString kInternalDocument = QStringLiteral("(internes Dokument)");

// A missing column reads as an empty string, so callers can ask for optional columns such as
// ACCESSRIGHTS or CLONEGRP without testing for them first.
QString text(VxDataSet& dataSet, const QString& field) {
    const VxField* column = dataSet.FindField(field);
    return column ? column->AsString() : QString();
}

// The extension that "[automatisch]" carries, as in "[automatisch].pdf": a
// dot and a name without folders or "..", so the generated name stays in the
// document folder. Any other text counts as none.
QString automaticExtension(const QString& fileName) {
    const QString ext = fileName.mid(kAutomatic.size());
    // The size test rejects a lone dot: "[automatisch]." leaves "." and gives no extension, while
    // "[automatisch].pdf" gives ".pdf". With an empty result GetNewDocFileName falls back to the
    // extension of the document type.
    const bool valid = ext.size() > 1 && ext.startsWith(u'.') && !ext.contains(u'/') &&
                       !ext.contains(u'\\') && !ext.contains(QLatin1String(".."));
    return valid ? ext : QString();
}

} // namespace

TVxArchive::TVxArchive(QObject* Owner)
    : TCustomDocDatabase(Owner) {
    SetCursorLocation(clUseServer);
    SetCursorType(ctKeyset);
    SetLockType(ltOptimistic);
    SetCacheSize(1);
    VxDataSet* queryDoc = QueryDoc();
    queryDoc->AfterPost = [this](VxDataSet& dataSet) { QueryDocAfterPost(dataSet); };
    // A locked state is read-only while its record is edited; a new record's
    // state is free.
    queryDoc->BeforeInsert = [](VxDataSet& dataSet) {
        // The flag sits on the field object and not on the record, so an insert that follows the
        // edit of a locked record would otherwise still meet a read-only STATE.
        if (VxField* state = dataSet.FindField(QStringLiteral("STATE")))
            state->SetReadOnly(false);
    };
    // The commit comes first: the index is told to forget the document only when the deletion is
    // final.
    queryDoc->AfterDelete = [this](VxDataSet&) {
        endDeleteTransaction(true);
        removeDeletedDocFromIndex();
    };
    // Forgetting the number here keeps a later call of removeDeletedDocFromIndex from dropping the
    // words of a document that still exists.
    queryDoc->OnDeleteError = [this](VxDataSet&, const EDatabaseError&, DataAction&) {
        m_deletedDocID = 0;
        endDeleteTransaction(false);
    };
    // The loop goes over the addresses of the members, so that each new data set is stored in its
    // own pointer before it is registered with the base class.
    for (VxDataSet** query :
         {&m_queryDocVers, &m_queryTodo, &m_queryTodoPopup, &m_queryPrtcl, &m_querySpare}) {
        *query = CreateQuery();
        RegisterDataSet(*query);
    }
}

TVxArchive::~TVxArchive() {
    // During destruction the virtual call resolves to this class's Close, so the timer goes as
    // well, but an override in a derived class is no longer reached.
    Close();
}

// ---- Life cycle

void TVxArchive::Open() {
    // Opening twice is harmless: the early return keeps a second call from resetting the nesting
    // counter or replacing a running timer pointer.
    if (IsConnected())
        return;
    m_todoPopupNesting = 0;
    // Tested before the base class connects, so a forgotten SetApplDatabase leaves the archive
    // closed.
    if (!m_applDatabase)
        throw Exception(QStringLiteral("Entwickler: Anwendungsdatenbank ist nicht zugeordnet"));
    // Set before the base class opens, so that an archive starts on DOCUMENT even if archived
    // documents were shown before it was closed.
    SetDocTableSource(dtsDocument);
    SetCaption(fileNamePart(nativeFormOf(DatabaseName())));
    TCustomDocDatabase::Open();
    if (OnCaptionChange)
        OnCaptionChange(this);
    const auto config = ConfigurationInForce();
    // DocFieldExists asks about a column of this archive, which is why the flag is worked out
    // after the connection is made. Setting, platform and column must all agree, or rights are
    // left alone for the whole session.
    m_useAccessRights = config->DefineAccessRights && program().IsWinNT &&
                        DocFieldExists(QStringLiteral("ACCESSRIGHTS"));
    FullTextRetrieval()->SetUseIndexingService(
        config->DuvuvoZazudar &&
        (IsConnectionFile() || GetPathDriveType(nativeFormOf(DatabaseName())) == DRIVE_REMOTE));
    loadTodoLists();
    // This runs before startTodoTimer, which fetches the configuration again, so that options
    // applied here can take effect on the timer.
    LoadAdminOptions();
    startTodoTimer();
}

bool TVxArchive::Close() {
    const bool closed = TCustomDocDatabase::Close();
    delete m_todoTimer;
    m_todoTimer = nullptr;
    return closed;
}

void TVxArchive::loadTodoLists() {
    const QString folder = ConfigurationInForce()->CommonFilesPath;
    QStringList* lists[] = {&m_todoTypeList, &m_todoNameList, &m_todoPrtList};
    const char* names[] = {"todotype.itm", "todoname.itm", "todoprt.itm"};
    bool complete = true;
    for (int i = 0; i < 3; ++i) {
        // The name is appended directly, so CommonFilesPath has to end with a separator.
        const QString file = folder + QLatin1String(names[i]);
        // The file test stands before "&& complete", and one missing file keeps the flag false for
        // the rest of the loop. If the first of the three is missing, the other two are still read
        // and one log entry covers them.
        complete = QFileInfo(file).isFile() && complete;
        *lists[i] = ReadPickListFile(file);
    }
    if (!complete)
        WriteErrorLog(QStringLiteral("Fehler beim Lesen der Auswahllisten todo* aus ") + folder);
}

void TVxArchive::LoadAdminOptions() {
    IniFile options; // in memory only: the options never reach a file
    const auto configuration = program().Configuration();
    if (ExportDBOptions(options) && configuration)
        configuration->ApplyArchiveOptions(options);
}

void TVxArchive::startTodoTimer() {
    const auto config = ConfigurationInForce();
    // OnTodoPopup must be assigned before Open: without a handler no timer is created, and
    // assigning one later does not start it.
    if (config->TodoTimerInterval <= 0 || !OnTodoPopup)
        return;
    m_todoTimer = new QTimer(this);
    m_todoTimer->setInterval(config->TimerFistInterval);
    connect(m_todoTimer, &QTimer::timeout, this, [this] { TodoPopupTimer(); });
    m_todoTimer->start();
}

// ---- The current document

TDocClassType TVxArchive::GetCurrDocType() {
    return QueryDoc()->Active()
               ? GetFieldDocClassType(QueryDoc()->FindField(QStringLiteral("DOCTYPE")))
               : dctUnknown;
}

QString TVxArchive::CurrentDocGuid() const {
    return QueryDoc()->Active() ? text(*QueryDoc(), QStringLiteral("DOCGUID")) : QString();
}

QString TVxArchive::GetEMailAttribute(const QString& Name) const {
    // The argument picks a setting, and the setting names the document column. An unknown name or
    // an empty setting quietly gives an empty string, whereas a configured column that the query
    // lacks is also logged, because that points to a wrong configuration.
    const auto config = ConfigurationInForce();
    const QString name = Name.toLower();
    QString fieldName;
    if (name == QLatin1String("to"))
        fieldName = config->FieldTo;
    else if (name == QLatin1String("from"))
        fieldName = config->FieldFrom;
    else if (name == QLatin1String("subject"))
        fieldName = config->FieldSubject;
    else if (name == QLatin1String("body"))
        fieldName = config->FieldBody;
    else if (name == QLatin1String("x-mailer"))
        fieldName = config->FieldMailer;
    else if (name == QLatin1String("client"))
        fieldName = config->FieldClient;
    if (fieldName.isEmpty() || !QueryDoc()->Active())
        return {};
    if (!QueryDoc()->FindField(fieldName)) {
        WriteErrorLog(QStringLiteral("GetEMailAttribute: invalide FieldName = ") + fieldName);
        return {};
    }
    return text(*QueryDoc(), fieldName);
}

bool TVxArchive::ApplMatchesCurrDoc() const {
    // The tests run from left to right, so names are compared only when both data sets are open. A
    // database exception counts as "no match", which sends callers to their fallback.
    try {
        return m_applDatabase && m_applDatabase->TableAppl()->Active() && QueryDoc()->Active() &&
               m_applDatabase->GetApplName() == text(*QueryDoc(), QStringLiteral("APPLNAME"));
    } catch (const Exception&) {
        return false;
    }
}

bool TVxArchive::IsCmdAvailable(TApplCmdKind Kind, const QString& Name) const {
    if (ApplMatchesCurrDoc())
        return m_applDatabase->IsCmdAvailable(Kind, Name);
    // While the type database stands on another type its command list says nothing about this
    // document, so just the three basic kinds are offered.
    return Kind == ackNew || Kind == ackOpen || Kind == ackPrint;
}

bool TVxArchive::IsCurrentArchiveFormat() const {
    // The file name alone decides: "D:/Data/Document.DB" gives false, and any other name gives
    // true without looking into the database.
    return fileNamePart(nativeFormOf(DatabaseName()))
               .compare(QLatin1String("document.db"), Qt::CaseInsensitive) != 0;
}

// ---- Access rules

bool TVxArchive::IsActionLocked(const QStringList& Actions, const QString& State) {
    const QStringList locked = ConfigurationInForce()->LockedDocuments;
    if (locked.isEmpty())
        return false;
    // State "Final" gives the prefix "final=", so a line "final=.actdocdelete." locks ActDocDelete
    // for it. The line itself is compared as it stands and must be in lower case to match. An
    // empty state looks for a line that begins with "=".
    const QString prefix = State.toLower() + QLatin1Char('=');
    QString value;
    // There is no break, so the last line for a state wins and earlier ones are ignored.
    for (const QString& line : locked)
        if (line.startsWith(prefix))
            value = line.mid(prefix.size());
    // The dots on both sides make this a match of whole names: an action whose name is merely part
    // of a longer one is not found.
    for (const QString& action : Actions)
        if (value.contains(QLatin1Char('.') + action.toLower() + QLatin1Char('.')))
            return true;
    return false;
}

bool TVxArchive::isOwner() const {
    // The user name is compared without regard to case. With the query closed nobody is the owner,
    // so the rules that depend on ownership refuse.
    return QueryDoc()->Active() && text(*QueryDoc(), QStringLiteral("USERNAME"))
                                           .compare(program().UserName, Qt::CaseInsensitive) == 0;
}

bool TVxArchive::isActionProtected(const QString& ActionName) const {
    bool isProtected = false;
    // Without a handler no action is protected. The cast is needed because the event takes a
    // non-const sender, while the permission checks are const.
    if (OnGetActionProtect)
        OnGetActionProtect(const_cast<TVxArchive*>(this), ActionName, isProtected);
    return isProtected;
}

QString TVxArchive::currentState() const {
    return QueryDoc()->Active() ? text(*QueryDoc(), QStringLiteral("STATE")) : QString();
}

bool TVxArchive::CanEditDocState() const {
    if (program().AdminLevelActive)
        return true;
    if (!IsActionLocked({kActEditState, kActEditAtt}, currentState()))
        return true;
    // Reached only for a locked state and a user without administrator level: the owner may then
    // lift the lock if the configuration permits it.
    return ConfigurationInForce()->AllowOwnerToUnlock && isOwner();
}

bool TVxArchive::canEditDocument(const QString& ActionName, bool withArchivedTest) const {
    // CanRecoverDoc passes false for the archive test, since a document to be recovered is by
    // nature shown from DOCARCH; the other callers refuse there.
    if (isActionProtected(ActionName) || (withArchivedTest && m_docTableSource == dtsDocArchive))
        return false;
    if (!ConfigurationInForce()->AllowEditAll && !program().AdminLevelActive && !isOwner())
        return false;
    // The administrator level replaces ownership above but does not override a locked state here.
    // An administrator first changes the state, which CanEditDocState permits.
    return !IsActionLocked({ActionName}, currentState());
}

bool TVxArchive::CanEditDocAttributes() const {
    return canEditDocument(kActEditAtt, true);
}

bool TVxArchive::CanEditDocFile() const {
    return canEditDocument(kActEditFile, true);
}

bool TVxArchive::CanRecoverDoc() const {
    return canEditDocument(kActEditAtt, false);
}

bool TVxArchive::CanDeleteDoc() const {
    // Deleting presupposes the right to edit the file, so archived documents are refused too. With
    // AllowDeleteAll on but AllowEditAll off, a user who is neither owner nor administrator is
    // still turned down at this line.
    if (isActionProtected(kActDocDelete) || !CanEditDocFile())
        return false;
    if (!ConfigurationInForce()->AllowDeleteAll && !program().AdminLevelActive && !isOwner())
        return false;
    return !IsActionLocked({kActDocDelete}, currentState());
}

// ---- Handlers of the document query

void TVxArchive::QueryDocAfterScroll(VxDataSet& DataSet) {
    // The pending rights belong to the record being left; kept, they would be taken for those of
    // the next one.
    m_accessRightsPending = false;
    TCustomDocDatabase::QueryDocAfterScroll(DataSet);
}

void TVxArchive::QueryDocBeforeEdit(VxDataSet& DataSet) {
    TCustomDocDatabase::QueryDocBeforeEdit(DataSet);
    // The values are taken before the user can change them: applyAccessRights and
    // checkChangedDocument compare the posted record with these copies.
    if (m_useAccessRights)
        m_editStartAccessRights = text(DataSet, QStringLiteral("ACCESSRIGHTS"));
    m_editStartState = text(DataSet, QStringLiteral("STATE"));
    // CanEditDocState judges the stored state, because at this point nothing has been edited yet.
    if (VxField* state = DataSet.FindField(QStringLiteral("STATE")))
        state->SetReadOnly(!CanEditDocState());
}

void TVxArchive::QueryDocBeforePost(VxDataSet& DataSet) {
    // Paths left over from an earlier successful post must go first, or a failure in this one
    // would move back a file that belongs where it is.
    m_movedFrom.clear();
    m_movedTo.clear();
    try {
        prepareDocumentPost(DataSet);
    } catch (...) {
        // The record keeps its old file name, so a file moved on the way goes back.
        moveFileBack(DataSet);
        throw;
    }
}

void TVxArchive::prepareDocumentPost(VxDataSet& DataSet) {
    // The order below matters: the record is stamped or checked first, the file moves next because
    // its place follows from the attributes, and index and access rights come last so that they
    // meet the final FILENAME.
    TCustomDocDatabase::QueryDocBeforePost(DataSet);
    if (VxField* guid = DataSet.FindField(QStringLiteral("DOCGUID")); guid && IsFieldEmpty(guid))
        guid->SetAsString(NewGuidString());
    const bool isNew = PostingNewDocument();
    if (isNew)
        stampNewDocument(DataSet);
    else
        checkChangedDocument(DataSet);
    if (ConfigurationInForce()->NoUppercase && !TransferMode())
        if (VxField* docNo = DataSet.FindField(QStringLiteral("DOCNO")))
            docNo->SetAsString(docNo->AsString().toUpper());
    if (!isNew)
        moveFileForAttributes(DataSet);
    AddRecordValuesToPickLists();
    if (ConfigurationInForce()->CreateMode != 0) {
        // Indexing is secondary to saving, so an Exception raised by it does not reach
        // QueryDocBeforePost, where it would undo the file move and stop the post.
        try {
            if (isNew)
                FullTextRetrieval()->UpdateDocument(
                    DataSet.FieldByName(QStringLiteral("DOCID")).AsInteger(), true);
            else
                FullTextRetrieval()->CheckUpdateCurrDocument();
        } catch (const EAbort&) {
            // The index catches up later; the post goes on.
        } catch (const Exception& error) {
            WriteErrorLog(QStringLiteral("TVxArchive.QueryDocBeforePost: ") + error.message());
        }
    }
    applyAccessRights(DataSet, isNew);
    if (BeforePostDocument)
        BeforePostDocument(DataSet);
}

void TVxArchive::stampNewDocument(VxDataSet& DataSet) {
    const auto config = ConfigurationInForce();
    // The rights of a new document often cannot be set yet because its file is still to be made.
    // The flag remembers that, and applyAccessRights clears it if the file is already there.
    m_accessRightsPending =
        m_useAccessRights && !text(DataSet, QStringLiteral("ACCESSRIGHTS")).isEmpty();
    VxField* docType = DataSet.FindField(QStringLiteral("DOCTYPE"));
    // In transfer mode a DOCTYPE that came with the record is kept; an empty one is filled from
    // the type database like that of any new document. LocateApplName moves the type database to
    // the type, and the value is then read from its current row.
    if (docType && !(TransferMode() && !IsFieldEmpty(docType)) && m_applDatabase &&
        m_applDatabase->LocateApplName(text(DataSet, QStringLiteral("APPLNAME"))))
        docType->SetAsString(
            m_applDatabase->TableAppl()->FieldByName(QStringLiteral("DOCTYPE")).AsString());
    // A copied or imported record keeps the number it brings, even none, so
    // that the copies of one document agree and a merge finds nothing to change.
    VxField* docNo = DataSet.FindField(QStringLiteral("DOCNO"));
    // A number that was typed in survives only when AllowEditDocNumber is on; otherwise the
    // generated one replaces it.
    if (docNo && !TransferMode() && config->CreateDocNumber &&
        !(config->AllowEditDocNumber && !IsFieldEmpty(docNo))) {
        // The raw pattern is the starting value, so without a conversion handler it is stored
        // unexpanded.
        QString number = config->DefaultDocNumber;
        if (OnConvertCmdStr)
            OnConvertCmdStr(this, config->DefaultDocNumber, number);
        docNo->SetAsString(number);
    }
    VxField* fileName = DataSet.FindField(QStringLiteral("FILENAME"));
    // This reads the DOCTYPE set above, so the type has to be settled before the file name is.
    switch (GetCurrDocType()) {
    case dctUnknown:
        WriteErrorLog(QStringLiteral("QDBP GetCurrDocType=dctUnknown"));
        break;
    case dctFile:
    case dctMail:
        if (fileName && fileName->AsString().startsWith(kAutomatic)) {
            // "[automatisch].pdf" asks for that extension, "[automatisch]" for the type's.
            QString generated = GetNewDocFileName(automaticExtension(fileName->AsString()));
            // When no name could be generated the placeholder stays in FILENAME.
            if (!generated.isEmpty()) {
                MakeUniqueFileName(generated);
                fileName->SetAsString(generated);
            }
        }
        break;
    case dctIntern:
        if (fileName)
            fileName->SetAsString(kInternalDocument);
        break;
    case dctWeb:
        break;
    }
    if (!TransferMode() && OnCreateNewDocument)
        OnCreateNewDocument(this);
}

void TVxArchive::checkChangedDocument(VxDataSet& DataSet) {
    const QString applName = text(DataSet, QStringLiteral("APPLNAME"));
    // Comparing GetApplName first avoids moving the type database when it already stands on the
    // new type. If the type is not found, DOCTYPE keeps its old value.
    if (applName != PrevApplName() && m_applDatabase &&
        DataSet.FindField(QStringLiteral("DOCTYPE")) &&
        (m_applDatabase->GetApplName() == applName || m_applDatabase->LocateApplName(applName)))
        DataSet.FieldByName(QStringLiteral("DOCTYPE"))
            .SetAsString(
                m_applDatabase->TableAppl()->FieldByName(QStringLiteral("DOCTYPE")).AsString());
    VxField* state = DataSet.FindField(QStringLiteral("STATE"));
    if (!state || state->AsString() == m_editStartState)
        return;
    // STATE already holds the new value, so CanEditDocState answers whether this user could lift
    // the lock afterwards. Any answer but Yes puts the old state back, and the rest of the record
    // is still posted.
    if (IsActionLocked({kActEditAtt, kActEditState}, state->AsString()) && !CanEditDocState() &&
        MessageDlg(QStringLiteral("Mit dem Status \"") + state->AsString() +
                       QStringLiteral("\" sperren Sie den Datensatz. Sie haben aber keine "
                                      "Berechtigung, die Sperre wieder aufzuheben. Möchten Sie "
                                      "den Status ändern?"),
                   mtWarning, mbYes | mbNo) != mrYes)
        state->SetAsString(m_editStartState);
}

// A changed record whose attributes decide its file's place: the file moves
// to the place they name now (admin.ini [Document] DefaultForExistingFile).
void TVxArchive::moveFileForAttributes(VxDataSet& DataSet) {
    const auto config = ConfigurationInForce();
    VxField* fileName = DataSet.FindField(QStringLiteral("FILENAME"));
    const QString current = fileName ? nativeFormOf(fileName->AsString()) : QString();
    // The file stays put when the user may choose names himself, when its type is excluded, or
    // when CLONEGRP shows that other records share it: those would still name the old path.
    if (TransferMode() || !config->DefaultForExistingFile || config->AllowEditFilename ||
        current.isEmpty() || !QFileInfo(current).isFile() ||
        (!config->DocTypeIgnoreDFEF.isEmpty() &&
         config->DocTypeIgnoreDFEF.contains(text(DataSet, QStringLiteral("APPLNAME")))) ||
        !text(DataSet, QStringLiteral("CLONEGRP")).isEmpty())
        return;
    QString target = GetNewDocFileName(extensionOfPath(current));
    // A file that got a number when its name was made unique already counts as being in place.
    // Without this test it would be moved again at each post.
    if (target.isEmpty() || SameFileOrNumberedVariant(current, target))
        return;
    MakeUniqueFileName(target);
    // The handler hears of the target before the file appears there, so it can be ready when the
    // move happens.
    if (DirWatchAddIgnoredFile)
        DirWatchAddIgnoredFile(this, target);
    const bool readOnly = IsFileReadOnly(current);
    // Repeats until the move succeeds or the user cancels. The read-only mark is taken off for the
    // attempt and restored on whichever path the file ends up. After a cancel the post goes on
    // with the old FILENAME.
    for (;;) {
        if (readOnly)
            SetFileReadOnly(current, false);
        if (ShellMoveDocFile(current, target, false)) {
            fileName->SetAsString(target);
            // These two paths are what moveFileBack needs if the post fails after this point.
            m_movedFrom = current;
            m_movedTo = target;
            AddPrtclEntry(
                QStringLiteral("Datei wurde wegen Attributänderung umbenannt/verschoben"));
            if (readOnly)
                SetFileReadOnly(target, true);
            return;
        }
        if (ShowCopyMoveFailed(current) == mrCancel) {
            if (readOnly)
                SetFileReadOnly(current, true);
            AddPrtclEntry(QStringLiteral("Datei sollte wegen Attributänderung verschoben werden. "
                                         "Verschieben ist gescheitert."));
            return;
        }
    }
}

void TVxArchive::applyAccessRights(VxDataSet& DataSet, bool isNew) {
    if (!m_useAccessRights)
        return;
    const QString file = nativeFormOf(text(DataSet, QStringLiteral("FILENAME")));
    // Returning here leaves m_accessRightsPending set, so the rights of a new document can still
    // be applied once its file exists.
    if (file.isEmpty() || !QFileInfo::exists(file))
        return;
    const QString rights = text(DataSet, QStringLiteral("ACCESSRIGHTS"));
    // Unchanged rights of an existing document are not applied again, and empty rights never reach
    // the handler, so clearing the field leaves the file's present rights as they are.
    if ((!isNew && rights == m_editStartAccessRights) || rights.isEmpty())
        return;
    if (OnSetFileAccessRights)
        OnSetFileAccessRights(this, file, rights, text(DataSet, QStringLiteral("USERNAME")));
    m_accessRightsPending = false;
}

void TVxArchive::QueryDocPostError(VxDataSet& DataSet, const EDatabaseError& Error,
                                   DataAction& Action) {
    TCustomDocDatabase::QueryDocPostError(DataSet, Error, Action);
    // The record keeps its old file name, so the file goes back to it.
    if (Action == DataAction::daFail)
        moveFileBack(DataSet);
}

// Undoes the move of moveFileForAttributes when the post does not happen.
void TVxArchive::moveFileBack(VxDataSet& DataSet) {
    // Empty means that no file was moved or that the move was already undone. Clearing both paths
    // at the end makes a second call do nothing.
    if (m_movedFrom.isEmpty())
        return;
    if (ShellMoveDocFile(m_movedTo, m_movedFrom, false)) {
        if (VxField* fileName = DataSet.FindField(QStringLiteral("FILENAME")))
            fileName->SetAsString(m_movedFrom);
    } else {
        WriteErrorLog(QStringLiteral("Die Datei \"%1\" konnte nach einem gescheiterten Speichern "
                                     "nicht nach \"%2\" zurückgeschoben werden.")
                          .arg(m_movedTo, m_movedFrom));
    }
    m_movedFrom.clear();
    m_movedTo.clear();
}

void TVxArchive::QueryDocAfterPost(VxDataSet& DataSet) {
    // Refreshing comes first so that the event command and AfterPostDocument see the record as the
    // database now holds it.
    if (OptionsEx() & (oxRefreshAfterPost | oxRequeryAfterPost))
        DataSet.Refresh();
    if (OnExecuteCommand && m_applDatabase &&
        (ApplMatchesCurrDoc() ||
         m_applDatabase->LocateApplName(text(DataSet, QStringLiteral("APPLNAME"))))) {
        const QString event = PostingNewDocument() ? QStringLiteral("AfterPostNewDoc")
                                                   : QStringLiteral("AfterPostChangedDoc");
        const QString command =
            m_applDatabase->GetExecEventCmdName(text(DataSet, QStringLiteral("APPLNAME")), event);
        if (!command.isEmpty())
            OnExecuteCommand(this, command);
    }
    if (AfterPostDocument)
        AfterPostDocument(DataSet);
}

void TVxArchive::QueryDocBeforeDelete(VxDataSet& DataSet) {
    // Refused before any row is touched: Abort leaves by an exception, so neither the transaction
    // nor the delete begins.
    if (!CanDeleteDoc()) {
        ReportError(QLatin1Char('\'') + text(DataSet, QStringLiteral("NAME")) +
                    QStringLiteral("' wurde nicht gelöscht, weil Sie nicht die Berechtigung zum "
                                   "Löschen dieses Dokument haben."));
        Abort();
    }
    const int docId = DataSet.FieldByName(QStringLiteral("DOCID")).AsInteger();
    WriteErrorLog(QStringLiteral("Dokument \"%1\" gelöscht").arg(docId));
    // The document's rows go with it or not at all: the transaction ends
    // after the delete of the record (AfterDelete, OnDeleteError).
    DbConnection& connection = *Connection();
    // If a caller already has a transaction open, the flag stays false and endDeleteTransaction
    // leaves the commit or rollback to that caller.
    m_deleteTransaction = !connection.inTransaction();
    if (m_deleteTransaction)
        connection.beginTransaction();
    try {
        // A failure here comes before the record's own delete, so the rollback is done on the spot
        // and the exception then stops the delete.
        deleteDependentRows(docId);
    } catch (...) {
        endDeleteTransaction(false);
        throw;
    }
    // Noted last, so that a number is present only when the dependent rows have been deleted.
    m_deletedDocID = docId;
}

// The index forgets a document only once it is gone: a delete that fails
// keeps its words.
void TVxArchive::removeDeletedDocFromIndex() {
    // Reading and clearing in one step means a deletion is queued once; 0 stands for "nothing
    // deleted".
    const int docId = std::exchange(m_deletedDocID, 0);
    if (docId == 0 || ConfigurationInForce()->CreateMode == 0)
        return;
    // The entry is queued before the thread is started, so a failed start is merely logged and the
    // deletion of the record stands.
    FullTextRetrieval()->Queue().Add({docId, 0, ftoRemoveAllWords, QString()});
    try {
        FullTextRetrieval()->StartUpdateThread();
    } catch (const Exception& error) {
        WriteErrorLog(QStringLiteral("TVxArchive.QueryDocBeforeDelete: ") + error.message());
    }
}

void TVxArchive::deleteDependentRows(int DocID) {
    // An archive may lack some of these tables; testing for them keeps one that is missing from
    // failing the whole delete.
    for (const char* table : {"TODO", "DOCVERS", "DOCPRTCL", "DOCBLOBS"})
        if (TableExists(QLatin1String(table)))
            DeleteRecordsByValue(QLatin1String(table), QStringLiteral("DOCID"), DocID);
}

void TVxArchive::endDeleteTransaction(bool commit) {
    if (!m_deleteTransaction || !IsConnected())
        return;
    // Cleared before the commit or rollback, so that if either throws, a later call does not try
    // to end the same transaction again.
    m_deleteTransaction = false;
    if (commit)
        Connection()->commit();
    else
        Connection()->rollback();
}

// ---- What later parts of the archive fill in

void TVxArchive::GetCreateDocTableSQL(QStringList& SQL, const QString& TableName) {
    SQL = DocumentTableSql(TableName, DBDriver());
}

bool TVxArchive::CreateArchive(TVxArchive* Template) {
    // The leading "::" reaches the free function of the schema code, which the member of the same
    // name hides here.
    return ::CreateArchive(*this, Template);
}

bool TVxArchive::CreateArchiveTables(TVxArchive* Template) {
    return ::CreateArchiveTables(*this, Template);
}

QStringList TVxArchive::GetTypeDatabasePickItems(const QString& FieldName) {
    if (!m_applDatabase)
        return {};
    if (FieldName == QLatin1String("APPLNAME"))
        return m_applDatabase->ApplNames();
    if (FieldName == QLatin1String("TEMPLATE"))
        return m_applDatabase->TemplateNames();
    return {};
}

VxDataSet* DataSetOfTable(TVxArchive* Archive, TApplDatabase* ApplDatabase,
                          const QString& TableName) {
    // The three document names lead to the same query, so which table its rows come from depends
    // on DocTableSource and not on the name passed: "docarch" yields DOCUMENT rows while
    // dtsDocument is set.
    const QString name = TableName.toUpper();
    if (Archive) {
        if (name == u"DOC" || name == u"DOCUMENT" || name == u"DOCARCH")
            return Archive->QueryDoc();
        if (name == u"FLDTEMPL")
            return Archive->QueryFldTempl();
        if (name == u"DOCBLOBS")
            return Archive->QueryDocBlobs();
        if (name == u"DOCVERS")
            return Archive->QueryDocVers();
        if (name == u"PRTCL" || name == u"DOCPRTCL")
            return Archive->QueryPrtcl();
        if (name == u"TODO")
            return Archive->QueryTodo();
    }
    if (ApplDatabase) {
        if (name == u"APPL")
            return ApplDatabase->TableAppl();
        if (name == u"APPLCMD")
            return ApplDatabase->TableApplCmd();
        if (name == u"FILEEXT")
            return ApplDatabase->TableFileExt();
        if (name == u"TEMPLATE")
            return ApplDatabase->TableTemplate();
    }
    return nullptr;
}
