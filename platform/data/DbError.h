#pragma once

#include "platform/core/Exception.h"

#include <QSqlError>
#include <QString>

enum class DbEngine;

// A database failure, sorted into the kinds the program reacts to: a duplicate
// key (SQLite 1555/2067, MariaDB 1062), a busy or locked database and a deadlock
// (SQLite 5/6, MariaDB 1205/1213: retry), a lost connection (MariaDB 2006/2013).
class EDatabaseError : public Exception {
public:
    enum Kind {
        Other,
        DuplicateKey,
        Busy,
        Deadlock,
        LostConnection,
        Constraint,
        NotOpen,
        Unsupported
    };

    EDatabaseError(Kind kind, int nativeCode, const QString& message);

    Kind kind() const { return m_kind; }
    int nativeCode() const { return m_nativeCode; }
    bool isDuplicateKey() const { return m_kind == DuplicateKey; }
    bool isRetryable() const { return m_kind == Busy || m_kind == Deadlock; }

    static EDatabaseError fromSqlError(const QSqlError& error, DbEngine engine,
                                       const QString& context = {});
    // The same from an engine's own error number and text (SQLite: the extended code).
    static EDatabaseError fromNativeError(DbEngine engine, int nativeCode,
                                          const QString& driverText, const QString& context = {});
    static Kind kindOfNativeCode(DbEngine engine, int nativeCode);

private:
    Kind m_kind;
    int m_nativeCode;
};

// Raises a failure found by the program itself (no native code) with its message.
[[noreturn]] void raiseDatabaseError(EDatabaseError::Kind kind, const QString& message);
