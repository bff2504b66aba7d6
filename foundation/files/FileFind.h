#pragma once

#include "platform/core/Exception.h"

#include <QFlags>
#include <QObject>
#include <QString>
#include <QStringList>

class TBrkApart;
class TMatch;

// Failures of TFileFind; message() is the text to show.
class EFileFind : public Exception {
public:
    using Exception::Exception;
};

// A start folder cannot be entered (missing, no folder, no right to enter it).
class EFileFindChDir : public EFileFind {
public:
    using EFileFind::EFileFind;
};

// The list of found files cannot grow any further: "Zu viele Dateien".
class EFileFindOutOfResources : public EFileFind {
public:
    using EFileFind::EFileFind;
};

// The kinds of entries a search takes. Plain files are always taken, with or
// without ftReadOnly and ftArchive; ftHidden adds entries whose name begins
// with "." (and lets the search enter such folders), ftDirectory adds folders.
// System files and volume labels do not exist here.
enum TFileTypeItem : unsigned {
    ftReadOnly = 0x01,
    ftHidden = 0x02,
    ftSystem = 0x04,
    ftVolumeID = 0x08,
    ftDirectory = 0x10,
    ftArchive = 0x20,
    ftNormal = 0x80, // adds nothing: plain files are always found
};
Q_DECLARE_FLAGS(TFileType, TFileTypeItem)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFileType)

// Searches start folders, recursively by default, for entries whose names
// match masks without letter case ("*", "?"; a final ".*" also takes names
// without a dot) and, when asked, whose text contains a string.
//
// The search works on absolute paths and never changes the program's current
// folder. Entries of a folder are taken in name order (without case first),
// before its sub-folders are searched; each mask searches the whole tree in
// turn, so an entry that two masks match is listed twice. Folders reached
// through links are searched once, so a link that points back up ends nowhere.
// Only files, links to files and, with ftDirectory, folders are found, never
// devices, sockets or pipes. While it runs, the search lets the application
// process its events now and then, so that a handler can set CancelFileFind.
class TFileFind : public QObject {
    Q_OBJECT
public:
    explicit TFileFind(QObject* owner = nullptr);

    TFileType FileType = ftNormal;
    // Set by the caller (from an event handler) to stop the running search
    // after the current entry.
    bool CancelFileFind = false;
    bool MatchCaseSensitive = false;
    // Take only files with a line that contains MatchString (see TMatch).
    bool MatchEnabled = false;
    QString MatchString;
    bool Recursive = true;
    // The full names found by the last search.
    QStringList FileList;

    // The masks joined by ";"; set as a ";"-separated list.
    QString FilePattern() const;
    void SetFilePattern(const QString& patterns);
    // The start folders joined by ";"; set as a ";"-separated list, each kept
    // without a trailing "\" or "/" except for a root ("\", "/", "C:\").
    QString StartDir() const;
    void SetStartDir(const QString& folders);

    // Raises EFileFindChDir for a start folder that cannot be entered (the
    // names found in the folders before it stay in FileList), and
    // EFileFindOutOfResources when the list cannot grow.
    void Execute();

private:
    class Walk;

    QStringList split(const QString& text) const;
    QString join(const QStringList& parts) const;

    TBrkApart* m_lists;
    TMatch* m_match;
    QStringList m_patterns;
    QStringList m_startDirs;
};
