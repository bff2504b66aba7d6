#include "platform/system/WavePlayback.h"

#include "tests/support/TestEnvironment.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/TestProcess.h"
#include "tests/support/VxTestMain.h"

#include <QtEndian>

using namespace Qt::StringLiterals;

namespace {

QString folder() {
    return vxtest::TestEnvironment::instance().tempFolder() + u"/wave"_s;
}

// The wave files of the tests, as name, channels, bytes per sample, rate and
// frames. Python's wave module writes each, and beside it the raw frames it wrote.
struct WaveSpec {
    const char* name;
    int channels, bytesPerSample, rate, frames;
};
constexpr WaveSpec waves[] = {
    {"mono_8_bit", 1, 1, 8000, 101},
    {"stereo_16_bit", 2, 2, 44100, 101},
    {"stereo_24_bit", 2, 3, 48000, 101},
    {"mono_32_bit", 1, 4, 22050, 101},
    {"base", 2, 2, 8000, 10},
    {"short", 2, 2, 8000, 10},
    {"list", 1, 2, 8000, 4},
    {"play", 2, 2, 8000, 800},
    {"silent", 1, 2, 8000, 80},
};

// One run of Python for all of them (starting it is slow on some machines).
void makeWaves() {
    QStringList arguments{
        u"-c"_s, u"import wave, sys\n"
                 "args = sys.argv[1:]\n"
                 "for i in range(0, len(args), 5):\n"
                 "    path = args[i]\n"
                 "    channels, width, rate, frames = map(int, args[i + 1:i + 5])\n"
                 "    data = bytes((k * 7 + 3) % 256 for k in range(frames * channels * width))\n"
                 "    w = wave.open(path + '.wav', 'wb')\n"
                 "    w.setnchannels(channels); w.setsampwidth(width); w.setframerate(rate)\n"
                 "    w.writeframes(data); w.close()\n"
                 "    open(path + '.raw', 'wb').write(data)\n"_s};
    for (const WaveSpec& wave : waves)
        arguments << folder() + '/' + QLatin1String(wave.name) << QString::number(wave.channels)
                  << QString::number(wave.bytesPerSample) << QString::number(wave.rate)
                  << QString::number(wave.frames);
    vxtest::runTool(u"python3"_s, arguments);
}

QByteArray waveBytes(const QString& name) {
    return vxtest::fileContent(folder() + '/' + name + u".wav"_s);
}

// An ALSA configuration whose default device is the one given. Each test has a
// file of its own: ALSA reads its configuration again when the files change,
// and a file rewritten within the same second would not count as changed.
void useAlsaDevice(vxtest::EnvironmentOverride& environment, const QByteArray& device) {
    const QString config =
        folder() + '/' + QString::fromLatin1(QTest::currentTestFunction()) + u".conf"_s;
    QVERIFY(vxtest::writeFile(config, "pcm.!default " + device + "\n"));
    environment.set("ALSA_CONFIG_PATH", config);
}

} // namespace

// Wave files made by Python's wave module, read back and played into ALSA's file
// plugin, whose output must be the samples the module wrote.
class TestWavePlayback : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void testReadsWhatPythonWrote_data();
    void testReadsWhatPythonWrote();
    void testRefusesWhatCannotBePlayed_data();
    void testRefusesWhatCannotBePlayed();
    void testShortDataKeepsWholeFrames();
    void testSkipsOddSizedChunk();
    void testPlaysSamplesToDevice();
    void testNoSoundDevice();
};

void TestWavePlayback::initTestCase() {
    QVERIFY(QDir().mkpath(folder()));
    if (!vxtest::haveTool(u"python3"_s))
        QSKIP("python3 makes the wave files");
    makeWaves();
}

void TestWavePlayback::testReadsWhatPythonWrote_data() {
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("bytesPerSample");
    QTest::addColumn<int>("rate");
    QTest::newRow("mono 8 bit") << 1 << 1 << 8000;
    QTest::newRow("stereo 16 bit") << 2 << 2 << 44100;
    QTest::newRow("stereo 24 bit") << 2 << 3 << 48000;
    QTest::newRow("mono 32 bit") << 1 << 4 << 22050;
}

