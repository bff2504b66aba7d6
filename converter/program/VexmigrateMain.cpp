#include "converter/program/VexmigrateMain.h"

#include "converter/conversion/Version5Conversion.h"
#include "foundation/files/PathParts.h"
#include "foundation/program/BusyCursor.h"
#include "foundation/program/ProgramContext.h"
#include "platform/core/IniFile.h"
#include "platform/core/UserInterface.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QScopeGuard>
#include <QTimer>

#include <cstdio>

namespace {

// The registry root of local.ini [Options] RegistryPath in the program's
// folder; the built-in one without that file.
QString localRegistryPath() {
    const QString builtIn = QString::fromLatin1(DefaultRegistryPath);
    const QString file = program().ProgramDir + QStringLiteral("local.ini");
    if (!QFileInfo::exists(file))
        return builtIn;
    return IniFile(file).readString(QStringLiteral("Options"), QStringLiteral("RegistryPath"),
                                    builtIn);
}

void saveLog(const QString& FileName, const QString& Text) {
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(Text.toUtf8());
    if (!Text.isEmpty())
        file.write("\n");
    file.commit();
}

} // namespace

TFormVexmigrateMain::TFormVexmigrateMain(const QStringList& Arguments, QWidget* Parent)
    // A small window with only the close button; a plain window (not a tool
    // window), so that closing it ends the program.
    : QWidget(Parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint)
    , m_labelSrc(new QLabel(this))
    , m_labelDst(new QLabel(this))
    , m_progressBar(new QProgressBar(this))
    , m_labelInfo(new QLabel(this))
    , m_memoLog(new QPlainTextEdit(this))
    , m_labelSummary(new QLabel(this))
    , m_btnClose(new QPushButton(QStringLiteral("Schließen"), this))
    , m_arguments(Arguments) {
    setObjectName(QStringLiteral("FormVexmigrateMain"));
    setWindowTitle(QStringLiteral("Vexaro Konverter für V 5.0 Paradox-Archive"));
    setFixedSize(550, 313);
    m_labelSrc->setObjectName(QStringLiteral("LabelSrc"));
    m_labelSrc->setGeometry(19, 13, 513, 15);
    m_labelDst->setObjectName(QStringLiteral("LabelDst"));
    m_labelDst->setGeometry(19, 38, 519, 15);
    m_progressBar->setObjectName(QStringLiteral("ProgressBar"));
    m_progressBar->setGeometry(19, 64, 519, 13);
    m_progressBar->setRange(0, 0);
    m_progressBar->setTextVisible(false);
    m_labelInfo->setObjectName(QStringLiteral("LabelInfo"));
    m_labelInfo->setGeometry(19, 90, 519, 15);
    m_memoLog->setObjectName(QStringLiteral("MemoLog"));
    m_memoLog->setGeometry(19, 128, 519, 118);
    m_memoLog->setReadOnly(true);
    m_labelSummary->setObjectName(QStringLiteral("LabelSummary"));
    m_labelSummary->setGeometry(19, 252, 425, 52);
    m_labelSummary->setWordWrap(true);
    m_labelSummary->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_btnClose->setObjectName(QStringLiteral("BtnClose"));
    m_btnClose->setGeometry(458, 280, 80, 24);
    m_btnClose->hide();
    connect(m_btnClose, &QPushButton::clicked, this, &QWidget::close);
}

QString TFormVexmigrateMain::UsageText() {
    return QStringLiteral("Aufruf: vexmigrate <Ordner des Version-5-Archivs> <neue Archivdatei>\n"
                          "Übernimmt die Daten eines Archivs der Version 5 in das neue Archiv, "
                          "das Vexaro dafür angelegt hat.\n");
}

QString TFormVexmigrateMain::LogFileName(const QString& ArchiveFile) {
    return pathWithoutExtension(ArchiveFile) + QStringLiteral(".log");
}

void TFormVexmigrateMain::showEvent(QShowEvent* Event) {
    QWidget::showEvent(Event);
    // Queued, so that the window is on screen before any work begins.
    if (m_runFlag)
        QTimer::singleShot(0, this, &TFormVexmigrateMain::appStart);
}

void TFormVexmigrateMain::appStart() {
    if (m_runFlag)
        Run();
    // The summary stays until the user has read it.
    if (CloseAtEnd || m_exitCode == ecNotStarted)
        close();
}

