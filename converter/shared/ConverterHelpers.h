#pragma once

#include <QString>
#include <QStringList>

class ProgressReporter;
class TThreadStringList;

// The forms that three operations of the shared layers take in the converter.
// They serve paths of the archive layer that the conversion itself never runs.

// File attributes of a file search (attribute set 63 takes every kind).
inline constexpr int faReadOnly = 0x01;
inline constexpr int faHidden = 0x02;
inline constexpr int faSysFile = 0x04;
inline constexpr int faVolumeID = 0x08;
inline constexpr int faDirectory = 0x10;
inline constexpr int faArchive = 0x20;
inline constexpr int faAnyFile = 0x3F;

// Saves a mail message file as plain text. The converter has no mail program
// to do it: always false, and the caller reads the message file itself.
bool MsgFileToText(const QString& MsgFile, const QString& TextFile);

// Adds to List the names, without folder, of the entries of the mask's folder
// that match the mask (without letter case) and the attribute set, in the
// order the file system gives them. Plain files always qualify; folders need
// faDirectory, names beginning with "." need faHidden ("." and ".." are not
// passed over). A missing folder adds nothing.
void ListFileNames(const QString& Mask, int Attributes, QStringList& List);

// The files a folder watcher is told to pass over, newest first. The
// converter runs no watcher and never creates the list.
extern TThreadStringList* IgnoredFileList;

// Puts the name in lower case at the top of IgnoredFileList, which keeps at
// most admin.ini [DirWatch] MaxIgnoredFiles entries (the oldest goes).
// Nothing without a list.
void AddIgnoredFile(const QString& FileName);

// The full-text index's text conversion in the converter: a ".msg" file goes
// through MsgFileToText, and when that fails the failure is logged and the
// index reads the file itself; other files are not converted. The signature
// of FtiTextExtraction::CreateTextFile.
bool ConverterCreateTextFile(const QString& FileName, ProgressReporter* Progress,
                             QString& TextFileName);
