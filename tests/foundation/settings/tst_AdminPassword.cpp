/*
 * Drives the administrator password and the developer suffix of TConfiguration through setting,
 * checking and storage in admin.ini, and holds the hashes against those of the mkpasswd tool,
 * which runs as a separate process. Before each case init() empties the folder that admin.ini
 * lives in. Table cases ask shared objects kept by withPasswords(), since they need no file; the
 * others start from freshConfiguration() or put prepared text through configurationReadFrom().
 * Round trips write with one object and read with a second, so that only the file can carry the
 * value.
 */
#include "foundation/settings/AdminIniSchema.h"
#include "foundation/settings/Configuration.h"
#include "foundation/settings/PasswordHash.h"
#include "platform/core/IniFile.h"

#include "tests/support/TestFixtures.h"
#include "tests/support/TestProcess.h"
#include "tests/support/VxTestMain.h"

#include <QDir>

#include <map>

using vxtest::runTool;
using vxtest::writeFile;

using vxtest::iniOf;

using namespace Qt::Literals::StringLiterals;

namespace {

// The oracle: a yescrypt hash made by another program, with a fresh salt or
// with the given setting ("$y$" + parameters + "$" + salt).
QString mkpasswd(const QString& text, const QString& setting = {}) {
    QStringList arguments{u"-m"_s, u"yescrypt"_s};
    if (!setting.isEmpty())
        arguments << u"-S"_s << setting;
    arguments << text;
    return runTool(u"mkpasswd"_s, arguments);
}

} // namespace

class TestAdminPassword : public QObject {
    Q_OBJECT

private:
    // Set by init() with a final slash, because adminIni() appends the file name without adding
    // one.
    QString m_folder;
    QString adminIni() const { return m_folder + u"admin.ini"_s; }

    TConfiguration freshConfiguration() const {
        TConfiguration config(false);
        config.AdminIniFile = adminIni();
        return config;
    }

    // Hashing is slow by design: the objects the table cases share are made once.
    std::map<std::pair<QString, QString>, TConfiguration> m_withPasswords;
    // The six rows of testEntries all ask for ("GEHEIM42", "") and so pay for its hash once. The
    // returned reference stays valid while further pairs are added, because a std::map does not
    // move its elements.
    const TConfiguration& withPasswords(const QString& adminPass, const QString& suffix) {
        const auto key = std::make_pair(adminPass, suffix);
        auto found = m_withPasswords.find(key);
        if (found == m_withPasswords.end()) {
            TConfiguration config = freshConfiguration();
            config.SetAdminPass(adminPass);
            config.SetDeveloperPasswordSuffix(suffix);
            found = m_withPasswords.emplace(key, config).first;
        }
        return found->second;
    }

    // The text must be on disk before ReadAdminIni() runs. The object is a new one, so what it
    // holds afterwards comes from this text or from the defaults.
    TConfiguration configurationReadFrom(const QByteArray& adminIniText) const {
        writeFile(adminIni(), adminIniText);
        TConfiguration config = freshConfiguration();
        config.ReadAdminIni();
        return config;
    }

private Q_SLOTS:
    void initTestCase() {
        // A failure in initTestCase() keeps Qt Test from running the test functions, so a missing
        // tool shows up as an error and not as skipped comparisons.
        if (!vxtest::haveTool(u"mkpasswd"_s))
            QFAIL("mkpasswd (package whois) is needed as the oracle of the password hashes");
    }

    void init() {
        m_folder = vxtest::TestEnvironment::instance().root() + u"/common/"_s;
        // Runs before every table row too; an admin.ini left by one case would otherwise be read
        // by the next.
        QDir(m_folder).removeRecursively();
        QVERIFY(QDir().mkpath(m_folder));
    }

    void testNoPasswordAcceptsOnlyEmptyEntry() {
        const TConfiguration config = freshConfiguration();
        QVERIFY(!config.HasAdminPass());
        QVERIFY(config.CheckAdminPass(QString()));
        QVERIFY(!config.CheckAdminPass(u"irgendwas"_s));
    }

