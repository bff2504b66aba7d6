/*
 * Turns a filled-in mask record either into the WHERE clause of a search or into values written to
 * the documents of the current search. FilledMaskEntries reduces the mask to pairs of field name
 * and value, the form that the other steps work on. For a replacement, ConfirmReplaceValues asks
 * the user and ReplaceInAllDocuments then walks the archive's QueryDoc, editing and posting row by
 * row through ApplyReplaceValues. The run asks nothing itself, so the confirmation has to come
 * first.
 */
#include "entry/editor/FieldTemplateModes.h"

#include "archive/VxArchive.h"
#include "doctypes/macros/MacroEngine.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/VxMessages.h"
#include "platform/core/UserInterface.h"
#include "platform/data/VxDataSet.h"

#include <QApplication>
#include <QScopeGuard>

namespace {

const QString TemplateNameField = QStringLiteral("TEMPLATENAME");

// Piece by piece between commas: the embedding doubles a value's last comma
// for use inside an item, which in the search text would stay doubled.
QString literalSearchEntry(const QString& Entry) {
    // "a,b" is embedded as "a" and "b", so no piece contains a comma that could be doubled. Empty
    // pieces survive the split, and "a,,b" keeps both its commas.
    QStringList parts = Entry.split(u',');
    for (QString& part : parts)
        part = EmbedMacroValue(part);
    return parts.join(u',');
}

QStringList replaceLines(const QList<MaskEntry>& Entries) {
    QStringList lines;
    for (const MaskEntry& entry : Entries)
        lines << QStringLiteral("- ") + entry.FieldName + QStringLiteral(" = ") + entry.Value;
    return lines;
}

// True means stop. Without FILENAME among the entries nothing is asked; without administrator
// level the user gets an error and no choice; an administrator must answer Yes, and any other
// answer counts as a refusal.
bool fileNameRefused(const QList<MaskEntry>& Entries) {
    const bool fileName = std::any_of(Entries.begin(), Entries.end(), [](const MaskEntry& e) {
        return e.FieldName.compare(QLatin1String("FILENAME"), Qt::CaseInsensitive) == 0;
    });
    if (!fileName)
        return false;
    if (!program().AdminLevelActive) {
        MessageDlg(QStringLiteral("Für die Änderung der Dateinamen aller Dokumente der aktuellen "
                                  "Suche benötigen Sie Administrator- Rechte! (Tipp: Siehe auch "
                                  "Funktion \"Dateipfade ändern\")"),
                   mtError, TMsgDlgButtons(mbOK) | mbHelp, 5400);
        return true;
    }
    return MessageDlg(QStringLiteral("Sie möchten den Dateinamen aller Dokumente der aktuellen "
                                     "Suche ändern. Sind Sie wirklich sicher, dass Sie fortfahren "
                                     "möchten?(Tipp: Siehe auch Funktion \"Dateipfade ändern\")"),
                      mtWarning, TMsgDlgButtons(mbYes) | mbNo | mbHelp, 5400) != mrYes;
}

// Collects the numbers before anything is changed, because a posted value can move a row or drop
// it from the result, and a plain walk could then skip or repeat documents. It leaves the query at
// its end.
QList<int> searchDocIds(VxDataSet& Query) {
    QList<int> ids;
    for (Query.First(); !Query.Eof(); Query.Next())
        ids << Query.FieldByName(QStringLiteral("DOCID")).AsInteger();
    return ids;
}

// The documents usually stay in their order: the next row is tried before
// a search of the whole result, which compares the rows one by one.
bool locateDocument(VxDataSet& Query, int DocID) {
    const QString docIdField = QStringLiteral("DOCID");
    const auto current = [&] {
        // The end and empty tests come first, so the field is read only when there is a current
        // row.
        return !Query.Eof() && !Query.IsEmpty() &&
               Query.FieldByName(docIdField).AsInteger() == DocID;
    };
    if (current())
        return true;
    // With rows 5, 7, 9 and the cursor on 5, looking for 7 succeeds here without Locate. For the
    // first document the query still stands at its end, so Locate has to find it.
    Query.Next();
    return current() || Query.Locate(docIdField, {DocID});
}

// An error inside one document counts it as failed and leaves its row as it
// was; an abort stops the run.
bool replaceInOneDocument(VxDataSet& Query, const QList<MaskEntry>& Entries) {
    try {
        Query.Edit();
        ApplyReplaceValues(Query, Entries);
        Query.Post();
        return true;
    } catch (const EAbort&) {
        // When Edit itself fails, the row may still be in browse state and there is nothing to
        // cancel.
        if (Query.State() != DataSetState::dsBrowse)
            Query.Cancel();
        // Passed on through ReplaceInAllDocuments, whose scope guard restores buttons and cursor;
        // the result message is then not shown.
        throw;
    } catch (const Exception& error) {
        WriteErrorLog(QStringLiteral("Bearbeiten-Ersetzen: ") + error.message());
        if (Query.State() != DataSetState::dsBrowse)
            Query.Cancel();
        return false;
    }
}

void reportReplaceResult(const ReplaceResult& Result) {
    // Done counts the documents handled, whatever their outcome. It equals the number changed only
    // while both other counts are zero, which is the condition for the short message.
    if (Result.WithoutRight == 0 && Result.Failed == 0)
        ShowMessage(QStringLiteral("Ersetzungen durchgeführt. %1 Dokumenteinträge wurden geändert")
                        .arg(Result.Done));
    else
        ShowBatchChangeResult(Result.Done, Result.WithoutRight, Result.Failed, AdministratorText());
}

} // namespace

