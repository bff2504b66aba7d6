/*
 * Builds a modal about box and wires its buttons and links. The constructor makes the widgets and
 * lays them out, loads the form settings and only then fills in names, versions, addresses and the
 * contact button, so these texts stand whatever the settings restored. The click handlers use the
 * values kept at construction: the two addresses, the contact file's path and the arguments handed
 * on to the system information. The destructor saves the form settings again.
 */
#include "mainwindow/info/AboutForm.h"

#include "foundation/files/TextFiles.h"
#include "foundation/program/MakerAddresses.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/ProgramStart.h"
#include "foundation/shell/ShellTypes.h"
#include "foundation/widgets/FormSettings.h"
#include "foundation/widgets/InfoForm.h"
#include "mainwindow/info/FormVxSysInfo.h"
#include "platform/core/UserInterface.h"
#include "platform/data/FieldValue.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// A label that acts on a click, as a link would.
QLabel* clickableLabel(QWidget* parent, const char* name, const std::function<void()>& onClick) {
    // Only a link inside the label's text reacts, because linkActivated is the one signal
    // connected; a plain text set here would ignore clicks. Callers therefore pass their text
    // through linkText. With parent as the context object the connection ends when the form goes,
    // so a callback that captures the form cannot outlive it.
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setCursor(Qt::PointingHandCursor);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    QObject::connect(label, &QLabel::linkActivated, parent, [onClick] { onClick(); });
    return label;
}

// The "#" is only there to make the text a link: the click handlers take the target from the
// form's fields, not from the href. Escaping keeps characters of the text from being read as
// markup, so "A & B" becomes "A &amp; B" in the source and shows as written.
QString linkText(const QString& text) {
    return QStringLiteral("<a href=\"#\">%1</a>").arg(text.toHtmlEscaped());
}

} // namespace

// The form lives on the stack, so its destructor, and with it the saving of the settings, runs as
// soon as execDialog returns.
void ShowAboutBox(TDModul& DataModule, const QStringList& Arguments, QWidget* Parent) {
    TAboutForm form(DataModule, Arguments, Parent);
    userInterface().execDialog(form);
}

// Fills in the maker's addresses and leaves all the work to the constructor below; a caller with
// other addresses, or empty ones, uses that one directly.
TAboutForm::TAboutForm(TDModul& DataModule, const QStringList& Arguments, QWidget* Parent)
    : TAboutForm(DataModule, Arguments, Parent, MakerAddresses.HomePage.toString(),
                 MakerAddresses.SupportMail.toString()) {}

