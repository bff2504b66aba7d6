// The words of a document's file: its properties, its converted text or its
// own bytes, the internal document's text, and the ".vxfti" caches.

#include "archive/CustomDocDatabase.h"
#include "archive/VxArchive.h"
#include "archive/VxDB.h"
#include "archive/fulltext/FullTextRetrieval.h"
#include "archive/fulltext/TextExtraction.h"
#include "archive/fulltext/WordExtraction.h"
#include "foundation/files/TextFiles.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramTexts.h"
#include "foundation/settings/Configuration.h"
#include "foundation/web/RtfText.h"
#include "platform/core/LegacyText.h"
#include "platform/core/NativePath.h"
#include "platform/core/UserInterface.h"
#include "platform/data/VxDataSet.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

constexpr qint64 kChunkSize = 1048576;
// Files from this size on show a progress window while they are read.
constexpr qint64 kProgressFileSize = 1000001;
const QByteArray kCompoundFileSignature = QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");

// How far bytes hold whole UTF-8 characters: the first `valid` bytes do, and
// `cut` tells whether the bytes after them may begin a character that the
// next bytes complete.
struct Utf8Scan {
    qsizetype valid = 0;
    bool cut = false;
};

// The length of a UTF-8 character from its first byte and the range its
// second byte must lie in (overlong forms, surrogates and code points beyond
// U+10FFFF are no UTF-8); 0 for a byte that begins none.
struct Utf8Lead {
    int length = 0;
    uchar low = 0x80;
    uchar high = 0xBF;
};

Utf8Lead utf8Lead(uchar byte) {
    if (byte >= 0xC2 && byte <= 0xDF)
        return {2};
    if (byte == 0xE0)
        return {3, 0xA0};
    if (byte == 0xED)
        return {3, 0x80, 0x9F};
    if (byte >= 0xE1 && byte <= 0xEF)
        return {3};
    if (byte == 0xF0)
        return {4, 0x90};
    if (byte >= 0xF1 && byte <= 0xF3)
        return {4};
    if (byte == 0xF4)
        return {4, 0x80, 0x8F};
    return {};
}

Utf8Scan scanUtf8(const QByteArray& bytes) {
    const qsizetype size = bytes.size();
    qsizetype at = 0;
    while (at < size) {
        const auto byte = uchar(bytes.at(at));
        if (byte < 0x80) {
            ++at;
            continue;
        }
        const Utf8Lead lead = utf8Lead(byte);
        if (lead.length == 0)
            return {at, false};
        const qsizetype end = std::min(size, at + lead.length);
        for (qsizetype next = at + 1; next < end; ++next) {
            const auto follow = uchar(bytes.at(next));
            const uchar low = next == at + 1 ? lead.low : uchar(0x80);
            const uchar high = next == at + 1 ? lead.high : uchar(0xBF);
            if (follow < low || follow > high)
                return {at, false};
        }
        if (at + lead.length > size)
            return {at, true};
        at += lead.length;
    }
    return {size, false};
}

// Turns the bytes of a text, chunk by chunk, into characters: UTF-8 (after a
// byte order mark, if any) up to the first byte that is no UTF-8, and
// Windows-1252 from that byte on. ASCII reads the same in both, so what was
// read before stays as it is, however late the first umlaut comes. A
// character cut at a chunk border waits for the next chunk.
class ChunkDecoder {
public:
    QString decode(const QByteArray& chunk) {
        if (m_windows1252)
            return decodeWindows1252(chunk);
        QByteArray bytes = m_cut + chunk;
        m_cut.clear();
        if (m_atStart) {
            m_atStart = false;
            if (bytes.startsWith("\xEF\xBB\xBF"))
                bytes.remove(0, 3);
        }
        const Utf8Scan scan = scanUtf8(bytes);
        QString text = QString::fromUtf8(bytes.first(scan.valid));
        if (scan.cut) {
            m_cut = bytes.sliced(scan.valid);
        } else if (scan.valid < bytes.size()) {
            m_windows1252 = true;
            text += decodeWindows1252(bytes.sliced(scan.valid));
        }
        return text;
    }
    // The bytes of a character that the end of the text cut off.
    QString finish() {
        const QByteArray cut = std::exchange(m_cut, QByteArray());
        return decodeWindows1252(cut);
    }

private:
    bool m_atStart = true;
    bool m_windows1252 = false;
    QByteArray m_cut;
};

} // namespace

void TFullTextRetrieval::AddOlePropertyWords(const QString& FileName, FtiWordList& Words) {
    // Only compound files hold property sets; others are not opened for them.
    const QString path = toNativePath(FileName);
    QFile file(path);
    // Unbuffered: eight bytes, not the buffer's 16 KB, for every document.
    if (FileName.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) ||
        file.read(8) != kCompoundFileSignature)
        return;
    file.close();
    // The two sets as the index has always read them: the summary and the
    // set with the file's own (user-defined) properties.
    const FtiTextExtraction& services = ftiTextExtraction();
    if (!services.GetOlePropertyList)
        return;
    QStringList values;
    services.GetOlePropertyList(path, kFtiSummaryInformation, values, true);
    services.GetOlePropertyList(path, kFtiUserDefinedProperties, values, true);
    if (!values.isEmpty())
        ExtractWords(values.join(QStringLiteral("\r\n")), Words, false);
}

