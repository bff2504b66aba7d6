/*
 * Holds the German user texts as compile-time string views and declares the two functions that go
 * with them: one hands out the shared texts as a single sequence, the other fills placeholders at
 * run time. A caller passes a constant straight to formatText, with the arguments in the order in
 * which the placeholders stand in the sentence. The compiler checks neither their number nor their
 * type, so a text whose placeholders change needs its callers changed with it. Because the
 * constants are inline, including the header in many source files still gives one object per text.
 * The sequence has a fixed order, so adding or moving a shared text also affects programTexts.
 */
#pragma once

#include <QString>
#include <QStringView>
#include <QVariantList>

#include <span>

// The user texts that several parts of the program share, fixed German texts.
// "%s" and "%d" (with an optional width, as in "%3d") are placeholders that
// formatText fills; "&" marks a menu accelerator. The constants are views of
// static data, so they cost nothing at start-up; toString() gives a QString.

// Captions and status texts of the document table.
inline constexpr QStringView rsTableSqlResult = u"Tabelle: Ergebnis der SQL-Abfrage: %s";
inline constexpr QStringView rsTableLastSearch = u"Tabelle: letzte Suche";
// Takes one whole number: 12 gives "12 markiert".
inline constexpr QStringView rsCountMarked = u"%d markiert";
inline constexpr QStringView rsLineAndColumn = u"Zeile: %3d    Spalte: %3d";

// Messages, errors and questions.
inline constexpr QStringView rsErrorCreatingTable = u"Fehler beim Erstellen der Tabelle \"%s\".";
// The backslash only escapes the quotation mark for the compiler. The text itself holds plain
// quotation marks around the name, so callers pass the name without quotes of their own.
inline constexpr QStringView rsDatabaseNotOpened =
    u"Datenbank \"%s\" konnte nicht geöffnet werden.";
// Two text arguments in the order of the sentence: first what is being saved, then the table.
// Exchanged arguments would format without any error and simply name the wrong things.
inline constexpr QStringView rsErrorSavingToTable =
    u"Fehler beim Speichern von \"%s\" in Tabelle \"%s\".";
// Takes two texts and then a whole number. The placeholder ends with its "d", and the "ten" behind
// it is ordinary text that forms the ordinal: 3 gives "beim 3ten Versuch".
inline constexpr QStringView rsSavedAfterRetries =
    u"Speichern von \"%s\" in Tabelle \"%s\" war erst beim %dten Versuch erfolgreich.";
// The field name comes first and stands bare; the rejected value comes second and stands in
// quotes, which keeps an empty or blank value visible in the message.
inline constexpr QStringView rsFieldNotANumber =
    u"Datenfeld %s: \"%s\" ist kein gültiger Zahlwert.";
inline constexpr QStringView rsContextMenuFailed = u"System-Kontextmenü kann nicht geöffnet werden";
// ShowFileNotFound in VxMessages.cpp builds the same sentence from a literal of its own with "%1"
// as placeholder, so a change of wording has to be made in both places.
inline constexpr QStringView rsFileNotFound = u"Die Datei \"%s\" wurde nicht gefunden.";
inline constexpr QStringView rsCannotWriteTo = u"In \"%s\" konnte nicht geschrieben werden.";
inline constexpr QStringView rsCannotCopy = u"\"%s\" konnte nicht kopiert werden.";
inline constexpr QStringView rsSourceIsTarget = u"Quelle und Ziel verweisen auf die gleiche Datei.";
// The argument is inserted without quotation marks, unlike the name in rsAlreadyExists, so a
// caller that wants them has to put them into the argument.
inline constexpr QStringView rsNameMustBeUnique =
    u"Die Bezeichnung %s muss eindeutig sein.Geben Sie eine Bezeichnung ein, die noch nicht "
    u"vorhanden ist.";
