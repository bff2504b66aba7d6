#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QString>

// Shell links (".lnk" files written by Windows) that documents on shared folders
// point to. The files come from outside, so the reader trusts none of their
// sizes or offsets: a link that does not hold together is no link.

// The target's find data as the link keeps them.
struct ShellLinkFindData {
    quint32 FileAttributes = 0;
    QDateTime CreationTime; // UTC; invalid when the link holds none
    QDateTime LastAccessTime;
    QDateTime LastWriteTime;
    quint32 FileSize = 0;
};

// One link file's content. Texts are cut to 260 characters, as the shell hands
// them out. Paths keep the link's own form ("C:\Daten\a.doc", "\\srv\share\a.doc").
struct ShellLinkRecord {
    QString FileName; // the link file to read (input)
    QString Path;     // the target; the network form when the link holds one
    QString Arguments;
    QString WorkingDirectory;
    QString Description;
    QString IconLocation;
    QString RelativePath; // the target relative to the link's folder, when stored
    int IconIndex = 0;
    quint16 HotKey = 0;
    int ShowCommand = 0;
    ShellLinkFindData FindData;
};

// Fills the record from the bytes of a link file (FileName is left alone).
// The target comes from the link's location information (network form first),
// else from its environment-variable block as stored (unexpanded). False when
// the bytes are no complete, consistent link.
bool parseShellLink(QByteArrayView bytes, ShellLinkRecord& record);

// Reads the link file named in the record and fills the other fields. A link
// that names only a relative target gets that target resolved against the link
// file's folder. Desktop entries (the shortcuts this program writes, see
// Shortcuts.h) are read too: their URL or program is the target. False when the
// file cannot be read or is neither.
bool ReadShellLink(ShellLinkRecord& record);

// The target of a link file as a path of this system (a target in Windows form
// converted by nativeFormOf); empty when the file is no link or has no target.
QString GetShellLinkTarget(const QString& linkFile);
