/*
 * Fills the engine's command table with the items that give a text. RegisterMacroValueItems binds
 * item names to small functions that receive the engine and the parsed arguments. Program and
 * system values come from key lookups, while the table items go through GetMacroFieldValue, which
 * reads the current row of a data set and turns failures into an error text. Formats are applied
 * last, by FormatMacroValue. The results are final text except for {self:docpath}, whose result is
 * marked for another expansion.
 */
#include "doctypes/macros/MacroValueItems.h"

#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "doctypes/macros/MacroEngine.h"
#include "doctypes/macros/MacroFormats.h"
#include "doctypes/macros/MacroMainWindow.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/SystemNames.h"
#include "foundation/settings/Configuration.h"
#include "foundation/shell/SpecialFolders.h"
#include "platform/data/VxDataSet.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// The text formatted when the format is not empty.
QString formatted(const QString& value, const QString& format) {
    return format.isEmpty() ? value : FormatMacroValue(value, format);
}

// The false marks the text as finished, so braces in a field value or file name stay plain
// characters. {self:docpath} is the one item here that returns true instead.
MacroResult valueOf(const QString& text) {
    return MacroResult{text, false};
}

// Wraps a function that gives a plain text as a command of kind Value. The lambda holds its own
// copy of the function, because the registered command outlives this call.
void addValue(MacroEngine& engine, const char* name,
              std::function<QString(MacroEngine&, const MacroArgs&)> value) {
    engine.RegisterCommand(
        QString::fromLatin1(name),
        {[value](MacroEngine& e, const MacroArgs& args) { return valueOf(value(e, args)); },
         MacroCommandKind::Value});
}

// The folder with its closing "/": "/data/appl.db" gives "/data/". An empty name stays empty
// instead of turning into a path made of the separator.
QString folderOf(const QString& fileName) {
    return fileName.isEmpty() ? QString() : QFileInfo(fileName).absolutePath() + u'/';
}

// {chr:N}: the character of code Head. A brace comes out as a plain brace, as
// every value's braces do.
QString chrValue(const MacroArgs& args) {
    // The number is read as decimal, so {chr:65} gives "A" while "0x41" is refused.
    bool ok = false;
    const int code = args.Head().trimmed().toInt(&ok);
    // The range is that of one UTF-16 unit. Without the check the cast to char16_t would silently
    // wrap a larger code: 65601 would come out as "A".
    if (!ok || code < 0 || code > 0xFFFF)
        throw EMacroConvertError(
            QStringLiteral("'%1' ist kein gültiger ganzzahliger Wert").arg(args.Head()));
    return QString(QChar(char16_t(code)));
}

// Expects the key in lower case, which the registration of "os" takes care of. An unknown key
// gives an empty text, not an error.
QString osValue(const QString& key) {
    if (key == u"osdir")
        return GetWindowsFolder();
    if (key == u"sysdir")
        return GetSystemFolder();
    if (key == u"myfiles")
        return GetSpecialFolder(CSIDL_PERSONAL);
    if (key == u"desktop")
        return GetSpecialFolder(CSIDL_DESKTOPDIRECTORY);
    if (key == u"programs")
        return GetSpecialFolder(CSIDL_PROGRAMS);
    if (key == u"templates")
        return GetTemplatesFolder();
    if (key == u"username")
        return GetWindowsUserName();
    if (key == u"computername")
        return GetLocalComputerName();
    return {};
}

