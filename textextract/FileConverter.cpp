#include "textextract/FileConverter.h"

#include "foundation/files/PathParts.h"
#include "foundation/files/TextFiles.h"
#include "foundation/files/UniqueNames.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "foundation/web/HtmlText.h"
#include "foundation/web/RtfText.h"
#include "foundation/web/WebAddresses.h"
#include "platform/core/LegacyText.h"
#include "platform/core/UserInterface.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <optional>

namespace {

// The extensions of the kinds converted besides HTML, each followed by ".".
const QString ConvertibleExtensions = QStringLiteral(".rtf.");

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

} // namespace

TFileConverter::TFileConverter(const QString& FileName, ProgressReporter* ProgressForm)
    : m_fileName(FileName)
    , m_progressForm(ProgressForm) {}

bool TFileConverter::CanConvert() const {
    const QString ext = lowerExtension(m_fileName);
    if (!ext.isEmpty() && ConvertibleExtensions.contains(ext + u'.'))
        return true;
    return IsHtmlFile(m_fileName);
}

bool TFileConverter::CreateTextFile() {
    if (!CanConvert())
        return false;
    MakeTextFileName();
    if (m_progressForm) {
        m_progressForm->setText(QStringLiteral("Volltextindex: Erstelle temporäre Textdatei..."));
        StepProgress();
    }
    // One row per kind of document, each with its converter method; CanConvert
    // names the same kinds.
    bool converted = false;
    if (IsHtmlFile(m_fileName))
        converted = ConvertHtml();
    else if (lowerExtension(m_fileName) == u".rtf")
        converted = ConvertByWord();
    if (!converted) {
        WriteErrorLogFmt(u"%s konnte zur Indexierung nicht in Textdatei konvertiert werden",
                         {m_fileName});
        return false;
    }
    return true;
}

void TFileConverter::MakeTextFileName() {
    if (!m_textFileName.isEmpty())
        return;
    QString folder = program().ProgramTempPath;
    // Before start-up has made the program's own folder (tools, tests) the
    // system's temporary folder serves.
    if (folder.isEmpty())
        folder = QDir::tempPath() + u'/';
    QString name = folder + u'~' + pathWithoutExtension(fileNamePart(nativeFormOf(m_fileName))) +
                   QStringLiteral(".tmp");
    MakeUniqueFileName(name);
    m_textFileName = name;
}

void TFileConverter::StepProgress() {
    if (!m_progressForm)
        return;
    m_progressForm->setValue(++m_progressValue);
    if (onGuiThread())
        QCoreApplication::processEvents();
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
    return QFileInfo::exists(m_textFileName);
}

bool TFileConverter::ConvertByWord() {
    const auto settings = program().Configuration();
    if (settings && !settings->OleToTxt)
        return false;
    const std::optional<QByteArray> bytes = readWholeFile(m_fileName);
    if (!bytes)
        return false;
    const QString text = rtfToPlainText(*bytes);
    StepProgress();
    if (!SaveText(text))
        return false;
    StepProgress();
    return QFileInfo::exists(m_textFileName);
}

// The index decodes every text file as UTF-8. The error log gets the
// document's name from CreateTextFile; the reason goes to the debug output.
bool TFileConverter::SaveText(const QString& text) {
    try {
        SaveTextToFile(text, m_textFileName, true);
        return true;
    } catch (const ETextFileError& error) {
        qWarning("TFileConverter::SaveText: %s", qUtf8Printable(error.message()));
        return false;
    }
}
