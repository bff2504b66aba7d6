/*
 * Keeps a table of the program's text constants and fills texts that hold placeholders with
 * values. programTexts hands out the table as a read-only view. formatText walks a format once
 * from left to right, lets readPlaceholder parse what follows a "%" and formatArgument turn the
 * next argument into padded text. Nothing here fails on a bad format or too few arguments: what
 * cannot be filled stays in the result as written.
 */
#include "foundation/program/ProgramTexts.h"

#include <array>

namespace {

// The size is written out and has to follow the list: an entry too many does not compile, while
// one too few leaves an empty view at the end. The entries are views that own no characters.
constexpr std::array<QStringView, 184> AllProgramTexts{
    rsTableSqlResult,
    rsTableLastSearch,
    rsCountMarked,
    rsLineAndColumn,
    rsErrorCreatingTable,
    rsDatabaseNotOpened,
    rsErrorSavingToTable,
    rsSavedAfterRetries,
    rsFieldNotANumber,
    rsContextMenuFailed,
    rsFileNotFound,
    rsCannotWriteTo,
    rsCannotCopy,
    rsSourceIsTarget,
    rsNameMustBeUnique,
    rsTableAllDocuments,
    rsTableSearchResult,
    rsTableSearchFor,
    rsTableFullTextSearchFor,
    rsNewEntriesAdded,
    rsProgressBarSlow,
    rsLastSearchRestored,
    rsRestartProgram,
    rsProgramEnding,
    rsFullIndexStillRunning,
    rsCloseLayoutDesigner,
    rsNotPresent,
    rsAlreadyExists,
    rsNotSavedCloseAnyway,
    rsInvalidCharacter,
    rsNoListMarked,
    rsNeedsNtSystem,
    rsInvalidTime,
    rsDatabaseError,
    rsDatabaseFieldNotFound,
    rsDeletingFiles,
    rsDeletingTables,
    rsRecordsProcessed,
    rsSearchingIn,
    rsBuildingFullIndex,
    rsFullTextReadingDocument,
    rsNotConvertedForIndex,
    rsIgnoredInFullTextSearch,
    rsFullTextUpdateReading,
    rsNoStatistics,
    rsImportFileEmpty,
    rsDataExportedTo,
    rsCurrentSearchEmpty,
    rsRequiredField,
    rsDatabaseOlderVersion,
    rsDocumentDeleted,
    rsCloseWithoutSaving,
    rsReallyDelete,
    rsRemoveMarkedRecord,
    rsRemoveMarkedRecords,
    rsDeleteMarkedDocument,
    rsDeleteMarkedDocuments,
    rsImportRecordsNow,
    rsPleaseWait,
    rsBusy,
    rsCountOfTotal,
    rsOpeningDatabase,
    rsSearchingDatabase,
    rsBuildingFileList,
    rsBuildingTable,
    rsFullTextCreatingTempFile,
    rsDeleteRecordsAndFiles,
    rsConfirm,
    rsConfirmWith,
    rsAdd,
    rsNewEntry,
    rsNewSubEntry,
    rsChangeEntry,
    rsRename,
    rsNewFileName,
    rsImportData,
    rsCopyData,
    rsSearchFor,
    rsEnterSearchValue,
    rsReallyCancel,
    rsSaveChanges,
    rsSaveChangesToTextFile,
    rsDiscardChanges,
    rsFilterArchives,
    rsFilterVersion5Archive,
    rsFilterTypeDatabases,
    rsFilterPrograms,
    rsFilterText,
    rsFilterHtml,
    rsFilterSqlQueries,
    rsFilterLayout,
    rsFilterPickLists,
    rsFilterInternetShortcut,
    rsOpen,
    rsSave,
    rsOpenProgram,
    rsChooseFolder,
    rsChooseDocumentFolder,
    rsEditList,
    rsFavorite,
    rsFavoritesOnly,
    rsCreated,
    rsEdited,
    rsLastIndexing,
    rsLastEvents,
    rsColumnNote,
    rsColumnText,
    rsAbort,
    rsCancel,
    rsNewArchive,
    rsEditLayout,
    rsChooseDataField,
    rsNotEdited,
    rsMarkedForEditing,
    rsFilterAllFiles,
    rsInvalid,
    rsChanged,
    rsMore,
    rsKey,
    rsDocumentType,
    rsNumber,
    rsName,
    rsProject,
    rsGroup,
    rsState,
    rsOwner,
    rsPrivateSearch,
    rsMailFrom,
    rsAttachment,
    rsTemplate,
    rsColumnFile,
    rsIndexedFiles,
    rsWords,
    rsIgnoredWords,
    rsSearchWordList,
    rsPageText,
    rsLayout,
    rsSearch,
    rsOpenMenu,
    rsEditMenu,
    rsPreview,
    rsWordProcessor,
    rsVersion,
    rsDone,
    rsUnknown,
    rsNotDefined,
    rsUnnamed,
    rsMinute,
    rsMinutes,
    rsMinuteOrMinutes,
    rsHour,
    rsHours,
    rsDay,
    rsDays,
    rsWeek,
    rsWeeks,
    rsDatabases,
    rsDataConnection,
    rsProvider,
    rsSqlQuery,
    rsTable,
    rsDataField,
    rsFullTextIndex,
    rsYes,
    rsNo,
    rsNew,
    rsOpenVerb,
    rsPrintVerb,
    rsSeparatorSheet,
    rsInternet,
    rsEMail,
    rsKindNote,
    rsNavigator,
    rsTypeDatabase,
    rsDocumentArchive,
    rsDocument,
    rsDocuments,
    rsKindFile,
    rsFiles,
    rsEllipsis,
    rsArchive,
    rsInternalDocument,
    rsAutomatic,
    rsEmptyValue,
};
struct Placeholder {
    qsizetype length = 0; // characters from "%" to the type letter
    int width = 0;
    bool leftAligned = false;
    QChar type;
};

// Reads "%[-][width]s" or "%[-][width]d" at `start` (the "%"); length 0 when
// the text there is no placeholder.
Placeholder readPlaceholder(QStringView format, qsizetype start) {
    // For "%-5s" the result is length 4, width 5, left aligned, type "s". A leading zero is just a
    // digit of the width, so "%05d" pads with blanks.
    Placeholder placeholder;
    qsizetype i = start + 1;
    if (i < format.size() && format[i] == u'-') {
        placeholder.leftAligned = true;
        ++i;
    }
    // The bound keeps the width from overflowing: reading stops once it reaches 1000, so it is
    // 9999 at most. In "%12345s" it stops at 1234, finds "5" where the type letter should be, and
    // the text counts as no placeholder.
    while (i < format.size() && format[i].isDigit() && placeholder.width < 1000)
        placeholder.width = placeholder.width * 10 + format[i++].digitValue();
    if (i < format.size() && (format[i] == u's' || format[i] == u'd')) {
        placeholder.type = format[i];
        placeholder.length = i - start + 1;
    }
    return placeholder;
}

// The width is a minimum, so longer text is never cut. "abc" becomes two blanks and "abc" with
// "%5s", and "abc" and two blanks with "%-5s". An argument for "d" that does not convert to a
// number gives 0.
QString formatArgument(const Placeholder& placeholder, const QVariant& argument) {
    const QString text =
        placeholder.type == u'd' ? QString::number(argument.toLongLong()) : argument.toString();
    if (text.size() >= placeholder.width)
        return text;
    const QString padding(placeholder.width - text.size(), u' ');
    return placeholder.leftAligned ? text + padding : padding + text;
}

} // namespace