// Expects a lower-case key; "docpath" has been dealt with by selfItem before. Settings, archive
// and type database may each be absent, and their values are then empty, as is the value of an
// unknown key.
QString selfValue(const MacroEngine& engine, const QString& key) {
    const ProgramContext& context = program();
    const auto settings = context.Configuration();
    TVxArchive* archive = engine.Databases.Archive;
    TApplDatabase* types = engine.Databases.ApplDatabase;
    if (key == u"commonfilespath")
        return settings ? settings->CommonFilesPath : QString();
    if (key == u"docdb")
        return archive ? archive->DatabaseName() : QString();
    if (key == u"pathdocdb")
        return archive ? folderOf(archive->DatabaseName()) : QString();
    if (key == u"doctable")
        return archive ? archive->DocTableName() : QString();
    if (key == u"appldb")
        return types ? types->DatabaseName() : QString();
    if (key == u"pathappldb")
        return types ? folderOf(types->DatabaseName()) : QString();
    if (key == u"exename")
        return QCoreApplication::applicationFilePath();
    if (key == u"exepath")
        return context.ProgramDir;
    // The window is a service that may not be installed, for which the title is empty.
    if (key == u"windowtitle") {
        const auto* window = engine.Service<MacroMainWindow>();
        return window ? window->WindowTitle() : QString();
    }
    if (key == u"programname")
        return context.ProgramName;
    if (key == u"programnamesuffix")
        return context.ProgramNameSuffix;
    if (key == u"urlhome")
        return context.UrlHome;
    if (key == u"urlshop")
        return context.UrlShop;
    if (key == u"username")
        return context.UserName;
    if (key == u"registrypath")
        return context.RegistryPath;
    if (key == u"registrypathcfg")
        return context.RegistryPathCfg;
    return {};
}

// {self:docpath}: the default document path is macro text; its items expand
// in turn. Only administrators write it (admin.ini).
MacroResult selfItem(MacroEngine& engine, const MacroArgs& args) {
    // Lower case is for the key alone; the format in Tail keeps its case, since fill characters
    // and separators are taken as written.
    const QString key = args.Head().toLower();
    if (key == u"docpath") {
        const auto settings = program().Configuration();
        const QString path = settings ? settings->DefaultFilePath : QString();
        // The format is applied to the path while its items are still unexpanded; the true then
        // has them expanded.
        return MacroResult{formatted(path, args.Tail()), true};
    }
    return valueOf(formatted(selfValue(engine, key), args.Tail()));
}

// The old field names of {Doc:Key} and {Doc:Number}, logged on every use.
MacroArgs withCurrentFieldName(const MacroArgs& args) {
    const QString field = args.Required(1);
    const auto replaced = [&](const char* newName, const char* oldItem, const char* newItem) {
        WriteErrorLog(QStringLiteral("Kompatibilität: Macrovariable \"%1\" durch \"%2\" ersetzt")
                          .arg(QLatin1String(oldItem), QLatin1String(newItem)));
        // Args()[0] is the item name, so mid(1) starts with the field and keeps the format behind
        // it. {Doc:Key,format} is rebuilt as "Doc:DOCID,format" and parsed anew.
        QStringList pieces = args.Args().mid(1);
        pieces[0] = QLatin1String(newName);
        return MacroArgs::parse(args.Name() + u':' + pieces.join(u','),
                                args.Name() + u':' + pieces.join(u','));
    };
    if (field.compare(QLatin1String("key"), Qt::CaseInsensitive) == 0)
        return replaced("DOCID", "Doc:Key", "Doc:DocID");
    if (field.compare(QLatin1String("number"), Qt::CaseInsensitive) == 0)
        return replaced("DOCNO", "Doc:Number", "Doc:DocNo");
    return args;
}

// The field is looked up under its current name, but ItemText comes from the original arguments,
// so an error message quotes the item as the macro wrote it.
QString documentField(MacroEngine& engine, const MacroArgs& args) {
    const MacroArgs current = withCurrentFieldName(args);
    return GetMacroFieldValue(engine.GetDataSetOfTable(QStringLiteral("DOCUMENT")), current,
                              args.ItemText());
}

// The DOCBLOBS row of the current document; no row gives an empty text.
QString docBlobsField(MacroEngine& engine, const MacroArgs& args) {
    TVxArchive* archive = engine.Databases.Archive;
    VxDataSet* documents = engine.GetDataSetOfTable(QStringLiteral("DOCUMENT"));
    // DOCBLOBS has to be moved to the current document first. Without an archive or a current
    // document this step is skipped, and the field is read from the data set as it stands.
    if (archive && documents && documents->Active() && !documents->IsEmpty()) {
        const int docId = documents->FieldByName(QStringLiteral("DOCID")).AsInteger();
        if (!archive->SelectDocBlobs(docId))
            return {};
    }
    return GetMacroFieldValue(engine.GetDataSetOfTable(QStringLiteral("DOCBLOBS")), args,
                              args.ItemText());
}

