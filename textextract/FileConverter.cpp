#include "textextract/FileConverter.h"

#include "foundation/files/PathParts.h"
#include "foundation/files/TextFiles.h"
#include "foundation/files/UniqueNames.h"
#include "foundation/files/Unzip.h"
#include "foundation/program/AppExec.h"
#include "foundation/program/BusyCursor.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "foundation/web/HtmlText.h"
#include "foundation/web/RtfText.h"
#include "foundation/web/WebAddresses.h"
#include "platform/core/LegacyText.h"
#include "platform/core/UserInterface.h"
#include "textextract/ConversionTools.h"
#include "textextract/ExcelWorkbookText.h"
#include "textextract/ImgEXIF.h"
#include "textextract/MSWord.h"
#include "textextract/MsgFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <optional>

namespace {

// The extensions of the kinds converted besides HTML and JPEG, each followed
// by ".", so that ".do" or ".x" never match.
const QString ConvertibleExtensions = QStringLiteral(".pdf.doc.rtf.xls.msg.dwg.sxc.sxd.sxi.sxw.");

// "content.xml" of a zipped document is read into memory; more than this is
// no document of ours but a bomb.
constexpr qint64 MaxContentXmlSize = 64 * 1024 * 1024;

QString lowerExtension(const QString& fileName) {
    return extensionOfPath(fileName).toLower();
}

std::optional<QByteArray> readWholeFile(const QString& fileName) {
    QFile file(nativeFormOf(fileName));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

bool onGuiThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void processPendingEvents() {
    if (onGuiThread())
        QCoreApplication::processEvents();
}

// Both settings default to what the program starts with when no settings
// object is there (tools, tests).
bool oleToTxt() {
    const auto settings = program().Configuration();
    return !settings || settings->OleToTxt;
}

bool v7Active() {
    const auto settings = program().Configuration();
    return settings && settings->V7Active;
}

bool isJpegConvertible(const QString& fileName) {
    return v7Active() && IsJpegFile(fileName);
}

// The text of a file the office suite wrote: UTF-8, with or without BOM.
QString officeText(const QStringList& files) {
    QString text;
    for (const QString& file : files) {
        QString part;
        if (ReadFileToString(file, part))
            text += part + QStringLiteral("\r\n");
    }
    return text;
}

// The zipped documents' umlauts and sharp s as the index spells them in any
// text, capitals in lower case (words are compared without case); every other
// character stays.
QString foldZippedDocumentUmlauts(QString text) {
    static const std::pair<QChar, const char*> Folds[] = {
        {u'ä', "ae"}, {u'Ä', "ae"}, {u'ö', "oe"}, {u'Ö', "oe"},
        {u'ü', "ue"}, {u'Ü', "ue"}, {u'ß', "ss"},
    };
    for (const auto& [letter, spelling] : Folds)
        text.replace(letter, QLatin1String(spelling));
    return text;
}

} // namespace

TFileConverter::TFileConverter(const QString& FileName, ProgressReporter* ProgressForm)
    : m_fileName(FileName)
    , m_progressForm(ProgressForm) {}

bool TFileConverter::CanConvert() const {
    const QString ext = lowerExtension(m_fileName);
    if (!ext.isEmpty() && ConvertibleExtensions.contains(ext + u'.'))
        return true;
    return IsHtmlFile(m_fileName) || isJpegConvertible(m_fileName);
}

bool TFileConverter::CreateTextFile() {
    if (!CanConvert())
        return false;
    MakeTextFileName();
    if (m_progressForm) {
        m_progressForm->setText(QStringLiteral("Volltextindex: Erstelle temporäre Textdatei..."));
        StepProgress();
    }
    bool converted = false;
    try {
        converted = m_textFileCreated && convertByKind();
    } catch (...) {
        if (m_textFileCreated)
            QFile::remove(m_textFileName);
        throw;
    }
    if (!converted) {
        // Half a text or an empty reserved file would be read as the document.
        if (m_textFileCreated)
            QFile::remove(m_textFileName);
        WriteErrorLogFmt(u"%s konnte zur Indexierung nicht in Textdatei konvertiert werden",
                         {m_fileName});
        return false;
    }
    return true;
}

// The first matching row decides; a row's fallback runs when its converter
// gives no text.
bool TFileConverter::convertByKind() {
    const QString ext = lowerExtension(m_fileName);
    if (ext == u".pdf")
        return ConvertPdf();
    if (IsHtmlFile(m_fileName))
        return ConvertHtml();
    if (ext == u".doc")
        return ConvertDoc() || ConvertByWord();
    if (ext == u".rtf")
        return ConvertByWord();
    if (ext == u".xls")
        return ConvertXls() || ConvertByExcel();
    if (ext == u".msg")
        return ConvertMsg();
    if (ext == u".sxc" || ext == u".sxd" || ext == u".sxi" || ext == u".sxw")
        return ConvertSxFile();
    if (ext == u".dwg")
        return ConvertDwg();
    if (isJpegConvertible(m_fileName))
        return ConvertJpeg();
    return false;
}

void TFileConverter::MakeTextFileName() {
    if (!m_textFileName.isEmpty())
        return;
    const QString folder = ProgramTempFolder();
    const QString wanted = (folder.isEmpty() ? program().ProgramTempPath : folder) + u'~' +
                           pathWithoutExtension(fileNamePart(nativeFormOf(m_fileName))) +
                           QStringLiteral(".tmp");
    if (!folder.isEmpty()) {
        const QString created = CreateUniqueFile(wanted);
        if (!created.isEmpty()) {
            m_textFileName = created;
            m_textFileCreated = true;
            return;
        }
    }
    // The folder cannot be made private or the file cannot be made there:
    // the name is kept for the log, and nothing is written.
    m_textFileName = wanted;
    MakeUniqueFileName(m_textFileName);
    qWarning("TFileConverter::MakeTextFileName: %s cannot be created", qUtf8Printable(wanted));
}

void TFileConverter::StepProgress() {
    if (!m_progressForm)
        return;
    m_progressForm->setValue(++m_progressValue);
    processPendingEvents();
}

bool TFileConverter::ConvertPdf() {
    const QString name = QStringLiteral("pdftotext");
    if (!m_textFileCreated)
        return false; // only the file made in the private folder is written
    const QString tool = findConversionTool(name);
    if (tool.isEmpty()) {
        WriteErrorLogFmt(u"Die Datei \"%s\" wurde nicht gefunden.",
                         {QVariant(program().ProgramDir + name)});
        return false;
    }
    // Absolute names: a document name that begins with "-" is no option.
    const QStringList arguments{QStringLiteral("-eol"),
                                QStringLiteral("dos"),
                                QStringLiteral("-enc"),
                                QStringLiteral("UTF-8"),
                                QFileInfo(m_fileName).absoluteFilePath(),
                                QFileInfo(m_textFileName).absoluteFilePath()};
    const ToolRunResult run = runConversionTool(tool, arguments, QFileInfo(tool).absolutePath());
    if (run.outcome == ToolRunOutcome::NotStarted)
        throw EAppExecWinExec(
            QStringLiteral("%1 konnte nicht gestartet werden: %2").arg(tool, run.errorText));
    if (run.outcome == ToolRunOutcome::TimedOut)
        qWarning("TFileConverter::ConvertPdf: %s ran out of time on %s", qUtf8Printable(tool),
                 qUtf8Printable(m_fileName));
    return run.succeeded() && QFileInfo::exists(m_textFileName);
}

bool TFileConverter::ConvertHtml() {
    const std::optional<QByteArray> bytes = readWholeFile(m_fileName);
    if (!bytes)
        return false;
    const QString html = decodeLegacyText(*bytes).text;
    StepProgress();
    const QString text = HtmlToText(html, true);
    StepProgress();
    if (!SaveText(text))
        return false;
    StepProgress();
    return true;
}

bool TFileConverter::ConvertDoc() {
    QString text;
    try {
        TMSWordDocument document;
        document.SetFileName(m_fileName);
        // Real pieces with known widths, kept as Unicode: the text file is
        // UTF-8, so no script is lost to the code page of the language.
        document.SetParseHistory(true);
        document.SetKeepUnicode(true);
        document.Execute();
        StepProgress();
        text = document.MainText().UnicodeText();
    } catch (const Exception& error) {
        // The word processor's export is the fallback; the reason is kept for
        // whoever looks into a failed document.
        qWarning("TFileConverter::ConvertDoc: %s", qUtf8Printable(error.message()));
        return false;
    }
    StepProgress();
    if (!SaveText(text))
        return false;
    StepProgress();
    return true;
}

bool TFileConverter::ConvertByWord() {
    if (!oleToTxt())
        return false;
    const std::optional<QByteArray> bytes = readWholeFile(m_fileName);
    if (!bytes)
        return false;
    StepProgress();
    QString text;
    if (bytes->startsWith("{\\rtf")) {
        text = rtfToPlainText(*bytes);
    } else {
        OfficeConversion office;
        const QStringList files =
            office.convert(m_fileName, QStringLiteral("txt:Text (encoded):UTF8"));
        if (files.isEmpty())
            return false;
        text = officeText(files);
    }
    StepProgress();
    if (!SaveText(text))
        return false;
    StepProgress();
    return true;
}

// Our workbook reader stands in for the spreadsheet driver; it needs no
// office suite, so OleToTxt does not switch it off.
bool TFileConverter::ConvertXls() {
    StepProgress();
    QStringList lines;
    try {
        lines = WorkbookTextLines(m_fileName);
    } catch (const EWorkbookError& error) {
        // The spreadsheet program's export is the fallback.
        qWarning("TFileConverter::ConvertXls: %s", qUtf8Printable(error.message()));
        return false;
    }
    StepProgress();
    if (!SaveText(lines.join(QStringLiteral("\r\n"))))
        return false;
    StepProgress();
    return true;
}

bool TFileConverter::ConvertByExcel() {
    if (!oleToTxt())
        return false;
    StepProgress();
    // Every sheet into a file of its own ("<name>-<sheet>.csv"), UTF-8,
    // separated by commas.
    OfficeConversion office;
    const QStringList files = office.convert(
        m_fileName,
        QStringLiteral(
            "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1"));
    if (files.isEmpty())
        return false;
    StepProgress();
    if (!SaveText(officeText(files)))
        return false;
    StepProgress();
    return true;
}

bool TFileConverter::ConvertMsg() {
    struct Finish {
        TFileConverter& converter;
        ~Finish() {
            if (converter.m_progressForm) {
                converter.m_progressValue += 3;
                converter.m_progressForm->setValue(converter.m_progressValue);
            }
            processPendingEvents();
        }
    } finish{*this};
    const BusyCursor busy; // goes before the steps above
    QString body, headers, date, subject, from, to;
    int attachCount = 0;
    ReadMsgFile(m_fileName, body, headers, attachCount, date, subject, from, to);
    return SaveText(headers + QStringLiteral("\r\n\r\n") + body);
}

bool TFileConverter::ConvertSxFile() {
    const ZipEntryData content =
        ReadZipEntry(m_fileName, QStringLiteral("content.xml"), MaxContentXmlSize);
    QString text;
    switch (content.status) {
    case ZipEntryStatus::Read:
        // The XML is UTF-8 by definition; its markup goes as HTML's does.
        text = foldZippedDocumentUmlauts(HtmlToText(QString::fromUtf8(content.data), true));
        break;
    case ZipEntryStatus::NoEntry:
        break; // an archive without content has no text: an empty text file
    case ZipEntryStatus::NoArchive:
        throw EFileConverterError(
            QStringLiteral("\"%1\" ist kein gültiges Zip-Archiv.").arg(m_fileName));
    case ZipEntryStatus::TooLarge:
    case ZipEntryStatus::Damaged:
        throw EFileConverterError(
            QStringLiteral("\"content.xml\" in \"%1\" konnte nicht entpackt werden.")
                .arg(m_fileName));
    }
    return SaveText(text);
}

// No drawing program can be driven here: a drawing never gives text, and its
// own bytes are indexed instead.
bool TFileConverter::ConvertDwg() {
    return false;
}

bool TFileConverter::ConvertJpeg() {
    const QString words = ImgExtractMetaWords(m_fileName);
    if (words.isEmpty())
        return false;
    return SaveText(words);
}

// The index decodes every text file as UTF-8. The error log gets the
// document's name from CreateTextFile; the reason goes to the debug output.
bool TFileConverter::SaveText(const QString& text) {
    if (!m_textFileCreated)
        return false; // only the file made in the private folder is written
    try {
        SaveTextToFile(text, m_textFileName, true);
        return true;
    } catch (const ETextFileError& error) {
        qWarning("TFileConverter::SaveText: %s", qUtf8Printable(error.message()));
        return false;
    }
}
