/*
 * Collects the header values of a mail file and stores them as name=value lines for the import. A
 * ".msg" file goes through ReadMsgFile; another file is read line by line for the headers and a
 * second time for the attachment marker. Both routes fill a MailHeader, whose texts are decoded
 * where needed, put under the configured field names and completed with the attachment flag and
 * the dates. Reading finishes before the first value is stored, so a file error leaves the
 * caller's list unchanged.
 */
#include "capture/mail/MailHeaders.h"

#include "capture/mail/InternetDate.h"
#include "capture/mail/MimeWords.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "platform/core/LegacyText.h"
#include "platform/core/UserInterface.h"
#include "textextract/MsgFile.h"

#include <QByteArrayMatcher>
#include <QFile>
#include <QFileInfo>

namespace {

// The value kinds of the prefixes, in the order they are tested.
struct Prefix {
    QLatin1String text;
    // Points to the MailHeader member to fill, so that takeHeaderLine serves all prefixes with one
    // assignment.
    QString MailHeader::*value;
};

const Prefix kPrefixes[] = {
    {QLatin1String("To: "), &MailHeader::To},
    {QLatin1String("Newsgroups: "), &MailHeader::To},
    {QLatin1String("From: "), &MailHeader::From},
    {QLatin1String("Subject: "), &MailHeader::Subject},
    {QLatin1String("X-Mailer: "), &MailHeader::Mailer},
    {QLatin1String("Date: "), &MailHeader::Date},
    {QLatin1String("MIME-Version: "), &MailHeader::MimeVersion},
};

QString lineText(QByteArray line) {
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return decodeLegacyText(line).text;
}

bool isEmptyLine(const QByteArray& line) {
    return line == "\r\n" || line == "\n";
}

// One line, at most kMaxLineLength bytes of it: the rest of a longer line is
// skipped, so that a file without line breaks is never held whole.
constexpr qint64 kMaxLineLength = 1 << 16;

QByteArray readBoundedLine(QFile& file) {
    const QByteArray line = file.readLine(kMaxLineLength);
    // Reads the line's tail piece by piece and drops it, so that the next call begins at a true
    // line start. The error check ends the loop when a read fails before the end of the file.
    for (QByteArray rest = line; !rest.endsWith('\n') && !file.atEnd();) {
        if (rest.isEmpty() && file.error() != QFile::NoError)
            throw EMailFileError(file.errorString());
        rest = file.readLine(kMaxLineLength);
    }
    if (line.isEmpty() && file.error() != QFile::NoError)
        throw EMailFileError(file.errorString());
    return line;
}

// Matches only at the line's start, so "Reply-To: " is not taken for "To: ". A repeated header
// replaces the earlier value, and as "Newsgroups: " shares the To member, the later of the two
// wins.
void takeHeaderLine(MailHeader& header, const QString& line) {
    for (const Prefix& prefix : kPrefixes) {
        if (line.startsWith(prefix.text, Qt::CaseInsensitive)) {
            header.*prefix.value = line.mid(prefix.text.size());
            return;
        }
    }
}

// The header lines up to the first empty line. Two empty lines at the very
// beginning mean the mail has no header block of its own: every line counts.
void readHeaderLines(QFile& file, MailHeader& header) {
    bool firstEmpty = false;
    bool whole = false;
    for (qint64 lineNo = 0; !file.atEnd(); ++lineNo) {
        const QByteArray line = readBoundedLine(file);
        if (isEmptyLine(line) && !whole) {
            if (lineNo == 0)
                firstEmpty = true;
            else if (lineNo == 1 && firstEmpty)
                whole = true;
            else
                return;
        }
        takeHeaderLine(header, lineText(line));
    }
}

// "Content-Type: application/" anywhere, read in pieces that overlap by the
// marker's length so that a marker across two pieces is found.
bool containsAttachmentMarker(QFile& file) {
    static const QByteArray marker("Content-Type: application/");
    const QByteArrayMatcher matcher(marker);
    constexpr qint64 pieceSize = 1 << 16;
    QByteArray window;
    while (!file.atEnd()) {
        const QByteArray piece = file.read(pieceSize);
        if (piece.isEmpty() && file.error() != QFile::NoError)
            throw EMailFileError(file.errorString());
        window += piece;
        if (matcher.indexIn(window) >= 0)
            return true;
        // Keeps 25 bytes, one fewer than the marker has: enough to complete a marker cut by the
        // piece boundary, while the window stays small for a large file.
        window = window.right(marker.size() - 1);
    }
    return false;
}

QString developerText(const MailHeader& header, const QString& headers, int attachCount) {
    return QStringList{QStringLiteral("(Entwicklermodus)"),
                       QStringLiteral("To: ") + header.To,
                       QStringLiteral("From: ") + header.From,
                       QStringLiteral("Subject: ") + header.Subject,
                       QStringLiteral("Date: ") + header.Date,
                       QStringLiteral("Anlagen: ") + QString::number(attachCount),
                       QStringLiteral("Header:"),
                       headers}
        .join(u'\n');
}

} // namespace

