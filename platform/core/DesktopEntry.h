#pragma once

#include <QString>
#include <QStringList>

// Desktop entry files (the freedesktop.org desktop entry format), which stand
// in for the shell's file associations and autostart values: written in the
// order their lines are added, and read for single values of other programs'
// entries.
class DesktopEntryWriter {
public:
    void beginGroup(const QString& group); // "Desktop Entry", "Desktop Action Edit"
    void setString(const QString& key, const QString& value);
    // A command line: every argument quoted as the Exec key needs it, then the
    // field code ("%f") as it is.
    void setExec(const QStringList& arguments, const QString& fieldCode = {});
    // A value already in file syntax, such as an Exec taken from another entry.
    void setRaw(const QString& key, const QString& value);

    QString text() const { return m_text; }
    bool save(const QString& filePath) const; // folder made when missing; atomic

private:
    QString m_text;
};

// One argument of an Exec key (before the escapes of string values): quoted
// when it holds a reserved character, "%" doubled.
QString quoteDesktopExecArgument(const QString& argument);
// The escapes of string values: backslash, line break, tab and carriage return.
QString escapeDesktopString(const QString& value);

// The file of a desktop file id ("org.gnome.TextEditor.desktop", "kde4-kate.desktop")
// in the "applications" folders of $XDG_DATA_HOME and $XDG_DATA_DIRS; empty when
// there is none.
QString findDesktopFile(const QString& desktopId);
// A value of a group as it stands in the file (escapes kept); empty when missing.
QString readDesktopEntryValue(const QString& filePath, const QString& key,
                              const QString& group = QStringLiteral("Desktop Entry"));
