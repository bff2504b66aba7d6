#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class DbConnection;
class TConfiguration;
class ProgressReporter;
class VxDataSet;
class VxField;

// The plain routines that the database components and much of the program share:
// the built-in document columns, letter codes of kinds, command kinds, reserved
// SQL words, index helpers and conveniences on data sets. They hold no state.
// See docs/archive-utilities.md.

// The settings in force: program().Configuration(), or the built-in defaults
// before start-up has set any (tests, tools).
std::shared_ptr<const TConfiguration> ConfigurationInForce();

// ---- Built-in document columns (names compared after upper-casing)
bool IsSystemDocField(const QString& name);
// Columns that describe a document and may travel from one record to another.
bool IsAttributeDocField(const QString& name);
bool IsCopyableDocField(const QString& name);
// Columns that users may not change; APPLNAME only outside the main program,
// USERNAME unless admin.ini [Secure] EditUserName is on.
bool IsReadOnlyDocField(const QString& name);

// ---- Kinds and their letters
// The document kind of column DOCTYPE.
enum TDocClassType : int { dctUnknown = 0, dctFile, dctIntern, dctWeb, dctMail };
// The preview kind of column DOCPREVIEW of the type database.
enum TDocPreviewType : int {
    dptNotSet = 0, // ' '
    dptNone,       // K: no preview
    dptQuickView,  // S: the system's quick viewer
    dptProgram,    // A: the preview program of DOCPREVIEWEXE
    dptOleObject,  // O
    dptGraphic,    // G: the program's graphics viewer
    dptThumbnail,  // T
    dptHtmlText,   // H: the program's HTML and text viewer
    dptPdf,        // P
    dptCommand,    // B: the type's command "preview"
};
// The kind of a document type's command.
enum TApplCmdKind : int { ackNone = 0, ackNew, ackOpen, ackPrint, ackPreview, ackNamed };

TDocClassType CharToDocClassType(QChar letter); // either case; other letters dctUnknown
QChar DocClassTypeToChar(TDocClassType kind);   // ' ' for values outside the kinds
// dctUnknown for a null field or an empty text, else the kind of the first letter.
TDocClassType GetFieldDocClassType(const VxField* field);
TDocPreviewType CharToDocPreviewType(QChar letter);
QChar DocPreviewTypeToChar(TDocPreviewType kind);

// "new", "open" and "print", any case.
bool IsStandardCmdName(const QString& name);
TApplCmdKind CmdNameToCmdKind(const QString& name);

// ---- Text and names
// The pieces between the delimiters, the last one included; without skipEmpty
// empty pieces stay (an empty text gives one empty entry).
QStringList SplitString(const QString& text, QChar delimiter, bool skipEmpty);
// ä, ö, ü and ß (lower case only) as ae, oe, ue and ss.
QString ReplaceUmlauts(const QString& text);
// One of the words of "sqlres.txt" in the program folder, any case; with
// withOwnWords also the archive's own RTFTEXT, TEMPLATENAME and CLONEGRP. A
// missing file is reported (error box) and gives false.
bool IsSqlReservedWord(const QString& name, bool withOwnWords);
// The file IsSqlReservedWord reads.
QString SqlReservedWordsFile();

// ---- Full-text index
// Text columns longer than admin.ini [FullTextIndex] IgnoreLength (not DOCGUID),
// and NOTES always.
bool IsFullTextField(const VxField& field);
// Holds a character outside a-z (outside 0-9 and a-z when digits are indexed).
bool IsInvalidIndexWord(const QString& word);
// The word-list cache of a document: beside its file, or in the program's
// temporary folder for internal documents, "{...}" names and web addresses.
QString GetFtiCacheFileName(const QString& fileName);
// The file exists, or its name begins with "{COM:" (made by a program).
bool DocFileExists(const QString& fileName);

// ---- Data sets
// MAX(fieldName) of the table; 0 when it is null or 0. Raises EDatabaseError,
// also for a table or field name that is not a plain name.
int GetMaxID(DbConnection& connection, const QString& tableName, const QString& fieldName);
// Sets one value; a browsing data set is edited and posted. False after
// reporting an error (the edit it started is cancelled).
bool SetFieldValue(VxDataSet& dataSet, const QString& fieldName, const QVariant& value);
// Edits, sets and posts every record from the first. False after reporting an error.
bool SetFieldValueInAllRecords(VxDataSet& query, const QString& fieldName, const QVariant& value);

enum TPostOrCancelMode : int { pcmNone = 0, pcmPost = 1, pcmCancel = 2 };
// Posts or cancels a pending change; whether the data set is browsing then
// (false when it is closed). Errors of Post propagate.
bool PostOrCancelDataSet(VxDataSet& dataSet, TPostOrCancelMode mode);

// Every column of source (only attribute columns unless allFields) goes to the
// column of that name in dest, null state included, except exceptFieldName and
// auto-increment columns. A value that cannot be taken is logged and skipped.
void CopyFieldValues(VxDataSet& source, VxDataSet& dest, const QString& exceptFieldName,
                     bool allFields);
// The same from columns given by name with their values (a record read from
// a file).
void CopyFieldValues(const QStringList& names, const QVariantList& values, VxDataSet& dest,
                     const QString& exceptFieldName, bool allFields);
// Appends name=text for every column that is not null.
void FieldValuesToStrings(VxDataSet& query, QStringList& list, bool allFields);
// Sets the columns named in the name=value lines; edits the query when needed
// and posts when it started the edit. Empty values only with withEmpty.
void StringsToFieldValues(VxDataSet& query, const QStringList& list, bool allFields,
                          bool withEmpty);

// Copies every record of source into dest and returns the number written. With
// a key field and a dest that holds records, a record found by the key is
// updated, others appended; otherwise all are appended. A record that fails is
// cancelled, the text of its first column goes to errorList, and the copy goes
// on. progress (optional) gets the number of records done; its cancel stops
// the copy.
int CopyRecords(VxDataSet& source, VxDataSet& dest, ProgressReporter* progress,
                const QString& keyFieldName, QStringList* errorList);
