// The archive's document files: their folders and names, template files,
// renames and moves with the records that share them, and the link check.
#include "archive/VxArchive.h"

#include "archive/ApplDatabase.h"
#include "archive/VxDB.h"
#include "foundation/files/FileAttributes.h"
#include "foundation/files/FileNameChecks.h"
#include "foundation/files/PathParts.h"
#include "foundation/files/SameFile.h"
#include "foundation/files/ShellFileOps.h"
#include "foundation/files/UniqueNames.h"
#include "foundation/program/BusyCursor.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/ProgramTexts.h"
#include "foundation/program/VxMessages.h"
#include "foundation/settings/Configuration.h"
#include "foundation/shell/FileTypeRegistration.h"
#include "platform/core/NativePath.h"
#include "platform/core/UserInterface.h"
#include "platform/data/DbConnection.h"
#include "platform/data/VxDataSet.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

namespace {

// A missing field and an empty value both come back as an empty string, so callers need only one
// isEmpty() test and no null check.
QString text(VxDataSet& dataSet, const QString& field) {
    const VxField* column = dataSet.FindField(field);
    return column ? column->AsString() : QString();
}

// A marker rather than a path. GetTemplateFileName() hands it on as its result, and
// CreateDocFileFromTemplate() then makes an empty file instead of copying one.
const QString kNullFile = QStringLiteral("NullFile");

// The two document classes that are backed by a file on disk. Template creation and the link check
// leave records of other classes alone.
bool isFileOrMail(TDocClassType kind) {
    return kind == dctFile || kind == dctMail;
}

// Replaces the first occurrence of word (any case).
QString replaceFirst(QString text, QLatin1String word, const QString& value) {
    // The text is the function's own copy. If the word does not occur, it comes back unchanged.
    const qsizetype at = text.indexOf(word, 0, Qt::CaseInsensitive);
    if (at >= 0)
        text.replace(at, word.size(), value);
    return text;
}

} // namespace

// A folder built from settings and field values as a native folder with a
// trailing "/". Project levels in field values are written with "\", so both
// separate folders; "." and ".." segments are dropped, so that a field value
// can neither climb out of the document folder nor name another one.
QString TVxArchive::CleanDocumentFolder(const QString& expanded) {
    QString path = nativeFormOf(RemoveInvalidFileNameChars(expanded.trimmed(), false));
    // From here on "/" is the only separator, so the split below sees every folder level,
    // whichever way it was written.
    path.replace(u'\\', u'/');
    // For example, "/docs\Alpha\..\Beta//C" splits into docs, Alpha, "..", Beta and C, and the
    // result is "/docs/Alpha/Beta/C/". The ".." is dropped and not resolved, so Alpha stays, and
    // the doubled slash collapses.
    QStringList kept;
    for (const QString& segment : path.split(u'/', Qt::SkipEmptyParts))
        if (segment != QLatin1String(".") && segment != QLatin1String(".."))
            kept << segment;
    QString folder = kept.join(u'/');
    // Skipping empty parts also lost the leading slash. Without putting it back, an absolute
    // folder would turn into a relative one.
    if (path.startsWith(u'/'))
        folder.prepend(u'/');
    return withTrailingSlash(folder);
}

// The type's own folder counts only if the current type record belongs to the current document;
// otherwise the default folder is used.
QString TVxArchive::GetDocPath() {
    return docPathOfType(ApplMatchesCurrDoc());
}

// Uses the folder of the type record that is current in TableAppl, whether or not it matches the
// current document.
QString TVxArchive::GetTypeDocPath() {
    return docPathOfType(true);
}

// The current type's DOCPATH when it applies, else the default folder.
QString TVxArchive::docPathOfType(bool TypeApplies) {
    QString path;
    if (TypeApplies && m_applDatabase && m_applDatabase->TableAppl()->Active())
        path = text(*m_applDatabase->TableAppl(), QStringLiteral("DOCPATH")).trimmed();
    // An empty DOCPATH, or one that begins with the automatic marker, means that the type has no
    // folder of its own.
    if (path.isEmpty() || path.startsWith(rsAutomatic))
        path = ConfigurationInForce()->DefaultFilePath;
    // Starts as a copy of the path, so that without a handler the unexpanded path is still used.
    QString expanded = path;
    if (OnConvertCmdStr)
        OnConvertCmdStr(this, path, expanded);
    return CleanDocumentFolder(expanded);
}

