#pragma once

#include <QString>

namespace vxtest {

// Gives the test process a private world before the application object exists:
// HOME, the XDG folders, TMPDIR, the machine folder and both registry hives all
// lie below one fresh temporary folder, which is removed again at the end.
// System data folders (XDG_DATA_DIRS, XDG_CONFIG_DIRS) stay as they are.
class TestEnvironment {
public:
    TestEnvironment();
    ~TestEnvironment();
    TestEnvironment(const TestEnvironment&) = delete;
    TestEnvironment& operator=(const TestEnvironment&) = delete;

    static const TestEnvironment& instance();
    const QString& root() const { return m_root; }
    QString home() const;          // root/home
    QString configHome() const;    // root/home/.config
    QString dataHome() const;      // root/home/.local/share
    QString tempFolder() const;    // root/tmp
    QString machineFolder() const; // root/machine

    // Empties both registry hives (between test cases).
    static void clearRegistry();

private:
    QString m_root;
};

} // namespace vxtest
