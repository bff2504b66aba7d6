#pragma once

#include <QString>

// Who runs the program, on which computer and processor.

// The user name of the effective user: the bare name of its account, without
// the realm of "user@realm" (SSSD) or the domain of "DOM\user" (winbind); empty
// when the account is unknown.
QString GetWindowsUserName();
// This computer's host name, as the system gives it (not cut to a NetBIOS length).
QString GetLocalComputerName();
// The domain of the account that runs the program: the realm of "user@realm"
// (SSSD), the domain of "DOM\user" (winbind), else the computer name, as for a
// local account.
QString GetUserDomainName();

// Kept for the callers that choose between platform generations.
bool IsWindowsNT(); // always true: this is the modern branch
bool IsWindowsXP(); // always false

// The processor type and count, e.g. "Pentium, 4 Prozessor(en)".
QString GetProcessorText();

// A new GUID in braces with upper-case hex digits, 38 characters.
QString NewGuidString();

// The pieces behind the functions above, usable on their own.

// The account name of a user id; empty when there is no such account.
QString accountNameOfUid(uint uid);
// The domain part of an account name, as GetUserDomainName explains it.
QString domainOfAccountName(const QString& accountName);
// The user part of an account name: "alice" of "alice@example.org" and of
// "EXAMPLE\alice"; a local account's name as it is.
QString userOfAccountName(const QString& accountName);

// The processor-type numbers of the other platform that the text knows.
enum ProcessorType {
    PROCESSOR_UNKNOWN = 0,
    PROCESSOR_INTEL_386 = 386,
    PROCESSOR_INTEL_486 = 486,
    PROCESSOR_INTEL_PENTIUM = 586,
    PROCESSOR_INTEL_686 = 686,
    PROCESSOR_MIPS_R4000 = 4000,
    PROCESSOR_ALPHA_21064 = 21064,
};

// The processor type that /proc/cpuinfo text describes. Every x86 processor from
// family 5 on counts as a Pentium, as the other platform reports them; processors
// it has no number for (ARM, RISC-V, ...) are unknown.
int processorTypeFromCpuInfo(const QString& cpuInfoText);
// "<name>, <count> Prozessor(en)"; the name is empty for an unknown type.
QString processorText(int processorType, int processorCount);
