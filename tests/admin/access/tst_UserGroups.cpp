/*
 * Tests how the groups and the identity of the current user are found, and how a user is matched
 * against a list of names. The groups are checked against the system itself: a forked child with
 * chosen supplementary groups, and the id tool. The list rules run as a data table against the
 * made-up identity of alice(). CurrentUserGroups keeps its result for the life of the process, so
 * the test that forks has to come before the tests that call it here.
 */
#include "admin/access/UserGroups.h"

#include "foundation/program/ProgramContext.h"
#include "foundation/program/SystemNames.h"
#include "tests/support/TestProcess.h"
#include "tests/support/VxTestMain.h"

#include <QSet>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A group id that has no name on this machine.
gid_t gidWithoutName() {
    gid_t gid = 54321;
    while (getgrgid(gid))
        ++gid;
    return gid;
}

// CurrentUserGroups as a child process sees it whose supplementary groups are
// set to ids; empty when the child could not be run.
QStringList groupsOfChildWith(const std::vector<gid_t>& ids) {
    int channel[2];
    if (pipe(channel) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        if (setgroups(ids.size(), ids.data()) != 0)
            _exit(1);
        const QByteArray names = CurrentUserGroups().join(QLatin1Char('\n')).toUtf8();
        // The names are joined by line feeds because a group name may hold a blank. A short write
        // counts as failure, so the parent never compares half a list.
        const bool written =
            write(channel[1], names.constData(), size_t(names.size())) == ssize_t(names.size());
        // _exit skips the exit handlers and buffered output that the child inherited from the test
        // program.
        _exit(written ? 0 : 1);
    }
    // While the parent holds its own writing end open, read would never report the end of the
    // data. The parent reads before it waits, so a child blocked on a full pipe cannot hang the
    // test.
    close(channel[1]);
    QByteArray names;
    char buffer[256];
    ssize_t got = 0;
    while ((got = read(channel[0], buffer, sizeof buffer)) > 0)
        names.append(buffer, got);
    close(channel[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return {};
    return QString::fromUtf8(names).split(QLatin1Char('\n'));
}

UserIdentity alice() {
    UserIdentity identity;
    identity.DomainUserName = QStringLiteral("EXAMPLE\\alice");
    identity.UserName = QStringLiteral("alice");
    // The second group has a blank and capitals, which the rows on quoting and on case need.
    identity.Groups = {QStringLiteral("staff"), QStringLiteral("Buchhaltung Nord")};
    return identity;
}

} // namespace

class TestUserGroups : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { QCOMPARE(vxtest::scriptedUi().unexpected(), 0); }

    // Runs first: the child must ask the system itself, before this process
    // has filled its own list (which a child would inherit).
    void testGroupsWithoutNameAreLeftOutAndNoneTwice() {
        // Qt Test runs the slots in the order of their declaration, so this one has to stay above
        // the others.
        if (geteuid() != 0)
            QSKIP("setting the supplementary groups needs root");
        const gid_t own = getegid();
        // The unnamed id must vanish and the id given twice must yield one name.
        const QStringList groups = groupsOfChildWith({gidWithoutName(), own, own});
        QCOMPARE(groups, QStringList{groupNameOfOwnGroup(own)});
    }

    void testCurrentUserGroupsAreTheProcessGroups() {
        const QStringList oracle = vxtest::runTool(QStringLiteral("id"), {QStringLiteral("-Gn")})
                                       .split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QStringList& groups = CurrentUserGroups();
        // Sets ignore order, but they also hide duplicates; the comparison of sizes below catches
        // those.
        QCOMPARE(QSet<QString>(groups.cbegin(), groups.cend()),
                 QSet<QString>(oracle.cbegin(), oracle.cend()));
        QCOMPARE(QSet<QString>(groups.cbegin(), groups.cend()).size(), groups.size());
        // The same address shows that a second call returns the kept list and does not build a new
        // one.
        QCOMPARE(&CurrentUserGroups(), &groups);
    }

    void testIsUserInList_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("expected");

        QTest::newRow("domain user") << "bob,EXAMPLE\\alice" << true;
        QTest::newRow("bare user") << "bob,alice" << true;
        // For a user the domain counts, so OTHER\alice fails; for a group it does not, and
        // OTHER\staff below matches.
        QTest::newRow("user of another domain") << "OTHER\\alice" << false;
        QTest::newRow("group") << "bob,staff" << true;
        QTest::newRow("domain group matches bare group") << "EXAMPLE\\staff" << true;
        QTest::newRow("any domain of a group") << "OTHER\\staff" << true;
        QTest::newRow("case of user") << "example\\ALICE" << true;
        QTest::newRow("case of group") << "STAFF" << true;
        QTest::newRow("quoted item with a blank") << "bob,\"Buchhaltung Nord\"" << true;
        QTest::newRow("quoted domain group with a blank")
            << "\"EXAMPLE\\buchhaltung nord\"" << true;
        // Without quotes this is two items, "Buchhaltung" and "Nord", and neither is a whole group
        // name.
        QTest::newRow("unquoted blank separates") << "Buchhaltung Nord" << false;
        QTest::newRow("unquoted blank separates items") << "bob alice" << true;
        QTest::newRow("blanks around commas") << " bob ,  alice " << true;
        QTest::newRow("empty list") << "" << false;
        QTest::newRow("only commas and blanks") << " , ,, " << false;
        QTest::newRow("no match") << "bob,EXAMPLE\\carol,wheel" << false;
        QTest::newRow("part of a name is no match") << "alic,staf" << false;
    }
    void testIsUserInList() {
        QFETCH(QString, list);
        QFETCH(bool, expected);
        QCOMPARE(IsUserInList(list, alice()), expected);
    }

    void testUserWithoutDomain() {
        UserIdentity identity;
        identity.DomainUserName = identity.UserName = QStringLiteral("alice");
        QVERIFY(IsUserInList(QStringLiteral("alice"), identity));
        QVERIFY(!IsUserInList(QStringLiteral("EXAMPLE\\alice"), identity));
        QVERIFY(!IsUserInList(QStringLiteral("bob"), UserIdentity{}));
    }

    // The system's account decides, not a name typed at login or set by a macro.
    void testCurrentIdentityIsTheSystemsAccount() {
        ProgramContext expected;
        expected.SetUserAccount(accountNameOfUid(geteuid()));
        const UserIdentity identity = currentUserIdentity();
        QCOMPARE(identity.UserName, expected.UserName);
        QCOMPARE(identity.DomainUserName, expected.DomainUserName);
        QCOMPARE(identity.Groups, CurrentUserGroups());

        // The typed name is put back before the result is checked: QVERIFY leaves the function on
        // failure, and the shared program context would keep "Chefin" for later code.
        const QString typed = program().UserName;
        program().UserName = QStringLiteral("Chefin");
        const bool typedNameCounts = IsUserInList(QStringLiteral("Chefin"));
        program().UserName = typed;
        QVERIFY(!typedNameCounts);
        QVERIFY(IsUserInList(QStringLiteral("nobody-else,") + expected.UserName));
        if (!CurrentUserGroups().isEmpty())
            QVERIFY(IsUserInList(QStringLiteral("SOMEDOMAIN\\") + CurrentUserGroups().first()));
    }

private:
    static QString groupNameOfOwnGroup(gid_t gid) {
        const group* entry = getgrgid(gid);
        // getgrgid returns storage that a later call may overwrite, so the name is copied at once.
        return entry ? QString::fromLocal8Bit(entry->gr_name) : QString();
    }
};

VX_TEST_MAIN(TestUserGroups)
#include "tst_UserGroups.moc"
