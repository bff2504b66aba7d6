// The local socket on which other programs of the same user hand macro text
// to the running program.

#include "mainwindow/program/MacroChannel.h"

#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QtEndian>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// How long a connect to an existing socket file may take before the file
// counts as left over.
constexpr int ProbeTimeoutMs = 500;
// How long Send waits for the connection and for its bytes to be written.
constexpr int SendTimeoutMs = 5000;

void logChannel(const QString& text) {
    WriteErrorLog(QStringLiteral("MacroChannel: ") + text);
}

// The user id of the socket's peer as the kernel saw it at connect; -1 when
// it cannot be read.
qint64 peerUserId(const QLocalSocket& socket) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED,
                   &credentials, &length) != 0 ||
        length != sizeof credentials)
        return -1;
    return credentials.uid;
}

} // namespace

MacroChannel::MacroChannel(QObject* parent)
    : QObject(parent) {}

MacroChannel::~MacroChannel() {
    // The clients' sockets are children of the server; their signals must not
    // reach a half-destroyed channel.
    for (auto it = m_clients.begin(); it != m_clients.end(); ++it)
        it.key()->disconnect(this);
    m_clients.clear();
}

QString MacroChannel::DefaultName() {
    return QStringLiteral("zadarud-macros");
}

QString MacroChannel::SocketPathFor(const QString& Name, const QString& Folder) {
    QString folder = Folder;
    if (folder.isEmpty())
        folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty())
        folder = ProgramTempFolder(); // private to the user, or empty
    if (folder.isEmpty())
        return {};
    return QDir(folder).filePath(Name.isEmpty() ? DefaultName() : Name);
}

bool MacroChannel::IsListening() const {
    return m_server && m_server->isListening();
}

bool MacroChannel::Listen(const QString& Name, const QString& Folder) {
    const QString path = SocketPathFor(Name, Folder);
    if (path.isEmpty()) {
        logChannel(QStringLiteral("Kein privater Ordner für den Socket."));
        return false;
    }
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.waitForConnected(ProbeTimeoutMs)) {
            probe.disconnectFromServer();
            logChannel(QStringLiteral("\"%1\" gehört einem anderen laufenden Programm.").arg(path));
            return false;
        }
        // Nobody answers: left over from an instance that ended without
        // cleaning up.
        QLocalServer::removeServer(path);
    }
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        logChannel(QStringLiteral("\"%1\" kann nicht geöffnet werden: %2")
                       .arg(path, server->errorString()));
        delete server;
        return false;
    }
    // Only this user may connect, whatever the umask made of the file.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    delete m_server;
    m_server = server;
    m_path = path;
    connect(m_server, &QLocalServer::newConnection, this, &MacroChannel::AcceptConnections);
    return true;
}

void MacroChannel::AcceptConnections() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        const qint64 peer = peerUserId(*socket);
        if (peer != static_cast<qint64>(getuid())) {
            logChannel(
                QStringLiteral("Verbindung eines anderen Benutzers (%1) abgewiesen.").arg(peer));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        Client client;
        client.timer = new QTimer(socket);
        client.timer->setSingleShot(true);
        connect(client.timer, &QTimer::timeout, this, [this, socket] {
            DropClient(socket, QStringLiteral("Nachricht nicht innerhalb von %1 ms vollständig.")
                                   .arg(m_timeoutMs));
        });
        // The first message is awaited from the connect on.
        client.timer->start(m_timeoutMs);
        m_clients.insert(socket, client);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { ReadClient(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            ReadClient(socket);
            ForgetClient(socket);
        });
        if (socket->bytesAvailable() > 0)
            ReadClient(socket);
    }
}

void MacroChannel::ReadClient(QLocalSocket* socket) {
    auto it = m_clients.find(socket);
    if (it == m_clients.end())
        return;
    Client& client = it.value();
    client.buffer += socket->readAll();
    while (client.buffer.size() >= 4) {
        const quint32 length = qFromBigEndian<quint32>(client.buffer.constData());
        if (length > MaxMessageSize) {
            DropClient(socket, QStringLiteral("Nachricht zu lang (%1 Bytes).").arg(length));
            return;
        }
        if (static_cast<quint64>(client.buffer.size()) < 4 + static_cast<quint64>(length))
            break;
        const QString text = QString::fromUtf8(client.buffer.constData() + 4, length);
        client.buffer.remove(0, 4 + static_cast<qsizetype>(length));
        client.gotMessage = true;
        client.timer->stop();
        // Queued, so that a macro that runs an event loop of its own finds
        // this connection in a consistent state.
        QMetaObject::invokeMethod(
            this,
            [this, text] {
                if (OnText)
                    OnText(text);
            },
            Qt::QueuedConnection);
    }
    // The time-out counts from a message's first byte.
    if (!client.buffer.isEmpty() && !client.timer->isActive())
        client.timer->start(m_timeoutMs);
}

void MacroChannel::DropClient(QLocalSocket* socket, const QString& reason) {
    if (!m_clients.contains(socket))
        return;
    logChannel(reason + QStringLiteral(" Verbindung geschlossen."));
    ForgetClient(socket);
    socket->abort();
}

void MacroChannel::ForgetClient(QLocalSocket* socket) {
    auto it = m_clients.find(socket);
    if (it == m_clients.end())
        return;
    it.value().timer->stop();
    m_clients.erase(it);
    socket->disconnect(this);
    socket->deleteLater();
}

bool MacroChannel::Send(const QString& Text, const QString& Name, const QString& Folder) {
    const QString path = SocketPathFor(Name, Folder);
    if (path.isEmpty())
        return false;
    const QByteArray utf8 = Text.toUtf8();
    if (static_cast<quint64>(utf8.size()) > MaxMessageSize)
        return false;
    QByteArray message(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(utf8.size()), message.data());
    message += utf8;

    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(SendTimeoutMs))
        return false;
    bool written = socket.write(message) == message.size();
    while (written && socket.bytesToWrite() > 0)
        written = socket.waitForBytesWritten(SendTimeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(SendTimeoutMs);
    return written;
}
