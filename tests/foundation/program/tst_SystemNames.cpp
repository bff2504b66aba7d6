/*
 * Checks the functions that name the account, the domain, the computer and the processor, and the
 * one that makes new GUIDs. Answers about the running machine are compared with the tools id,
 * hostname and getconf, because no fixed value would hold on every machine; those tools must be
 * installed. The parsing functions get fixed input instead: account names, and processor
 * descriptions laid out like /proc/cpuinfo. Such a description becomes a type number, and
 * processorText() joins the name for a type number with the processor count.
 */
#include "foundation/program/SystemNames.h"

#include "tests/support/TestProcess.h"
#include "tests/support/VxTestMain.h"

#include <QRegularExpression>
#include <QSet>
#include <QSysInfo>

#include <pwd.h>

using vxtest::runTool;

namespace {

// A user id that has no account on this machine.
uint uidWithoutAccount() {
    // Counts upwards from an arbitrary start until getpwuid() finds no entry, so the test also
    // holds where 54321 happens to be in use.
    uint uid = 54321;
    while (getpwuid(uid_t(uid)))
        ++uid;
    return uid;
}

// Two processors, so "cpu family" occurs twice, and "model" and "model name" begin alike. The
// result must still be the single type 586.
const char* const IntelFamily6 = "processor\t: 0\n"
                                 "vendor_id\t: GenuineIntel\n"
                                 "cpu family\t: 6\n"
                                 "model\t\t: 158\n"
                                 "model name\t: Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz\n"
                                 "\n"
                                 "processor\t: 1\n"
                                 "vendor_id\t: GenuineIntel\n"
                                 "cpu family\t: 6\n";

const char* const AmdFamily25 = "processor\t: 0\nvendor_id\t: AuthenticAMD\ncpu family\t: 25\n";

const char* const Intel486 = "processor\t: 0\nvendor_id\t: GenuineIntel\ncpu family\t: 4\n"
                             "model\t\t: 8\nmodel name\t: 486 DX/4\n";

// The vendor is unknown here, yet 386 is expected: the family number decides, not the vendor.
const char* const Intel386 = "processor\t: 0\nvendor_id\t: unknown\ncpu family\t: 3\n";

// There is no "cpu family" line, and the key "BogoMIPS" contains "MIPS". The expected type is 0,
// so searching the whole text for "MIPS" would wrongly give 4000.
const char* const Arm64 = "processor\t: 0\n"
                          "BogoMIPS\t: 108.00\n"
                          "Features\t: fp asimd evtstrm crc32 cpuid\n"
                          "CPU implementer\t: 0x41\n"
                          "CPU architecture: 8\n"
                          "CPU variant\t: 0x0\n"
                          "CPU part\t: 0xd08\n";

const char* const ArmV7 = "processor\t: 0\n"
                          "model name\t: ARMv7 Processor rev 4 (v7l)\n"
                          "BogoMIPS\t: 38.40\n"
                          "CPU architecture: 7\n";

const char* const Mips = "system type\t\t: MediaTek MT7621 ver:1 eco:3\n"
                         "machine\t\t\t: Ubiquiti EdgeRouter X\n"
                         "processor\t\t: 0\n"
                         "cpu model\t\t: MIPS 1004Kc V2.15\n"
                         "BogoMIPS\t\t: 583.68\n"
                         "isa\t\t\t: mips1 mips2 mips32r1 mips32r2\n";

// "cpu model" also occurs in the MIPS text, so the presence of that key alone does not tell the
// two apart.
const char* const Alpha = "cpu\t\t\t: Alpha\n"
                          "cpu model\t\t: EV67\n"
                          "cpu variation\t\t: 7\n";

const char* const RiscV = "processor\t: 0\nhart\t\t: 0\nisa\t\t: rv64imafdc\nmmu\t\t: sv39\n";

} // namespace

class TestSystemNames : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void testUserNameIsTheLoginName();
    void testComputerNameIsTheHostName();
    void testAccountNameOfUid();
    void testDomainOfAccountName_data();
    void testDomainOfAccountName();
    void testUserDomainOfThisAccount();
    void testProcessorTypeFromCpuInfo_data();
    void testProcessorTypeFromCpuInfo();
    void testProcessorText_data();
    void testProcessorText();
    void testProcessorTextOfThisMachine();
    void testGuidFormatAndUniqueness();
};

void TestSystemNames::testUserNameIsTheLoginName() {
    // id prints the full account name, which may carry a domain. Passing it through
    // userOfAccountName() keeps the comparison valid for "EXAMPLE\alice" as well as for a plain
    // "alice".
    QCOMPARE(GetWindowsUserName(), userOfAccountName(runTool("id", {"-un"})));
}

void TestSystemNames::testComputerNameIsTheHostName() {
    QCOMPARE(GetLocalComputerName(), runTool("hostname", {}));
}

void TestSystemNames::testAccountNameOfUid() {
    // The name for user id 0 is asked from id rather than written down here.
    QCOMPARE(accountNameOfUid(0), runTool("id", {"-un", "0"}));
    QVERIFY(accountNameOfUid(uidWithoutAccount()).isEmpty());
}

