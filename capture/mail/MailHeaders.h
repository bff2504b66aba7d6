#pragma once

#include "platform/core/Exception.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTimeZone>

class TConfiguration;

// The header values of an e-mail file (".eml", ".nws" and any other internet
// mail; ".msg" Outlook messages) as field values of the record it is imported
// into.

// A mail file that cannot be opened or read.
class EMailFileError : public Exception {
public:
    using Exception::Exception;
};

// The document fields that receive the mail's values (admin.ini [eMail]); an
// empty name stores nothing, an empty Subject means NAME.
struct MailFieldNames {
    QString From;
    QString To;
    QString Subject = QStringLiteral("NAME");
    QString Client;
    QString Mailer;

    static MailFieldNames fromConfiguration(const TConfiguration& configuration);
};

// What a mail file says of itself.
struct MailHeader {
    QString To; // recipients, or a news article's newsgroups
    QString From;
    QString Subject;
    QString Mailer;
    QString Date; // as the file writes it
    QString MimeVersion;
    QString Client; // the mail program: "Outlook" for ".msg", else empty
    bool HasAttachments = false;
};

// Reads an internet mail file: the header lines up to the first empty line
// (the whole file when it begins with one), each by the first of the prefixes
// "To: "/"Newsgroups: ", "From: ", "Subject: ", "X-Mailer: ", "Date: ",
// "MIME-Version: " it begins with (any case; the last such line wins; folded
// lines are not joined). Attachments: "Content-Type: application/" anywhere
// in the file, searched in pieces. Raises EMailFileError.
MailHeader readInternetMailHeader(const QString& fileName);

// Reads a ".msg" file through ReadMsgFile; in developer mode a box shows what
// was read. Raises EMsgFileError.
MailHeader readOutlookMailHeader(const QString& fileName);

// Sets the mail values of FileName in Values ("name=value" lines; a line of the
// same name, in any case, is replaced, an empty value removes it): sender,
// recipients, subject, mail program and mailer by Fields, MAILATTACHICO "T" or
// "F", CREATEDATE and EDITDATE the mail's date ("dd.MM.yyyy hh:mm:ss" in
// Zone; Now when the mail has no readable date). Sender, recipients and
// subject are decoded (DecodeMimeWords) only when the mail has a MIME-Version.
// Raises EMailFileError, EMsgFileError or EMimeDecode.
void ReadMailHeaderFields(const QString& FileName, QStringList& Values,
                          const MailFieldNames& Fields, const QDateTime& Now,
                          const QTimeZone& Zone = QTimeZone::systemTimeZone());
// The same with the fields of the current settings and the current time.
void ReadMailHeaderFields(const QString& FileName, QStringList& Values);

// Values' line "Name=Value" set; an empty value removes it.
void setFieldValue(QStringList& values, const QString& name, const QString& value);