// The view refers to the constant table, so it stays valid for the whole run and the caller frees
// nothing.
std::span<const QStringView> programTexts() {
    return AllProgramTexts;
}

// Arguments are used in the order of the placeholders, and surplus ones are ignored. Inserted text
// is not scanned again, so a "%" inside an argument stays as it is. "%d%%" with 50 gives "50%".
QString formatText(QStringView format, const QVariantList& arguments) {
    QString result;
    result.reserve(format.size());
    qsizetype next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] != u'%') {
            result += format[i];
            continue;
        }
        // Has to come before the placeholder test: otherwise the second "%" of "%%d" would start a
        // placeholder and use up an argument.
        if (i + 1 < format.size() && format[i + 1] == u'%') {
            result += u'%';
            ++i;
            continue;
        }
        const Placeholder placeholder = readPlaceholder(format, i);
        if (placeholder.length == 0 || next >= arguments.size()) {
            // Only the "%" is copied here; the next rounds copy the rest as plain characters, so
            // "%5s" without an argument comes out unchanged.
            result += format[i];
            continue;
        }
        result += formatArgument(placeholder, arguments[next++]);
        // One less than the length, because the loop's own step adds the last one: a "%-5s" at 0
        // moves i to 3, and the next round starts at 4.
        i += placeholder.length - 1;
    }
    return result;
}