QList<MaskEntry> FilledMaskEntries(const VxDataSet& Mask) {
    QList<MaskEntry> entries;
    if (!Mask.Active())
        return entries;
    for (const VxField* field : Mask.Fields()) {
        // The template's name is neither searched for nor written into documents.
        if (field->FieldName().compare(TemplateNameField, Qt::CaseInsensitive) == 0)
            continue;
        const QString value = field->AsString().trimmed();
        // A value of blanks alone counts as not filled in, so the field takes no part.
        if (!value.isEmpty())
            entries.append({field->FieldName(), value});
    }
    return entries;
}

QString MakeSearchWhere(TVxArchive& Archive, const VxDataSet& Mask) {
    QString where = QStringLiteral("WHERE ");
    for (const MaskEntry& entry : FilledMaskEntries(Mask))
        where += Archive.CreateSearchStr(entry.FieldName, literalSearchEntry(entry.Value), true);
    // Removes the joining word left after the last condition; 5 is the length of " AND " with its
    // blanks. "WHERE x AND y AND " becomes "WHERE x AND y".
    if (where.endsWith(QLatin1String(" AND ")))
        where.chop(5);
    // Without any condition the result is an empty string, not a lone WHERE that would break the
    // query.
    if (where == QLatin1String("WHERE "))
        where.clear();
    return where;
}

ReplaceConfirmation ConfirmReplaceValues(TVxArchive& Archive, const QList<MaskEntry>& Entries) {
    if (fileNameRefused(Entries))
        return ReplaceConfirmation::Refused;
    // With no entries, OK gives NothingToDo rather than Confirmed, so the caller can tell an
    // agreed empty run from a real one.
    if (Entries.isEmpty())
        return MessageDlg(QStringLiteral("Es werden keine Änderungen durchgeführt."), mtInformation,
                          TMsgDlgButtons(mbOK) | mbCancel | mbHelp, 320) == mrOk
                   ? ReplaceConfirmation::NothingToDo
                   : ReplaceConfirmation::Refused;
    QString text = QStringLiteral("Folgende Daten von %1 Dokumenten werden geändert:\r")
                       .arg(Archive.QueryDoc()->RecordCount());
    for (const QString& line : replaceLines(Entries))
        text += line + u'\r';
    text += QStringLiteral("\rMöchten Sie fortfahren?");
    return MessageDlg(text, mtConfirmation, TMsgDlgButtons(mbYes) | mbNo | mbHelp, 320) == mrYes
               ? ReplaceConfirmation::Confirmed
               : ReplaceConfirmation::Refused;
}

// The row must already be in edit state, and posting is left to the caller. Macros are expanded
// anew on each call, thus once per document and not once for the whole run.
void ApplyReplaceValues(VxDataSet& Document, const QList<MaskEntry>& Entries) {
    for (const MaskEntry& entry : Entries) {
        VxField& field = Document.FieldByName(entry.FieldName);
        // Blank mask fields never become entries, so emptying a field needs this special text as
        // its value.
        if (entry.Value.compare(EmptyFieldText, Qt::CaseInsensitive) == 0)
            field.Clear();
        else
            field.SetAsString(ConvertCmdString(entry.Value));
    }
}

ReplaceResult ReplaceInAllDocuments(TVxArchive& Archive, const QList<MaskEntry>& Entries,
                                    const std::function<void(bool)>& SetButtonsEnabled) {
    WriteErrorLog(QStringLiteral("Funktion Bearbeiten-Ersetzen ausgeführt"));
    VxDataSet& query = *Archive.QueryDoc();
    ReplaceResult result;
    result.Total = query.RecordCount();
    const QList<int> ids = searchDocIds(query);
    {
        // The inner block ends the progress display before the result message appears. The guard
        // is declared after it and so runs first: buttons and cursor are restored, then the
        // progress object goes.
        const std::unique_ptr<ProgressReporter> progress =
            userInterface().beginProgress(QStringLiteral("Felder ersetzen..."), result.Total, true);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (SetButtonsEnabled)
            SetButtonsEnabled(false);
        const auto restore = qScopeGuard([&] {
            if (SetButtonsEnabled)
                SetButtonsEnabled(true);
            QApplication::restoreOverrideCursor();
        });
        for (int id : ids) {
            // The right is asked without naming a document, so the row has to be located before
            // it. The chain stops at the first obstacle, and a document enters at most one of the
            // two counts.
            if (!locateDocument(query, id))
                ++result.Failed; // gone from the search since it was read
            else if (!Archive.CanEditDocAttributes())
                ++result.WithoutRight;
            else if (!replaceInOneDocument(query, Entries))
                ++result.Failed;
            ++result.Done;
            progress->setText(QStringLiteral("%1 von %2").arg(result.Done).arg(result.Total));
            progress->setValue(result.Done);
            // Checked after a document is finished, so cancelling leaves none half written.
            // Documents already posted keep their new values, and the result is still reported.
            if (progress->cancelled()) {
                result.Cancelled = true;
                break;
            }
        }
    }
    reportReplaceResult(result);
    return result;
}
