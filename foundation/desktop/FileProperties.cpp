/*
 * Checks that the file exists, then asks the desktop's file manager over the session bus to show
 * its properties and waits for the answer.
 */
#include "foundation/desktop/FileProperties.h"

#include "platform/core/UserInterface.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QUrl>

bool ShowFileProperties(const QString& fileName) {
    const QFileInfo info(fileName);
    if (!info.exists()) {
        MessageDlg(QStringLiteral("Die Datei \"%1\" wurde nicht gefunden.").arg(fileName), mtError,
                   mbOK);
        return false;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItemProperties"));
    const QString uri = QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded);
    call << QStringList{uri} << QString();
    constexpr int replyTimeout = 5000; // ms; a file manager that does not answer has refused
    // An error reply and a timeout both arrive as another message type, so both give false.
    return bus.call(call, QDBus::Block, replyTimeout).type() == QDBusMessage::ReplyMessage;
}
