#pragma once

#include <QString>
#include <QVariantList>

#include <functional>

// The common log "Error.log" and the reporting of errors that end an operation.

// Appends the stamped message to logFile, or to the default Error.log
// (CommonFilesPath, or the program folder when that folder is missing). Several
// threads and processes may write at once: every entry is one locked append, and
// every further line of a message is indented, so no line is lost, mixed or
// forged. A failure costs only a beep.
// A new log is written in UTF-8, so that every name and message keeps all its
// characters; a log that is not UTF-8 (Windows-1252, from an older version or
// another program) gets its entries in Windows-1252, characters it lacks as '?',
// so that no log mixes both and the legacy-text readers read it whole. A log
// made in a group-writable folder is writable for the group too.
void WriteErrorLog(const QString& msg, const QString& logFile = QString());

// The message built from a text with "%s"/"%d" placeholders (formatText), then logged.
void WriteErrorLogFmt(QStringView fmt, const QVariantList& args);

// The default Error.log in use now.
QString ErrorLogFile();

// Logs the message, then tells the user in an error box (with the
// administrator's text from admin.ini [Admin] ErrorMessage), or, when the
// program runs with an error target (SHOWERRORTOFILE=), writes it there: the
// system log for "EventLog" (any case), else the named file.
void ReportError(const QString& msg, int helpContext = 0);
void ReportErrorFmt(QStringView fmt, const QVariantList& args, int helpContext = 0);

// Event types of the system log entries.
enum TEventType { etError, etWarning, etInformation };

// Writes one entry to the system log (syslog/journald) under the first source
// name of the run.
void WriteEventLogEntry(const QString& source, const QString& text, TEventType eventType,
                        int category, int eventId);

// Where event-log entries go; tests install their own.
using EventLogWriter = std::function<void(const QString& source, const QString& text, TEventType)>;
void SetEventLogWriter(EventLogWriter writer); // an empty writer restores the system log
