// Reads arbitrary bytes as a mail file (the header lines and the attachment
// search), then each line as a header value with encoded words and as a date.
// A date always comes back (now at worst), a text without "=?" comes back
// unchanged, and Base64 never yields more than three bytes per four letters.
#include "capture/mail/InternetDate.h"
#include "capture/mail/MailHeaders.h"
#include "capture/mail/MimeWords.h"
#include "platform/core/LegacyText.h"

#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <unistd.h>

namespace {

const QString& mailFile() {
    static const QString path =
        QDir::tempPath() + QStringLiteral("/fuzz_MailHeaders-%1.eml").arg(qint64(getpid()));
    return path;
}

void checkLine(const QString& line) {
    try {
        const QString decoded = DecodeMimeWords(line);
        if (!line.contains(QLatin1String("=?")) && decoded != line)
            std::abort();
    } catch (const EMimeDecode&) {
        // a broken quoted-printable word
    }
    const QByteArray base64 = DecodeBase64(line);
    if (line.size() % 4 == 0 && !base64.startsWith("error: ") &&
        base64.size() > line.size() / 4 * 3)
        std::abort();
    const QDateTime now(QDate(2026, 1, 2), QTime(3, 4, 5), QTimeZone::utc());
    if (!ReadMailDate(line, now, QTimeZone::utc()).isValid())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QFile file(mailFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(bytes);
    file.close();
    try {
        const MailHeader header = readInternetMailHeader(mailFile());
        if (header.HasAttachments != bytes.contains("Content-Type: application/"))
            std::abort();
    } catch (const EMailFileError&) {
        std::abort(); // the file was just written
    }
    for (const QString& line : decodeLegacyText(bytes).text.split(u'\n'))
        checkLine(line);
    return 0;
}
