/*
 * Formats system figures as lines of German text, one function for each kind of report. The
 * functions take structures that are already filled and return a list of lines; they open no file
 * or database themselves. Most values start at column 24, which label, fileLine and
 * addLabelledLines see to. Reports that name files also take a flag, which fileLine raises for a
 * missing one. Closed or disconnected sources are not errors here: a line of text stands in for
 * their figures.
 */
#include "mainwindow/info/SysInfoReport.h"

#include <QTime>

#include <cmath>

namespace {

// The column at which values start. Some texts further down are padded to it by hand and must be
// changed along with it.
constexpr int kLabelWidth = 24;
const QString kMissing = QStringLiteral(" ** NICHT VORHANDEN **");
const QString kNotConnected = QStringLiteral("** Datenbank ist nicht verbunden **");

QString yesNo(bool value) {
    return value ? QStringLiteral("Ja") : QStringLiteral("Nein");
}

// Pads but never cuts: " Verzeichnis:" has 13 characters and gets 11 blanks, while a text of 24 or
// more is returned as it is and the value follows without a gap.
QString label(const QString& text) {
    return text.leftJustified(kLabelWidth);
}

// The path is shown even when the file is missing, with the note behind it. The flag is only ever
// raised, never cleared, so one flag can gather the result of many lines; whoever wants a fresh
// answer must reset it first.
QString fileLine(const QString& text, const SysInfoFile& file, bool& missingFile) {
    QString line = label(text) + file.Path;
    if (!file.Exists) {
        line += kMissing;
        missingFile = true;
    }
    return line;
}

// The first line after the label, every further one after 24 blanks.
void addLabelledLines(QStringList& lines, const QString& text, const QStringList& values) {
    // An empty list adds nothing at all, not even the label. A caller that wants a line in that
    // case has to pass a substitute value.
    for (qsizetype i = 0; i < values.size(); ++i)
        lines << (i == 0 ? label(text) : QString(kLabelWidth, u' ')) + values.at(i);
}

// A blank line, the heading and another blank line, to which a report appends its own lines.
QStringList headed(const QString& heading) {
    return {QString(), heading, QString()};
}

// The names are listed in the order of their numbers: 2 gives "ctKeyset". A number outside the
// table, such as 7 or -1, is shown as the number itself. The limit 5 is the table's length and has
// to grow with it.
QString cursorTypeName(int type) {
    static const char* const names[] = {"ctUnspecified", "ctOpenForwardOnly", "ctKeyset",
                                        "ctDynamic", "ctStatic"};
    return type >= 0 && type < 5 ? QString::fromLatin1(names[type]) : QString::number(type);
}

QString lockTypeName(int type) {
    static const char* const names[] = {"ltUnspecified", "ltReadOnly", "ltPessimistic",
                                        "ltOptimistic", "ltBatchOptimistic"};
    return type >= 0 && type < 5 ? QString::fromLatin1(names[type]) : QString::number(type);
}

// The part shared by the archive and the document type reports. It is written whether or not the
// database is connected, and closes with a blank line; the creation date appears only when it is
// set.
void addDatabaseHead(QStringList& lines, const SysInfoDatabase& db) {
    lines << label(QStringLiteral(" Treiber:")) + db.Driver
          << label(QStringLiteral(" Datenbankdatei:")) + db.DatabaseName
          << label(QStringLiteral(" Verzeichnis:")) + db.Folder;
    if (db.Created)
        lines << label(QStringLiteral(" Datenbank erstellt:")) + *db.Created;
    lines << QString();
}

// " Label:" padded to 24 characters and the value, or the label alone.
QString systemLine(const QString& name, const QString& value = {}) {
    // Only the first letter is raised, the rest stays as it is.
    QString text = QLatin1Char(' ') + name.left(1).toUpper() + name.mid(1);
    // Null and empty differ here: a null value gives the name alone, without a colon, as used for
    // a heading; an empty one still gives the padded label.
    if (value.isNull())
        return text;
    return label(text + QLatin1Char(':')) + value;
}

// Minutes since midnight as a time of day. Rounding to whole seconds first matters because "hh:mm"
// cuts the seconds off: a computed 479.9999999 minutes would otherwise show as 07:59 instead of
// 08:00. The remainder turns 1440 minutes into 00:00.
QString minutesText(double minutes) {
    return QTime(0, 0).addSecs(qRound(minutes * 60) % 86400).toString(QStringLiteral("hh:mm"));
}

} // namespace

