#pragma once

#include "platform/data/DbConnection.h"

#include <QDialog>
#include <QString>

class QLineEdit;
class QSpinBox;

// "Datenbankverbindung": a MariaDB connection (server and port, or the socket
// of a local server, the database, the user and the password), in place of
// the data-link dialog of other platforms. It starts from a connection string
// and answers one in the data layer's syntax. The password field hides what
// is typed. Controls (object names): EditServer, SpinPort, EditSocket,
// EditDatabase, EditUser, EditPassword.
class ConnectionDialog : public QDialog {
    Q_OBJECT
public:
    // Start: the connection string to edit; a string of another engine, or
    // one the data layer refuses, starts with empty fields.
    explicit ConnectionDialog(const QString& Start, QWidget* Parent = nullptr);

    // The connection as entered.
    ConnectionSettings Settings() const;

private:
    QLineEdit* m_server = nullptr;
    QSpinBox* m_port = nullptr;
    QLineEdit* m_socket = nullptr;
    QLineEdit* m_database = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
};

// Runs the dialog through the user-interface seam: the entered connection
// string (password included, for the caller to keep in memory), or Start
// unchanged when the user cancels.
QString EditConnectionString(const QString& Start);
