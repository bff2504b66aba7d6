#pragma once

#include "platform/core/Exception.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QObject>
#include <QString>

// Assigning an object from a class that cannot be taken over.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// The summary information of a Word document (author, title, dates, counts),
// filled by the reader from the document's summary property set. A date that
// the document does not hold, or that cannot be converted, is a null QDateTime.
class TSMWordSummaryInformation : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Author MEMBER Author)
    Q_PROPERTY(int CharCount MEMBER CharCount)
    Q_PROPERTY(QString Comments MEMBER Comments)
    Q_PROPERTY(QDateTime Created MEMBER Created)
    Q_PROPERTY(int EditTime MEMBER EditTime)
    Q_PROPERTY(QString Keywords MEMBER Keywords)
    Q_PROPERTY(QString LastAuthor MEMBER LastAuthor)
    Q_PROPERTY(QDateTime LastPrinted MEMBER LastPrinted)
    Q_PROPERTY(QDateTime LastSaved MEMBER LastSaved)
    Q_PROPERTY(int PageCount MEMBER PageCount)
    Q_PROPERTY(QString RevNumber MEMBER RevNumber)
    Q_PROPERTY(QString Subject MEMBER Subject)
    Q_PROPERTY(QString Template MEMBER Template)
    Q_PROPERTY(QString Title MEMBER Title)
    Q_PROPERTY(int WordCount MEMBER WordCount)

public:
    explicit TSMWordSummaryInformation(QObject* parent = nullptr);

    QString Author;
    int CharCount = 0;
    QString Comments;
    QDateTime Created;
    int EditTime = 0; // total editing time in minutes
    QString Keywords;
    QString LastAuthor;
    QDateTime LastPrinted;
    QDateTime LastSaved;
    int PageCount = 0;
    QString RevNumber;
    QString Subject;
    QString Template;
    QString Title;
    int WordCount = 0;

    // Copies every value of another summary; any other source (or none)
    // raises EConvertError.
    void Assign(const QObject* Source);
    void Clear();

    // Stores one property by its id in the summary property set, from the
    // value's bytes as stored: an 8-bit text (up to its first zero byte, read
    // as Windows-1252), a 64-bit file time or a 32-bit integer, little-endian.
    // Unknown ids change nothing; a value too short for its type gives 0.
    void SetProperty(qint32 PropId, QByteArrayView Data);
    // Stores a text property (ids 2 to 9) that is already decoded, for sets
    // in another code page; other ids change nothing.
    void SetTextProperty(qint32 PropId, const QString& Text);

    // A file time (UTC) as the local date-time of that instant, in two-second
    // steps within the years 1980 to 2107; null outside that range.
    static QDateTime FileTimeToDateTime(quint64 Value);
    // An editing time span (100-ns steps) in whole minutes.
    static int FileTimeToEditTime(quint64 Value);
};
