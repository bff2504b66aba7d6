#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

class QWidget;
class SqlDialect;
class TCustomDocDatabase;

// The WHERE text of the main window's search panel, built from plain
// descriptions of its elements so that it can be checked without widgets or a
// database (docs/main-window.md, "Search").

enum class SearchElementKind {
    FullText, // the full-text field EditFTI
    Text,     // edit box, combo box, lookup combo box (its displayed text)
    Date,     // date picker with a tick box
    Check,    // check box
};

// One element of the panel, in the panel's order.
struct SearchElement {
    SearchElementKind Kind = SearchElementKind::Text;
    QString FieldName; // empty for the full-text field
    QString Text;
    bool Checked = false; // the tick of a check box or a date picker
    QDate Date;
    bool Visible = true; // the full-text field takes part only when shown
};

// The database's part: each routine may be left empty in a test that does
// not reach it.
struct SearchWhereServices {
    // The condition of an entry on a field ending in " AND "; empty when the
    // field is unknown or the entry gives none.
    std::function<QString(const QString& FieldName, const QString& Entry)> CreateSearchStr;
    // Whether the document query has the field.
    std::function<bool(const QString& FieldName)> HasField;
    // The condition of a ticked Boolean check box (without " AND ").
    std::function<QString(const QString& FieldName)> BoolCondition;
    // Appends the accepted index words, each followed by ".", to Words; the
    // tokens that gave none go to Ignored.
    std::function<void(QStringView Text, QString& Words, QStringList& Ignored)> ExtractWords;
    // The DOCID condition of the index words joined by Operator.
    std::function<QString(const QString& Words, const QString& Operator)> SearchDocIDs;
    // The literal of a date-time in the engine's SQL.
    std::function<QString(const QDateTime& Value)> DateTimeLiteral;
};

struct SearchWhereInput {
    QList<SearchElement> Elements;
    // Whether the panel has an element for PROJECT; without one the
    // navigator's selection limits the search.
    bool HasProjectControl = false;
    QString NavigatorText; // the navigator's selected projects joined by the OR word
    QString UserName;
    QString SearchOperatorOR = QStringLiteral("OR");
    int IgnoreLength = 2;
    bool SysChar2WildeCard = false;
};

struct SearchWhere {
    QString Where; // "WHERE ..." or empty
    QString Note;  // the ignored-token note of the full-text field, empty when none
};

// Removes a trailing " AND ", then a trailing "WHERE ".
QString CutTrailingAndWhere(const QString& Text);

// The navigator's condition on PROJECT, without a trailing " AND " or "WHERE ".
QString GetNavigatorProjectCondition(const QString& NavigatorText,
                                     const SearchWhereServices& Services);

// The full-text condition of Text (the note of ignored tokens in Note); empty
// when no index word remains.
QString FullTextCondition(const QString& Text, const SearchWhereInput& Input,
                          const SearchWhereServices& Services, QString& Note);

// The note on tokens the full-text search ignored; empty when none (and no "!").
QString IgnoredTokensNote(const QStringList& Ignored, bool HadNot, int IgnoreLength);

SearchWhere BuildSearchWhere(const SearchWhereInput& Input, const SearchWhereServices& Services);

// The services of an open archive (its document query, field definitions,
// full-text index and dialect).
SearchWhereServices ArchiveSearchServices(TCustomDocDatabase& Archive);

// The field of a search element: its short hint, the part of its property
// "Hint" before "|".
QString SearchElementFieldName(const QWidget& Element);

// The search elements of a panel: its children named "VxLayCompo_*" whose
// short hint names the field, in the panel's order (edits, memos, combo
// boxes, tree combo boxes, lookup edits, date pickers with their tick and
// check boxes), and the full-text field when FullText is given.
QList<SearchElement> ReadSearchElements(const QWidget& Panel, const QWidget* FullText);
