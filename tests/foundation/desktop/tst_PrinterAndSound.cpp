/*
 * Checks that a printer CUPS does not know is refused as default without a trace in the home
 * folder, and that wave playback hands on exactly the samples stored in the file. initTestCase
 * makes one folder and, where python3 exists, one short wave file that the playback rows share.
 * Both tests set an environment variable before they call the code under test, which turns the
 * system library away from the machine's own printers and sound card.
 */
#include "foundation/desktop/DefaultPrinter.h"
#include "foundation/desktop/WaveSound.h"

#include "platform/system/CupsPrinters.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/TestProcess.h"
#include "tests/support/VxTestMain.h"
#include "platform/core/WindowsErrors.h"

#include <QDir>

using namespace Qt::StringLiterals;

// The default printer and wave files. No print server runs in the tests: CUPS
// is pointed at a private socket that nothing serves, so only the refusals can
// be seen, and nothing on the machine is changed.
class TestPrinterAndSound : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void testUnknownPrinterIsRefused_data();
    void testUnknownPrinterIsRefused();
    void testPlayWaveFile_data();
    void testPlayWaveFile();

private:
    QString m_folder;
};

void TestPrinterAndSound::initTestCase() {
    m_folder = vxtest::TestEnvironment::instance().tempFolder() + u"/sound"_s;
    QVERIFY(QDir().mkpath(m_folder));
    // The script writes 200 bytes as 16-bit mono, so 100 frames, which last 12.5 ms at 8000 Hz.
    // Without python3 the file stays missing and the playback rows skip, while the printer rows
    // still run.
    if (vxtest::haveTool(u"python3"_s))
        vxtest::runTool(u"python3"_s,
                        {u"-c"_s,
                         u"import wave, sys\n"
                         "w = wave.open(sys.argv[1], 'wb')\n"
                         "w.setnchannels(1); w.setsampwidth(2); w.setframerate(8000)\n"
                         "w.writeframes(bytes(range(200))); w.close()\n"_s,
                         m_folder + u"/klang.wav"_s});
}

void TestPrinterAndSound::testUnknownPrinterIsRefused_data() {
    QTest::addColumn<QString>("printer");
    QTest::newRow("no name") << QString();
    QTest::newRow("unknown printer") << u"Etagendrucker"_s;
    QTest::newRow("unknown instance") << u"Etagendrucker/duplex"_s;
}

void TestPrinterAndSound::testUnknownPrinterIsRefused() {
    QFETCH(QString, printer);
    vxtest::EnvironmentOverride environment("CUPS_SERVER", m_folder + u"/cups.sock"_s);
    // Cleared first, because the empty name is expected to leave the last error as it was.
    SetLastError(ERROR_SUCCESS);
    QVERIFY(!MakePrinterDefault(printer));
    QCOMPARE(GetLastError(), printer.isEmpty() ? ERROR_SUCCESS : ERROR_INVALID_PRINTER_NAME);
    QVERIFY(!QFile::exists(vxtest::TestEnvironment::instance().home() + u"/.cups/lpoptions"_s));
    QCOMPARE(defaultPrinterName(), QString());
}

void TestPrinterAndSound::testPlayWaveFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("backslashes");
    QTest::addColumn<bool>("played");
    QTest::newRow("wave file") << u"klang.wav"_s << false << true;
    QTest::newRow("written the Windows way") << u"klang.wav"_s << true << true;
    QTest::newRow("missing file") << u"fehlt.wav"_s << false << false;
    QTest::newRow("no wave file") << u"text.wav"_s << false << false;
}

void TestPrinterAndSound::testPlayWaveFile() {
    QFETCH(QString, name);
    QFETCH(bool, backslashes);
    QFETCH(bool, played);
    const QString wave = m_folder + u"/klang.wav"_s;
    if (!QFile::exists(wave))
        QSKIP("python3 makes the wave file");
    // Has the suffix of a wave file but no RIFF header, so the refusal must come from the content.
    QVERIFY(vxtest::writeFile(m_folder + u"/text.wav"_s, "kein Klang"));
    const QString output = m_folder + u"/played.raw"_s;
    // The output of an earlier row would otherwise show up in the rows that expect none.
    QFile::remove(output);
    const QString config = m_folder + u"/asound.conf"_s;
    // Makes the default ALSA device a file writer in front of the null device, so the samples can
    // be compared byte for byte.
    QVERIFY(vxtest::writeFile(config, "pcm.!default { type file slave.pcm { type null } file \"" +
                                          QFile::encodeName(output) + "\" format \"raw\" }\n"));
    vxtest::EnvironmentOverride environment("ALSA_CONFIG_PATH", config);

    QString path = m_folder + '/' + name;
    if (backslashes)
        path.replace('/', '\\');
    QCOMPARE(PlayWaveFile(path), played);
    // A plain PCM header takes 44 bytes, so of the 244 bytes in the file the last 200 must have
    // been played.
    QCOMPARE(vxtest::fileContent(output),
             played ? QByteArray(vxtest::fileContent(wave).mid(44)) : QByteArray());
}

VX_TEST_MAIN(TestPrinterAndSound)
#include "tst_PrinterAndSound.moc"