void TestSystemNames::testDomainOfAccountName_data() {
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("domain"); // "@host": this computer's name
    QTest::addColumn<QString>("user");

    QTest::newRow("SSSD realm") << "alice@example.org"
                                << "example.org"
                                << "alice";
    QTest::newRow("winbind domain") << "EXAMPLE\\alice"
                                    << "EXAMPLE"
                                    << "alice";
    QTest::newRow("local account") << "alice"
                                   << "@host"
                                   << "alice";
    // With nothing after the "@" the name does not count as split: the domain falls back to the
    // computer name and the user keeps the whole text, sign included. The row with the leading
    // backslash follows the same rule.
    QTest::newRow("empty realm") << "alice@"
                                 << "@host"
                                 << "alice@";
    QTest::newRow("empty domain") << "\\alice"
                                  << "@host"
                                  << "\\alice";
}

void TestSystemNames::testDomainOfAccountName() {
    QFETCH(QString, account);
    QFETCH(QString, domain);
    QFETCH(QString, user);
    // The host name is known only at run time, so the rows carry a marker that is replaced here
    // before comparing.
    if (domain == "@host")
        domain = runTool("hostname", {});
    QCOMPARE(domainOfAccountName(account), domain);
    QCOMPARE(userOfAccountName(account), user);
}

void TestSystemNames::testUserDomainOfThisAccount() {
    const QString account = runTool("id", {"-un"});
    // Without a separator the expected value comes straight from hostname and not from
    // domainOfAccountName(), so the fallback is checked independently of that function.
    if (account.contains('@') || account.contains('\\'))
        QCOMPARE(GetUserDomainName(), domainOfAccountName(account));
    else
        QCOMPARE(GetUserDomainName(), runTool("hostname", {}));
}

void TestSystemNames::testProcessorTypeFromCpuInfo_data() {
    QTest::addColumn<QString>("cpuInfo");
    QTest::addColumn<int>("type");

    // Families 6 and 25 both give 586, while 4 and 3 give 486 and 386. A modern x86 processor is
    // therefore reported as "Pentium", and no row here yields 686.
    QTest::newRow("x86 family 6") << IntelFamily6 << 586;
    QTest::newRow("x86 family 25") << AmdFamily25 << 586;
    QTest::newRow("x86 family 4") << Intel486 << 486;
    QTest::newRow("x86 family 3") << Intel386 << 386;
    QTest::newRow("aarch64") << Arm64 << 0;
    QTest::newRow("armv7") << ArmV7 << 0;
    QTest::newRow("mips") << Mips << 4000;
    QTest::newRow("alpha") << Alpha << 21064;
    QTest::newRow("risc-v") << RiscV << 0;
    // Empty input gives 0, the same value as an unrecognised processor, so callers cannot tell the
    // two apart.
    QTest::newRow("unreadable") << "" << 0;
}

void TestSystemNames::testProcessorTypeFromCpuInfo() {
    QFETCH(QString, cpuInfo);
    QFETCH(int, type);
    QCOMPARE(processorTypeFromCpuInfo(cpuInfo), type);
}

void TestSystemNames::testProcessorText_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");

    QTest::newRow("386") << 386 << 1 << "80386, 1 Prozessor(en)";
    QTest::newRow("486") << 486 << 1 << "80486, 1 Prozessor(en)";
    QTest::newRow("586") << 586 << 4 << "Pentium, 4 Prozessor(en)";
    QTest::newRow("686") << 686 << 2 << "Pentium II, 2 Prozessor(en)";
    QTest::newRow("mips") << 4000 << 1 << "MIPS, 1 Prozessor(en)";
    QTest::newRow("alpha") << 21064 << 8 << "ALPHA, 8 Prozessor(en)";
    // A type without a name leaves the part before the comma empty but keeps the separator: 0 with
    // 2 processors gives ", 2 Prozessor(en)". The row with 8664 shows that this is not special to
    // 0.
    QTest::newRow("unknown begins with the comma") << 0 << 2 << ", 2 Prozessor(en)";
    QTest::newRow("other number") << 8664 << 2 << ", 2 Prozessor(en)";
}

void TestSystemNames::testProcessorText() {
    QFETCH(int, type);
    QFETCH(int, count);
    QFETCH(QString, text);
    QCOMPARE(processorText(type, count), text);
}

void TestSystemNames::testProcessorTextOfThisMachine() {
    const QString online = runTool("getconf", {"_NPROCESSORS_ONLN"});
    const QString text = GetProcessorText();
    // The comma and blank belong to the pattern: with 4 processors online, a text ending in "14
    // Prozessor(en)" would otherwise pass.
    QVERIFY2(text.endsWith(", " + online + " Prozessor(en)"), qPrintable(text));
    // Only x86_64 has a name that is known beforehand, by way of type 586. On other machines just
    // the count is checked.
    if (QSysInfo::currentCpuArchitecture() == "x86_64")
        QVERIFY2(text.startsWith("Pentium, "), qPrintable(text));
}

void TestSystemNames::testGuidFormatAndUniqueness() {
    // Braces, groups of 8, 4, 4, 4 and 12 digits, and capital letters only; a GUID in small
    // letters fails.
    const QRegularExpression format(
        "^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$");
    QSet<QString> seen;
    for (int i = 0; i < 1000; ++i) {
        const QString guid = NewGuidString();
        QVERIFY2(format.match(guid).hasMatch(), qPrintable(guid));
        seen.insert(guid);
    }
    // The set drops duplicates, so a single repeated GUID would leave 999 entries.
    QCOMPARE(seen.size(), 1000);
}

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included here,
// after the definition.
VX_TEST_MAIN(TestSystemNames)
#include "tst_SystemNames.moc"
