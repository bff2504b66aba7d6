// The macro channel: messages from this and from another process, several per
// connection, lengths beyond the limit, stalled clients, left-over and live
// socket files, and clients of another user.

#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "mainwindow/program/MacroChannel.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/TestProcess.h"
#include "tests/support/WidgetTestMain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QScopeGuard>
#include <QtEndian>

#include <cstdlib>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Listen, Send and the separate client process are all given this name, so they meet at the same
// path. It differs from the default name zadarud-macros, which only the runtime folder test asks
// for.
const QString Name = QStringLiteral("macros-test");

// One message as the channel expects it on the wire.
QByteArray frame(const QByteArray& utf8) {
    // The length is four bytes, big-endian, and counts UTF-8 bytes, not characters: "Öl" becomes
    // 00 00 00 03 followed by three bytes, as Ö takes two.
    QByteArray bytes(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(utf8.size()), bytes.data());
    return bytes + utf8;
}

// A length without its body, so that a test can announce more than it sends.
QByteArray lengthPrefix(quint32 length) {
    QByteArray bytes(4, '\0');
    qToBigEndian<quint32>(length, bytes.data());
    return bytes;
}

// Leaves a socket file behind as a crashed program does: bound, then closed
// without removing the file.
bool makeStaleSocket(const QString& path) {
    // The socket is bound but never listens, so a connection to the file it leaves is refused.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    // qstrncpy cuts a path that is too long and still terminates it. The file would then be bound
    // under the shortened name, and the check for the full path at the end returns false.
    qstrncpy(address.sun_path, native.constData(), sizeof address.sun_path);
    // It is bind that creates the file in the folder; closing the descriptor does not remove it.
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound && QFileInfo(path).exists();
}

} // namespace

// The channel lives in the test's own thread and hands over texts while the event loop runs, so
// arrivals are awaited with the QTRY macros and collected in m_texts. Refusals are seen from
// outside: the client's state, and the number of channel lines in the error log. Each channel is a
// local of its test and is gone before cleanup takes the configuration away.
class TestMacroChannel : public QObject {
    Q_OBJECT

    QString m_common;
    QString m_folder; // the sockets' folder, private to the user
    QStringList m_texts;

    // Counts from zero in each test, because init empties the common folder that holds the log.
    int channelLogLines() {
        return int(vxtest::fileText(ErrorLogFile()).count(QStringLiteral("MacroChannel:")));
    }

    // A channel listening on the test's socket that collects what arrives.
    std::unique_ptr<MacroChannel> listeningChannel(const QString& folder = {}) {
        auto channel = std::make_unique<MacroChannel>();
        // Set before Listen, so that no message can arrive without a receiver.
        channel->OnText = [this](const QString& Text) { m_texts << Text; };
        if (!channel->Listen(Name, folder.isEmpty() ? m_folder : folder))
            return nullptr;
        return channel;
    }

    // A raw client connected to the channel.
    std::unique_ptr<QLocalSocket> rawClient(const MacroChannel& channel) {
        auto socket = std::make_unique<QLocalSocket>();
        socket->connectToServer(channel.SocketPath());
        // The kernel queues a connection until it is accepted, so this can succeed before the
        // channel has noticed the client. The channel's side proceeds once the test runs the event
        // loop.
        if (!socket->waitForConnected(2000))
            return nullptr;
        return socket;
    }