void TFormVexmigrateMain::showSummary(int Tables, int Records, int Documents, int Warnings) {
    m_labelSummary->setText(
        (m_exitCode == ecConverted ? QStringLiteral("Konvertierung abgeschlossen. ")
                                   : QStringLiteral("Konvertierung abgebrochen. ")) +
        QStringLiteral("Tabellen: %1, Datensätze: %2, davon Dokumente: %3, Warnungen: %4.\n"
                       "Protokoll: %5")
            .arg(Tables)
            .arg(Records)
            .arg(Documents)
            .arg(Warnings)
            .arg(QFileInfo(LogFileName(m_archiveFile)).fileName()));
    m_btnClose->show();
    m_btnClose->setFocus();
}

// A call the program does not know: how it is called goes to the error
// output too, for whoever started it from a terminal.
int TFormVexmigrateMain::refuseArguments() {
    std::fputs(UsageText().toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    MessageDlg(QStringLiteral("Dieses Programm wird vom Vexaro für die Datenübernahme aus "
                              "Version 5.0 verwendet. Eine andere Verwendung ist nicht "
                              "vorgesehen. Das Programm wird jetzt beendet."),
               mtInformation, mbOK);
    return m_exitCode;
}

void TFormVexmigrateMain::Log(const QString& Text) {
    m_labelInfo->setText(Text);
    m_memoLog->appendPlainText(Text);
}

void TFormVexmigrateMain::setElidedPath(QLabel& Label, const QString& Path) {
    Label.setText(Label.fontMetrics().elidedText(Path, Qt::ElideMiddle, Label.width()));
    Label.setToolTip(Path);
}

void TFormVexmigrateMain::InitGlobals() {
    ProgramContext& context = program();
    context.SetProgramNames(QStringLiteral("Vexaro"), QStringLiteral("Pro"));
    context.SetRegistryPath(localRegistryPath());
    context.ProgramTempPath = DefaultProgramTempPath();
    ProgramTempFolder();
    context.IsWinNT = true;
}

int TFormVexmigrateMain::Run() {
    m_runFlag = false;
    m_exitCode = ecNotStarted;
    // The main program passes two paths; an option ("--help") is no path.
    if (m_arguments.size() < 2 || m_arguments.at(0).startsWith(u'-') ||
        m_arguments.at(1).startsWith(u'-'))
        return refuseArguments();
    m_folder = m_arguments.at(0);
    if (!m_folder.endsWith(u'/'))
        m_folder += u'/';
    m_archiveFile = m_arguments.at(1);
    if (!QFileInfo(m_folder).isDir()) {
        MessageDlg(QStringLiteral("Das Quellverzeichnis \"%1\" ist nicht vorhanden.").arg(m_folder),
                   mtError, mbOK);
        return m_exitCode;
    }
    if (!QFileInfo(m_archiveFile).isFile()) {
        MessageDlg(
            QStringLiteral("Die Zieldatenbank \"%1\" ist nicht vorhanden.").arg(m_archiveFile),
            mtError, mbOK);
        return m_exitCode;
    }
    setElidedPath(*m_labelSrc, m_folder);
    setElidedPath(*m_labelDst, m_archiveFile);

    InitGlobals();
    program().RecreateConfiguration();
    m_exitCode = ecFailed;
    {
        BusyCursor busy;
        const auto saveTheLog =
            qScopeGuard([this] { saveLog(LogFileName(m_archiveFile), m_memoLog->toPlainText()); });
        QCoreApplication::processEvents();
        Version5Conversion conversion(m_folder, m_archiveFile);
        conversion.OnLog = [this](const QString& text) { Log(text); };
        conversion.OnProgressMaximum = [this](int maximum) {
            m_progressBar->setRange(0, maximum);
            m_progressBar->setValue(0);
        };
        conversion.OnProgressStep = [this](int count) {
            m_progressBar->setValue(qMin(m_progressBar->value() + count, m_progressBar->maximum()));
        };
        conversion.OnProcessEvents = [] { QCoreApplication::processEvents(); };
        if (conversion.Convert())
            m_exitCode = ecConverted;
        const Version5Conversion::Totals& totals = conversion.Written();
        showSummary(totals.Tables, totals.Records, totals.Documents, totals.Warnings);
    }
    return m_exitCode;
}