// Appended to other reports for an open data set, which is why it begins with two blank lines. The
// labels are padded by hand to the same 24 characters that label gives.
QStringList SysInfoDataSetReport(const SysInfoDataSet& Info) {
    const QString location =
        Info.ClientCursor ? QStringLiteral("Client") : QStringLiteral("Server");
    return {QString(),
            QString(),
            QStringLiteral(" ADO-Einstellungen der Datenmengenkomponente"),
            QStringLiteral("  CursorLocation:       ") + location,
            QStringLiteral("  BlockReadSize:        ") + QString::number(Info.BlockReadSize),
            QStringLiteral("  CacheSize:            ") + QString::number(Info.CacheSize),
            QStringLiteral("  CanModify:            ") + yesNo(Info.CanModify),
            QStringLiteral("  CursorType:           ") + cursorTypeName(Info.CursorType),
            QStringLiteral("  LockType:             ") + lockTypeName(Info.LockType),
            QStringLiteral("  MaxRecords:           ") + QString::number(Info.MaxRecords),
            QStringLiteral("  RecordSize:           ") + QString::number(Info.RecordSize)};
}

QStringList SysInfoGeneralReport(const SysInfoGeneral& Info, bool& MissingFile) {
    QStringList lines = headed(QStringLiteral(" Allgemein:"));
    lines << label(QStringLiteral(" Programm-Name:")) + Info.FullProgramName
          << label(QStringLiteral(" Programm-Version:")) + Info.VersionLong +
                 QStringLiteral(" vom ") + Info.ProgramFileDate
          << QString() << label(QStringLiteral(" Pfad in Registry:")) + Info.RegistryPath;
    // Listed only when the value is set; a file that is set but does not exist still gets its
    // line, with the note, and raises the flag.
    if (Info.AdminIni)
        lines << fileLine(QStringLiteral(" Admin-Einstellungen:"), *Info.AdminIni, MissingFile);
    lines << label(QStringLiteral(" Programmverzeichnis:")) + Info.ProgramDir
          << label(QStringLiteral(" Programmdatei:")) + Info.ProgramFile
          << label(QStringLiteral(" Temporäre Dateien:")) + Info.TempPath
          << label(QStringLiteral(" Gemeinsame Dateien:")) + Info.CommonFilesPath
          << label(QStringLiteral(" Archiv-Verzeichnis:")) + Info.ArchivePath;
    return lines;
}

QStringList SysInfoDatabasesReport(const SysInfoDatabases& Info) {
    QStringList lines = headed(QStringLiteral(" Informationen über die geöffneten Datenbanken"));
    lines << label(QStringLiteral(" Archiv:")) + Info.ArchiveName
          << label(QStringLiteral(" Dokumenttypen:")) + Info.DocTypesName;
    return lines;
}

// Two states are reported independently: Db.Connected decides on the connection details, QueryOpen
// on the document counts, the SQL text, the tables and the data set's settings. Each has its own
// substitute line. The layout file is listed in any case.
QStringList SysInfoArchiveReport(const SysInfoArchive& Info, bool& MissingFile) {
    QStringList lines = headed(QStringLiteral(" Geöffnetes Archiv (Dokument-Datenbank)"));
    addDatabaseHead(lines, Info.Db);
    if (Info.Db.Connected) {
        if (Info.SyncSource)
            lines << label(QStringLiteral(" Synchronarchiv von:")) + *Info.SyncSource;
        lines << label(QStringLiteral(" Verbindung:")) + Info.Db.Connection
              << label(QStringLiteral(" Cursor-Bibliothek:")) +
                     (Info.ClientCursor ? QStringLiteral("Client") : QStringLiteral("Server"))
              << label(QStringLiteral(" Transaktionen:")) + yesNo(Info.Transactions);
    } else {
        lines << kNotConnected;
    }
    lines << QString();
    if (Info.QueryOpen) {
        lines << QStringLiteral(" Das Archiv beinhaltet: %1 aktive Dokumente").arg(Info.Documents)
              << QStringLiteral("                        %1 Dokument-Versionen").arg(Info.Versions)
              << QStringLiteral("                        %1 alte (archivierte) Dokumente")
                     .arg(Info.Archived)
              << QString();
        // The statement keeps its own line breaks: the first line stands behind the label, the
        // others below it at the same column.
        addLabelledLines(lines, QStringLiteral(" SQL-Abfrage:"), Info.Sql.split(QLatin1Char('\n')));
        lines << QString();
        addLabelledLines(lines, QStringLiteral(" Tabellen:"), Info.Db.TableNames);
    } else {
        lines << QStringLiteral("** Abfrage (Tabelle DOCUMENT) ist geschlossen **");
    }
    lines << QString() << fileLine(QStringLiteral(" Layout:"), Info.Layout, MissingFile);
    // The stream operator appends the other list's lines one by one.
    if (Info.QueryOpen)
        lines << SysInfoDataSetReport(Info.QueryDoc);
    return lines;
}

