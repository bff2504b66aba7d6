#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;
class QLocalSocket;
class QTimer;

// Macro text that other programs of the same user hand to the running
// program. The program listens on a local socket that only this user can
// reach; a client of another user is refused. A message is a 4-byte
// big-endian length followed by that many bytes of UTF-8; a connection may
// carry several. Every complete message goes to OnText in the main thread.
class MacroChannel : public QObject {
    Q_OBJECT
public:
    explicit MacroChannel(QObject* parent = nullptr);
    ~MacroChannel() override;

    // The socket's name when none is given.
    static QString DefaultName();
    // The longest message taken; a longer length prefix drops the connection.
    static constexpr quint32 MaxMessageSize = 1024 * 1024;

    // Called with the text of every complete message, in the main thread.
    std::function<void(const QString& Text)> OnText;

    // Listens on the socket Name (DefaultName when empty) in Folder, by default
    // $XDG_RUNTIME_DIR or else the user's private temporary folder. A socket
    // file nobody answers on is left over from a crashed instance and is
    // replaced; one that answers belongs to another running instance: false,
    // and one line in the error log. False with a log line too when the
    // socket cannot be made.
    bool Listen(const QString& Name = {}, const QString& Folder = {});
    bool IsListening() const;
    // The socket file listened on; empty before Listen succeeded.
    QString SocketPath() const { return m_path; }

    // How long a client may take to complete a message it began (and its
    // first message after connecting) before it is dropped.
    int MessageTimeoutMs() const { return m_timeoutMs; }
    void SetMessageTimeoutMs(int ms) { m_timeoutMs = ms; }

    // Hands Text to the program listening on Name in Folder (as for Listen):
    // connects, writes, waits until written and disconnects. False when no
    // program listens, the text is longer than MaxMessageSize in UTF-8 or it
    // could not be written.
    static bool Send(const QString& Text, const QString& Name = {}, const QString& Folder = {});

    // The socket file for Name in Folder (both as for Listen); empty when no
    // private folder can be had.
    static QString SocketPathFor(const QString& Name, const QString& Folder = {});

private:
    struct Client {
        QByteArray buffer;
        QTimer* timer = nullptr;
        bool gotMessage = false;
    };

    void AcceptConnections();
    void ReadClient(QLocalSocket* socket);
    void DropClient(QLocalSocket* socket, const QString& reason);
    void ForgetClient(QLocalSocket* socket);

    QLocalServer* m_server = nullptr;
    QHash<QLocalSocket*, Client> m_clients;
    QString m_path;
    int m_timeoutMs = 5000;
};