inline constexpr QStringView rsTableAllDocuments = u"Tabelle: alle Dokumente";
inline constexpr QStringView rsTableSearchResult = u"Tabelle: Suchergebnis";
// The field comes first, then the value searched for: "Nummer" and "4711" give: Tabelle: Suche
// nach Nummer = "4711".
inline constexpr QStringView rsTableSearchFor = u"Tabelle: Suche nach %s = \"%s\"";
inline constexpr QStringView rsTableFullTextSearchFor =
    u"Tabelle: Suche im Volltextindex nach \"%s\"";
inline constexpr QStringView rsNewEntriesAdded = u"%d neue Einträge hinzugefügt.";
inline constexpr QStringView rsProgressBarSlow = u"Fortschrittbalken bewegt sich nur selten";
inline constexpr QStringView rsLastSearchRestored = u"Die letzte Suche wird wiederhergestellt.";
inline constexpr QStringView rsRestartProgram = u"Starten Sie das Programm bitte neu.";
inline constexpr QStringView rsProgramEnding = u"Das Programm wird jetzt beendet.";
// ShowFtiUpdateRunning in VxMessages.cpp shows the same sentence from its own literal and does not
// read this constant, so both have to be kept alike by hand.
inline constexpr QStringView rsFullIndexStillRunning =
    u"Eine Aktualisierung des Gesamtindex läuft noch im Hintergrund.";
inline constexpr QStringView rsCloseLayoutDesigner =
    u"Beenden Sie bitte den Layout-Designer, um das Fenster zu schließen.";
inline constexpr QStringView rsNotPresent = u"nicht vorhanden";
inline constexpr QStringView rsAlreadyExists = u"\"%s\" ist bereits vorhanden.";
inline constexpr QStringView rsNotSavedCloseAnyway =
    u"Daten konnten nicht gespeichert werden! Fenster trotzdem schließen?";
inline constexpr QStringView rsInvalidCharacter = u"Ungültiges Zeichen \"%s\".";
inline constexpr QStringView rsNoListMarked = u"keine Liste markiert";
inline constexpr QStringView rsNeedsNtSystem =
    u"Diese Funktion erfordert ein NT-System (Windows NT, 2000, XP).";
inline constexpr QStringView rsInvalidTime = u"\"%s\" ist keine gültige Zeitangabe.";
inline constexpr QStringView rsDatabaseError = u"Datenbankfehler";
inline constexpr QStringView rsDatabaseFieldNotFound =
    u"Das Datenbankfeld \"%s\" wurde nicht gefunden.";
inline constexpr QStringView rsDeletingFiles = u"lösche Dateien";
inline constexpr QStringView rsDeletingTables = u"lösche Tabellen";
inline constexpr QStringView rsRecordsProcessed = u"%d Datensätze bearbeitet";
inline constexpr QStringView rsSearchingIn = u"suche in \"%s\"";
inline constexpr QStringView rsBuildingFullIndex = u"Gesamtindex wird erstellt";
inline constexpr QStringView rsFullTextReadingDocument =
    u"Volltextindex: Einlesen der Dokumentdatei";
// The placeholder opens the sentence and has no quotes around it, so the argument appears exactly
// as passed, at the very start of the message.
inline constexpr QStringView rsNotConvertedForIndex =
    u"%s konnte zur Indexierung nicht in Textdatei konvertiert werden";
inline constexpr QStringView rsIgnoredInFullTextSearch =
    u"\"%s\" wurde bei der Suche im Volltextindex ignoriert.";
inline constexpr QStringView rsFullTextUpdateReading =
    u"Volltextindex aktualisieren, lese Datei \"%s\"...";
inline constexpr QStringView rsNoStatistics = u"Keine Statistik möglich";
inline constexpr QStringView rsImportFileEmpty =
    u"Die Importdatei \"%s\" enthält keine Datensätze.";