    void testEntries_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("matches");
        QTest::newRow("as set") << u"GEHEIM42"_s << true;
        QTest::newRow("lower case") << u"geheim42"_s << true;
        QTest::newRow("mixed case") << u"GeHeim42"_s << true;
        // This row and the next differ from the password by one character at the end, so a
        // comparison of the common beginning alone would fail here.
        QTest::newRow("longer") << u"GEHEIM421"_s << false;
        QTest::newRow("shorter") << u"GEHEIM4"_s << false;
        // An empty entry counts only while no password is set, as
        // testNoPasswordAcceptsOnlyEmptyEntry() shows.
        QTest::newRow("empty") << QString() << false;
    }

    void testEntries() {
        QFETCH(QString, entry);
        QFETCH(bool, matches);
        QCOMPARE(withPasswords(u"GEHEIM42"_s, QString()).CheckAdminPass(entry), matches);
    }

    void testStoredFormIsSaltedHash() {
        TConfiguration config = freshConfiguration();
        config.SetAdminPass(u"GEHEIM"_s);
        const QString first = config.GetAdminPass();
        QVERIFY(first.startsWith(u"$y$"_s));
        QVERIFY(!first.contains(u"GEHEIM"_s));
        config.SetAdminPass(u"GEHEIM"_s);
        QVERIFY(config.GetAdminPass() != first); // a new salt each time
        // An empty text removes the password; it is not hashed like any other text.
        config.SetAdminPass(QString());
        QVERIFY(!config.HasAdminPass());
    }

    void testPasswordRoundTripThroughAdminIni() {
        TConfiguration written = freshConfiguration();
        written.SetAdminPass(u"Passwort mit Ümlaut"_s);
        written.WriteAdminIni();
        // Reads the file directly, so that the stored form itself is checked and not what
        // ReadAdminIni() makes of it.
        QVERIFY(IniFile(adminIni()).readString(u"Secure"_s, u"AdminPass"_s).startsWith(u"$y$"_s));

        TConfiguration read = freshConfiguration();
        read.ReadAdminIni();
        QVERIFY(read.CheckAdminPass(u"passwort mit Ümlaut"_s));
        QVERIFY(!read.CheckAdminPass(u"passwort mit ümlaut"_s)); // only a to z fold
    }

    void testHashOfOtherProgramAccepted() {
        // The tool hashes the upper-case text, yet "geheim" must match below: entries are folded
        // to upper case before hashing. A hash made elsewhere therefore has to be made from the
        // upper-case password.
        const QString hash = mkpasswd(u"GEHEIM"_s);
        QVERIFY(hash.startsWith(u"$y$"_s));
        const TConfiguration config =
            configurationReadFrom("[Secure]\r\nAdminPass=" + hash.toLatin1() + "\r\n");
        QVERIFY(config.CheckAdminPass(u"geheim"_s));
        QVERIFY(!config.CheckAdminPass(u"falsch"_s));
    }

    void testOwnHashReproducedByOtherProgram() {
        const QString hash = HashPassword(u"GEHEIM"_s);
        const QStringList parts = hash.split(u'$'); // "", "y", parameters, salt, hash
        // Must come before the at() calls, which need the index to exist; a failed comparison
        // leaves the test function here.
        QCOMPARE(parts.size(), 5);
        QCOMPARE(parts.at(2), u"j9T"_s); // the default cost
        // Hashing is repeatable once parameters and salt are fixed, so the other program must
        // return the identical string, prefix included.
        QCOMPARE(mkpasswd(u"GEHEIM"_s, u"$y$j9T$"_s + parts.at(3)), hash);
        QVERIFY(VerifyPassword(u"GEHEIM"_s, hash));
        QVERIFY(!VerifyPassword(u"GEHEIN"_s, hash));
    }

    void testMalformedStoredHashMatchesNothing() {
        // The value has the prefix of a hash but not its remaining parts. It still counts as a
        // password that is set: the empty entry, accepted when there is none, is refused.
        const TConfiguration config = configurationReadFrom("[Secure]\r\nAdminPass=$y$kaputt\r\n");
        QVERIFY(!config.CheckAdminPass(QString()));
        QVERIFY(!config.CheckAdminPass(u"kaputt"_s));
    }

    // "ABC" as an earlier version stored it: reversed, every code moved up.
    void testScrambledValueOfEarlierVersion() {
        const QString scrambled = ScramblePassword(u"ABC"_s);
        TConfiguration config =
            configurationReadFrom("[Secure]\r\nAdminPass=" + scrambled.toUtf8() + "\r\n");
        QVERIFY(config.CheckAdminPass(u"ABC"_s));
        QVERIFY(config.CheckAdminPass(u"abc"_s));
        QVERIFY(!config.CheckAdminPass(u"ABD"_s));
        // The stored text must not serve as the password itself.
        QVERIFY(!config.CheckAdminPass(scrambled));

        // Writing turns the old form into a hash. The second object then proves that the password
        // survived the change, letter case still ignored.
        config.WriteAdminIni();
        const QString stored = IniFile(adminIni()).readString(u"Secure"_s, u"AdminPass"_s);
        QVERIFY(stored.startsWith(u"$y$"_s));
        TConfiguration reread = freshConfiguration();
        reread.ReadAdminIni();
        QVERIFY(reread.CheckAdminPass(u"abc"_s));
        QVERIFY(!reread.CheckAdminPass(u"ABD"_s));
    }

    // ---- Developer mode by password suffix

    void testDeveloperEntries_data() {
        QTest::addColumn<QString>("adminPass"); // empty: none
        QTest::addColumn<QString>("suffix");    // empty: none
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("developer");

        // A developer entry is the administrator password directly followed by the suffix, typed
        // as one text: "PW" and "Suf" give "PWSUF", with case ignored in both parts.
        QTest::newRow("no suffix set") << u"PW"_s << QString() << u"PWSUF"_s << false;
        QTest::newRow("password and suffix") << u"PW"_s << u"Suf"_s << u"PWSUF"_s << true;
        QTest::newRow("any letter case") << u"PW"_s << u"Suf"_s << u"pwsUf"_s << true;
        QTest::newRow("password only") << u"PW"_s << u"Suf"_s << u"PW"_s << false;
        QTest::newRow("suffix only") << u"PW"_s << u"Suf"_s << u"SUF"_s << false;
        QTest::newRow("wrong password") << u"PW"_s << u"Suf"_s << u"PXSUF"_s << false;
        // Without an administrator password the suffix is the whole entry, and nothing may stand
        // before it, as the next row shows.
        QTest::newRow("no password, suffix alone") << QString() << u"Suf"_s << u"suf"_s << true;
        QTest::newRow("no password, more before the suffix")
            << QString() << u"Suf"_s << u"xsuf"_s << false;
        // The same empty entry would pass CheckAdminPass() here, but it must not switch on
        // developer mode.
        QTest::newRow("empty entry") << QString() << u"Suf"_s << QString() << false;
        // The suffix has 16 characters, six letters and ten digits.
        QTest::newRow("suffix of the longest length")
            << u"PW"_s << u"SUFFIX7890123456"_s << u"pwsuffix7890123456"_s << true;
        // The entry is 303 characters long, and the split before the last three must still be
        // found.
        QTest::newRow("long password and suffix")
            << QString(300, u'p') << u"Suf"_s << QString(300, u'P') + u"suf"_s << true;
    }

    void testDeveloperEntries() {
        QFETCH(QString, adminPass);
        QFETCH(QString, suffix);
        QFETCH(QString, entry);
        QFETCH(bool, developer);
        QCOMPARE(withPasswords(adminPass, suffix).CheckDeveloperEntry(entry), developer);
    }

    // Every ending tried costs a full hash: a long entry must not cost more.
    void testLongDeveloperEntryCostsBoundedHashRuns() {
        const TConfiguration& config = withPasswords(u"PW"_s, u"Suf"_s);
        // Taken after withPasswords(), which may have to hash both texts first; those runs would
        // otherwise count against the limit. The counter is a running total, so only the
        // difference matters.
        const quint64 before = passwordHashRuns();
        QVERIFY(!config.CheckDeveloperEntry(QString(10000, u'x')));
        // Leaves room for one run for each possible suffix length and one more. Trying all endings
        // of the 10000 characters would go far beyond it.
        QVERIFY(passwordHashRuns() - before <=
                quint64(TConfiguration::MaxDeveloperSuffixLength + 1));
    }

    void testOverlongDeveloperSuffixRefused() {
        TConfiguration config = freshConfiguration();
        // One character more than the limit. The exception must come before the field is changed,
        // which the last check confirms.
        const QString suffix(TConfiguration::MaxDeveloperSuffixLength + 1, u'S');
        QVERIFY_THROWS_EXCEPTION(EAdminIniError, config.SetDeveloperPasswordSuffix(suffix));
        QVERIFY(config.DeveloperPasswordSuffix.isEmpty());
    }

    void testDeveloperSuffixStoredInAdminIni() {
        TConfiguration written = freshConfiguration();
        written.SetAdminPass(u"PW"_s);
        written.SetDeveloperPasswordSuffix(u"Suf"_s);
        written.WriteAdminIni();
        const QString stored = IniFile(adminIni()).readString(u"Developer"_s, u"PasswordSuffix"_s);
        QVERIFY(stored.startsWith(u"$y$"_s));

        TConfiguration read = freshConfiguration();
        read.ReadAdminIni();
        QVERIFY(read.CheckDeveloperEntry(u"pwsuf"_s));
    }

    void testDeveloperSuffixFromOtherProgram() {
        // The file has no AdminPass, so the suffix alone is the entry. Here too the hash is made
        // from upper-case text.
        const QString hash = mkpasswd(u"SUF"_s);
        const TConfiguration config =
            configurationReadFrom("[Developer]\r\nPasswordSuffix=" + hash.toLatin1() + "\r\n");
        QVERIFY(config.CheckDeveloperEntry(u"Suf"_s));
    }

    void testPlainDeveloperSuffixIgnored() {
        // A suffix that is not a hash is dropped on reading. This differs from AdminPass, where
        // the older scrambled form is still understood.
        const TConfiguration config =
            configurationReadFrom("[Developer]\r\nPasswordSuffix=Linse\r\n");
        QVERIFY(config.DeveloperPasswordSuffix.isEmpty());
        QVERIFY(!config.CheckDeveloperEntry(u"Linse"_s));
    }

    void testArchiveOptionsCannotSetPassword() {
        TConfiguration config = freshConfiguration();
        // A well-formed hash, so that the values are ignored because of where they come from and
        // not because of their form.
        const QString hash = mkpasswd(u"EINBRUCH"_s);
        config.ApplyArchiveOptions(
            iniOf(u"[Secure]\nAdminPass="_s + hash + u"\n[Developer]\nPasswordSuffix="_s + hash));
        QVERIFY(!config.HasAdminPass());
        QVERIFY(config.CheckAdminPass(QString()));
        QVERIFY(!config.CheckDeveloperEntry(u"EINBRUCH"_s));
    }
};

VX_TEST_MAIN(TestAdminPassword)

#include "tst_AdminPassword.moc"