    // Runs the client in a process of its own; its exit code.
    static int runClient(const QString& program, const QStringList& arguments) {
        // Returns -1 when the client does not start, is still running after 20 seconds or crashes;
        // otherwise its own exit code.
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(program, arguments);
        // The channel answers in this thread: keep its event loop running.
        if (!process.waitForStarted(5000))
            return -1;
        QElapsedTimer timer;
        timer.start();
        while (process.state() != QProcess::NotRunning && timer.elapsed() < 20000) {
            // Events are handled and the process is awaited in turns of about 20 ms. A single long
            // waitForFinished would block the thread the channel needs for its part of the
            // exchange.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            process.waitForFinished(20);
        }
        if (process.state() != QProcess::NotRunning) {
            // The killed process is awaited as well, so that no running child is left when the
            // QProcess is destroyed.
            process.kill();
            process.waitForFinished();
            return -1;
        }
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

private Q_SLOTS:
    void init() {
        const QString root = vxtest::environment().tempFolder();
        m_common = root + QStringLiteral("/common/");
        m_folder = root + QStringLiteral("/sockets");
        // Both folders start empty: a socket file or log lines of the previous test would change
        // the outcome of the next.
        QDir(m_common).removeRecursively();
        QDir(m_folder).removeRecursively();
        QDir().mkpath(m_common);
        QDir().mkpath(m_folder);
        // mkpath follows the umask, so mode 0700 is set explicitly.
        QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner);
        auto settings = std::make_shared<TConfiguration>(false);
        settings->CommonFilesPath = m_common;
        program().SetConfiguration(settings);
        // The test object is shared by all cases, and so is this list.
        m_texts.clear();
    }

    void cleanup() { program().SetConfiguration(nullptr); }

    // ---- Messages

    void testMessageReachesOnText_data() {
        QTest::addColumn<bool>("otherProcess");
        QTest::addColumn<QString>("text");
        // Every text is sent both ways, which gives six rows.
        for (const bool other : {false, true}) {
            const char* from = other ? "other process" : "this process";
            QTest::addRow("%s, plain", from) << other << "Dokument öffnen(4711)";
            // Here byte count and character count differ, and the line ends, LF as well as CRLF,
            // must arrive unchanged.
            QTest::addRow("%s, umlauts and lines", from)
                << other << "Ärger über Öl, Straße €\nzweite Zeile\r\n";
            // A length of zero is still a message: OnText must be called once with an empty text,
            // so a list with one empty entry is expected, not an empty list.
            QTest::addRow("%s, empty", from) << other << "";
        }
    }
    void testMessageReachesOnText() {
        QFETCH(bool, otherProcess);
        QFETCH(QString, text);
        auto channel = listeningChannel();
        QVERIFY(channel);
        if (otherProcess)
            QCOMPARE(runClient(QStringLiteral(VX_MACRO_SEND_CLIENT), {text, Name, m_folder}), 0);
        else
            QVERIFY(MacroChannel::Send(text, Name, m_folder));
        // Comparing the whole list also shows that the text arrived in one piece.
        QTRY_COMPARE(m_texts, QStringList{text});
        QCOMPARE(channelLogLines(), 0);
    }

    void testSocketIsTheUsersAlone() {
        auto channel = listeningChannel();
        QVERIFY(channel);
        QCOMPARE(channel->SocketPath(), QDir(m_folder).filePath(Name));
        struct stat status {};
        // lstat does not follow links, so a link to a socket would fail the next check.
        QCOMPARE(::lstat(QFile::encodeName(channel->SocketPath()).constData(), &status), 0);
        QVERIFY(S_ISSOCK(status.st_mode));
        // The mask removes the file type bits. 0600 leaves reading and writing to the owner, and
        // connecting needs write permission.
        QCOMPARE(status.st_mode & 0777, mode_t(0600));
    }

