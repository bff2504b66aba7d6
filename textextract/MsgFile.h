#pragma once

#include "platform/core/Exception.h"

#include <QDateTime>
#include <QString>

class CompoundStorage;

// The text fields of Outlook message files (.msg), read from the compound
// file's root storage: each property is a stream "__substg1.0_" + four hex
// digits of the property id + four of its type, each attachment a storage
// whose name begins with "__attach_".

// A message file that cannot be opened ("STG: " and the reason), or a
// message without any time property (GetMsgFileDate).
class EMsgFileError : public Exception {
public:
    using Exception::Exception;
};

// Reads the plain-text body, the transport headers, the number of
// attachments, the date, the subject, the sender and the display-to list.
// All outputs start empty (and zero). From is the sender's address when it
// holds "@", else the sender's name. Date is the rest of the first header
// line that begins with "Date: " (any case), else the message's time as
// "dd.MM.yyyy hh:mm:ss" in local time (the date alone at midnight), else
// empty. Raises EMsgFileError when the file is no readable compound file.
void ReadMsgFile(const QString& FileName, QString& Body, QString& Headers, int& AttachCount,
                 QString& Date, QString& Subject, QString& From, QString& To);

// ReadMsgFile and GetMsgFileDate on a message already open (from a file or a
// buffer in memory).
void ReadMsgStorage(const CompoundStorage& Root, QString& Body, QString& Headers, int& AttachCount,
                    QString& Date, QString& Subject, QString& From, QString& To);
QDateTime GetMsgStorageDate(const CompoundStorage& Root);

// The text of one string property stream of the storage: type "001F" is
// UTF-16LE, any other type Windows-1252; a trailing zero character (the
// terminator some writers add) is dropped. Empty when there is no such stream.
QString ReadMsgStreamText(const CompoundStorage& Storage, const QString& StreamName);

// The message's time as local date-time: the first of its time properties,
// in a fixed order of preference, from the root stream
// "__properties_version1.0". A time the calendar cannot show gives
// 30.12.1899 00:00. Raises EMsgFileError when the file cannot be opened or
// holds none of those properties.
QDateTime GetMsgFileDate(const QString& FileName);

// Release callback of an opened message object; there is nothing to release.
void MsgReleaseCallback(quint32 CallerData, void* Message);
