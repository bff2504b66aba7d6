#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>

#include <sys/stat.h>

#include "platform/core/IniFile.h"
#include "tests/support/TestEnvironment.h"

namespace vxtest {

inline const TestEnvironment& environment() {
    return TestEnvironment::instance();
}

// A folder for a test's own files: the private temporary folder + "/fixture".
QString fixtureFolder();

// The permission bits of a file (0 when it cannot be read) and setting them.
unsigned fileMode(const QString& path);
bool setFileMode(const QString& path, unsigned mode);

// An in-memory ini holding the text.
IniFile iniOf(const QString& text);

// Writes a file, making its folders; false when that fails.
bool writeFile(const QString& path, const QByteArray& content);
// A copy of a program at path (folders made), executable for its owner only.
bool copyProgram(const QString& program, const QString& path);
// The file's bytes, or its text read as UTF-8; empty when it cannot be read.
QByteArray fileContent(const QString& path);
QString fileText(const QString& path);

// Runs SQL statements on an SQLite file while no component has it open; fails
// the running test, naming the statement, when one does not run.
void runSqliteStatements(const QString& file, const QStringList& statements);
// The first column of every row the query gives on an SQLite file, joined by
// "|"; "-1" when the file does not open or the query does not run.
QString sqliteValues(const QString& file, const QString& sql);
// A message as Error.log holds it: every further line indented by four blanks.
QString loggedText(const QString& message);

// Sets (or, with a null value, unsets) environment variables for the life of
// the object; restores them afterwards. The registry hives are read again from
// the new locations on both occasions.
class EnvironmentOverride {
public:
    EnvironmentOverride() = default;
    EnvironmentOverride(const char* name, const QString& value) { set(name, value); }
    ~EnvironmentOverride();
    EnvironmentOverride(const EnvironmentOverride&) = delete;
    EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;

    void set(const char* name, const QString& value);

private:
    QMap<QByteArray, std::optional<QByteArray>> m_saved;
};

// Sets the umask for the life of the object.
class UmaskOverride {
public:
    explicit UmaskOverride(mode_t mask)
        : m_saved(::umask(mask)) {}
    ~UmaskOverride() { ::umask(m_saved); }
    UmaskOverride(const UmaskOverride&) = delete;
    UmaskOverride& operator=(const UmaskOverride&) = delete;

private:
    mode_t m_saved;
};

// Points the machine hive at a path below a regular file, where it can never be
// written (whoever runs the test, root included), for the life of the object.
class UnwritableMachineHive {
public:
    UnwritableMachineHive();

private:
    EnvironmentOverride m_environment;
};

} // namespace vxtest
