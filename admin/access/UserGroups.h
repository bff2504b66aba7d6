#pragma once

#include <QString>
#include <QStringList>

// Who the running user is, as the system vouches for it, and whether a list of
// accounts names that user (the administrator's lists of users and groups that
// may see a command). The identity is always the system's account of the
// effective user id, never program().UserName: that name may have been typed
// into the login dialog or set by a macro, and nothing vouches for it.

// The names of the process's groups: its supplementary groups and its effective
// group, each once, in that order; a group id without a name is left out. Asked
// of the system at the first call (thread-safe) and kept for the run, so group
// changes during the run are not seen. A failure to read the groups writes one
// line to Error.log; the list then holds what could be read.
const QStringList& CurrentUserGroups();

// The identity a list of accounts is checked against.
struct UserIdentity {
    QString DomainUserName; // "DOMAIN\user", or the user name alone without a domain
    QString UserName;       // the account's name without its domain
    QStringList Groups;     // the group names as the system gives them, without a domain
};

// The identity of the effective user id: the account's names formed as the
// program's user globals form them, and CurrentUserGroups.
UserIdentity currentUserIdentity();

// Whether the comma text of accounts (fromCommaText, foundation/text/CommaText.h;
// empty items name nobody) names the identity: its DomainUserName, else
// its UserName, else any of its groups, all without regard to case. An item
// "DOMAIN\group" matches the group of that bare name too, since the system gives
// group names without a domain.
bool IsUserInList(const QString& CommaText, const UserIdentity& identity);
// The same for the running user (currentUserIdentity).
bool IsUserInList(const QString& CommaText);
