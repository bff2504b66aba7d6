#include "textextract/MsgFile.h"

#include "foundation/files/FileDates.h"
#include "platform/compound/CompoundFile.h"
#include "platform/core/LegacyText.h"

#include <QRegularExpression>
#include <QtEndian>

#include <array>
#include <optional>

namespace {

// The outputs that property streams fill; the two sender addresses share one.
enum MsgSlot {
    SlotTo,
    SlotSenderName,
    SlotSenderAddress,
    SlotSubject,
    SlotHeaders,
    SlotBody,
    SlotCount
};

struct StreamPrefix {
    const char* prefix;
    MsgSlot slot;
};

// The prefixes end after the type's first three digits, so that 8-bit (001E)
// and UTF-16 (001F) strings both match.
constexpr StreamPrefix StreamPrefixes[] = {
    {"__substg1.0_0E04001", SlotTo},
    {"__substg1.0_0C1A001", SlotSenderName},
    {"__substg1.0_0C1F001", SlotSenderAddress},
    {"__substg1.0_007A001", SlotSenderAddress},
    {"__substg1.0_0037001", SlotSubject},
    {"__substg1.0_007D001", SlotHeaders},
    {"__substg1.0_1000001", SlotBody},
};

// The time properties (all of type PT_SYSTIME), in the order of preference.
constexpr quint16 TimePropertyIds[] = {0x0010, 0x0E06, 0x0039, 0x004E, 0x0019,
                                       0x0055, 0x3007, 0x3008, 0x665F, 0x3FEF};
constexpr quint16 PropertyTypeSysTime = 0x0040;

// The root property stream: a header of the top-level message, then
// fixed-size entries (tag, flags, eight value bytes).
const QString PropertyStreamName = QStringLiteral("__properties_version1.0");
constexpr qint64 PropertyHeaderSize = 32;
constexpr qint64 PropertyEntrySize = 16;
constexpr qint64 PropertyReadBlock = 4096 * PropertyEntrySize;

const QString AttachmentPrefix = QStringLiteral("__attach_");
const QString DateHeader = QStringLiteral("Date: ");
const QString DateFormat = QStringLiteral("dd.MM.yyyy");
const QString DateTimeFormat = QStringLiteral("dd.MM.yyyy hh:mm:ss");

std::optional<MsgSlot> slotOfStream(const QString& name) {
    for (const StreamPrefix& entry : StreamPrefixes) {
        if (name.startsWith(QLatin1String(entry.prefix), Qt::CaseSensitive))
            return entry.slot;
    }
    return std::nullopt;
}

std::unique_ptr<CompoundFile> openMessage(const QString& fileName) {
    QString reason;
    std::unique_ptr<CompoundFile> file = CompoundFile::open(fileName, &reason);
    if (!file)
        throw EMsgFileError(QStringLiteral("STG: ") + reason);
    return file;
}

QString utf16Text(const QByteArray& bytes) {
    QString text = decodeUtf16Le(bytes);
    if (text.endsWith(QChar(u'\0')))
        text.chop(1);
    return text;
}

QString windows1252Text(QByteArray bytes) {
    if (bytes.endsWith('\0'))
        bytes.chop(1);
    return decodeWindows1252(bytes);
}

QString headerDate(const QString& headers) {
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    for (const QString& line : headers.split(lineBreak)) {
        if (line.startsWith(DateHeader, Qt::CaseInsensitive))
            return line.mid(DateHeader.size());
    }
    return {};
}

// The first time property of the order that the stream holds. The stream is
// read in blocks, so a long property list costs no more memory than a block.
std::optional<FileTime> firstTimeProperty(const CompoundStorage& root) {
    const std::unique_ptr<CompoundStream> stream = root.openStream(PropertyStreamName);
    if (!stream || !stream->seek(PropertyHeaderSize))
        return std::nullopt;
    std::array<std::optional<FileTime>, std::size(TimePropertyIds)> found;
    for (QByteArray block = stream->read(PropertyReadBlock); block.size() >= PropertyEntrySize;
         block = stream->read(PropertyReadBlock)) {
        for (qsizetype at = 0; at + PropertyEntrySize <= block.size(); at += PropertyEntrySize) {
            const quint32 tag = qFromLittleEndian<quint32>(block.constData() + at);
            if ((tag & 0xFFFF) != PropertyTypeSysTime)
                continue;
            for (std::size_t i = 0; i < found.size(); ++i) {
                if (TimePropertyIds[i] == tag >> 16 && !found[i])
                    found[i] = qFromLittleEndian<quint64>(block.constData() + at + 8);
            }
        }
    }
    for (const std::optional<FileTime>& time : found) {
        if (time)
            return time;
    }
    return std::nullopt;
}

// The date value 0 stands for a time the calendar (years 1 to 9999) cannot show.
QDateTime localMessageTime(FileTime time) {
    const QDateTime local = FileTimeToLocalDateTime(time);
    if (!local.isValid() || local.date().year() > 9999)
        return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    return local;
}

void clearOutputs(QString& body, QString& headers, int& attachCount, QString& date,
                  QString& subject, QString& from, QString& to) {
    for (QString* text : {&body, &headers, &date, &subject, &from, &to})
        text->clear();
    attachCount = 0;
}

QString dateText(const QDateTime& local) {
    return local.time() == QTime(0, 0) ? local.toString(DateFormat)
                                       : local.toString(DateTimeFormat);
}

} // namespace