TAboutForm::TAboutForm(TDModul& DataModule, const QStringList& Arguments, QWidget* Parent,
                       const QString& HomePage, const QString& SupportMail)
    : QDialog(Parent)
    , m_dm(DataModule)
    , m_arguments(Arguments)
    , m_homePage(HomePage)
    , m_supportMail(SupportMail) {
    setObjectName(QStringLiteral("AboutForm"));

    LabelShortName = new QLabel(this);
    LabelShortName->setObjectName(QStringLiteral("LabelShortName"));
    // A copy of the label's font at twice its size, 9 points becoming 18. The suffix label gets
    // the same font.
    QFont nameFont = LabelShortName->font();
    nameFont.setPointSize(nameFont.pointSize() * 2);
    nameFont.setBold(true);
    LabelShortName->setFont(nameFont);
    LabelNameSuffix = new QLabel(this);
    LabelNameSuffix->setObjectName(QStringLiteral("LabelNameSuffix"));
    LabelNameSuffix->setFont(nameFont);
    LabelVersion = new QLabel(this);
    LabelVersion->setObjectName(QStringLiteral("LabelVersion"));
    LabelFileVersion = new QLabel(this);
    LabelFileVersion->setObjectName(QStringLiteral("LabelFileVersion"));
    WwwLabel = clickableLabel(this, "WwwLabel", [this] { WwwLabelClick(); });
    MailLabel = clickableLabel(this, "MailLabel", [this] { MailLabelClick(); });
    ImageIcon = new QLabel(this);
    ImageIcon->setObjectName(QStringLiteral("ImageIcon"));
    OkBtn = new QPushButton(QStringLiteral("&OK"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    BtnContact = new QPushButton(QStringLiteral("&Kontakt"), this);
    BtnContact->setObjectName(QStringLiteral("BtnContact"));
    SysInfoBtn = new QPushButton(QStringLiteral("&Information"), this);
    SysInfoBtn->setObjectName(QStringLiteral("SysInfoBtn"));
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnContact, &QPushButton::clicked, this, &TAboutForm::BtnContactClick);
    connect(SysInfoBtn, &QPushButton::clicked, this, &TAboutForm::SysInfoBtnClick);

    auto* names = new QHBoxLayout;
    // No gap between name and suffix, so that the two labels read as one word; the version follows
    // after 8 pixels.
    names->setSpacing(0);
    names->addWidget(LabelShortName);
    names->addWidget(LabelNameSuffix);
    names->addSpacing(8);
    names->addWidget(LabelVersion, 0, Qt::AlignBottom);
    names->addStretch(1);
    auto* texts = new QVBoxLayout;
    texts->addLayout(names);
    texts->addWidget(LabelFileVersion);
    texts->addSpacing(8);
    texts->addWidget(WwwLabel);
    texts->addWidget(MailLabel);
    texts->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addWidget(ImageIcon, 0, Qt::AlignTop);
    top->addLayout(texts, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(SysInfoBtn);
    buttons->addWidget(BtnContact);
    buttons->addStretch(1);
    buttons->addWidget(OkBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);

    LoadFormSettings(this);

    const QString programFile = QCoreApplication::applicationFilePath();
    LabelFileVersion->setText(QStringLiteral("Version: ") + program().ProgramVersion);
    // The tooltip shows when the program file was last modified, not a date stored in the program.
    LabelFileVersion->setToolTip(displayDateTimeText(QFileInfo(programFile).lastModified()));
    const QString shortVersion = GetFileVersionText(programFile, false);
    LabelVersion->setText(shortVersion);
    // Reads the text back from the other label, so that one must be filled first.
    LabelVersion->setToolTip(LabelFileVersion->text());
    WwwLabel->setText(linkText(QStringLiteral("Internet ") + m_homePage));
    WwwLabel->setVisible(!m_homePage.isEmpty());
    MailLabel->setText(linkText(QStringLiteral("EMail ") + m_supportMail));
    MailLabel->setVisible(!m_supportMail.isEmpty());
    setWindowTitle(QStringLiteral("Info über den ") + program().FullProgramName + QLatin1Char(' ') +
                   shortVersion);
    LabelShortName->setText(program().ProgramName);
    LabelNameSuffix->setText(program().ProgramNameSuffix);
    // Searched once, when the form is made: a contact file added while the box is open does not
    // bring up the button.
    m_contactFile = FindContactFile();
    BtnContact->setVisible(!m_contactFile.isEmpty());
    ImageIcon->setPixmap(QApplication::windowIcon().pixmap(48, 48));
}

// The body runs before QObject deletes the child widgets, so they still exist while the settings
// are saved.
TAboutForm::~TAboutForm() {
    SaveFormSettings(this);
}

// Lists the folder and compares each name without regard to case, so "Contact.TXT" is found on a
// case-sensitive file system too. Subfolders of that name are skipped by the filter. Without a
// configured program folder the folder of the executable is searched.
QString TAboutForm::FindContactFile() {
    const QDir folder(program().ProgramDir.isEmpty() ? QCoreApplication::applicationDirPath()
                                                     : program().ProgramDir);
    for (const QFileInfo& entry : folder.entryInfoList(QDir::Files)) {
        if (entry.fileName().compare(QLatin1String("contact.txt"), Qt::CaseInsensitive) == 0)
            return entry.filePath();
    }
    return {};
}

// The file whose existence showed the button is the one read.
void TAboutForm::BtnContactClick() {
    TInfoForm form(this);
    form.AskForSave = false;
    form.setWindowTitle(program().ProgramName + QStringLiteral(" Kontaktpartner"));
    QString text;
    ReadFileToString(m_contactFile, text);
    // The font is a copy, so it must be set on the memo again after the change. Everything is
    // filled in before execDialog, which returns only once the window is closed.
    QFont font = form.InfoMemo->font();
    font.setPointSize(10);
    form.InfoMemo->setFont(font);
    form.InfoMemo->setPlainText(text);
    userInterface().execDialog(form);
}

void TAboutForm::WwwLabelClick() {
    ShellExecuteFile(QStringLiteral("open"), m_homePage, QString(), 1, true);
}

// The subject is percent-encoded, since a blank or an "&" in the program name would break the
// mailto address: " Support-Anfrage" becomes "%20Support-Anfrage". The encoded bytes are plain
// ASCII, so fromLatin1 loses nothing.
void TAboutForm::MailLabelClick() {
    ShellExecuteFile(QStringLiteral("open"),
                     QStringLiteral("mailto:") + m_supportMail + QStringLiteral("?subject=") +
                         QString::fromLatin1(QUrl::toPercentEncoding(
                             program().FullProgramName + QStringLiteral(" Support-Anfrage"))),
                     QString(), 1, true);
}

void TAboutForm::SysInfoBtnClick() {
    ShowSystemInformation(m_dm, m_arguments, this);
}