inline constexpr QStringView rsDataExportedTo = u"Daten wurden nach \"%s\" exportiert.";
inline constexpr QStringView rsCurrentSearchEmpty = u"Die aktuelle Suche enthält keine Datensätze.";
// Two text arguments, one in quotes and one in parentheses. With a single argument the second
// placeholder would stay in the message as a literal "(%s)".
inline constexpr QStringView rsRequiredField =
    u"Das Feld \"%s\" (%s) ist ein Pflichtfeld. Geben Sie bitte die entsprechenden Daten ein.";
// The second argument is joined directly to "-Version", so it has to be a bare name with no blank
// at its end.
inline constexpr QStringView rsDatabaseOlderVersion =
    u"Die Datenbank \"%s\" wurde mit einer älteren %s-Version erstellt.";
inline constexpr QStringView rsDocumentDeleted = u"Dokument \"%s\" gelöscht";
inline constexpr QStringView rsCloseWithoutSaving =
    u"Möchten Sie das Fenster schließen ohne die Änderungen zu speichern?";
inline constexpr QStringView rsReallyDelete = u"Soll \"%s\" wirklich gelöscht werden?";
// The singular form names the one record, so its argument is a text. The plural form below takes a
// count instead; whoever switches between the two has to switch the argument as well.
inline constexpr QStringView rsRemoveMarkedRecord =
    u"Soll der markierte Datensatz \"%s\" aus der Datenbank entfernt werden?";
// Takes the number of marked records, not a name: 5 gives "Sollen die 5 markierten Datensätze aus
// der Datenbank entfernt werden?". The wording is plural, so a single record belongs to
// rsRemoveMarkedRecord.
inline constexpr QStringView rsRemoveMarkedRecords =
    u"Sollen die %d markierten Datensätze aus der Datenbank entfernt werden?";
// The same pairing as for records: this form takes the document's name as text,
// rsDeleteMarkedDocuments takes a count.
inline constexpr QStringView rsDeleteMarkedDocument =
    u"Soll das markierte Dokument \"%s\" gelöscht werden?";
inline constexpr QStringView rsDeleteMarkedDocuments =
    u"Sollen die %d markierten Dokumente gelöscht werden?";
// Here the whole number comes before the text: 25 and "daten.txt" ask whether to import "die 25
// Datensätze" from that file. The argument list has to start with the count.
inline constexpr QStringView rsImportRecordsNow =
    u"Möchten Sie jetzt die %d Datensätze aus \"%s\" importieren?";

// Progress texts, window captions and short questions.
inline constexpr QStringView rsPleaseWait = u"bitte warten";
inline constexpr QStringView rsBusy = u"beschäftigt";
// The part comes first and the total second: 3 and 10 give "3 von 10".
inline constexpr QStringView rsCountOfTotal = u"%d von %d";
inline constexpr QStringView rsOpeningDatabase = u"Datenbank wird geöffnet";
inline constexpr QStringView rsSearchingDatabase = u"Datenbank wird durchsucht";
inline constexpr QStringView rsBuildingFileList = u"Erstelle Dateiliste";
inline constexpr QStringView rsBuildingTable = u"Erstelle Tabelle";
inline constexpr QStringView rsFullTextCreatingTempFile =
    u"Volltextindex: Erstelle temporäre Textdatei...";