// Puts together folder, name and extension for a new document. The folder is created as a side
// effect; the file itself is not.
QString TVxArchive::GetNewDocFileName(const QString& Ext) {
    const QString folder = GetDocPath();
    if (!folder.isEmpty() && !QFileInfo::exists(folder))
        QDir().mkpath(folder); // a failure shows when the file is made
    const QString pattern = ConfigurationInForce()->DefaultFileName;
    QString name = pattern;
    if (OnConvertCmdStr)
        OnConvertCmdStr(this, pattern, name);
    // Cleaning comes after the macros are expanded, because field values can bring in characters
    // that a file name must not contain.
    name = RemoveInvalidFileNameChars(name, true).trimmed();
    // The pattern can expand to nothing, for instance when the fields it uses are empty. The
    // document number then serves as the name.
    if (name.isEmpty())
        name = text(*QueryDoc(), QStringLiteral("DOCID"));
    // Ext is appended as it stands, so it must bring its own dot, as in ".pdf". FILEEXT is stored
    // without one, as in "pdf", and gets the dot below.
    if (!Ext.isEmpty())
        name += Ext;
    else if (ApplMatchesCurrDoc()) {
        const QString typeExt = text(*m_applDatabase->TableAppl(), QStringLiteral("FILEEXT"));
        if (!typeExt.isEmpty())
            name += u'.' + typeExt;
    }
    return folder + name;
}

// Returns an empty string for no template, kNullFile for an empty new file, or the path of a file
// to copy. The document's TEMPLATE goes first, as a path and then as the name of a template
// record; only when it is empty do the type's ShellNew fields count.
QString TVxArchive::GetTemplateFileName() {
    if (!m_applDatabase || !QueryDoc()->Active())
        return {};
    // The ShellNew fields and FILEEXT are read from whichever type record is current here.
    // APPLNAME of the document is used only for the messages and does not locate the type.
    VxDataSet& appl = *m_applDatabase->TableAppl();
    const QString applName = text(*QueryDoc(), QStringLiteral("APPLNAME"));
    const QString docTemplate = text(*QueryDoc(), QStringLiteral("TEMPLATE"));
    if (!docTemplate.isEmpty() && QFileInfo(nativeFormOf(docTemplate)).isFile())
        return nativeFormOf(docTemplate);
    if (!docTemplate.isEmpty()) {
        // A TEMPLATE that is not a file is looked up as a template record. If there is none, the
        // search ends here without a message and does not fall back to the type's ShellNew fields.
        if (!m_applDatabase->LocateTemplate(docTemplate))
            return {};
        const QString file = text(*m_applDatabase->TableTemplate(), QStringLiteral("TEMPLATEFILE"));
        if (QFileInfo(nativeFormOf(file)).isFile())
            return nativeFormOf(file);
        ReportError(QStringLiteral("Vorlagedatei ") + file +
                    QStringLiteral(" nicht gefunden. Dokumenttyp ") + applName);
        return {};
    }
    const QString shellNew = text(appl, QStringLiteral("SHELLNEWVALUE"));
    if (shellNew.compare(kNullFile, Qt::CaseInsensitive) == 0)
        return kNullFile;
    // Of the ShellNew kinds only NullFile and FileName are supported; any other value counts as no
    // template.
    if (shellNew.compare(QLatin1String("FileName"), Qt::CaseInsensitive) != 0)
        return {};
    const QString result = text(appl, QStringLiteral("SHELLNEWDATA"));
    if (result.isEmpty() || QFileInfo(nativeFormOf(result)).isFile())
        return nativeFormOf(result);
    QString valueName;
    QString value;
    // The stored template file is gone, so the registration for the extension is read afresh. It
    // may name another file or another kind of template.
    if (!GetShellNewTemplate(u'.' + text(appl, QStringLiteral("FILEEXT")), valueName, value)) {
        ReportError(applName + QStringLiteral(": die Vorlage-Datei ") + result +
                    QStringLiteral(" konnte nicht kopiert werden."));
        return {};
    }
    // Only logged, not shown to the user, because a replacement was found and the work can go on.
    WriteErrorLog(QStringLiteral("Vorlagedatei ") + result +
                  QStringLiteral(" nicht gefunden. Dokumenttyp ") + applName +
                  QStringLiteral(". Standard-Vorlage aus Registry gelesen: ") + valueName +
                  QStringLiteral(", ") + value);
    if (valueName.compare(kNullFile, Qt::CaseInsensitive) == 0)
        return kNullFile;
    if (valueName.compare(QLatin1String("FileName"), Qt::CaseInsensitive) == 0)
        return value;
    return nativeFormOf(result);
}

