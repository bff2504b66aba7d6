/*
 * Builds and edits the list of "name=value" lines that an import carries. GetImportFieldValues
 * empties the list, lets addDefaults expand the source's default lines and add mail header fields,
 * and then lays the caller's lines on top, so a later value replaces an earlier one. Look-ups and
 * changes go through indexOfName, which finds the first line of a name.
 */
#include "capture/import/ImportFieldValues.h"

#include "capture/import/ImportHost.h"
#include "doctypes/macros/MacroEngine.h"
#include "foundation/files/FileNameChecks.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "platform/core/Exception.h"
#include "platform/data/VxDataSet.h"

#include <QFileInfo>

namespace {

constexpr int ScannerSource = 7;
constexpr int FaxSource = 8;
constexpr int LastSource = 10;

// A line without "=" is all name. Its value then comes out empty, so setting it removes the field.
QString nameOf(const QString& line) {
    const qsizetype equals = line.indexOf(u'=');
    return equals < 0 ? line : line.left(equals);
}

qsizetype indexOfName(const QStringList& values, const QString& name) {
    for (qsizetype i = 0; i < values.size(); ++i)
        if (nameOf(values.at(i)).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QStringList sourceDefaults(int source) {
    if (source == ScannerSource) {
        const auto& read = importSeams().ScannerDefaultFields;
        return read ? read() : QStringList();
    }
    const auto config = program().Configuration();
    if (!config || source < 1 || source > LastSource)
        return {};
    if (source == FaxSource)
        return config->ImportFaxDefaultFields.value_or(QStringList());
    return config->ImportDefaultFields;
}

bool isMailFile(const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    return suffix == u"eml" || suffix == u"nws" || suffix == u"msg";
}

void addDefaults(QStringList& values, int source, MacroEngine& engine, const QString& file) {
    QStringList defaults = sourceDefaults(source);
    const auto config = program().Configuration();
    // Setting an empty value removes DOCNO from the defaults only; a DOCNO among the caller's
    // values still gets in.
    if (config && config->CreateDocNumber)
        SetImportFieldValue(defaults, QStringLiteral("DOCNO"), {});
    const MacroSourceScope scope(engine, IsTemporaryFile(file) ? QFileInfo(file).fileName() : file);
    for (const QString& line : std::as_const(defaults)) {
        const QString expanded = engine.ConvertCmdString(line);
        // The name is cut off after the expansion, so a macro may supply it too. A result such as
        // "=x" has no name and is dropped.
        const QString name = nameOf(expanded);
        if (!name.isEmpty())
            SetImportFieldValue(values, name, expanded.mid(name.size() + 1));
    }
    if (isMailFile(file) && importSeams().ReadMailHeaderFields)
        importSeams().ReadMailHeaderFields(file, values);
}

} // namespace

QString ImportFieldValue(const QStringList& Values, const QString& Name) {
    const qsizetype i = indexOfName(Values, Name);
    // The match differs from Name in letter case only, so Name's length plus one skips the stored
    // name and its "=".
    return i < 0 ? QString() : Values.at(i).mid(Name.size() + 1);
}

void SetImportFieldValue(QStringList& Values, const QString& Name, const QString& Value) {
    qsizetype i = indexOfName(Values, Name);
    if (Value.isEmpty()) {
        // The search starts afresh after each removal, because the later lines have moved up.
        for (; i >= 0; i = indexOfName(Values, Name))
            Values.removeAt(i);
        return;
    }
    const QString line = Name + u'=' + Value;
    if (i < 0)
        Values.append(line);
    else
        Values[i] = line;
}

void GetImportFieldValues(const QStringList& FieldValues, QStringList& Values, int Source,
                          MacroEngine& Engine) {
    Values.clear();
    const QString file = Engine.MacroSource;
    try {
        addDefaults(Values, Source, Engine, file);
    } catch (const EAbort&) {
        // a silent abort of a macro: the defaults so far stand
    } catch (const Exception&) {
        WriteErrorLog(QStringLiteral("Fehler beim Belegen der Import-Feldstandardwerte für ") +
                      file);
    }
    // Stands outside the try block, so the caller's values apply even when the defaults failed. A
    // caller's "NAME=" deletes the default NAME.
    for (const QString& line : FieldValues)
        SetImportFieldValue(Values, nameOf(line), line.mid(nameOf(line).size() + 1));
}

void GetImportFieldValues(const QStringList& FieldValues, QStringList& Values, int Source) {
    GetImportFieldValues(FieldValues, Values, Source, macroEngine());
}