// The initialisers are positional and must keep the member order of MailFieldNames.
MailFieldNames MailFieldNames::fromConfiguration(const TConfiguration& configuration) {
    return {configuration.FieldFrom, configuration.FieldTo,
            configuration.FieldSubject.isEmpty() ? QStringLiteral("NAME")
                                                 : configuration.FieldSubject,
            configuration.FieldClient, configuration.FieldMailer};
}

MailHeader readInternetMailHeader(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EMailFileError(QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden: %2")
                                 .arg(fileName, file.errorString()));
    MailHeader header;
    readHeaderLines(file, header);
    // The marker may stand anywhere, so the search starts from the beginning instead of after the
    // header.
    file.seek(0);
    header.HasAttachments = containsAttachmentMarker(file);
    return header;
}

MailHeader readOutlookMailHeader(const QString& fileName) {
    MailHeader header;
    QString body, headers;
    int attachCount = 0;
    ReadMsgFile(fileName, body, headers, attachCount, header.Date, header.Subject, header.From,
                header.To);
    if (program().DeveloperModeActive)
        ShowMessage(developerText(header, headers, attachCount));
    header.Client = QStringLiteral("Outlook");
    header.HasAttachments = attachCount > 0;
    return header;
}

// Changes the first line with this name, found without letter case, and writes the name in the
// caller's spelling: NAME and "New" turn "name=Old" into "NAME=New". An empty value removes the
// line, or adds nothing when there is none.
void setFieldValue(QStringList& values, const QString& name, const QString& value) {
    const QString prefix = name + u'=';
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (!values[i].startsWith(prefix, Qt::CaseInsensitive))
            continue;
        if (value.isEmpty())
            values.removeAt(i);
        else
            values[i] = prefix + value;
        return;
    }
    if (!value.isEmpty())
        values.append(prefix + value);
}

void ReadMailHeaderFields(const QString& FileName, QStringList& Values,
                          const MailFieldNames& Fields, const QDateTime& Now,
                          const QTimeZone& Zone) {
    const bool outlook = QFileInfo(FileName).suffix().compare(u"msg", Qt::CaseInsensitive) == 0;
    MailHeader header =
        outlook ? readOutlookMailHeader(FileName) : readInternetMailHeader(FileName);
    // Encoded words are decoded only for a mail that declares MIME-Version; of the two routes only
    // the internet one reads that line.
    if (!header.MimeVersion.isEmpty()) {
        header.From = DecodeMimeWords(header.From);
        header.To = DecodeMimeWords(header.To);
        header.Subject = DecodeMimeWords(header.Subject);
    }
    // A field without a configured name is left out, but an empty value under a configured name
    // deletes a default already in Values. If two fields share a name, the later call decides.
    const auto store = [&Values](const QString& field, const QString& value) {
        if (!field.isEmpty())
            setFieldValue(Values, field, value);
    };
    store(Fields.From, header.From);
    store(Fields.To, header.To);
    store(Fields.Subject.isEmpty() ? QStringLiteral("NAME") : Fields.Subject, header.Subject);
    store(Fields.Client, header.Client);
    store(Fields.Mailer, header.Mailer);
    setFieldValue(Values, QStringLiteral("MAILATTACHICO"),
                  header.HasAttachments ? QStringLiteral("T") : QStringLiteral("F"));
    // Falls back to Now when the header has no readable date; both date fields get the same text.
    const QString date =
        ReadMailDate(header.Date, Now, Zone).toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    setFieldValue(Values, QStringLiteral("CREATEDATE"), date);
    setFieldValue(Values, QStringLiteral("EDITDATE"), date);
}

void ReadMailHeaderFields(const QString& FileName, QStringList& Values) {
    const std::shared_ptr<TConfiguration> configuration = program().Configuration();
    // Without a configuration the names are default-built; the subject still goes to NAME if its
    // field name is empty.
    const MailFieldNames fields =
        configuration ? MailFieldNames::fromConfiguration(*configuration) : MailFieldNames{};
    ReadMailHeaderFields(FileName, Values, fields, QDateTime::currentDateTime());
}
