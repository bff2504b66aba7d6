/*
 * Checks the connection dialog in both directions between a connection string and its fields. One
 * test builds the dialog from a start string and reads the fields. The other fills the fields in a
 * scripted callback while EditConnectionString() runs, then lets ConnectionSettings parse the
 * answer, so the text is judged by what it means and not by its exact wording.
 */
#include "admin/widgets/ConnectionDialog.h"

#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/WidgetTestMain.h"

#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

using namespace Qt::StringLiterals;
using vxtest::scriptedUi;

namespace {

// The dialog's fields in order: server, port, socket, database, user, password.
QStringList fields(QWidget& dialog) {
    // The values come back in the order of the names below, and the expected lists must follow it.
    // A widget that is not found yields a marker with its name, so the comparison fails and shows
    // which one is gone.
    QStringList values;
    for (const char* name :
         {"EditServer", "SpinPort", "EditSocket", "EditDatabase", "EditUser", "EditPassword"}) {
        if (auto* spin = dialog.findChild<QSpinBox*>(QLatin1String(name)))
            values << QString::number(spin->value());
        else if (auto* edit = dialog.findChild<QLineEdit*>(QLatin1String(name)))
            values << edit->text();
        else
            values << u"<missing "_s + QLatin1String(name) + u'>';
    }
    return values;
}

// The name must belong to a spin box or a line edit of the dialog, as the second lookup is used
// without a check. For a spin box the text is converted, and a text that is no number counts as 0.
void setField(QWidget& dialog, const char* name, const QString& value) {
    if (auto* spin = dialog.findChild<QSpinBox*>(QLatin1String(name)))
        spin->setValue(value.toInt());
    else
        dialog.findChild<QLineEdit*>(QLatin1String(name))->setText(value);
}

} // namespace

// The dialog of a server connection, driven through the scripted seam.
class TestConnectionDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { scriptedUi().clear(); }
    void cleanup() { QCOMPARE(scriptedUi().unexpected(), 0); }

    // What the fields show for a start string.
    void testStartFields_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("server with port")
            << u"Provider=MariaDB;Server=db.example;Port=3307;Database=archiv;User ID=anna;"
               "Password=geheim"_s
            << QStringList{u"db.example"_s, u"3307"_s, QString(),
                           u"archiv"_s,     u"anna"_s, u"geheim"_s};
        // A string without a port shows as 0 in the spin box, which is also what the rows without
        // any server expect.
        QTest::newRow("local socket")
            << u"Provider=MariaDB;Socket=/run/mysqld/mysqld.sock;Database=archiv"_s
            << QStringList{QString(),   u"0"_s,    u"/run/mysqld/mysqld.sock"_s,
                           u"archiv"_s, QString(), QString()};
        QTest::newRow("a file database: empty fields")
            << u"Provider=SQLite;Data Source=\"/daten/a.vxp\""_s
            << QStringList{QString(), u"0"_s, QString(), QString(), QString(), QString()};
        // The data source of this provider does name a server, but it must not slip into the
        // server field.
        QTest::newRow("a provider that cannot exist here: empty fields")
            << u"Provider=SQLOLEDB.1;Data Source=server;Initial Catalog=archiv"_s
            << QStringList{QString(), u"0"_s, QString(), QString(), QString(), QString()};
    }
    void testStartFields() {
        QFETCH(QString, start);
        QFETCH(QStringList, shown);
        ConnectionDialog dialog(start);
        QCOMPARE(fields(dialog), shown);
        QCOMPARE(dialog.findChild<QLineEdit*>(u"EditPassword"_s)->echoMode(), QLineEdit::Password);
    }

    // OK answers the entered connection in the data layer's syntax, which
    // the data layer reads back as entered; Cancel answers the start.
    void testAnswer() {
        // The start names a file database, so a MariaDB engine in the answer can only come from
        // what was entered.
        const QString start = u"Provider=SQLite;Data Source=\"/daten/a.vxp\""_s;
        scriptedUi().answerNextDialog([](QWidget& dialog) {
            // The blanks around the name are to be trimmed; the answer is expected to hold
            // "db.example".
            setField(dialog, "EditServer", u" db.example "_s);
            setField(dialog, "SpinPort", u"3307"_s);
            setField(dialog, "EditDatabase", u"archiv"_s);
            setField(dialog, "EditUser", u"anna"_s);
            // The semicolon separates the entries of a connection string. Unless the answer quotes
            // the password, it would be read back as "ge".
            setField(dialog, "EditPassword", u"ge;heim"_s);
            return mrOk;
        });
        const QString answer = EditConnectionString(start);
        const ConnectionSettings read = ConnectionSettings::fromConnectionString(answer);
        QCOMPARE(read.engine, DbEngine::MariaDB);
        QCOMPARE(read.host, u"db.example"_s);
        QCOMPARE(read.port, 3307);
        QCOMPARE(read.database, u"archiv"_s);
        QCOMPARE(read.user, u"anna"_s);
        QCOMPARE(read.password, u"ge;heim"_s);

        // The second run starts from the first answer. Its changed server must be thrown away, so
        // the very same text comes back, quoted password included.
        scriptedUi().answerNextDialog([](QWidget& dialog) {
            setField(dialog, "EditServer", u"anderer"_s);
            return mrCancel;
        });
        QCOMPARE(EditConnectionString(answer), answer);
    }
};

VX_TEST_MAIN_WIDGETS(TestConnectionDialog)
#include "tst_ConnectionDialog.moc"
