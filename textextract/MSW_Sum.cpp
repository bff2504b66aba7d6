#include "textextract/MSW_Sum.h"

#include "foundation/files/FileDates.h"
#include "platform/core/LegacyText.h"

#include <QtEndian>

#include <limits>

namespace {

// Summary property ids of the OLE summary information property set.
enum SummaryPropertyId : qint32 {
    PidTitle = 2,
    PidSubject = 3,
    PidAuthor = 4,
    PidKeywords = 5,
    PidComments = 6,
    PidTemplate = 7,
    PidLastAuthor = 8,
    PidRevNumber = 9,
    PidEditTime = 10,
    PidLastPrinted = 11,
    PidCreated = 12,
    PidLastSaved = 13,
    PidPageCount = 14,
    PidWordCount = 15,
    PidCharCount = 16,
};

constexpr quint64 FileTimeTicksPerMinute = 60ULL * 10000000ULL;

QString textValue(QByteArrayView data) {
    const qsizetype end = data.indexOf('\0');
    return decodeWindows1252(data.first(end < 0 ? data.size() : end).toByteArray());
}

qint32 integerValue(QByteArrayView data) {
    return data.size() < 4 ? 0 : qFromLittleEndian<qint32>(data.data());
}

// No file time at all (too short) reads as 0, which lies before the DOS range.
quint64 fileTimeValue(QByteArrayView data) {
    return data.size() < 8 ? 0 : qFromLittleEndian<quint64>(data.data());
}

} // namespace

TSMWordSummaryInformation::TSMWordSummaryInformation(QObject* parent)
    : QObject(parent) {}

void TSMWordSummaryInformation::Assign(const QObject* Source) {
    const auto* other = qobject_cast<const TSMWordSummaryInformation*>(Source);
    if (!other) {
        const char* sourceClass = Source ? Source->metaObject()->className() : "nil";
        throw EConvertError(
            QStringLiteral("Cannot assign a %1 to a %2")
                .arg(QLatin1String(sourceClass), QLatin1String(metaObject()->className())));
    }
    if (other == this)
        return;
    Author = other->Author;
    CharCount = other->CharCount;
    Comments = other->Comments;
    Created = other->Created;
    EditTime = other->EditTime;
    Keywords = other->Keywords;
    LastAuthor = other->LastAuthor;
    LastPrinted = other->LastPrinted;
    LastSaved = other->LastSaved;
    PageCount = other->PageCount;
    RevNumber = other->RevNumber;
    Subject = other->Subject;
    Template = other->Template;
    Title = other->Title;
    WordCount = other->WordCount;
}

void TSMWordSummaryInformation::Clear() {
    const TSMWordSummaryInformation empty;
    Assign(&empty);
}

void TSMWordSummaryInformation::SetProperty(qint32 PropId, QByteArrayView Data) {
    switch (PropId) {
    case PidTitle:
    case PidSubject:
    case PidAuthor:
    case PidKeywords:
    case PidComments:
    case PidTemplate:
    case PidLastAuthor:
    case PidRevNumber:
        SetTextProperty(PropId, textValue(Data));
        break;
    case PidEditTime:
        EditTime = FileTimeToEditTime(fileTimeValue(Data));
        break;
    case PidLastPrinted:
        LastPrinted = FileTimeToDateTime(fileTimeValue(Data));
        break;
    case PidCreated:
        Created = FileTimeToDateTime(fileTimeValue(Data));
        break;
    case PidLastSaved:
        LastSaved = FileTimeToDateTime(fileTimeValue(Data));
        break;
    case PidPageCount:
        PageCount = integerValue(Data);
        break;
    case PidWordCount:
        WordCount = integerValue(Data);
        break;
    case PidCharCount:
        CharCount = integerValue(Data);
        break;
    default:
        break;
    }
}

void TSMWordSummaryInformation::SetTextProperty(qint32 PropId, const QString& Text) {
    switch (PropId) {
    case PidTitle:
        Title = Text;
        break;
    case PidSubject:
        Subject = Text;
        break;
    case PidAuthor:
        Author = Text;
        break;
    case PidKeywords:
        Keywords = Text;
        break;
    case PidComments:
        Comments = Text;
        break;
    case PidTemplate:
        Template = Text;
        break;
    case PidLastAuthor:
        LastAuthor = Text;
        break;
    case PidRevNumber:
        RevNumber = Text;
        break;
    default:
        break;
    }
}

// The local time comes from the time-zone database for that very instant; the
// result then takes the precision and range of a DOS date-time, as the summary
// dates always had.
QDateTime TSMWordSummaryInformation::FileTimeToDateTime(quint64 Value) {
    const QDateTime local = FileTimeToLocalDateTime(Value);
    if (!local.isValid())
        return {};
    const int year = local.date().year();
    if (year < 1980 || year > 2107)
        return {};
    const QTime time = local.time();
    return QDateTime(local.date(), QTime(time.hour(), time.minute(), time.second() & ~1),
                     Qt::LocalTime);
}

int TSMWordSummaryInformation::FileTimeToEditTime(quint64 Value) {
    const quint64 minutes = Value / FileTimeTicksPerMinute;
    return int(qMin<quint64>(minutes, quint64(std::numeric_limits<int>::max())));
}
