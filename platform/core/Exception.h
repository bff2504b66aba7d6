#pragma once

#include <QString>

#include <stdexcept>

// The base of every exception of ours. It keeps the message as it was given:
// message() is the text to show or to log, what() the same text in UTF-8 for
// code that knows only std::exception. A derived class adds what its callers
// react to (a kind, a native code) and keeps the message here.
//
// A routine throws one of these for a failure its caller cannot foresee, or to
// end an operation the caller aborts (EAbort). Code that must go on after a
// failure catches this class or a narrower one, logs, and lets everything else
// (std::bad_alloc, logic errors) propagate; it never catches (...) to swallow.
class Exception : public std::runtime_error {
public:
    explicit Exception(const QString& message);

    QString message() const { return m_message; }

private:
    QString m_message;
};