// True means that nothing failed, not that a file exists: an empty template also gives true
// without making one. False comes back for a class without a file or when creating or copying
// fails.
bool TVxArchive::CreateDocFileFromTemplate(const QString& Template) {
    if (!m_applDatabase || !isFileOrMail(m_applDatabase->GetDocClassType()))
        return false;
    const QString file = nativeFormOf(text(*QueryDoc(), QStringLiteral("FILENAME")));
    // An existing file is left as it is, so a template does not overwrite a document that already
    // has content.
    if (Template.isEmpty() || QFileInfo::exists(file))
        return true;
    if (Template.compare(kNullFile, Qt::CaseInsensitive) == 0)
        return CreateEmptyFile(file);
    return CopyFileTo(nativeFormOf(Template), file, false, false);
}

// The order matters: the template is found first, because its extension goes into FILENAME; then
// the record is posted; only then is the file made under the name the record holds.
bool TVxArchive::CreateNewDocFile() {
    const QString docTemplate = GetTemplateFileName();
    VxDataSet& doc = *QueryDoc();
    VxField* fileName = doc.FindField(QStringLiteral("FILENAME"));
    // A name still marked automatic gets the template's extension before the record is posted.
    // With the template "Brief.docx" the field becomes the marker followed by ".docx".
    if (fileName && fileName->AsString() == rsAutomatic && m_applDatabase &&
        isFileOrMail(m_applDatabase->GetDocClassType()) && !docTemplate.isEmpty())
        fileName->SetAsString(rsAutomatic + extensionOfPath(docTemplate));
    if (doc.State() == DataSetState::dsEdit || doc.State() == DataSetState::dsInsert)
        doc.Post();
    // The search may scroll, which forgets the pending rights: keep them.
    const bool rightsPending = m_accessRightsPending;
    AddNewDocToSearch();
    const bool result = CreateDocFileFromTemplate(docTemplate);
    // Read again from the record, because posting and adding to the search come between this and
    // the earlier read.
    const QString file = nativeFormOf(text(doc, QStringLiteral("FILENAME")));
    if (!file.isEmpty() && QFileInfo::exists(file)) {
        // A copied template can bring its read-only attribute along, which would keep the new
        // document from being edited.
        SetFileReadOnly(file, false);
        // The flag is cleared only once the file exists; without a file the rights stay pending.
        // It is also cleared when no handler is set.
        if (rightsPending) {
            if (OnSetFileAccessRights)
                OnSetFileAccessRights(this, file, text(doc, QStringLiteral("ACCESSRIGHTS")),
                                      text(doc, QStringLiteral("USERNAME")));
            m_accessRightsPending = false;
        }
    }
    return result;
}

// The dependent file of a command: the document file's name without its
// extension followed by the pattern, whose first FileExt is the document's
// extension and first CmdName the command ("*" for all of them).
QString TVxArchive::dependentFileName(const QString& CmdName, bool wildcard) {
    // With the document "/d/Brief.docx", the pattern "_CmdName.FileExt" and the command "preview",
    // the pattern becomes "_CmdName.docx", then "_preview.docx", and the result is
    // "/d/Brief_preview.docx".
    const QString docFile = nativeFormOf(text(*QueryDoc(), QStringLiteral("FILENAME")));
    QString pattern = ConfigurationInForce()->CmdFileNameEx;
    if (pattern.isEmpty() || docFile.isEmpty())
        return {};
    // Macros are expanded before the two placeholders are filled in, so text from the extension or
    // the command name is not taken for a macro.
    if (pattern.contains(u'{') && OnConvertCmdStr) {
        const QString macro = pattern;
        OnConvertCmdStr(this, macro, pattern);
    }
    // extensionOfPath() includes the dot and mid(1) drops it, so the pattern has to supply its own
    // dot.
    pattern = replaceFirst(pattern, QLatin1String("FileExt"), extensionOfPath(docFile).mid(1));
    pattern =
        replaceFirst(pattern, QLatin1String("CmdName"), wildcard ? QStringLiteral("*") : CmdName);
    return pathWithoutExtension(docFile) + pattern;
}

// Falls back to the document file itself when the command has no file of its own. dependentFiles()
// recognises a missing dependent file by this.
QString TVxArchive::GetDependentFileName(const QString& CmdName) {
    const QString dependent = dependentFileName(CmdName, false);
    if (!dependent.isEmpty() && QFileInfo::exists(dependent))
        return dependent;
    return nativeFormOf(text(*QueryDoc(), QStringLiteral("FILENAME")));
}