QStringList SysInfoFullTextReport(const SysInfoFullText& Info, bool& MissingFile) {
    QStringList lines = headed(QStringLiteral(" Volltextindex"));
    // Mode 0 ends the report here, before the word list is looked at, so a missing list does not
    // raise the flag. Any other mode shows the statistics and the word list, and mode 2 adds the
    // file types.
    if (Info.CreateMode == 0) {
        lines << label(QStringLiteral(" Gesamt-Index:")) + QStringLiteral("(deaktiviert)");
        return lines;
    }
    lines << label(QStringLiteral(" Gesamt-Index:")) + Info.Statistics
          << fileLine(Info.UseSearchWords ? QStringLiteral(" Suchwortliste:")
                                          : QStringLiteral(" Ignorierte Wörter:"),
                      Info.WordList, MissingFile);
    if (Info.CreateMode == 2)
        lines << label(QStringLiteral(" Indexierte Dateien:")) + Info.FileTypes;
    return lines;
}

QStringList SysInfoEnumerationsReport(const SysInfoEnumerations& Info) {
    QStringList lines{QString()};
    // When the source is not open, the report is a single blank line.
    if (!Info.Opened)
        return lines;
    lines << label(QStringLiteral(" Aufzählungsvariablen:")) + Info.CommandText << QString();
    // Written before the error is looked at, so counters that are present still show when Error is
    // set.
    for (const auto& [name, next] : Info.Counters)
        lines << QStringLiteral(" %1 = %2").arg(name, next);
    if (!Info.Error.isEmpty()) {
        // Line breaks in the message become blanks to keep it on one line. replace changes the
        // string in place, hence the copy of the constant structure's text.
        lines << QStringLiteral(" Fehler beim Lesen von IDENTNO: ") +
                     QString(Info.Error).replace(QLatin1Char('\n'), QLatin1Char(' '));
        return lines;
    }
    lines << SysInfoDataSetReport(Info.Table);
    return lines;
}

QStringList SysInfoDocTypesReport(const SysInfoDocTypes& Info) {
    QStringList lines = headed(QStringLiteral(" Geöffnete Anwendungs-Datenbank (Dokumenttypen)"));
    addDatabaseHead(lines, Info.Db);
    // The parentheses are needed, since << binds more tightly than the conditional operator. As in
    // the archive report, the connection and the open table are judged separately.
    lines << (Info.Db.Connected ? label(QStringLiteral(" Verbindung:")) + Info.Db.Connection
                                : kNotConnected);
    if (Info.ApplOpen) {
        lines << QString();
        addLabelledLines(lines, QStringLiteral(" Tabellen:"), Info.Db.TableNames);
        lines << SysInfoDataSetReport(Info.Appl);
    } else {
        lines << QStringLiteral("** Haupttabelle APPL ist geschlossen **");
    }
    return lines;
}

