/*
 * Checks what DocumentGridModel answers for a cell when one source is shown through different
 * column kinds. QueryRow is a one-row source whose edit value and display text differ, so a result
 * tells which of the two was passed on. testRoles_data lists field, kind, role and expected value;
 * testRoles runs once for each of these, builds a model with a single column of that kind and
 * reads one role of its cell.
 */
#include "mainwindow/grid/DocumentGrid.h"

#include "tests/support/WidgetTestMain.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QLocale>
#include <QTest>

Q_DECLARE_METATYPE(GridColumnKind)

namespace {

// One row of a query: each field's edit value, shown as "shown <value>".
class QueryRow : public QAbstractTableModel {
public:
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 1; }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(m_fields.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        const QVariant value = m_values.value(index.column());
        if (role == Qt::EditRole)
            return value;
        // The prefix keeps the roles apart: NAME gives "Alpha" for editing and "shown Alpha" for
        // display.
        if (role == Qt::DisplayRole)
            return QString(u"shown "_qs + value.toString());
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        return m_fields.value(section);
    }

private:
    // Names and values are matched by position, CREATED being the fourth in both lists, so a new
    // field needs its value at the same place.
    const QStringList m_fields{u"NAME"_qs, u"STATE"_qs, u"NOTE"_qs, u"CREATED"_qs, u"FAV"_qs};
    const QVariantList m_values{u"Alpha"_qs, u"offen"_qs, u"lang"_qs, QDate(2024, 3, 1), u"T"_qs};
};

} // namespace

class TestDocumentGridModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void testRoles_data();
    void testRoles();
};

// What each kind of column gives for each role: plain columns the source's
// own value or text, the other kinds their own forms.
void TestDocumentGridModel::testRoles_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<GridColumnKind>("kind");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("expected");

    // Formatted with the default locale at run time, because a fixed text would tie the test to
    // one regional setting.
    const QString date = QLocale().toString(QDate(2024, 3, 1), QLocale::ShortFormat);
    struct Row {
        const char* name;
        QString field;
        GridColumnKind kind;
        int role;
        QVariant expected;
    };
    // An invalid QVariant as expected value means that the column gives nothing for that role. The
    // date's tool tip is the source's own text, in which QVariant writes the QDate as 2024-03-01,
    // while its display text has the locale's short form.
    const Row rows[] = {
        {"text, edit", u"NAME"_qs, GridColumnKind::Text, Qt::EditRole, u"Alpha"_qs},
        {"text, shown", u"NAME"_qs, GridColumnKind::Text, Qt::DisplayRole, u"shown Alpha"_qs},
        {"text, tool tip", u"NAME"_qs, GridColumnKind::Text, Qt::ToolTipRole, u"shown Alpha"_qs},
        {"text, no picture", u"NAME"_qs, GridColumnKind::Text, Qt::DecorationRole, QVariant()},
        {"drop-down, edit", u"STATE"_qs, GridColumnKind::DropDown, Qt::EditRole, u"offen"_qs},
        {"drop-down, shown", u"STATE"_qs, GridColumnKind::DropDown, Qt::DisplayRole,
         u"shown offen"_qs},
        {"memo, shown", u"NOTE"_qs, GridColumnKind::Memo, Qt::DisplayRole, u"shown lang"_qs},
        {"memo, no check", u"NOTE"_qs, GridColumnKind::Memo, Qt::CheckStateRole, QVariant()},
        {"date, edit", u"CREATED"_qs, GridColumnKind::Date, Qt::EditRole, QDate(2024, 3, 1)},
        {"date, shown", u"CREATED"_qs, GridColumnKind::Date, Qt::DisplayRole, date},
        {"date, tool tip", u"CREATED"_qs, GridColumnKind::Date, Qt::ToolTipRole,
         u"shown 2024-03-01"_qs},
        {"check box, edit", u"FAV"_qs, GridColumnKind::CheckBox, Qt::EditRole, u"T"_qs},
        {"check box, checked", u"FAV"_qs, GridColumnKind::CheckBox, Qt::CheckStateRole,
         QVariant(Qt::Checked)},
        {"check box, no text", u"FAV"_qs, GridColumnKind::CheckBox, Qt::DisplayRole, QVariant()},
    };
    for (const Row& row : rows)
        QTest::newRow(row.name) << row.field << row.kind << row.role << row.expected;
}

void TestDocumentGridModel::testRoles() {
    QFETCH(QString, field);
    QFETCH(GridColumnKind, kind);
    QFETCH(int, role);
    QFETCH(QVariant, expected);

    // Declared before the model so that the source outlives the model reading it.
    QueryRow query;
    DocumentGridModel model;
    model.setSourceModel(&query);
    DocumentGridColumn column;
    column.Name = u"DocGridCol_"_qs + field;
    column.FieldName = field;
    column.Caption = field;
    column.Kind = kind;
    model.SetColumns({column});

    // The grid has one column, so the cell is at 0, 0 for each field; for CREATED the model must
    // find source column 3 by its name.
    QCOMPARE(model.index(0, 0).data(role), expected);
}

VX_TEST_MAIN_WIDGETS(TestDocumentGridModel)

#include "tst_DocumentGridModel.moc"
