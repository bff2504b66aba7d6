// The archive's conveniences on data sets: single values, whole records and
// copies between data sets.
#include "archive/VxDB.h"

#include "foundation/database/VxDBUtil.h"
#include "foundation/program/ErrorLog.h"
#include "platform/core/UserInterface.h"
#include "platform/data/DbConnection.h"
#include "platform/data/VxDataSet.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {

// Counts a new record (dsInsert) as an edit too: both states hold a pending change that Post or
// Cancel must end.
bool isEditing(const VxDataSet& dataSet) {
    return dataSet.State() == DataSetState::dsEdit || dataSet.State() == DataSetState::dsInsert;
}

// Reports the failure of a reporting routine. A silent abort of an event
// handler has already told the user why, so it stays silent.
void reportFailure(const std::exception& error) {
    // The handlers catch by std::exception, so the test looks at the dynamic type of the error to
    // recognise an EAbort.
    if (dynamic_cast<const EAbort*>(&error))
        return;
    ReportError(QString::fromUtf8(error.what()));
}

// For use inside handlers: an exception from Cancel is swallowed here, so it cannot replace the
// error being handled.
void cancelQuietly(VxDataSet& dataSet) {
    try {
        dataSet.Cancel();
    } catch (const std::exception&) {
        // The data set was left as it was; the original failure is what counts.
    }
}

// Opens a data set for the time of a routine and closes it again afterwards
// when it was closed before.
class OpenedForCopy {
public:
    // The former state is noted before Open changes it. If Open throws, the destructor does not
    // run, and DisableControls has not been called yet, so nothing is left to undo.
    explicit OpenedForCopy(VxDataSet& dataSet)
        : m_dataSet(dataSet)
        , m_wasOpen(dataSet.Active()) {
        if (!m_wasOpen)
            m_dataSet.Open();
        m_dataSet.DisableControls();
    }
    ~OpenedForCopy() {
        m_dataSet.EnableControls();
        if (!m_wasOpen)
            m_dataSet.Close();
    }
    // A copy would run the destructor a second time and enable the controls or close the data set
    // twice.
    OpenedForCopy(const OpenedForCopy&) = delete;
    OpenedForCopy& operator=(const OpenedForCopy&) = delete;

private:
    VxDataSet& m_dataSet;
    bool m_wasOpen;
};

// Lets the window follow a long copy without paying for an event round per record.
class EventPump {
public:
    EventPump() { m_clock.start(); }
    void maybeProcess() {
        // Events are handled at most once per 100 ms: with records of 5 ms each, about every
        // twentieth call gets past this line.
        if (m_clock.elapsed() < kIntervalMs)
            return;
        QCoreApplication::processEvents();
        m_clock.restart();
    }

private:
    static constexpr qint64 kIntervalMs = 100;
    QElapsedTimer m_clock;
};

// Runs inside the handler of CopyRecords, where an exception would end the whole copy. A first
// column that cannot be read therefore gives an empty text, and the failed record still gets its
// entry in the error list.
QString firstColumnText(VxDataSet& dataSet) {
    try {
        return dataSet.Fields().isEmpty() ? QString() : dataSet.Fields().first()->AsString();
    } catch (const std::exception&) {
        return QString();
    }
}

// Edits the record found by the key, or appends one.
void startTargetRecord(VxDataSet& source, VxDataSet& dest, const QString& keyFieldName,
                       bool updateMode) {
    // The key value comes from the source's current record. Outside update mode the key is not
    // looked at, so a record with a known key is appended as well.
    if (updateMode && dest.Locate(keyFieldName, {source.FieldByName(keyFieldName).Value()})) {
        dest.Edit();
        return;
    }
    dest.Append();
}

} // namespace

int GetMaxID(DbConnection& connection, const QString& tableName, const QString& fieldName) {
    // Names cannot be bound as SQL parameters and are joined into the statement below, so both
    // must pass this check first.
    RequireValidFieldName(tableName);
    RequireValidFieldName(fieldName);
    const QVariant maxId = connection.scalar(QStringLiteral("SELECT MAX(") + fieldName +
                                             QStringLiteral(") AS MAX_ID FROM ") + tableName);
    // An empty table gives NULL for MAX. An empty text is treated alike, before the conversion
    // below would reject it.
    if (maxId.isNull() || maxId.toString().isEmpty())
        return 0;
    bool ok = false;
    const qint64 value = maxId.toLongLong(&ok);
    if (!ok)
        throw EDatabaseError(
            EDatabaseError::Other, 0,
            QStringLiteral("'%1' ist kein gültiger Integerwert.").arg(maxId.toString()));
    return int(value);
}

bool SetFieldValue(VxDataSet& dataSet, const QString& fieldName, const QVariant& value) {
    // Only a browsing data set is edited and posted here. In one that is already being edited, the
    // value joins the pending change, and posting stays with the caller.
    const bool startsEdit = dataSet.State() == DataSetState::dsBrowse;
    try {
        if (startsEdit)
            dataSet.Edit();
        dataSet.FieldByName(fieldName).SetValue(value);
        if (startsEdit)
            dataSet.Post();
        return true;
    } catch (const std::exception& error) {
        // An edit begun by the caller is left open, so its other pending values survive the
        // failure.
        if (startsEdit)
            cancelQuietly(dataSet);
        reportFailure(error);
        return false;
    }
}