// docFile must be the current record's file in native form, since GetDependentFileName() reads the
// current record and its result is compared with docFile.
QStringList TVxArchive::dependentFiles(const QString& docFile) {
    QStringList files;
    if (ConfigurationInForce()->CmdFileNameEx.isEmpty() || !ApplMatchesCurrDoc())
        return files;
    QStringList commands = m_applDatabase->GetCmdNameList();
    // The preview file belongs to the document even if the type defines no command of that name.
    if (!commands.contains(QLatin1String("preview"), Qt::CaseInsensitive))
        commands << QStringLiteral("preview");
    for (const QString& command : std::as_const(commands)) {
        const QString dependent = GetDependentFileName(command);
        // The first test drops commands without a file of their own. The second is needed when
        // several commands share one file, as with a pattern that has no CmdName in it.
        if (dependent != docFile && !files.contains(dependent))
            files << dependent;
    }
    return files;
}

// Returns true also when there was nothing to do, and false if the target exists, the user
// declines or the move fails. A failing database update is thrown to the caller after the file has
// been moved back.
bool TVxArchive::RenameDocFile(const QString& NewName, bool Ask) {
    // The text exactly as stored is kept beside the native form: the database conditions below
    // must match the stored value, while file operations need the native path.
    const QString stored = text(*QueryDoc(), QStringLiteral("FILENAME"));
    const QString oldName = nativeFormOf(stored);
    const QString newName = nativeFormOf(NewName);
    // Names differing only in case are different files here.
    if (newName == oldName)
        return true;
    // False when two different spellings lead to the same file. Then only the text in the records
    // changes and no file is touched.
    const bool moving = !SameFilePath(oldName, newName);
    // The move would replace the other file, and two records would name one.
    if (moving && QFileInfo::exists(newName)) {
        MessageDlg(QStringLiteral("Die Datei \"%1\" ist bereits vorhanden. Die Dokumentdatei "
                                  "\"%2\" wird nicht umbenannt oder verschoben.")
                       .arg(newName, oldName),
                   mtError, mbOK);
        return false;
    }
    BusyCursor busy;
    // Must be collected before the move: the list is built from the record's present FILENAME and
    // holds only files that exist now.
    const QStringList dependents = moving ? dependentFiles(oldName) : QStringList();
    DbConnection& db = *Connection();
    const QString table = DocTableName();
    // Counts every record that names this file, the current one included, since clones share it.
    const int count = db.scalar(QStringLiteral("SELECT COUNT(*) AS TmpRowCount FROM ") + table +
                                    QStringLiteral(" WHERE ") +
                                    db.dialect().binaryEquals(QStringLiteral("FILENAME")),
                                {stored})
                          .toInt();
    // The current record alone gives 0 + 1 = 1 and no question. One dependent file (1 + 1) or one
    // clone (0 + 2) is enough to ask.
    if (Ask && dependents.size() + count > 1) {
        QString question = QStringLiteral("Dokumentdatei umbenennen oder verschieben.\r");
        if (count > 1)
            question += QStringLiteral("%1 Datensätze (z.B. Klone) sind mit der Datei \"%2\" "
                                       "verknüpft und werden angepasst.\r")
                            .arg(count)
                            .arg(fileNamePart(oldName));
        if (moving && !dependents.isEmpty()) {
            question += QStringLiteral("Folgende abhängige Dateien werden ebenfalls umbenannt oder "
                                       "verschoben:\r");
            for (const QString& dependent : dependents)
                question +=
                    QStringLiteral("- \"") + fileNamePart(dependent) + QStringLiteral("\"\r");
        }
        question += QStringLiteral("\rSoll die Datei jetzt umbenannt bzw. verschoben werden?");
        if (MessageDlg(question, mtInformation, mbYes | mbNo) != mrYes)
            return false;
    }
    bool result = true;
    if (moving) {
        // Announced before the move, because the watcher could otherwise see the new file before
        // it knows to ignore it.
        if (DirWatchAddIgnoredFile)
            DirWatchAddIgnoredFile(this, newName);
        result = ShellMoveDocFile(oldName, newName, false);
    }
    // The records are changed only if a file really stands under the new name. Otherwise they keep
    // the old one, even where the result is true.
    if (!result || !QFileInfo::exists(newName))
        return result;
    try {
        // One statement changes all records that share the file, so no clone is left pointing to
        // the old name. NewName is stored as the caller wrote it, not in native form.
        db.execute(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET FILENAME = ? WHERE ") +
                       db.dialect().binaryEquals(QStringLiteral("FILENAME")),
                   {NewName, stored});
    } catch (const Exception&) {
        // The records keep the old name, so the file goes back to it.
        if (moving && !ShellMoveDocFile(newName, oldName, false))
            WriteErrorLog(QStringLiteral("Die Datei \"%1\" konnte nach einem gescheiterten "
                                         "Speichern nicht nach \"%2\" zurückgeschoben werden.")
                              .arg(newName, oldName));
        throw;
    }
    QueryDoc()->Refresh();
    // Dependent files follow only after the records are saved, so a failed update has just the one
    // document file to move back.
    if (moving)
        moveDependentFiles(dependents, oldName, newName);
    return result;
}

