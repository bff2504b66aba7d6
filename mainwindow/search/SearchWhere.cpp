// The WHERE text of the search panel: the full-text field, the layout
// elements by kind and the navigator's projects.

#include "mainwindow/search/SearchWhere.h"

#include "foundation/widgets/DateTimePicker.h"

#include "archive/CustomDocDatabase.h"
#include "archive/SearchExpressions.h"
#include "archive/fulltext/FullTextRetrieval.h"
#include "foundation/database/VxDBUtil.h"
#include "platform/data/DbConnection.h"
#include "platform/data/SqlDialect.h"
#include "platform/data/VxDataSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

namespace {

// Both texts are appended and cut again by exact match, blanks and case included, so a condition
// has to end in precisely this AndText for CutTrailingAndWhere to remove it.
const QString AndText = QStringLiteral(" AND ");
const QString WhereText = QStringLiteral("WHERE ");

} // namespace

// Without a "|" the whole hint is the field name. A widget without the property gives an empty
// name, which hasField in BuildSearchWhere rejects.
QString SearchElementFieldName(const QWidget& Element) {
    const QString hint = Element.property("Hint").toString();
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return (bar < 0 ? hint : hint.left(bar)).trimmed();
}

// The connector goes first because it can hide the keyword: "WHERE A = 1 AND " becomes "WHERE A =
// 1", and a bare "WHERE " becomes empty. At most one of each is removed.
QString CutTrailingAndWhere(const QString& Text) {
    QString result = Text;
    if (result.endsWith(AndText))
        result.chop(AndText.size());
    if (result.endsWith(WhereText))
        result.chop(WhereText.size());
    return result;
}

// CreateSearchStr ends its condition in " AND ", which is cut here so that the result can also
// stand alone. Whoever appends it to a longer text must therefore put it last.
QString GetNavigatorProjectCondition(const QString& NavigatorText,
                                     const SearchWhereServices& Services) {
    if (NavigatorText.isEmpty() || !Services.CreateSearchStr)
        return {};
    return CutTrailingAndWhere(Services.CreateSearchStr(QStringLiteral("PROJECT"), NavigatorText));
}

// With IgnoreLength 2, the single token "a" gives the hint to enter at least 2 characters, while
// "der" gives the hint at the settings.
QString IgnoredTokensNote(const QStringList& Ignored, bool HadNot, int IgnoreLength) {
    if (Ignored.isEmpty() && !HadNot)
        return {};
    QStringList tokens = Ignored;
    if (HadNot)
        tokens.append(QStringLiteral("!"));
    QString note = QStringLiteral("\"%1\" wurde bei der Suche im Volltextindex ignoriert.")
                       .arg(tokens.join(QLatin1Char(',')));
    // Counts Ignored and not tokens: an added "!" neither brings a hint by itself nor suppresses
    // the one for a single word. With two or more ignored words no one hint would fit, so none is
    // added.
    if (Ignored.size() == 1) {
        // arg() binds to this literal only, so a "%1" typed by the user and already in the note is
        // left alone.
        if (Ignored.first().size() < IgnoreLength)
            note += QStringLiteral(" Geben Sie bitte mindestens %1 Zeichen ein.").arg(IgnoreLength);
        else
            note += QStringLiteral(" S.a. Einstellungen - ignorierte Wörter");
    }
    return note;
}

QString FullTextCondition(const QString& Text, const SearchWhereInput& Input,
                          const SearchWhereServices& Services, QString& Note) {
    QString sqlText = SearchTextToSql(Text, Input.SysChar2WildeCard);
    const QString op = Input.SearchOperatorOR;
    QString joinWord = QStringLiteral("AND");
    // The operator counts only as a word of its own between blanks, with case.
    if (!op.isEmpty() && sqlText.contains(u' ' + op + u' ', Qt::CaseSensitive)) {
        // One operator switches the whole entry: "Haus Hof OR Garten" becomes "Haus Hof Garten"
        // with all three words joined by OR. An operator only at the start or end has no blank on
        // one side and does not get here.
        QStringList words = sqlText.split(u' ');
        words.removeAll(op);
        sqlText = words.join(u' ');
        joinWord = QStringLiteral("OR");
    }
    const bool hadNot = sqlText.contains(u'!');
    // The leading "." together with the "." after each appended word encloses every word, as in
    // ".haus.hof.". A lone "." afterwards means that no word was accepted.
    QString words = QStringLiteral(".");
    QStringList ignored;
    if (Services.ExtractWords)
        Services.ExtractWords(sqlText, words, ignored);
    // Set before the early return, so that the user learns of ignored words even when none is left
    // to search for.
    Note = IgnoredTokensNote(ignored, hadNot, Input.IgnoreLength);
    if (words == QLatin1String(".") || !Services.SearchDocIDs)
        return {};
    return Services.SearchDocIDs(words, joinWord);
}