inline constexpr QStringView rsDeleteRecordsAndFiles = u"Datensätze und Dateien löschen";
inline constexpr QStringView rsConfirm = u"Bestätigen";
// The argument is the word the user is asked to confirm with; rsYes, for example, gives:
// Bestätigen Sie bitte mit "ja".
inline constexpr QStringView rsConfirmWith = u"Bestätigen Sie bitte mit \"%s\"";
inline constexpr QStringView rsAdd = u"Hinzufügen";
inline constexpr QStringView rsNewEntry = u"Neuer Eintrag";
inline constexpr QStringView rsNewSubEntry = u"Neuer Untereintrag";
inline constexpr QStringView rsChangeEntry = u"Eintrag ändern";
inline constexpr QStringView rsRename = u"Umbenennen";
inline constexpr QStringView rsNewFileName = u"Neuer Dateiname";
inline constexpr QStringView rsImportData = u"Daten importieren";
inline constexpr QStringView rsCopyData = u"Daten kopieren";
// The argument stands bare at the end, whereas rsEnterSearchValue below puts its argument in
// quotes. The two therefore cannot share an argument that already carries quotes.
inline constexpr QStringView rsSearchFor = u"Suche nach %s";
inline constexpr QStringView rsEnterSearchValue = u"Geben Sie den gesuchten Wert für \"%s\" ein";
inline constexpr QStringView rsReallyCancel = u"Möchten Sie wirklich abbrechen?";
inline constexpr QStringView rsSaveChanges = u"Änderungen speichern?";
inline constexpr QStringView rsSaveChangesToTextFile = u"Änderungen in Textdatei speichern?";
inline constexpr QStringView rsDiscardChanges = u"Änderungen verwerfen?";

// File-dialog filters (description and masks separated by "|") and dialog captions.
inline constexpr QStringView rsFilterArchives = u"Dokumentarchive (*.vxp;*.vxcs)|*.vxp;*.vxcs";
// The mask is one complete file name without a wildcard, so the filter matches files of exactly
// that name and not every file with the same extension.
inline constexpr QStringView rsFilterVersion5Archive =
    u"Vexaro 5.0 Archive (document.db)|document.db";
// A semicolon separates the masks of one filter, while the "|" divides the description from the
// masks. The masks in parentheses are merely part of the description, so a further extension has
// to be added on both sides.
inline constexpr QStringView rsFilterTypeDatabases =
    u"Anwendungsdatenbanken (*.apl;*.aplcs)|*.apl;*.aplcs";
inline constexpr QStringView rsFilterPrograms = u"Anwendungen (*.exe)|*.exe";
inline constexpr QStringView rsFilterText = u"Text (*.txt)|*.txt";
inline constexpr QStringView rsFilterHtml = u"HTLM-Dokumente (*.htm;*.html)|*.htm;*.html";
inline constexpr QStringView rsFilterSqlQueries = u"SQL-Abfragen (*.sql)|*.sql";
inline constexpr QStringView rsFilterLayout = u"Layout (*.lay)|*.lay";
inline constexpr QStringView rsFilterPickLists = u"Auswahllisten (*.itm)|*.itm";
inline constexpr QStringView rsFilterInternetShortcut = u"Internetverknüpfung (*.url)|*.url";
inline constexpr QStringView rsOpen = u"Öffnen";
inline constexpr QStringView rsSave = u"Speichern";
inline constexpr QStringView rsOpenProgram = u"Anwendung öffnen";
inline constexpr QStringView rsChooseFolder = u"Verzeichnis wählen";
inline constexpr QStringView rsChooseDocumentFolder = u"Dokumentenverzeichnis wählen";
inline constexpr QStringView rsEditList = u"Liste \"%s\" bearbeiten";