QStringList SysInfoSystemReport(const SysInfoSystem& Info) {
    // Called without a value, systemLine gives the bare heading.
    QStringList lines{QString(), systemLine(QStringLiteral("Datenverbindung")), QString()};
    lines << systemLine(QStringLiteral("Datenzugriff über"), Info.DataAccess)
          << systemLine(QStringLiteral("Version"), Info.Version)
          << systemLine(QStringLiteral("Provider"), Info.Provider)
          << systemLine(QStringLiteral("Aktive Komponenten"),
                        QString::number(Info.ActiveComponents))
          << QString();
    // Mentioned only when it differs from the single quote.
    if (Info.QuoteChar != QStringLiteral("'"))
        lines << systemLine(QStringLiteral("QuoteChar"), Info.QuoteChar);
    lines << QString();
    return lines;
}

QStringList SysInfoPickListsReport(const SysInfoPickLists& Info, bool& MissingFile) {
    bool& missing = MissingFile;
    // Cleared first, so that the hint at the end depends on the files of this report alone and not
    // on a flag an earlier report raised. missing refers to the caller's variable, so the caller
    // gets the result as well.
    missing = false;
    QStringList lines = headed(QStringLiteral(" Auswahllisten:"));
    lines << fileLine(QStringLiteral(" Liste Tätigkeitstyp"), Info.TodoTypes, missing)
          << fileLine(QStringLiteral(" Liste Bezeichnung"), Info.TodoNames, missing)
          << fileLine(QStringLiteral(" Liste Priorität"), Info.TodoPriorities, missing);
    for (const auto& [caption, file] : Info.Fields)
        lines << fileLine(QStringLiteral(" Liste ") + caption, file, missing);
    lines << QString() << fileLine(QStringLiteral(" Registrierte Benutzer"), Info.Users, missing);
    // Asked only after all files, the users' list included, have been through fileLine.
    if (missing)
        lines << QString() << QString()
              << QStringLiteral(" Hinweis: nicht vorhandene itm-Dateien stellen kein Problem dar.")
              << QStringLiteral("          Die Dateien werden bei Bedarf erstellt.");
    return lines;
}

// With watching switched off the report ends after one line. Otherwise it lists the folder, the
// state of the monitor and the filters, and then the optional settings, each only when it is set.
QStringList SysInfoDirWatchReport(const SysInfoDirWatch& Info) {
    QStringList lines = headed(QStringLiteral(" Verzeichnisüberwachung"));
    if (!Info.Watch) {
        lines << QStringLiteral(" deaktiviert");
        return lines;
    }
    lines << label(QStringLiteral(" Verzeichnis:")) + Info.Path;
    // The warning needs NtFunctions: without them a missing monitor is no failure to start.
    if (Info.NtFunctions && (!Info.MonitorExists || !Info.MonitorActive))
        lines << QStringLiteral(" ** Verzeichnisüberwachung konnte nicht gestartet werden **");
    if (!Info.ProcessingOn)
        lines << QStringLiteral(
            " ** Pause für die Verarbeitung der Daten aus NT-Verzeichnisüberwachung **");
    // A "}" in the configured path adds a second line with the folder the monitor reports,
    // provided there is a monitor.
    if (Info.Path.contains(QLatin1Char('}')) && Info.MonitorExists)
        lines << label(QStringLiteral(" aktuelles Verzeichnis:")) + Info.MonitorPath;
    lines << label(QStringLiteral(" NT-Funktionen möglich:")) + yesNo(Info.NtFunctions)
          << QString();
    if (Info.NtFunctions)
        lines << label(QStringLiteral(" Unterverzeichnisse:")) + yesNo(Info.WatchSubTrees);
    if (Info.WatchSubTrees && !Info.DirList.isEmpty())
        addLabelledLines(lines, QStringLiteral(" ausgewählt:"), Info.DirList);
    lines << QString();
    // The substitute is needed because addLabelledLines writes nothing for an empty list, and the
    // label would vanish.
    addLabelledLines(lines, QStringLiteral(" Filter für Dateinamen:"),
                     Info.ImportFilter.isEmpty() ? QStringList{QStringLiteral("(leer)")}
                                                 : Info.ImportFilter);
    if (!Info.IgnoreExt.isEmpty())
        lines << label(QStringLiteral(" Filter Erweiterungen:")) + Info.IgnoreExt;
    if (!Info.AcceptorMachines.isEmpty())
        lines << QString()
              << label(QStringLiteral(" Ausführende Computer:")) + Info.AcceptorMachines;
    if (Info.WorkTime > 0) {
        // One number holds both times: the whole part is the start in minutes since midnight, the
        // fraction is the end as a part of a day. 480.75 gives 480 minutes, 08:00, and 0.75 * 24 *
        // 60 = 1080 minutes, 18:00. Zero or less prints nothing.
        const double whole = std::floor(Info.WorkTime);
        lines << QString()
              << label(QStringLiteral(" Zeitgesteuerte Ausf.:")) + minutesText(whole) +
                     QStringLiteral(" bis ") + minutesText((Info.WorkTime - whole) * 24 * 60);
    }
    if (!Info.ExecMacroExt.isEmpty()) {
        lines << QString() << label(QStringLiteral(" Makrodefinitionen für:")) + Info.ExecMacroExt
              << QStringLiteral(" Definitionsdatei:    : ") + Info.MacroFile;
        // Unset lines lead to the request to check the file; lines that are set but empty add
        // nothing. Blank lines among the definitions are left out.
        if (Info.MacroLines) {
            for (const QString& line : *Info.MacroLines)
                if (!line.isEmpty())
                    lines << QString(kLabelWidth, u' ') + line;
        } else {
            lines << QStringLiteral("  ! bitte prüfen Sie die Datei: ") + Info.MacroFile;
        }
        lines << QString();
    }
    return lines;
}

