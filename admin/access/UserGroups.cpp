#include "admin/access/UserGroups.h"

#include "foundation/program/ErrorLog.h"
#include "foundation/program/SystemNames.h"
#include "foundation/text/CommaText.h"
#include "platform/core/WindowsErrors.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <grp.h>
#include <unistd.h>

namespace {

// The name of a group id; empty when the group has none.
QString groupNameOfId(gid_t id) {
    const long size = sysconf(_SC_GETGR_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 1024);
    group entry{};
    group* found = nullptr;
    int error = 0;
    while ((error = getgrgid_r(id, &entry, buffer.data(), buffer.size(), &found)) == ERANGE)
        buffer.resize(buffer.size() * 2);
    if (error != 0 || !found)
        return {};
    return QString::fromLocal8Bit(found->gr_name);
}

void logGroupsFailure(int errnoValue) {
    QString reason = windowsErrorMessage(windowsErrorFromErrno(errnoValue)).trimmed();
    if (reason.isEmpty())
        reason = QString::fromLocal8Bit(std::strerror(errnoValue));
    WriteErrorLog(QStringLiteral("getgroups: Benutzergruppen konnten nicht ermittelt werden: ") +
                  reason);
}

// The process's own credentials (not the account's groups in the group
// database): they are what the system grants this run.
QStringList readProcessGroups() {
    std::vector<gid_t> ids;
    const int count = getgroups(0, nullptr);
    int listed = count < 0 ? -1 : 0;
    if (count > 0) {
        ids.resize(size_t(count));
        listed = getgroups(count, ids.data());
    }
    if (listed < 0) {
        logGroupsFailure(errno);
        listed = 0;
    }
    ids.resize(size_t(listed));
    ids.push_back(getegid());

    QStringList names;
    for (const gid_t id : ids) {
        const QString name = groupNameOfId(id);
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    return names;
}

// An item without its domain part: "group" of "DOMAIN\group".
QString bareName(const QString& item) {
    return item.mid(item.lastIndexOf(QLatin1Char('\\')) + 1);
}

} // namespace

const QStringList& CurrentUserGroups() {
    // Built once, thread-safe by the language, and never changed afterwards.
    static const QStringList groups = readProcessGroups();
    return groups;
}

UserIdentity currentUserIdentity() {
    // Formed as ProgramContext::SetUserAccount forms the user globals.
    const QString account = accountNameOfUid(geteuid());
    UserIdentity identity;
    identity.UserName = userOfAccountName(account);
    const QString domain = account.isEmpty() ? QString() : domainOfAccountName(account);
    identity.DomainUserName =
        domain.isEmpty() ? identity.UserName : domain + QLatin1Char('\\') + identity.UserName;
    identity.Groups = CurrentUserGroups();
    return identity;
}

bool IsUserInList(const QString& CommaText, const UserIdentity& identity) {
    QStringList items = fromCommaText(CommaText);
    items.removeAll(QString());
    auto listed = [&items](const QString& name) {
        return items.contains(name, Qt::CaseInsensitive);
    };
    // A user item must name the user's own domain or none; only group items
    // lose their domain, as the system names groups without one.
    if (listed(identity.DomainUserName) || listed(identity.UserName))
        return true;
    return std::any_of(items.cbegin(), items.cend(), [&identity](const QString& item) {
        const QString group = bareName(item);
        return !group.isEmpty() && identity.Groups.contains(group, Qt::CaseInsensitive);
    });
}

bool IsUserInList(const QString& CommaText) {
    return IsUserInList(CommaText, currentUserIdentity());
}