void TVxArchive::moveDependentFiles(const QStringList& files, const QString& oldName,
                                    const QString& newName) {
    const QString oldStem = pathWithoutExtension(oldName);
    const QString newStem = pathWithoutExtension(newName);
    for (const QString& file : files) {
        if (!file.startsWith(oldStem))
            continue;
        // Only the stem is exchanged. When "/a/Brief.docx" becomes "/b/Post.docx",
        // "/a/Brief_preview.docx" becomes "/b/Post_preview.docx".
        const QString target = newStem + file.mid(oldStem.size());
        if (DirWatchAddIgnoredFile)
            DirWatchAddIgnoredFile(this, target);
        ShellMoveDocFile(file, target, true);
    }
}

// Replaces the contents of List with the document file, the files matching the dependent name
// pattern and, on request, the files of the stored versions, sorted and without duplicates.
void TVxArchive::GetAssociatedFiles(QStringList& List, bool WithVersions) {
    QStringList files;
    const QString docFile = nativeFormOf(text(*QueryDoc(), QStringLiteral("FILENAME")));
    if (!docFile.isEmpty())
        files << docFile;
    // The wildcard stands in for the command name, so files of commands the type no longer lists
    // are found too, unlike in dependentFiles().
    const QString pattern = dependentFileName(QString(), true);
    if (!pattern.isEmpty()) {
        const QDir folder(folderPart(pattern));
        const QStringList names =
            folder.entryList({fileNamePart(pattern)},
                             QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& name : names)
            files << folder.filePath(name);
    }
    if (WithVersions && QueryDoc()->Active()) {
        QSqlQuery versions = Connection()->exec(
            QStringLiteral("SELECT FILENAME FROM DOCVERS WHERE DOCID = ?"), {CurrentDocID()});
        while (versions.next())
            if (const QString file = versions.value(0).toString(); !file.isEmpty())
                files << nativeFormOf(file);
    }
    files.sort();
    // Needed because the wildcard can also match the document file itself, and several versions
    // may name the same file.
    files.removeDuplicates();
    List = files;
}