QStringList SysInfoImportQueueReport(const QString& TodoListText) {
    QStringList lines{QString(), QStringLiteral("Tätigkeitsliste der Importfunktionen:"),
                      QString()};
    // Splitting an empty text would give one empty line, so this case gets a message of its own.
    if (TodoListText.isEmpty())
        lines << QStringLiteral("(die Liste ist leer, es sind keine Dateien abzuarbeiten)");
    else
        lines << TodoListText.split(QLatin1Char('\n'));
    return lines;
}

QStringList SysInfoOperatingSystemReport(const SysInfoOperatingSystem& Info) {
    QStringList lines = headed(QStringLiteral(" Betriebssystem"));
    QString user = label(QStringLiteral(" Benutzer-Name:")) + Info.UserName;
    if (Info.DomainUserName != Info.UserName)
        user += QStringLiteral(" (") + Info.DomainUserName + QLatin1Char(')');
    lines << label(QStringLiteral(" Windows-Verzeichnis:")) + Info.WindowsFolder
          << label(QStringLiteral(" System-Verzeichnis:")) + Info.SystemFolder
          << label(QStringLiteral(" Eigene Dateien:")) + Info.Documents
          << label(QStringLiteral(" Domaine:")) + Info.Domain << user
          << label(QStringLiteral(" Computer-Name:")) + Info.ComputerName
          << label(QStringLiteral(" Prozessor:")) + Info.Processor;
    return lines;
}

QStringList SysInfoDeveloperReport(const SysInfoDeveloper& Info) {
    QStringList lines = headed(QStringLiteral(" Erweiterte Infos (für Entwickler)"));
    lines << QStringLiteral(" OEM, compiliert für:   OemBrannholt") << QString()
          << label(QStringLiteral(" ParamCount:")) + QString::number(Info.Arguments.size());
    // Numbered from 1. The blanks in the text reach column 24 for one digit, so from the tenth
    // argument on the values stand one column further right. The argument is appended after arg
    // has run, so a "%1" within it stays as it is.
    for (qsizetype i = 0; i < Info.Arguments.size(); ++i)
        lines << QStringLiteral(" ParamStr(%1):           ").arg(i + 1) + Info.Arguments.at(i);
    lines << QString() << label(QStringLiteral(" UserName:")) + Info.UserName
          << label(QStringLiteral(" ComputerName:")) + Info.ComputerName << QString()
          << label(QStringLiteral(" Archiv-SearchCount:")) + QString::number(Info.SearchCount);
    // A list that is set but empty still gets its heading; only an unset one is left out.
    if (Info.IgnoreList)
        lines << QString() << QStringLiteral(" DirWatchIgnoreFileList:") << *Info.IgnoreList;
    return lines;
}
