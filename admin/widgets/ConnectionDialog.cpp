/*
 * Edits a MariaDB connection as separate fields and turns them back into a connection string.
 * EditConnectionString runs the dialog: the constructor fills the fields from startSettings, and
 * after OK Settings reads them into a fresh ConnectionSettings that writes the string.
 */
#include "admin/widgets/ConnectionDialog.h"

#include "platform/core/Exception.h"
#include "platform/core/UserInterface.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The start string's MariaDB connection; empty for anything else.
ConnectionSettings startSettings(const QString& start) {
    // A string that parses but names another engine leaves the try block without a return and ends
    // at the same empty settings as a refused one.
    try {
        const ConnectionSettings settings = ConnectionSettings::fromConnectionString(start);
        if (settings.engine == DbEngine::MariaDB)
            return settings;
    } catch (const Exception&) {
        // Another provider: the fields start empty.
    }
    ConnectionSettings empty;
    empty.engine = DbEngine::MariaDB;
    return empty;
}

QLineEdit* lineEdit(const char* name, const QString& text, QWidget* parent) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

} // namespace

ConnectionDialog::ConnectionDialog(const QString& Start, QWidget* Parent)
    : QDialog(Parent) {
    setObjectName(QStringLiteral("ConnectionDialog"));
    setWindowTitle(QStringLiteral("Datenbankverbindung"));
    const ConnectionSettings start = startSettings(Start);

    m_server = lineEdit("EditServer", start.host, this);
    m_port = new QSpinBox(this);
    m_port->setObjectName(QStringLiteral("SpinPort"));
    // The range must be set before the value: a spin box starts with 0 to 99 and would cut a port
    // such as 3306 down to 99. At the minimum, 0, it shows "(Standard)" instead of the number.
    m_port->setRange(0, 65535);
    m_port->setSpecialValueText(QStringLiteral("(Standard)"));
    m_port->setValue(start.port);
    m_socket = lineEdit("EditSocket", start.socket, this);
    m_database = lineEdit("EditDatabase", start.database, this);
    m_user = lineEdit("EditUser", start.user, this);
    m_password = lineEdit("EditPassword", start.password, this);
    m_password->setEchoMode(QLineEdit::Password);

    auto* form = new QFormLayout;
    // Given a text and a field, the form layout makes the field the label's buddy, so the "&"
    // letters work as shortcuts without further code.
    form->addRow(QStringLiteral("&Server:"), m_server);
    form->addRow(QStringLiteral("&Port:"), m_port);
    form->addRow(QStringLiteral("S&ocket:"), m_socket);
    form->addRow(QStringLiteral("&Datenbank:"), m_database);
    form->addRow(QStringLiteral("&Benutzer:"), m_user);
    form->addRow(QStringLiteral("Pass&wort:"), m_password);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

ConnectionSettings ConnectionDialog::Settings() const {
    ConnectionSettings settings;
    settings.engine = DbEngine::MariaDB;
    settings.host = m_server->text().trimmed();
    settings.port = m_port->value();
    settings.socket = m_socket->text().trimmed();
    settings.database = m_database->text().trimmed();
    settings.user = m_user->text().trimmed();
    // Taken as typed, unlike the other texts, because blanks at either end may belong to the
    // password.
    settings.password = m_password->text();
    return settings;
}

QString EditConnectionString(const QString& Start) {
    ConnectionDialog dialog(Start);
    // Any result but mrOk hands back the caller's string itself, not one rebuilt from the fields.
    if (userInterface().execDialog(dialog) != mrOk)
        return Start;
    return dialog.Settings().connectionString(true);
}