// Captions of columns, fields, tabs, menus and states.
inline constexpr QStringView rsFavorite = u"Favorit";
inline constexpr QStringView rsFavoritesOnly = u"Nur Favoriten";
inline constexpr QStringView rsCreated = u"Erstellt";
inline constexpr QStringView rsEdited = u"Bearbeitet";
inline constexpr QStringView rsLastIndexing = u"Letzte Indexierung";
inline constexpr QStringView rsLastEvents = u"Letzte Ereignisse";
// Has the same wording as rsKindNote, just as rsColumnText matches rsPageText and rsColumnFile
// matches rsKindFile. They are separate constants, so the caption of a column can change without
// changing the word for a kind of object or a tab. Each also counts as a text of its own in
// programTexts, so merging a pair would shift the sequence.
inline constexpr QStringView rsColumnNote = u"Notiz";
inline constexpr QStringView rsColumnText = u"Text";
inline constexpr QStringView rsAbort = u"Abbruch";
inline constexpr QStringView rsCancel = u"Abbrechen";
inline constexpr QStringView rsNewArchive = u"Neues Archiv";
inline constexpr QStringView rsEditLayout = u"Layout bearbeiten";
inline constexpr QStringView rsChooseDataField = u"bitte Datenfeld wählen";
inline constexpr QStringView rsNotEdited = u"keine Bearbeitung";
inline constexpr QStringView rsMarkedForEditing = u"zur Bearbeitung vorgemerkt";
// Stands among the captions but has the form of a file-dialog filter, description and mask
// separated by "|". It is no use as a plain caption, because the separator and the mask would
// show.
inline constexpr QStringView rsFilterAllFiles = u"Alle Dateien (*.*)|*.*";
inline constexpr QStringView rsInvalid = u"ungültig";
inline constexpr QStringView rsChanged = u"geändert";
inline constexpr QStringView rsMore = u"Weitere";
inline constexpr QStringView rsKey = u"Schlüssel";
inline constexpr QStringView rsDocumentType = u"Dokumenttyp";
inline constexpr QStringView rsNumber = u"Nummer";
inline constexpr QStringView rsName = u"Name";
inline constexpr QStringView rsProject = u"Projekt";
inline constexpr QStringView rsGroup = u"Gruppe";
inline constexpr QStringView rsState = u"Status";
inline constexpr QStringView rsOwner = u"Besitzer";
inline constexpr QStringView rsPrivateSearch = u"Private Suche";
inline constexpr QStringView rsMailFrom = u"Mail von";
inline constexpr QStringView rsAttachment = u"Anlage";
inline constexpr QStringView rsTemplate = u"Vorlage";
inline constexpr QStringView rsColumnFile = u"Datei";
inline constexpr QStringView rsIndexedFiles = u"Indexierte Dateien";
inline constexpr QStringView rsWords = u"Wörter";
inline constexpr QStringView rsIgnoredWords = u"Ignorierte Wörter";
inline constexpr QStringView rsSearchWordList = u"Suchwortliste";
inline constexpr QStringView rsPageText = u"Text";
inline constexpr QStringView rsLayout = u"Layout";
inline constexpr QStringView rsSearch = u"Suche";
// The "&" stands before the first "f", so F is the accelerator and not the umlaut at the start of
// the word. The character is part of the text: outside a menu, rsOpen gives the same word without
// it.
inline constexpr QStringView rsOpenMenu = u"Ö&ffnen";
// B is the accelerator here, which does not collide with the F of rsOpenMenu when both stand in
// one menu. A new entry beside them needs a letter of its own.
inline constexpr QStringView rsEditMenu = u"&Bearbeiten";
inline constexpr QStringView rsPreview = u"Vorschau";
inline constexpr QStringView rsWordProcessor = u"Textverarbeitung";
inline constexpr QStringView rsVersion = u"Version";
inline constexpr QStringView rsDone = u"fertig";
inline constexpr QStringView rsUnknown = u"unbekannt";
inline constexpr QStringView rsNotDefined = u"nicht definiert";
inline constexpr QStringView rsUnnamed = u"unbenannt";

// Units of time.
inline constexpr QStringView rsMinute = u"Minute";
inline constexpr QStringView rsMinutes = u"Minuten";
// Fits one and several alike, so it spares the choice between rsMinute and rsMinutes. Hours, days
// and weeks have no such form here; for them the caller picks singular or plural by the count.
inline constexpr QStringView rsMinuteOrMinutes = u"Minute(n)";
inline constexpr QStringView rsHour = u"Stunde";
inline constexpr QStringView rsHours = u"Stunden";
inline constexpr QStringView rsDay = u"Tag";
inline constexpr QStringView rsDays = u"Tage";
inline constexpr QStringView rsWeek = u"Woche";
inline constexpr QStringView rsWeeks = u"Wochen";