void TFullTextRetrieval::ReadDocFileWords(const QString& FileName, FtiWordList& Words) {
    const QString path = toNativePath(FileName);
    std::unique_ptr<ProgressReporter> progress;
    if (QFileInfo(path).size() >= kProgressFileSize) {
        progress = userInterface().beginProgress(QStringLiteral("Bitte warten..."), 8, false);
        progress->setDetail(path);
    }
    QString textFile;
    bool converted = false;
    if (!FileName.startsWith(QLatin1String("{COM:LotusNotes,"), Qt::CaseInsensitive)) {
        const FtiTextExtraction& services = ftiTextExtraction();
        if (QFileInfo::exists(path) && services.CreateTextFile)
            converted = services.CreateTextFile(path, progress.get(), textFile);
    } else if (auto* archive = qobject_cast<TVxArchive*>(&m_owner); archive && config()->OleToTxt) {
        if (!archive->OnConvertFileForFTI)
            return;
        try {
            archive->OnConvertFileForFTI(archive, FileName, textFile);
        } catch (const EAbort&) {
            throw;
        } catch (const Exception&) {
            WriteErrorLog(
                QStringLiteral("%1 konnte zur Indexierung nicht in Textdatei konvertiert werden")
                    .arg(FileName));
            return;
        }
        if (textFile.isEmpty() || !QFileInfo::exists(toNativePath(textFile)))
            return;
        converted = true;
    }
    if (FileName == rsInternalDocument) {
        readInternalDocumentWords(Words);
        return;
    }
    if (progress)
        progress->setText(QStringLiteral("Volltextindex: Einlesen der Dokumentdatei"));
    const QString readPath = converted ? toNativePath(textFile) : path;
    // The text file is the converter's, not the document: it goes after reading.
    const bool removeTextFile =
        converted && readPath != path &&
        QFileInfo(readPath).suffix().compare(u"tmp", Qt::CaseInsensitive) == 0;
    try {
        readFileWords(readPath, converted, Words, progress.get());
    } catch (...) {
        if (removeTextFile)
            QFile::remove(readPath);
        throw;
    }
    if (removeTextFile)
        QFile::remove(readPath);
}

void TFullTextRetrieval::readFileWords(const QString& Path, bool Converted, FtiWordList& Words,
                                       ProgressReporter* Progress) {
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly))
        throw ETextFileError(QStringLiteral("Die Datei \"%1\" konnte nicht geöffnet werden: %2")
                                 .arg(Path, file.errorString()));
    const auto settings = config();
    qint64 remaining = file.size();
    if (settings->MaxFileSize > 0)
        remaining = std::min(remaining, qint64(settings->MaxFileSize) * kChunkSize);
    // A converted file's bar starts at half: the conversion was the first half.
    const int chunks = int(std::max<qint64>(1, remaining / kChunkSize));
    int value = Converted ? chunks : 0;
    if (Progress) {
        Progress->setMaximum(Converted ? chunks * 2 : chunks);
        Progress->setValue(value);
    }
    ChunkDecoder decoder;
    QString carry; // a word that may go on in the next chunk
    while (remaining > 0) {
        const QByteArray bytes = file.read(std::min(remaining, kChunkSize));
        if (bytes.isEmpty())
            break;
        remaining -= bytes.size();
        QString text = carry + decoder.decode(bytes);
        qsizetype end = text.size();
        if (remaining > 0) {
            while (end > 0 && settings->IsFtiWordChar(text.at(end - 1)))
                --end;
        }
        carry = text.mid(end);
        ExtractWords(QStringView(text).first(end), Words, false);
        if (Progress)
            Progress->setValue(++value);
        QCoreApplication::processEvents();
    }
    ExtractWords(QString(carry + decoder.finish()), Words, false);
}

void TFullTextRetrieval::readInternalDocumentWords(FtiWordList& Words) {
    const VxField* rtf = m_owner.GetDocRtfField(m_owner.CurrentDocID());
    if (!rtf)
        return;
    const QVariant value = rtf->Value();
    const QByteArray data =
        value.typeId() == QMetaType::QByteArray ? value.toByteArray() : value.toString().toUtf8();
    if (!data.isEmpty())
        ExtractWords(rtfToPlainText(data), Words, false);
}

void TFullTextRetrieval::ReadFtiCacheFile(const QString& FileName, FtiWordList& Words) {
    const QString cacheFile = toNativePath(GetFtiCacheFileName(FileName));
    QFile file(cacheFile);
    QString text;
    if (file.open(QIODevice::ReadOnly)) {
        text = decodeLegacyText(file.readAll()).text;
        file.close();
    }
    if (config()->DeleteVxftiFile && file.exists() && !file.remove())
        WriteErrorLog(cacheFile + QStringLiteral(" konnte nicht gelöscht werden"));
    if (text.isEmpty())
        return;
    // The cache's words come first; other programs write caches too, so its
    // words go through the same rules as every other word.
    FtiWordList merged;
    ExtractWords(text, merged, false);
    for (const QString& word : Words.words())
        merged.add(word);
    Words = merged;
}