    void testDefaultFolderIsTheRuntimeFolder() {
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_folder));
        const QString path = MacroChannel::SocketPathFor({});
        // Put back before the comparison, since a failing QCOMPARE leaves the function at once and
        // later tests would see the changed variable.
        qputenv("XDG_RUNTIME_DIR", runtime);
        QCOMPARE(path, m_folder + QStringLiteral("/zadarud-macros"));
    }

    void testSendWithoutListenerFails() {
        // init has emptied the folder, so there is no socket file to connect to.
        QVERIFY(!MacroChannel::Send(QStringLiteral("x"), Name, m_folder));
    }

    // Messages on one connection, written at once or byte by byte, and the
    // largest one allowed.
    void testSeveralMessagesOnOneConnection_data() {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("byteByByte");
        const QStringList two{QStringLiteral("Erste Nachricht"),
                              QStringLiteral("Zweite: äöü ÄÖÜ ß")};
        QTest::newRow("two, one write") << two << false;
        QTest::newRow("two, byte by byte") << two << true;
        // Each 'a' is one byte in UTF-8, so the first message has exactly MaxMessageSize bytes and
        // must still pass. The second shows that reading continues at the right byte after it.
        QTest::newRow("largest, then one more")
            << QStringList{QString(int(MacroChannel::MaxMessageSize), QLatin1Char('a')),
                           QStringLiteral("danach")}
            << false;
    }
    void testSeveralMessagesOnOneConnection() {
        QFETCH(QStringList, texts);
        QFETCH(bool, byteByByte);
        auto channel = listeningChannel();
        QVERIFY(channel);
        auto client = rawClient(*channel);
        QVERIFY(client);
        QByteArray bytes;
        for (const QString& text : texts)
            bytes += frame(text.toUtf8());
        // Flushing and handling events after each byte lets the channel read pieces: the length
        // and the two-byte umlauts can be split between reads and must be put together again.
        if (byteByByte) {
            for (const char byte : bytes) {
                client->write(&byte, 1);
                client->flush();
                QCoreApplication::processEvents();
            }
        } else {
            // Both frames are in one write, so a single read may return more than one message.
            client->write(bytes);
        }
        QTRY_COMPARE(m_texts.size(), texts.size());
        QCOMPARE(m_texts, texts);
        // A delivered message does not end the connection.
        QCOMPARE(client->state(), QLocalSocket::ConnectedState);
        QCOMPARE(channelLogLines(), 0);
    }

    // ---- Clients that are dropped

    void testOversizedLengthIsDropped() {
        auto channel = listeningChannel();
        QVERIFY(channel);
        auto client = rawClient(*channel);
        QVERIFY(client);
        // One byte over the limit is announced and only three bytes follow. The client must be
        // dropped because of the length alone, without waiting for the rest.
        client->write(lengthPrefix(MacroChannel::MaxMessageSize + 1) + QByteArray("abc"));
        QTRY_COMPARE(client->state(), QLocalSocket::UnconnectedState);
        QCoreApplication::processEvents();
        QCOMPARE(m_texts, QStringList());
        QCOMPARE(channelLogLines(), 1);
        // The channel goes on listening.
        QVERIFY(MacroChannel::Send(QStringLiteral("weiter"), Name, m_folder));
        QTRY_COMPARE(m_texts, QStringList{QStringLiteral("weiter")});
    }

    void testStalledClientIsDropped_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QStringList>("expected");
        // Two of the four length bytes.
        QTest::newRow("half a length") << lengthPrefix(4).left(2) << QStringList();
        // A client that connects and sends nothing at all is dropped too; staying connected in
        // silence is allowed only after a complete message.
        QTest::newRow("nothing") << QByteArray() << QStringList();
        // The cut leaves four length bytes and the "z". The complete first message must be
        // delivered although the client is dropped for the second.
        QTest::newRow("a message, then half of one")
            << frame("eins") + frame("zwei").left(5) << QStringList{QStringLiteral("eins")};
    }
    void testStalledClientIsDropped() {
        QFETCH(QByteArray, before);
        QFETCH(QStringList, expected);
        auto channel = listeningChannel();
        QVERIFY(channel);
        channel->SetMessageTimeoutMs(200);
        auto client = rawClient(*channel);
        QVERIFY(client);
        QElapsedTimer timer;
        timer.start();
        client->write(before);
        QTRY_COMPARE(client->state(), QLocalSocket::UnconnectedState);
        // A client dropped at once would end in the same state, so the lower bound shows that it
        // was given its time. 150 instead of 200 leaves room for a timer that fires a little
        // early.
        QVERIFY(timer.elapsed() >= 150);
        QCOMPARE(m_texts, expected);
        QCOMPARE(channelLogLines(), 1);
    }

    // A client that completed its message may stay connected without sending.
    void testIdleClientAfterMessageStays() {
        auto channel = listeningChannel();
        QVERIFY(channel);
        channel->SetMessageTimeoutMs(100);
        auto client = rawClient(*channel);
        QVERIFY(client);
        client->write(frame("eins"));
        QTRY_COMPARE(m_texts, QStringList{QStringLiteral("eins")});
        // Four times the timeout, so a timer still running after the message would have fired.
        QTest::qWait(400);
        QCOMPARE(client->state(), QLocalSocket::ConnectedState);
        QCOMPARE(channelLogLines(), 0);
    }

    // ---- Socket files of earlier and other instances

    void testStaleSocketIsReplaced() {
        const QString path = QDir(m_folder).filePath(Name);
        // The path must be the one Listen uses, or nothing would be in its way.
        QVERIFY(makeStaleSocket(path));
        auto channel = listeningChannel();
        QVERIFY(channel);
        // Reaching the channel shows that the file now belongs to a listening socket.
        QVERIFY(MacroChannel::Send(QStringLiteral("neu"), Name, m_folder));
        QTRY_COMPARE(m_texts, QStringList{QStringLiteral("neu")});
        QCOMPARE(channelLogLines(), 0);
    }

    void testLiveSocketIsKept() {
        auto first = listeningChannel();
        QVERIFY(first);
        MacroChannel second;
        QStringList secondTexts;
        second.OnText = [&](const QString& Text) { secondTexts << Text; };
        // The second instance must find the first one alive, give up and leave the file alone.
        QVERIFY(!second.Listen(Name, m_folder));
        QVERIFY(!second.IsListening());
        QCOMPARE(channelLogLines(), 1);
        // The path still leads to the first channel; had the second replaced the file, this text
        // would not get there.
        QVERIFY(MacroChannel::Send(QStringLiteral("an den ersten"), Name, m_folder));
        QTRY_COMPARE(m_texts, QStringList{QStringLiteral("an den ersten")});
        QCOMPARE(secondTexts, QStringList());
    }

    // ---- Clients of another user

    void testClientOfAnotherUserIsRefused() {
        // Only root may start a process under another user's id.
        if (getuid() != 0)
            QSKIP("needs root to run a client as another user");
        if (!vxtest::haveTool(QStringLiteral("setpriv")))
            QSKIP("setpriv is missing");
        // A folder "nobody" can reach, with a copy of the client it can run.
        QByteArray pattern("/tmp/zadarud-macros-XXXXXX");
        // mkdtemp writes the final name into pattern and creates the folder with mode 0700, hence
        // the chmod further down.
        QVERIFY(::mkdtemp(pattern.data()));
        const QString folder = QFile::decodeName(pattern);
        // Runs on a failed check or a skip as well. Being declared before the channel, it removes
        // the folder after the channel is destroyed.
        const auto removeFolder = qScopeGuard([&] { QDir(folder).removeRecursively(); });
        QCOMPARE(::chmod(pattern.constData(), 0777), 0);
        const QString client = folder + QStringLiteral("/MacroSendClient");
        QVERIFY(QFile::copy(QStringLiteral(VX_MACRO_SEND_CLIENT), client));
        // The copy has the permissions of the original, which need not let other users read or run
        // it.
        QVERIFY(QFile::setPermissions(client, QFile::permissions(client) | QFileDevice::ExeOther |
                                                  QFileDevice::ReadOther));

        auto channel = listeningChannel(folder);
        QVERIFY(channel);
        // Widen the socket itself, so that only the peer check stands in the way.
        QCOMPARE(::chmod(QFile::encodeName(channel->SocketPath()).constData(), 0666), 0);
        // The exit code is ignored, because the connection itself may succeed before the channel
        // refuses it. The log and m_texts decide.
        runClient(QStringLiteral("setpriv"),
                  {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                   QStringLiteral("--clear-groups"), QStringLiteral("--"), client,
                   QStringLiteral("fremd"), Name, folder});
        QTRY_COMPARE(channelLogLines(), 1);
        // Gives a text that was let through by mistake time to arrive.
        QTest::qWait(100);
        QCOMPARE(m_texts, QStringList());
        // The logged reason must be the foreign user; a drop for another cause, such as a timeout,
        // would also leave one line.
        QVERIFY(vxtest::fileText(ErrorLogFile()).contains(QStringLiteral("anderen Benutzers")));
    }
};

VX_TEST_MAIN_WIDGETS(TestMacroChannel)
#include "tst_MacroChannel.moc"