// Walks through the documents of the current selection, counts missing files and then selects the
// affected documents. The result is true in every case, also after a cancel, so it says nothing
// about the links.
bool TVxArchive::CheckFileLinks() {
    VxDataSet& doc = *QueryDoc();
    if (!doc.Active())
        return true;
    DbConnection& db = *Connection();
    const int total = doc.RecordCount();
    auto progress = userInterface().beginProgress(QStringLiteral("Verknüpfungen werden geprüft..."),
                                                  total, true);
    // Bound controls would otherwise follow each step of the loop. Both calls are undone after the
    // loop, before any dialog appears.
    doc.DisableControls();
    m_queryDocVers->DisableControls();
    int examined = 0;
    int brokenDocs = 0;
    int brokenVersions = 0;
    QStringList docIds;
    {
        BusyCursor busy;
        // No reminder pops up between the records, however the check ends.
        DisableTodoPopup();
        struct ReminderBack {
            TVxArchive* archive;
            ~ReminderBack() { archive->EnableTodoPopup(); }
        } reminderBack{this};
        for (doc.First(); !doc.Eof(); doc.Next()) {
            ++examined;
            progress->setText(QStringLiteral("%1 von %2\n%3 fehlerhafte Verknüpfung(en)")
                                  .arg(examined)
                                  .arg(total)
                                  .arg(brokenDocs + brokenVersions));
            // Records of other classes count as examined, but no file is looked for.
            if (isFileOrMail(GetCurrDocType())) {
                const QString docId = QString::number(CurrentDocID());
                // Versions are checked only if the main file exists, so a document adds either to
                // brokenDocs or to brokenVersions, not to both.
                if (DocFileExists(nativeFormOf(text(doc, QStringLiteral("FILENAME"))))) {
                    QSqlQuery versions =
                        db.exec(QStringLiteral("SELECT FILENAME FROM DOCVERS WHERE DOCID = ?"),
                                {CurrentDocID()});
                    while (versions.next()) {
                        if (DocFileExists(nativeFormOf(versions.value(0).toString())))
                            continue;
                        // Counted per version file, while the document's number is listed once:
                        // two missing versions of one document add 2 here and a single entry to
                        // docIds.
                        ++brokenVersions;
                        if (!docIds.contains(docId))
                            docIds << docId;
                    }
                } else {
                    ++brokenDocs;
                    docIds << docId;
                }
            }
            progress->setValue(examined);
            // The loop runs in the user interface's thread, so without this the progress window
            // would not repaint and a click on cancel would not arrive.
            QCoreApplication::processEvents();
            // A cancel only ends the loop. What was found up to then is still reported and
            // selected.
            if (progress->cancelled())
                break;
        }
    }
    m_queryDocVers->EnableControls();
    doc.EnableControls();
    progress.reset();
    QString message =
        QString::number(examined) + QStringLiteral(" Dokumentdatensätze überprüft,\r") +
        QString::number(brokenDocs) + QStringLiteral(" verweisen auf ungültige Dateien\r") +
        QString::number(brokenVersions) +
        QStringLiteral(" enthalten Dokumentversionen mit ungültiger Datei.");
    if (!docIds.isEmpty()) {
        message += QStringLiteral("\rEs wird jetzt eine Suche nach allen betroffenen Dokumenten "
                                  "erstellt.");
        if (brokenVersions > 0)
            message += QStringLiteral("\r\rBeachten Sie bitte, dass ") +
                       QString::number(brokenVersions) +
                       QStringLiteral(" Dokumente nur ungültige Versionen beinhalten. Löschen Sie "
                                      "also nicht einfach die betroffenen Datensätze!");
    }
    MessageDlg(message, brokenVersions > 0 ? mtWarning : mtInformation, mbOK);
    // The numbers come from CurrentDocID(), so they can be joined straight into the condition, for
    // example "WHERE DOCID IN (12,15)".
    if (!docIds.isEmpty())
        SelectDocuments(QStringLiteral("WHERE DOCID IN (") + docIds.join(u',') +
                        QStringLiteral(")"));
    return true;
}

// On success TableAppl is left standing on the type ApplName, and SetDocType() relies on this.
// With Ask, the user can accept a type that does not fit, whether the class or the extension is
// the reason.
bool TVxArchive::CheckDocType(const QString& ApplName, bool Ask) {
    if (!m_applDatabase || !m_applDatabase->LocateApplName(ApplName))
        return false;
    const TDocClassType kind = GetCurrDocType();
    const QString file = nativeFormOf(text(*QueryDoc(), QStringLiteral("FILENAME")));
    bool allowed = kind == m_applDatabase->GetDocClassType();
    // The extension matters only for plain files; for mail and other classes a matching class is
    // enough.
    if (allowed && kind == dctFile)
        allowed = m_applDatabase->CheckFileExt(extensionOfPath(file)) != 0;
    if (!allowed && Ask)
        allowed = ConfirmUnregisteredExtension(file, ApplName) == mrYes;
    return allowed;
}

bool TVxArchive::SetDocType(const QString& ApplName, bool Ask) {
    if (!CheckDocType(ApplName, Ask))
        return false;
    VxDataSet& doc = *QueryDoc();
    // If the caller is already editing the record, the changes join that edit and the caller has
    // to post them. Otherwise the record is opened and posted here.
    const bool editing =
        doc.State() == DataSetState::dsEdit || doc.State() == DataSetState::dsInsert;
    if (!editing)
        doc.Edit();
    doc.FieldByName(QStringLiteral("APPLNAME")).SetAsString(ApplName);
    // TableAppl stands on the new type since CheckDocType(), so this takes the DOCTYPE that goes
    // with ApplName.
    doc.FieldByName(QStringLiteral("DOCTYPE"))
        .SetAsString(text(*m_applDatabase->TableAppl(), QStringLiteral("DOCTYPE")));
    if (!editing)
        doc.Post();
    return true;
}

// Clones are recognised by a filled CLONEGRP alone; other records are not searched for the same
// file.
bool TVxArchive::IsCloneDoc() const {
    return QueryDoc()->Active() && !text(*QueryDoc(), QStringLiteral("CLONEGRP")).isEmpty();
}
