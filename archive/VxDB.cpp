// The archive's plain routines on names, kinds, words and files; the ones on
// data sets are in VxDBData.cpp.
#include "archive/VxDB.h"

#include "foundation/files/FileNameChecks.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/ProgramTexts.h"
#include "foundation/settings/Configuration.h"
#include "foundation/web/WebAddresses.h"
#include "platform/core/NativePath.h"
#include "platform/data/VxDataSet.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringView>

namespace {

using NameSet = QSet<QString>;

// The entries are upper case, and the functions asking these sets convert the name first, so a new
// entry has to be upper case as well. Each set is built once, on first use.
const NameSet& systemDocFields() {
    static const NameSet names = {
        QStringLiteral("APPLNAME"),    QStringLiteral("CATEGORY"),     QStringLiteral("CREATEDATE"),
        QStringLiteral("DOCID"),       QStringLiteral("DOCGUID"),      QStringLiteral("CLONEGRP"),
        QStringLiteral("EDITDATE"),    QStringLiteral("FILENAME"),     QStringLiteral("LASTREMARK"),
        QStringLiteral("NAME"),        QStringLiteral("NOTES"),        QStringLiteral("DOCNO"),
        QStringLiteral("PROJECT"),     QStringLiteral("RTFTEXT"),      QStringLiteral("STATE"),
        QStringLiteral("TEMPLATE"),    QStringLiteral("USERNAME"),     QStringLiteral("DOCTYPE"),
        QStringLiteral("CONTACTLINK"), QStringLiteral("ACCESSRIGHTS"), QStringLiteral("FTIUPDATE"),
    };
    return names;
}

// An exclusion list: a column not named here counts as an attribute, including columns added to
// the table later.
const NameSet& nonAttributeDocFields() {
    static const NameSet names = {
        QStringLiteral("DOCID"),    QStringLiteral("DOCTYPE"),  QStringLiteral("CREATEDATE"),
        QStringLiteral("EDITDATE"), QStringLiteral("FILENAME"), QStringLiteral("RTFTEXT"),
        QStringLiteral("USERNAME"),
    };
    return names;
}

// DOCID and DOCGUID identify a single document, so a copy must not take them over.
const NameSet& nonCopyableDocFields() {
    static const NameSet names = {QStringLiteral("DOCID"), QStringLiteral("DOCGUID"),
                                  QStringLiteral("FTIUPDATE")};
    return names;
}

// These are read-only under all conditions; IsReadOnlyDocField adds two columns that depend on the
// program and the configuration.
const NameSet& readOnlyDocFields() {
    static const NameSet names = {QStringLiteral("FILENAME"), QStringLiteral("CREATEDATE"),
                                  QStringLiteral("EDITDATE"), QStringLiteral("DOCID"),
                                  QStringLiteral("DOCGUID"),  QStringLiteral("FTIUPDATE")};
    return names;
}

// A letter's position is its enum value, with the blank as 0 for unknown. "o" becomes "O" and
// gives 2, and 2 gives "O" again. The order must therefore match the enum, and reordering would
// change the meaning of letters already stored.
constexpr QStringView kDocClassLetters = u" DOWM";
constexpr QStringView kDocPreviewLetters = u" KSAOGTHPB";

// A letter missing from the list gives 0, the same as a blank, so the result is a valid position
// in each case.
int letterIndex(QStringView letters, QChar letter) {
    const QChar upper = letter.toUpper();
    if (upper == QLatin1Char(' '))
        return 0;
    const qsizetype index = letters.indexOf(upper);
    return index < 0 ? 0 : int(index);
}

QChar letterOf(QStringView letters, int kind) {
    // Values outside the list become a blank instead of reading past its end.
    return kind >= 0 && kind < letters.size() ? letters.at(kind) : QLatin1Char(' ');
}

const QString kSqlReservedWordsFileName = QStringLiteral("sqlres.txt");
constexpr int kSqlReservedWordsHelpContext = 5046;

// Compares exactly, so the caller has to pass the name in upper case.
bool isOwnReservedWord(const QString& upperName) {
    return upperName == QLatin1String("RTFTEXT") || upperName == QLatin1String("TEMPLATENAME") ||
           upperName == QLatin1String("CLONEGRP");
}

// Reads one word per line from the current position of the file; trimming removes the line end. An
// empty name would match a blank line, so IsSqlReservedWord excludes it beforehand.
bool fileListsWord(QFile& file, const QString& upperName) {
    while (!file.atEnd()) {
        const QString word = QString::fromUtf8(file.readLine()).trimmed();
        if (word.compare(upperName, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// An empty word passes, so IsInvalidIndexWord doesn't call it invalid.
bool holdsOnly(const QString& word, bool (*allowed)(QChar)) {
    for (const QChar c : word) {
        if (!allowed(c))
            return false;
    }
    return true;
}

// Deliberately narrower than QChar::isLower: letters such as "ä" or "ß" fail here, as do capitals.
bool isLowerAsciiLetter(QChar c) {
    return c >= QLatin1Char('a') && c <= QLatin1Char('z');
}

bool isLowerAsciiLetterOrDigit(QChar c) {
    return isLowerAsciiLetter(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

const QString kFtiCacheExtension = QStringLiteral(".vxfti");
// The longest file name the file systems here take, in bytes.
constexpr int kMaxFileNameBytes = 255;

// A cleaned name cut so that it fits a file name together with the extension;
// characters are counted in UTF-8 bytes, as the file systems count them.
QString fittedCacheName(const QString& cleaned) {
    // The extension has 6 characters, which leaves 249 bytes for the name.
    const int room = kMaxFileNameBytes - int(kFtiCacheExtension.size());
    QString name = cleaned;
    // Cutting goes by characters, measuring by bytes: 125 times "ä" are 250 bytes, so one is cut
    // and 124 with 248 bytes remain.
    while (name.toUtf8().size() > room) {
        name.chop(1);
        // A character beyond the basic plane takes two QChars. Once its second half is cut, the
        // first must go too, or the name would end in half a character.
        if (!name.isEmpty() && name.back().isHighSurrogate())
            name.chop(1);
    }
    return name;
}

} // namespace

bool IsSystemDocField(const QString& name) {
    return systemDocFields().contains(name.toUpper());
}

bool IsAttributeDocField(const QString& name) {
    return !nonAttributeDocFields().contains(name.toUpper());
}

bool IsCopyableDocField(const QString& name) {
    return !nonCopyableDocFields().contains(name.toUpper());
}

bool IsReadOnlyDocField(const QString& name) {
    const QString upper = name.toUpper();
    if (readOnlyDocFields().contains(upper))
        return true;
    // The first of the two conditional columns: APPLNAME can be edited in the main program only.
    if (upper == QLatin1String("APPLNAME"))
        return !program().IsMainProgram;
    if (upper == QLatin1String("USERNAME"))
        return ConfigurationInForce()->NoEditUserName;
    return false;
}

TDocClassType CharToDocClassType(QChar letter) {
    return TDocClassType(letterIndex(kDocClassLetters, letter));
}

QChar DocClassTypeToChar(TDocClassType kind) {
    return letterOf(kDocClassLetters, kind);
}

// Only the first character of the field counts. A missing field or an empty text gives dctUnknown.
TDocClassType GetFieldDocClassType(const VxField* field) {
    if (!field)
        return dctUnknown;
    const QString text = field->AsString();
    return text.isEmpty() ? dctUnknown : CharToDocClassType(text.front());
}

TDocPreviewType CharToDocPreviewType(QChar letter) {
    return TDocPreviewType(letterIndex(kDocPreviewLetters, letter));
}

QChar DocPreviewTypeToChar(TDocPreviewType kind) {
    return letterOf(kDocPreviewLetters, kind);
}

// Preview has a kind of its own but isn't among the standard commands.
bool IsStandardCmdName(const QString& name) {
    const TApplCmdKind kind = CmdNameToCmdKind(name);
    return kind == ackNew || kind == ackOpen || kind == ackPrint;
}

// Case doesn't matter, so "Open" and "OPEN" are the same command. A name that isn't one of the
// four fixed ones is ackNamed, and only an empty one is ackNone.
TApplCmdKind CmdNameToCmdKind(const QString& name) {
    if (name.isEmpty())
        return ackNone;
    const QString lower = name.toLower();
    if (lower == QLatin1String("new"))
        return ackNew;
    if (lower == QLatin1String("open"))
        return ackOpen;
    if (lower == QLatin1String("print"))
        return ackPrint;
    if (lower == QLatin1String("preview"))
        return ackPreview;
    return ackNamed;
}

// "a;;b" split at ";" gives three parts, or two with skipEmpty.
QStringList SplitString(const QString& text, QChar delimiter, bool skipEmpty) {
    return text.split(delimiter, skipEmpty ? Qt::SkipEmptyParts : Qt::KeepEmptyParts);
}

// Meant for lower-case text: "größe" becomes "groesse", while the capitals Ä, Ö and Ü stay as they
// are.
QString ReplaceUmlauts(const QString& text) {
    QString result = text;
    result.replace(QChar(0x00E4), QLatin1String("ae"));
    result.replace(QChar(0x00F6), QLatin1String("oe"));
    result.replace(QChar(0x00FC), QLatin1String("ue"));
    result.replace(QChar(0x00DF), QLatin1String("ss"));
    return result;
}

// The file name is appended directly, so ProgramDir has to end with a separator; the fallback adds
// its own.
QString SqlReservedWordsFile() {
    const QString folder = program().ProgramDir.isEmpty()
                               ? QCoreApplication::applicationDirPath() + QLatin1Char('/')
                               : program().ProgramDir;
    return folder + kSqlReservedWordsFileName;
}

// Opens and reads the file anew on each call, which matters when checking many names. If it can't
// be opened, the error is reported and the answer is false.
bool IsSqlReservedWord(const QString& name, bool withOwnWords) {
    QFile file(SqlReservedWordsFile());
    if (!file.open(QIODevice::ReadOnly)) {
        ReportErrorFmt(rsFileNotFound, {kSqlReservedWordsFileName}, kSqlReservedWordsHelpContext);
        return false;
    }
    const QString upper = name.toUpper();
    if (withOwnWords && isOwnReservedWord(upper))
        return true;
    return !upper.isEmpty() && fileListsWord(file, upper);
}

// A text or memo field counts only above the configured length: with an IgnoreLength of 20, a size
// of 20 doesn't and 21 does. NOTES counts whatever its type and size.
bool IsFullTextField(const VxField& field) {
    const bool text = field.DataType() == FieldType::String || field.DataType() == FieldType::Memo;
    if (text && field.Size() > ConfigurationInForce()->IgnoreLength &&
        field.FieldName() != QLatin1String("DOCGUID"))
        return true;
    return field.FieldName().compare(QLatin1String("NOTES"), Qt::CaseInsensitive) == 0;
}

// Expects words already in lower case. "brief2" is invalid with IgnoreDigits and valid without it;
// "größe" is invalid either way until ReplaceUmlauts has changed it.
bool IsInvalidIndexWord(const QString& word) {
    if (ConfigurationInForce()->IgnoreDigits)
        return !holdsOnly(word, isLowerAsciiLetter);
    return !holdsOnly(word, isLowerAsciiLetterOrDigit);
}

// A plain file gets its cache beside it, so "brief.doc" leads to "brief.doc.vxfti". Internal
// documents, names starting with "{" and internet addresses have no folder to put it in and use
// the temporary one.
QString GetFtiCacheFileName(const QString& fileName) {
    const bool besideFile = fileName != rsInternalDocument &&
                            !fileName.startsWith(QLatin1Char('{')) && !IsInternetUrl(fileName);
    if (besideFile)
        return fileName + kFtiCacheExtension;
    // Cleaning and cutting can make two names equal, and such documents then share one cache file.
    return program().ProgramTempPath + fittedCacheName(RemoveInvalidFileNameChars(fileName, true)) +
           kFtiCacheExtension;
}

// Names beginning with "{COM:" in any case count as present without a look at the disk. For the
// others an existing folder is enough too, as QFileInfo::exists doesn't tell files from folders.
bool DocFileExists(const QString& fileName) {
    if (fileName.toUpper().startsWith(QLatin1String("{COM:")))
        return true;
    return !fileName.isEmpty() && QFileInfo::exists(toNativePath(fileName));
}

// The result is never null, so callers use it without a check. They share ownership, so a
// configuration they hold stays valid even if the program changes to another one.
std::shared_ptr<const TConfiguration> ConfigurationInForce() {
    if (auto current = program().Configuration())
        return current;
    static const auto defaults = std::make_shared<const TConfiguration>(false);
    return defaults;
}