// Kinds of objects, verbs and other words.
inline constexpr QStringView rsDatabases = u"Datenbanken";
inline constexpr QStringView rsDataConnection = u"Datenverbindung";
inline constexpr QStringView rsProvider = u"Provider";
inline constexpr QStringView rsSqlQuery = u"SQL-Abfrage";
inline constexpr QStringView rsTable = u"Tabelle";
inline constexpr QStringView rsDataField = u"Datenfeld";
inline constexpr QStringView rsFullTextIndex = u"Volltextindex";
inline constexpr QStringView rsYes = u"ja";
inline constexpr QStringView rsNo = u"nein";
inline constexpr QStringView rsNew = u"neu";
// Lower case, as German writes a verb within a sentence. rsOpen is the capitalised caption and
// rsOpenMenu the form with an accelerator, so the three are not interchangeable.
inline constexpr QStringView rsOpenVerb = u"öffnen";
inline constexpr QStringView rsPrintVerb = u"drucken";
inline constexpr QStringView rsSeparatorSheet = u"Trennblatt";
inline constexpr QStringView rsInternet = u"Internet";
inline constexpr QStringView rsEMail = u"E-Mail";
// The word for a kind of object; rsColumnNote is the equally worded column caption.
inline constexpr QStringView rsKindNote = u"Notiz";
inline constexpr QStringView rsNavigator = u"Navigator";
inline constexpr QStringView rsTypeDatabase = u"Anwendungsdatenbank";
inline constexpr QStringView rsDocumentArchive = u"Dokumentarchiv";
inline constexpr QStringView rsDocument = u"Dokument";
inline constexpr QStringView rsDocuments = u"Dokumente";
inline constexpr QStringView rsKindFile = u"Datei";
inline constexpr QStringView rsFiles = u"Dateien";

// Special values shown in fields and lists.
inline constexpr QStringView rsEllipsis = u"...";
inline constexpr QStringView rsArchive = u"Archiv";
inline constexpr QStringView rsInternalDocument = u"(internes Dokument)";
// UnregisteredExtensionText in VxMessages.cpp looks for this same wording inside file names, using
// a literal of its own. If the text changed here alone, names that contain the new wording would
// no longer be recognised there.
inline constexpr QStringView rsAutomatic = u"[automatisch]";
// The doubled angle brackets set this marker apart from a field that really contains the word
// "LEER". Code that compares a field with the marker has to use the whole text, brackets included.
inline constexpr QStringView rsEmptyValue = u"<<LEER>>";

// The title of the shell's delete operation; it is not among the texts above.
inline constexpr QStringView rsDeleteFilesTitle = u"Dateien löschen";

// The document database's messages about saving a new document; not among the
// texts above either.
inline constexpr QStringView rsDocumentNotSaved =
    u"Dokumentdatensatz kann nicht gespeichert werden.";
// The compiler joins neighbouring literals without adding anything between them, so each piece
// that goes on in the next one ends with its own blank. Without it, words at the seams would run
// together, as in "inder Datenbanktabelle".
inline constexpr QStringView rsIdentNoRepaired =
    u"Bei Speichern des neuen Datensatzes ist ein Indexfehler aufgetreten. Die Ursache lag in "
    u"der Datenbanktabelle IDENTNO. Das Problem wurde behoben, der Fehler sollte jetzt nicht "
    u"mehr auftreten.";
// Two whole numbers: first the ID with the error, then the corrected one. 17 and 42 give "(Fehler
// bei ID=17, korrigiert in 42)".
inline constexpr QStringView rsIdentNoRepairedIds = u"(Fehler bei ID=%d, korrigiert in %d)";

// All the shared texts above (not rsDeleteFilesTitle and the document
// database's messages) in their fixed order.
std::span<const QStringView> programTexts();

// Fills the placeholders of a text from left to right: "%s" takes an argument
// as text, "%d" as a whole number, a width between them ("%3d", "%-5s") pads
// with blanks on the left (on the right with "-"), and "%%" gives "%". A
// placeholder without an argument stays as written.
QString formatText(QStringView format, const QVariantList& arguments);
