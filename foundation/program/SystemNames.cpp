/*
 * Answers who runs the program and on what machine, using POSIX calls and /proc/cpuinfo behind
 * function names from Windows. The user and domain functions both start from the effective user
 * id, look up its account name and then split that name, falling back to the host name when it
 * carries no domain. The processor text reads the cpuinfo file, reduces it to a type number and
 * turns that number into a name. No state is kept, so each call asks the system again.
 */
#include "foundation/program/SystemNames.h"

#include <QFile>
#include <QUuid>

#include <cerrno>
#include <limits.h>
#include <pwd.h>
#include <unistd.h>
#include <vector>

QString accountNameOfUid(uint uid) {
    // The result is just a suggested size and may be -1 when the system states no limit; 1024 is
    // the starting size then.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 1024);
    passwd entry{};
    passwd* found = nullptr;
    int error = 0;
    // ERANGE means that the buffer is too small for the entry, so the size doubles until it fits:
    // 1024, 2048, 4096. Other errors end the loop.
    while ((error = getpwuid_r(uid_t(uid), &entry, buffer.data(), buffer.size(), &found)) == ERANGE)
        buffer.resize(buffer.size() * 2);
    // An unknown id is not an error for getpwuid_r: it returns 0 and leaves found null, so both
    // have to be tested.
    if (error != 0 || !found)
        return {};
    // pw_name points into buffer, so the text has to be copied before the function returns.
    return QString::fromLocal8Bit(found->pw_name);
}

QString domainOfAccountName(const QString& accountName) {
    const qsizetype at = accountName.lastIndexOf('@');
    // Both sides of the last "@" must be non-empty. "a@b@c" gives "c", while "alice@" and "@realm"
    // are not split here.
    if (at > 0 && at + 1 < accountName.size())
        return accountName.mid(at + 1);
    const qsizetype backslash = accountName.indexOf('\\');
    if (backslash > 0)
        return accountName.left(backslash);
    return GetLocalComputerName();
}

QString userOfAccountName(const QString& accountName) {
    const qsizetype at = accountName.lastIndexOf('@');
    // The same test as in domainOfAccountName, so that both functions split a name at the same
    // place: "a@b@c" gives the user "a@b" and the domain "c".
    if (at > 0 && at + 1 < accountName.size())
        return accountName.left(at);
    const qsizetype backslash = accountName.indexOf('\\');
    if (backslash > 0)
        return accountName.mid(backslash + 1);
    return accountName;
}

QString GetWindowsUserName() {
    return userOfAccountName(accountNameOfUid(geteuid()));
}

QString GetLocalComputerName() {
    // The array is zeroed and gethostname gets one byte less than its size, so the last byte stays
    // 0 even if a cut name comes without a terminator.
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return {};
    return QString::fromLocal8Bit(name);
}

QString GetUserDomainName() {
    const QString account = accountNameOfUid(geteuid());
    // Without this test an unknown account would get the computer name, because
    // domainOfAccountName falls back to it for an empty name.
    if (account.isEmpty())
        return {};
    return domainOfAccountName(account);
}

bool IsWindowsNT() {
    return true;
}

bool IsWindowsXP() {
    return false;
}

namespace {

// The value of "key : value" in the first processor block of /proc/cpuinfo.
QString cpuInfoValue(const QString& cpuInfoText, QLatin1StringView key) {
    const QStringList lines = cpuInfoText.split('\n');
    for (const QString& line : lines) {
        if (line.trimmed().isEmpty())
            break; // end of the first processor
        const qsizetype colon = line.indexOf(':');
        // The whole key is compared, so "cpu" does not match a "cpu family" line. Trimming removes
        // the tabs before the colon.
        if (colon > 0 && line.left(colon).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

int x86ProcessorType(int family) {
    if (family >= 5)
        return PROCESSOR_INTEL_PENTIUM;
    if (family == 4)
        return PROCESSOR_INTEL_486;
    if (family == 3)
        return PROCESSOR_INTEL_386;
    return PROCESSOR_UNKNOWN;
}

} // namespace

int processorTypeFromCpuInfo(const QString& cpuInfoText) {
    // Leading empty lines would end the first block before it began.
    const QString text = cpuInfoText.trimmed();
    bool isNumber = false;
    // A missing key gives an empty text, for which toInt reports failure; the search then goes on
    // with the keys of other processors.
    const int family = cpuInfoValue(text, QLatin1StringView("cpu family")).toInt(&isNumber);
    if (isNumber)
        return x86ProcessorType(family);
    if (cpuInfoValue(text, QLatin1StringView("cpu model")).startsWith("MIPS") ||
        cpuInfoValue(text, QLatin1StringView("isa")).startsWith("mips"))
        return PROCESSOR_MIPS_R4000;
    if (cpuInfoValue(text, QLatin1StringView("cpu")).compare("Alpha", Qt::CaseInsensitive) == 0)
        return PROCESSOR_ALPHA_21064;
    return PROCESSOR_UNKNOWN;
}

QString processorText(int processorType, int processorCount) {
    QString name;
    switch (processorType) {
    case PROCESSOR_INTEL_386:
        name = QStringLiteral("80386");
        break;
    case PROCESSOR_INTEL_486:
        name = QStringLiteral("80486");
        break;
    case PROCESSOR_INTEL_PENTIUM:
        name = QStringLiteral("Pentium");
        break;
    case PROCESSOR_INTEL_686:
        name = QStringLiteral("Pentium II");
        break;
    case PROCESSOR_MIPS_R4000:
        name = QStringLiteral("MIPS");
        break;
    case PROCESSOR_ALPHA_21064:
        name = QStringLiteral("ALPHA");
        break;
    default:
        break;
    }
    // With type 586 and count 4 this gives "Pentium, 4 Prozessor(en)". An unknown type keeps the
    // separator: ", 4 Prozessor(en)".
    return name + QStringLiteral(", ") + QString::number(processorCount) +
           QStringLiteral(" Prozessor(en)");
}

QString GetProcessorText() {
    QFile cpuInfo(QStringLiteral("/proc/cpuinfo"));
    // /proc files report size 0, so read to the end rather than by size.
    const QString text = cpuInfo.open(QIODevice::ReadOnly | QIODevice::Text)
                             ? QString::fromLatin1(cpuInfo.readAll())
                             : QString();
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    // An unreadable file leads to the unknown type, and a failed count to 1, so a text is produced
    // in either case.
    return processorText(processorTypeFromCpuInfo(text), online > 0 ? int(online) : 1);
}

QString NewGuidString() {
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}