// A field as macro text: date-times as "dd.MM.yyyy hh:mm:ss", the date alone
// at midnight.
QString fieldText(const VxField& field) {
    // A null date-time has no time to look at and takes the plain text way like the other types.
    if (field.DataType() != FieldType::DateTime || field.IsNull())
        return field.AsString();
    const QDateTime value = field.AsDateTime();
    return value.time() == QTime(0, 0) ? value.toString(QStringLiteral("dd.MM.yyyy"))
                                       : value.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

} // namespace

QString GetMacroFieldValue(VxDataSet* DataSet, const MacroArgs& Args, const QString& ItemText) {
    try {
        // The conditions are tested from left to right, so FindField is reached only with an open
        // data set and a field name at index 1.
        VxField* field = DataSet && DataSet->Active() && Args.Args().size() > 1
                             ? DataSet->FindField(Args.Args().at(1))
                             : nullptr;
        // Caught further down in this method, so a missing field and a failing format end in the
        // same log entry and error text.
        if (!field)
            throw EMacroError(QStringLiteral("ungültiges Datenfeld"));
        const QString value = fieldText(*field);
        if (Args.Args().size() <= 2)
            return value;
        // The parser split the format at its commas; joining restores it.
        // {Doc:FileName,DirPart,2,100} passes "DirPart,2,100".
        return FormatMacroValue(value, Args.Args().mid(2).join(u','));
    } catch (const EAbort&) {
        // An abort has to leave the macro instead of becoming an error text, so its handler stands
        // before the general one.
        throw;
    } catch (const Exception&) {
        WriteErrorLog(
            QStringLiteral("Macrovariable \"%1\" verweist auf ungültiges Datenfeld").arg(ItemText));
        return QStringLiteral("ungültiges Datenfeld: ") + ItemText;
    }
}

void RegisterMacroValueItems(MacroEngine& Engine) {
    addValue(Engine, "chr", [](MacroEngine&, const MacroArgs& args) { return chrValue(args); });
    addValue(Engine, "currapplexe", [](MacroEngine& e, const MacroArgs& args) {
        TApplDatabase* types = e.Databases.ApplDatabase;
        return formatted(types ? types->GetDefaultCmdExe() : QString(), args.Head());
    });
    // Here the whole argument text is the format, as the item takes no key or field:
    // {Source:DirPart,2,100} formats with "DirPart,2,100".
    addValue(Engine, "currdocfilename", [](MacroEngine& e, const MacroArgs& args) {
        return formatted(e.MacroCurrDocFileName, args.ArgText());
    });
    addValue(Engine, "source", [](MacroEngine& e, const MacroArgs& args) {
        return formatted(e.MacroSource, args.ArgText());
    });
    addValue(Engine, "dest", [](MacroEngine& e, const MacroArgs& args) {
        return formatted(e.MacroDest, args.ArgText());
    });
    // The first argument is the value itself and the rest its format.
    addValue(Engine, "format", [](MacroEngine&, const MacroArgs& args) {
        return formatted(args.Head(), args.Tail());
    });
    addValue(Engine, "os", [](MacroEngine&, const MacroArgs& args) {
        return formatted(osValue(args.Head().toLower()), args.Tail());
    });
    // Registered without addValue, because selfItem sets the expansion mark of its result itself.
    Engine.RegisterCommand(QStringLiteral("self"), {&selfItem, MacroCommandKind::Value});
    for (const char* name : {"doc", "document", "docarch"})
        addValue(Engine, name, &documentField);
    // Kept out of the table list below, since its row must be selected before the field is read.
    addValue(Engine, "docblobs", &docBlobsField);
    const std::pair<const char*, const char*> tables[] = {
        {"docvers", "DOCVERS"}, {"todo", "TODO"},       {"appl", "APPL"},
        {"applcmd", "APPLCMD"}, {"fileext", "FILEEXT"}, {"template", "TEMPLATE"},
    };
    for (const auto& [name, table] : tables) {
        // The lambda copies this name, as it runs long after the loop has ended.
        const QString tableName = QLatin1String(table);
        addValue(Engine, name, [tableName](MacroEngine& e, const MacroArgs& args) {
            return GetMacroFieldValue(e.GetDataSetOfTable(tableName), args, args.ItemText());
        });
    }
}
