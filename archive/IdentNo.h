#pragma once

#include <QString>
#include <QtGlobal>

#include <chrono>

class DbConnection;

// The id counters of an archive: table IDENTNO, one row per counter, IDNAME
// (the counter's name, found without letter case) and NEXTID (the next number
// to hand out). The archive counts "DOCID", "TODOID" and "FTIWORDID"; other
// code keeps counters of its own names in the same table. A counter's row is
// made on its first use, with NEXTID 2 after handing out 1.
//
// Busy and locked databases (EDatabaseError::isRetryable()) are tried again
// here, not by retryOnBusy: every kIdentNoPause, and when that does not help
// the user decides (KeyValueErrorDlg: Retry starts the count anew, Cancel
// raises the last error). A deadlock inside an open transaction is not tried
// again, since the server has rolled the transaction back.

inline constexpr std::chrono::milliseconds kIdentNoPause{150};
// Failed tries of GetNextID before the user is asked.
inline constexpr int kNextIdTries = 20;
// Failed tries of SetNextID before the error log hears of it, and before the
// user is asked.
inline constexpr int kSetNextIdLogTry = 2;
inline constexpr int kSetNextIdTries = 11;

// Hands out the next number of the counter IdName: never the same number
// twice, also to other connections and programs on the same archive (an
// atomic increment of the row). Inside an open transaction the draw belongs to
// it: a rollback gives the number back, and other drawers of the counter wait
// until the transaction ends. Failures other than busy ones are reported
// (ReportError) and raised; the result is never negative.
int GetNextID(DbConnection& connection, const QString& IdName);
// The first of Count consecutive numbers handed out at once (one increment
// of the row by Count), as GetNextID does for one; a Count below 1 counts as 1.
int GetNextIDs(DbConnection& connection, const QString& IdName, int Count);

// Sets NEXTID of the counter IdName (the row is made when missing). False
// after reporting an error.
bool SetNextID(DbConnection& connection, const QString& IdName, qint64 Value);

// Puts the counters above the ids in use, after tables were copied: "DOCID"
// past DOCUMENT and DOCARCH (when it exists), "TODOID" past TODO and
// "FTIWORDID" past FTIWORD, each when its table exists.
void UpdateIdentNo(DbConnection& connection);