// Each piece is appended with a closing " AND ", so no element needs to know whether another one
// follows; the last connector is cut at the end.
SearchWhere BuildSearchWhere(const SearchWhereInput& Input, const SearchWhereServices& Services) {
    SearchWhere result;
    QString where = WhereText;
    // Date and check conditions put the field name into the SQL as it stands, so it has to be a
    // column of the query. Without a HasField service any non-empty name passes.
    const auto hasField = [&](const QString& name) {
        return !name.isEmpty() && (!Services.HasField || Services.HasField(name));
    };
    for (const SearchElement& element : Input.Elements) {
        switch (element.Kind) {
        case SearchElementKind::FullText: {
            if (!element.Visible || element.Text.isEmpty())
                break;
            const QString condition = FullTextCondition(element.Text, Input, Services, result.Note);
            if (!condition.isEmpty())
                where += condition + AndText;
            break;
        }
        case SearchElementKind::Text:
            // No AndText here, since CreateSearchStr brings its own and returns an empty text for
            // an entry that gives no condition.
            if (hasField(element.FieldName) && Services.CreateSearchStr)
                where += Services.CreateSearchStr(element.FieldName, element.Text);
            break;
        // The picked day is only a lower bound: documents of that day and of later days match.
        // Without the tick the date is disregarded.
        case SearchElementKind::Date:
            // The start of the picked day in the engine's own form, so that a
            // date-time column compares in time order.
            if (element.Checked && element.Date.isValid() && hasField(element.FieldName) &&
                Services.DateTimeLiteral)
                where += element.FieldName + QStringLiteral(" >= ") +
                         Services.DateTimeLiteral(QDateTime(element.Date, QTime(0, 0))) + AndText;
            break;
        case SearchElementKind::Check:
            // An unticked box sets no limit; it does not search for records where the field is
            // false.
            if (!element.Checked || !hasField(element.FieldName))
                break;
            // USERNAME is compared with the current user's name instead of being tested as a
            // Boolean, so the tick limits the search to that user's records.
            if (element.FieldName.compare(QLatin1String("USERNAME"), Qt::CaseInsensitive) == 0)
                where += QStringLiteral("USERNAME = ") + QuoteSqlString(Input.UserName) + AndText;
            else if (Services.BoolCondition)
                where += Services.BoolCondition(element.FieldName) + AndText;
            break;
        }
    }
    // Has to stay the last piece, as this condition comes without a closing connector.
    if (!Input.HasProjectControl)
        where += GetNavigatorProjectCondition(Input.NavigatorText, Services);
    result.Where = CutTrailingAndWhere(where);
    return result;
}

// The routines keep a plain pointer to Archive, which must outlive them. They ask it anew at each
// call, so a query or index that changes later is taken into account.
SearchWhereServices ArchiveSearchServices(TCustomDocDatabase& Archive) {
    SearchWhereServices services;
    TCustomDocDatabase* archive = &Archive;
    services.CreateSearchStr = [archive](const QString& field, const QString& entry) -> QString {
        return archive->CreateSearchStr(field, entry, true);
    };
    services.HasField = [archive](const QString& field) {
        return archive->QueryDoc() && archive->QueryDoc()->FindField(field) != nullptr;
    };
    services.BoolCondition = [archive](const QString& field) -> QString {
        // Needs an open document query. BuildSearchWhere calls HasField first, which answers false
        // while there is none.
        const VxField* column = archive->QueryDoc()->FindField(field);
        return column ? GetBoolFieldCondition(column->Definition(), true) : QString();
    };
    services.ExtractWords = [archive](QStringView text, QString& words, QStringList& ignored) {
        // Without an index Words stays as passed in, a lone ".", and FullTextCondition then
        // returns no condition.
        if (TFullTextRetrieval* fti = archive->FullTextRetrieval())
            fti->ExtractWords(text, words, true, &ignored);
    };
    services.SearchDocIDs = [archive](const QString& words, const QString& op) -> QString {
        TFullTextRetrieval* fti = archive->FullTextRetrieval();
        return fti ? fti->SearchDocIDs(words, op) : QString();
    };
    services.DateTimeLiteral = [archive](const QDateTime& value) -> QString {
        const std::shared_ptr<DbConnection> connection = archive->Connection();
        return connection ? connection->dialect().dateTimeLiteral(value) : QString();
    };
    return services;
}

// Only direct children are read, so an element nested in another container of the panel is not
// found.
QList<SearchElement> ReadSearchElements(const QWidget& Panel, const QWidget* FullText) {
    QList<SearchElement> elements;
    for (QWidget* child : Panel.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        SearchElement element;
        // Compared before the name check, because the full-text field is recognised by its pointer
        // and needs no "VxLayCompo_" name. With a null FullText no child matches.
        if (child == FullText) {
            const auto* edit = qobject_cast<const QLineEdit*>(child);
            element.Kind = SearchElementKind::FullText;
            element.Text = edit ? edit->text() : QString();
            // isHidden() tells whether the field itself was hidden; isVisible() would also be
            // false while merely the window around it is not shown.
            element.Visible = !child->isHidden();
            elements.append(element);
            continue;
        }
        if (!child->objectName().startsWith(QLatin1String("VxLayCompo_")))
            continue;
        element.FieldName = SearchElementFieldName(*child);
        // Edits, memos and combo boxes keep the default kind Text; only pickers and check boxes
        // set another one.
        if (const auto* edit = qobject_cast<const QLineEdit*>(child)) {
            element.Text = edit->text();
        } else if (const auto* memo = qobject_cast<const QPlainTextEdit*>(child)) {
            element.Text = memo->toPlainText();
        } else if (const auto* combo = qobject_cast<const QComboBox*>(child)) {
            element.Text = combo->currentText();
        } else if (const auto* picker = qobject_cast<const TDateTimePicker*>(child)) {
            element.Kind = SearchElementKind::Date;
            element.Checked = picker->Checked();
            element.Date = picker->Date();
        } else if (const auto* check = qobject_cast<const QCheckBox*>(child)) {
            element.Kind = SearchElementKind::Check;
            element.Checked = check->isChecked();
        } else {
            // A named child of any other widget type has no value to read and is left out.
            continue;
        }
        elements.append(element);
    }
    return elements;
}