void ReadMsgFile(const QString& FileName, QString& Body, QString& Headers, int& AttachCount,
                 QString& Date, QString& Subject, QString& From, QString& To) {
    clearOutputs(Body, Headers, AttachCount, Date, Subject, From, To);
    const std::unique_ptr<CompoundFile> file = openMessage(FileName);
    ReadMsgStorage(*file, Body, Headers, AttachCount, Date, Subject, From, To);
}

void ReadMsgStorage(const CompoundStorage& Root, QString& Body, QString& Headers, int& AttachCount,
                    QString& Date, QString& Subject, QString& From, QString& To) {
    clearOutputs(Body, Headers, AttachCount, Date, Subject, From, To);
    std::array<QString, SlotCount> texts;
    int attachments = 0;
    // Entries come in the order Windows enumerates them; where two streams
    // fill one slot, the later one wins.
    for (const CompoundEntry& entry : Root.entries()) {
        if (entry.isStorage) {
            if (entry.name.toLower().startsWith(AttachmentPrefix))
                ++attachments;
            continue;
        }
        if (const std::optional<MsgSlot> slot = slotOfStream(entry.name))
            texts[*slot] = ReadMsgStreamText(Root, entry.name);
    }

    Body = texts[SlotBody];
    Headers = texts[SlotHeaders];
    AttachCount = attachments;
    Subject = texts[SlotSubject];
    To = texts[SlotTo];
    From =
        texts[SlotSenderAddress].contains(u'@') ? texts[SlotSenderAddress] : texts[SlotSenderName];
    if (!Headers.isEmpty())
        Date = headerDate(Headers);
    if (Date.isEmpty()) {
        try {
            Date = dateText(GetMsgStorageDate(Root));
        } catch (const EMsgFileError&) {
            // a message without a time leaves the date empty
        }
    }
}

QString ReadMsgStreamText(const CompoundStorage& Storage, const QString& StreamName) {
    const std::unique_ptr<CompoundStream> stream = Storage.openStream(StreamName);
    if (!stream)
        return {};
    const QByteArray bytes = stream->readAll();
    // the type: the four characters after "__substg1.0_" and the property id
    if (StreamName.mid(16, 4) == QLatin1String("001F"))
        return utf16Text(bytes);
    return windows1252Text(bytes);
}

QDateTime GetMsgFileDate(const QString& FileName) {
    return GetMsgStorageDate(*openMessage(FileName));
}

QDateTime GetMsgStorageDate(const CompoundStorage& Root) {
    const std::optional<FileTime> time = firstTimeProperty(Root);
    if (!time)
        throw EMsgFileError(QStringLiteral("The message holds no time property"));
    return localMessageTime(*time);
}

void MsgReleaseCallback(quint32, void*) {}