void TestWavePlayback::testReadsWhatPythonWrote() {
    QFETCH(int, channels);
    QFETCH(int, bytesPerSample);
    QFETCH(int, rate);
    const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_');
    const std::optional<WaveSound> sound = readWaveFile(folder() + '/' + name + u".wav"_s);
    QVERIFY(sound);
    QCOMPARE(sound->channels, channels);
    QCOMPARE(sound->bitsPerSample, bytesPerSample * 8);
    QCOMPARE(sound->sampleRate, rate);
    QVERIFY(!sound->floatingPoint);
    QCOMPARE(sound->samples, vxtest::fileContent(folder() + '/' + name + u".raw"_s));
}

void TestWavePlayback::testRefusesWhatCannotBePlayed_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("not a RIFF file") << u"text"_s;
    QTest::newRow("header cut short") << u"cut header"_s;
    QTest::newRow("compressed encoding") << u"adpcm"_s;
    QTest::newRow("no channels") << u"no channels"_s;
    QTest::newRow("block size does not fit") << u"block align"_s;
    QTest::newRow("no data chunk") << u"no data"_s;
}

void TestWavePlayback::testRefusesWhatCannotBePlayed() {
    QFETCH(QString, change);
    QByteArray bytes = waveBytes(u"base"_s);
    QVERIFY(parseWave(bytes));
    if (change == u"text"_s)
        bytes = "Dies ist kein Klang.";
    else if (change == u"cut header"_s)
        bytes.truncate(30);
    else if (change == u"adpcm"_s)
        qToLittleEndian<quint16>(2, bytes.data() + 20);
    else if (change == u"no channels"_s)
        qToLittleEndian<quint16>(0, bytes.data() + 22);
    else if (change == u"block align"_s)
        qToLittleEndian<quint16>(3, bytes.data() + 32);
    else if (change == u"no data"_s)
        bytes.truncate(36);
    QVERIFY(!parseWave(bytes));
}

void TestWavePlayback::testShortDataKeepsWholeFrames() {
    const QByteArray bytes = waveBytes(u"short"_s);
    const std::optional<WaveSound> sound = parseWave(bytes.left(bytes.size() - 6));
    QVERIFY(sound);
    QCOMPARE(sound->samples, vxtest::fileContent(folder() + u"/short.raw"_s).left(32));
}

void TestWavePlayback::testSkipsOddSizedChunk() {
    QByteArray bytes = waveBytes(u"list"_s);
    // A chunk of 3 bytes before the format, padded to 4 as RIFF requires.
    bytes.insert(12, QByteArray("LIST\x03\x00\x00\x00"
                                "abc\x00",
                                12));
    const std::optional<WaveSound> sound = parseWave(bytes);
    QVERIFY(sound);
    QCOMPARE(sound->samples, vxtest::fileContent(folder() + u"/list.raw"_s));
}

void TestWavePlayback::testPlaysSamplesToDevice() {
    const QString output = folder() + u"/played.raw"_s;
    vxtest::EnvironmentOverride environment;
    useAlsaDevice(environment, "{ type file slave.pcm { type null } file \"" +
                                   QFile::encodeName(output) + "\" format \"raw\" }");
    const std::optional<WaveSound> sound = readWaveFile(folder() + u"/play.wav"_s);
    QVERIFY(sound);
    QVERIFY(playWaveSound(*sound));
    QCOMPARE(vxtest::fileContent(output), vxtest::fileContent(folder() + u"/play.raw"_s));
}

void TestWavePlayback::testNoSoundDevice() {
    vxtest::EnvironmentOverride environment;
    useAlsaDevice(environment, "{ type hw card 99 }");
    const std::optional<WaveSound> sound = readWaveFile(folder() + u"/silent.wav"_s);
    QVERIFY(sound);
    QVERIFY(!playWaveSound(*sound));
}

VX_TEST_MAIN(TestWavePlayback)
#include "tst_WavePlayback.moc"
