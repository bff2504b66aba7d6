/*
 * Decides by edit style how a document field's pick list behaves, turns stored captions into
 * visible ones, and reads and writes the files behind lists and layouts. The split into flat and
 * structured styles steers the rest: a new value is cleaned, checked against the list and then
 * sorted either by plain text or as a tree of paths. No list is kept here; callers pass theirs in
 * and store the result. Files are decoded on reading, and a layout is written back in the encoding
 * found then.
 */
#include "archive/VxDBField.h"

#include "foundation/files/TextFiles.h"
#include "foundation/files/UniqueNames.h"
#include "foundation/program/ProgramTexts.h"
#include "foundation/text/TreeComb.h"
#include "platform/core/LegacyText.h"

#include <QCollator>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <utility>

namespace {

const QChar PathDelimiter = u'\\';

// The built-in captions that "{resstr:id}" names.
constexpr std::array<std::pair<const char*, const char*>, 21> kResourceCaptions{{
    {"rsdfcdocid", "Schlüssel"},
    {"rsdfcapplname", "Dokumenttyp"},
    {"rsdfcnumber", "Nummer"},
    {"rsdfcname", "Name"},
    {"rsdfcproject", "Projekt"},
    {"rsdfccategory", "Gruppe"},
    {"rsdfcstate", "Status"},
    {"rsdfcusername", "Besitzer"},
    {"rsdfcusernamecb", "Private Suche"},
    {"rsdfcmailfrom", "Mail von"},
    {"rsdfcmailattachico", "Anlage"},
    {"rsdfctemplate", "Vorlage"},
    {"rsdfcfilename", "Datei"},
    {"rsdfcfavorite", "Favorit"},
    {"rsdfcfavoritecb", "Nur Favoriten"},
    {"rsdfccreatedate", "Erstellt"},
    {"rsdfceditdate", "Bearbeitet"},
    {"rsdfcftiupdate", "Letzte Indexierung"},
    {"rsdfclastremark", "Letzte Ereignisse"},
    {"rsdfcnotes", "Notiz"},
    {"rsdfcrtftext", "Text"},
}};

bool isStructuredStyle(int EditStyle) {
    return EditStyle == esTreeCombo || EditStyle == esTreeComboOnly;
}

bool isFlatStyle(int EditStyle) {
    return EditStyle == esComboList || EditStyle == esComboListOnly;
}

// The text before the entry's last "\"; for a trailing or lone backslash the
// text before that one. Empty without a backslash.
QString parentPath(const QString& entry) {
    const qsizetype last = entry.lastIndexOf(PathDelimiter);
    return last < 0 ? QString() : entry.left(last);
}

} // namespace

bool HasPickListStyle(int EditStyle) {
    return isFlatStyle(EditStyle) || isStructuredStyle(EditStyle) || EditStyle == esFileList;
}

bool IsStoredPickListField(int EditStyle, const QString& FieldName) {
    // Style 13 stops here: it has a pick list by HasPickListStyle, but its entries are files and
    // not stored values.
    if (!isFlatStyle(EditStyle) && !isStructuredStyle(EditStyle))
        return false;
    static const QStringList listsFromElsewhere{"USERNAME", "APPLNAME", "ACCESSRIGHTS", "TEMPLATE"};
    return !listsFromElsewhere.contains(FieldName.toUpper());
}

QString FieldCaptionText(const QString& Caption) {
    const QLatin1String prefix("{resstr:");
    if (!Caption.startsWith(prefix))
        return Caption;
    // Cuts off the prefix and the closing brace: "{resstr:rsdfcname}" has 18 characters, 18 - 8 -
    // 1 leaves the 9 of "rsdfcname", which gives "Name". The id is lowered first, so ids in the
    // table must be in lower case.
    const QString id = Caption.mid(prefix.size(), Caption.size() - prefix.size() - 1).toLower();
    for (const auto& [name, text] : kResourceCaptions)
        if (id == QLatin1String(name))
            return QString::fromUtf8(text);
    return Caption;
}

void AddPickItemPath(QStringList& List, const QString& Entry) {
    const QString parent = parentPath(Entry);
    // The recursion climbs until a parent is already listed or a path has none, then appends from
    // the top down. Only parents are checked: Entry itself is appended in any case, so the caller
    // must rule out duplicates.
    if (!parent.isEmpty() && !List.contains(parent))
        AddPickItemPath(List, parent);
    List.append(Entry);
}

int ComparePickItemPaths(const QString& Item1, const QString& Item2) {
    return ComparePathItems(Item1, Item2);
}

bool AddValueToPickItems(QStringList& Items, const QString& Value, int EditStyle) {
    if (!isFlatStyle(EditStyle) && !isStructuredStyle(EditStyle))
        return false;
    QString value = Value;
    // In a structured list "Kunden\\Nord\" loses its last separator here and becomes "Kunden\Nord"
    // below. A flat list keeps doubled separators, since they have no meaning there.
    if (value.endsWith(PathDelimiter))
        value.chop(1);
    // Doubled separators are read before the check, so that a value typed
    // with one is not added a second time.
    if (isStructuredStyle(EditStyle))
        value.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    if (value.isEmpty() || Items.contains(value, Qt::CaseInsensitive))
        return false;
    // The work is done on a copy, so Items changes only once the new list is complete and sorted.
    QStringList items = Items;
    if (isStructuredStyle(EditStyle)) {
        AddPickItemPath(items, value);
        SortPathItems(items);
    } else {
        items.append(value);
        QCollator collator; // the user's locale
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        // Entries that differ only in letter case compare as equal and keep their previous order.
        std::stable_sort(items.begin(), items.end(), [&](const QString& a, const QString& b) {
            return collator.compare(a, b) < 0;
        });
    }
    Items = items;
    return true;
}

QStringList ReadPickListFile(const QString& FileName) {
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return textLines(decodeLegacyText(file.readAll()).text);
}

void WritePickListFile(const QStringList& Items, const QString& FileName) {
    const QString text = Items.join(QLatin1String("\r\n"));
    if (fitsWindows1252(text))
        SaveTextToFile(text, FileName, true, LegacyEncoding::Windows1252);
    else
        SaveTextToFile(text, FileName, true, LegacyEncoding::Utf8, true);
}

void RewriteLayoutFieldName(const QString& LayoutFile, const QString& OldName,
                            const QString& NewName) {
    QFile file(LayoutFile);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly))
        throw ETextFileError(
            QStringLiteral("Die Datei \"%1\" kann nicht geöffnet werden.").arg(LayoutFile));
    const DecodedText layout = decodeLegacyText(file.readAll());
    // Closed before the rewrite, because Windows can refuse to replace a file that is still open.
    file.close();
    QString text = layout.text;
    // The commas are part of the search text, so renaming NAME does not touch ",Doc,NAME2,".
    text.replace(QStringLiteral(",Doc,%1,").arg(OldName), QStringLiteral(",Doc,%1,").arg(NewName),
                 Qt::CaseInsensitive);
    // Without a change neither the backup nor the layout file is written.
    if (text == layout.text)
        return;
    QSaveFile rewritten(LayoutFile);
    const QByteArray bytes = encodeLegacyText(text, layout.encoding, layout.hadBom);
    // The order matters: the backup is made first, and QSaveFile writes to a temporary file that
    // replaces the layout only in commit. If an earlier step fails, the old layout stays in place.
    if (!MakeBackupCopy(LayoutFile) || !rewritten.open(QIODevice::WriteOnly) ||
        rewritten.write(bytes) != bytes.size() || !rewritten.commit())
        throw ETextFileError(formatText(rsCannotWriteTo, {LayoutFile}));
}