bool SetFieldValueInAllRecords(VxDataSet& query, const QString& fieldName, const QVariant& value) {
    query.DisableControls();
    bool done = true;
    try {
        // Each record is posted by itself. An error at the third of five records leaves the first
        // two changed and the last two untouched.
        for (query.First(); !query.Eof(); query.Next()) {
            query.Edit();
            query.FieldByName(fieldName).SetValue(value);
            query.Post();
        }
    } catch (const std::exception& error) {
        cancelQuietly(query);
        reportFailure(error);
        done = false;
    }
    // Reached after a failure too, because the handler records the result instead of returning.
    query.EnableControls();
    return done;
}

bool PostOrCancelDataSet(VxDataSet& dataSet, TPostOrCancelMode mode) {
    if (!dataSet.Active())
        return false;
    if (isEditing(dataSet)) {
        if (mode == pcmPost)
            dataSet.Post();
        else if (mode == pcmCancel)
            dataSet.Cancel();
    }
    // The state is read after Post or Cancel. With pcmNone a pending edit stays open, and the
    // result is false.
    return dataSet.State() == DataSetState::dsBrowse;
}

void CopyFieldValues(VxDataSet& source, VxDataSet& dest, const QString& exceptFieldName,
                     bool allFields) {
    // All values are read before the first one is written. An exception while reading leaves this
    // routine; only the setting of values is guarded column by column in the other overload.
    QStringList names;
    QVariantList values;
    for (VxField* sourceField : source.Fields()) {
        names << sourceField->FieldName();
        values << sourceField->Value();
    }
    CopyFieldValues(names, values, dest, exceptFieldName, allFields);
}

void CopyFieldValues(const QStringList& names, const QVariantList& values, VxDataSet& dest,
                     const QString& exceptFieldName, bool allFields) {
    for (int i = 0; i < names.size(); ++i) {
        const QString& name = names.at(i);
        if (!allFields && !IsAttributeDocField(name))
            continue;
        VxField* destField = dest.FindField(name);
        // Without a column of that name in dest the value is dropped. An empty exceptFieldName
        // matches no column and so excludes none.
        if (!destField || destField->Definition().autoIncrement ||
            destField->FieldName().compare(exceptFieldName, Qt::CaseInsensitive) == 0)
            continue;
        try {
            // value(i) gives an invalid QVariant when the list of values is shorter than that of
            // names, where at(i) would be out of range.
            destField->SetValue(values.value(i));
        } catch (const std::exception&) {
            WriteErrorLog(QStringLiteral("Fieldvalue from \"%1\" could not be read.")
                              .arg(destField->FieldName()));
        }
    }
}

void FieldValuesToStrings(VxDataSet& query, QStringList& list, bool allFields) {
    for (VxField* field : query.Fields()) {
        if (!allFields && !IsAttributeDocField(field->FieldName()))
            continue;
        try {
            // An empty text that is not null still leaves a line, such as "NAME=", whereas a null
            // column leaves none.
            if (!field->IsNull())
                list << field->FieldName() + QLatin1Char('=') + field->AsString();
        } catch (const std::exception&) {
            // A value without a text form leaves no line.
        }
    }
}

void StringsToFieldValues(VxDataSet& query, const QStringList& list, bool allFields,
                          bool withEmpty) {
    bool startedEdit = false;
    try {
        for (const QString& line : list) {
            // Only the first "=" separates: "NOTES=a=b" sets NOTES to "a=b". A line without "=" is
            // a name with an empty value and counts only with withEmpty.
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            const QString name = equals < 0 ? line : line.left(equals);
            const QString value = equals < 0 ? QString() : line.mid(equals + 1);
            if (value.isEmpty() && !withEmpty)
                continue;
            if (!allFields && !IsAttributeDocField(name))
                continue;
            VxField* field = query.FindField(name);
            if (!field)
                continue;
            // The edit starts at the first line that really sets a column, so a list without a
            // matching one leaves the query untouched. An edit already pending is used and not
            // posted here.
            if (!isEditing(query)) {
                query.Edit();
                startedEdit = true;
            }
            field->SetAsString(value);
        }
        if (startedEdit)
            query.Post();
    } catch (...) {
        if (startedEdit)
            cancelQuietly(query);
        // The error goes on to the caller, unlike in SetFieldValue, which reports it and returns
        // false.
        throw;
    }
}

int CopyRecords(VxDataSet& source, VxDataSet& dest, ProgressReporter* progress,
                const QString& keyFieldName, QStringList* errorList) {
    OpenedForCopy sourceOpen(source);
    OpenedForCopy destOpen(dest);
    // Decided once, before the loop. A dest that is empty at the start gets only appended records,
    // even when a key repeats within source.
    const bool updateMode = !keyFieldName.isEmpty() && !dest.IsEmpty();
    EventPump events;
    int written = 0;
    int done = 0;
    for (source.First(); !source.Eof(); source.Next()) {
        try {
            startTargetRecord(source, dest, keyFieldName, updateMode);
            // All columns are copied, the key included, so an appended record can be found by it
            // later.
            CopyFieldValues(source, dest, QString(), true);
            dest.Post();
            ++written;
        } catch (const std::exception&) {
            // Ends the failed edit so that the next source record does not start on top of it.
            cancelQuietly(dest);
            if (errorList)
                errorList->append(firstColumnText(source));
        }
        if (progress) {
            // Failed records count here but not in written: five records with one failure bring
            // the progress to 5 and return 4. Cancelling takes effect after the current record,
            // which stays written.
            progress->setValue(++done);
            if (progress->cancelled())
                break;
        }
        // Window events run here between two records, when the change to dest has been posted or
        // cancelled.
        events.maybeProcess();
    }
    return written;
}
