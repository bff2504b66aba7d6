/*
 * Asks whether records, and on request their files, are to be deleted, and returns the answer
 * without deleting anything itself. Both entry points fill the public document members and then
 * run one shared modal step, which brings the two boxes into agreement, rebuilds the text and
 * shows the window. Each toggle of a box rebuilds the text too, so question, file line and warning
 * picture follow the boxes while the window is open.
 */
#include "entry/dialogs/DeleteFileDlg.h"

#include "entry/dialogs/DialogButtons.h"
#include "foundation/widgets/FormSettings.h"
#include "foundation/widgets/HelpTopics.h"
#include "platform/core/Exception.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The label keeps one width so that the elided file line is stable.
constexpr int DeleteDlgLabelWidth = 360;

} // namespace

TFormDeleteFileDlg::TFormDeleteFileDlg(QWidget* Parent)
    : QDialog(Parent) {
    setObjectName(QStringLiteral("FormDeleteFileDlg"));
    setWindowTitle(QStringLiteral("Bestätigen"));

    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("LabelText"));
    m_text->setWordWrap(true);
    m_text->setFixedWidth(DeleteDlgLabelWidth);
    m_warning = new QLabel(this);
    m_warning->setObjectName(QStringLiteral("ImageWarning"));
    m_warning->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    m_warning->setToolTip(QStringLiteral("Datei(en) werden gelöscht!"));
    m_warning->setVisible(false);

    m_delFiles = new QCheckBox(QStringLiteral("&Datei(en) löschen"), this);
    m_delFiles->setObjectName(QStringLiteral("CBDelFiles"));
    m_delFiles->setToolTip(QStringLiteral("Auch die Dateien vom Datenträger löschen"));
    m_delConfirm = new QCheckBox(QStringLiteral("Dateien &einzeln bestätigen"), this);
    m_delConfirm->setObjectName(QStringLiteral("CBDelConfirm"));
    m_delConfirm->setToolTip(QStringLiteral("Löschen jeder Datei bestätigen"));
    m_delConfirm->setEnabled(false);
    // Single confirmation has a meaning only while files are to be deleted, so that box is enabled
    // with this one; its tick is kept while it is disabled. SetLabel needs a DocCount of at least
    // 1, so the boxes may be toggled only after a count is set.
    connect(m_delFiles, &QCheckBox::toggled, this, [this](bool Ticked) {
        m_delConfirm->setEnabled(Ticked);
        SetLabel();
    });
    connect(m_delConfirm, &QCheckBox::toggled, this, [this] { SetLabel(); });

    QPushButton* yes = makeDialogButton(this, "BtnYes", QStringLiteral("&Ja"),
                                        QStringLiteral("Dokumente löschen"));
    QPushButton* no = makeDialogButton(this, "BtnNo", QStringLiteral("&Nein"),
                                       QStringLiteral("Dokumente nicht löschen"));
    // makeDialogButton turns autoDefault off, so No stays the default even while another button
    // has the focus.
    no->setDefault(true);
    QPushButton* help = makeDialogButton(this, "BtnHelp", QStringLiteral("&Hilfe"), QString());
    connect(yes, &QPushButton::clicked, this, [this] { done(mrYes); });
    connect(no, &QPushButton::clicked, this, [this] { done(mrNo); });
    connect(help, &QPushButton::clicked, this, [] { ShowHelpTopicOrTell(1050); });

    auto* message = new QHBoxLayout;
    message->addWidget(m_warning, 0, Qt::AlignTop);
    message->addWidget(m_text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(yes);
    buttons->addWidget(no);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(message);
    layout->addWidget(m_delFiles);
    layout->addWidget(m_delConfirm);
    layout->addLayout(buttons);
    // The question grows by a line with the file line and the warning: the
    // window follows its contents, or the text was cut at top and bottom.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    LoadFormSettings(this);
}

TFormDeleteFileDlg::~TFormDeleteFileDlg() {
    SaveFormSettings(this);
}

// Question is not touched here: once set, it stays in force for later single records until the
// caller clears it.
TModalResult TFormDeleteFileDlg::ExecuteOne(const QString& Name, const QString& FileName) {
    DocName = Name;
    DocFileName = FileName;
    DocCount = 1;
    return execute();
}

// Name and file of an earlier single question are cleared so that they cannot show up in this one.
// A Count below 1 raises from SetLabel before the window opens.
TModalResult TFormDeleteFileDlg::ExecuteMany(int Count) {
    DocName.clear();
    DocFileName.clear();
    DocCount = Count;
    return execute();
}

// Anything but "&Ja" answers No: the close box, Escape, an error.
TModalResult TFormDeleteFileDlg::execute() {
    // The guard runs on every way out, also when SetLabel raises, so the caller's disabling of the
    // box lasts for one question only.
    const auto reenable = qScopeGuard([this] { m_delFiles->setEnabled(true); });
    // The disabled box may still carry the tick of the previous question, which the caller would
    // otherwise read as a wish to delete files.
    if (!m_delFiles->isEnabled())
        m_delFiles->setChecked(false);
    // toggled is emitted only on a change, so box and text are set explicitly: the ticks may be
    // the same while the document is new.
    m_delConfirm->setEnabled(m_delFiles->isChecked());
    SetLabel();
    setResult(mrNo);
    return userInterface().execDialog(*this) == mrYes ? mrYes : mrNo;
}

void TFormDeleteFileDlg::SetLabel() {
    if (DocCount < 1)
        throw Exception(QStringLiteral("Interner Fehler (TFormDeleteFileDlg.SetLabel)"));
    QString text = questionText();
    const QString file = fileLine();
    if (!file.isEmpty())
        text += u'\n' + file;
    m_text->setText(text);
    // The picture marks the one combination in which files are to go without being confirmed one
    // by one.
    m_warning->setVisible(m_delFiles->isChecked() && !m_delConfirm->isChecked());
}

QString TFormDeleteFileDlg::questionText() const {
    const bool files = m_delFiles->isChecked();
    if (DocCount > 1) {
        return files ? QStringLiteral("Sollen die %1 markierten Dokumente gelöscht werden?")
                           .arg(DocCount)
                     : QStringLiteral("Sollen die %1 markierten Datensätze aus der Datenbank "
                                      "entfernt werden?")
                           .arg(DocCount);
    }
    // Tested after the plural case, so Question has no effect for several records. It replaces
    // both wordings below; whether files go too is then shown only by the file line and the
    // picture.
    if (!Question.isEmpty())
        return Question;
    return files
               ? QStringLiteral("Soll das markierte Dokument \"%1\" gelöscht werden?").arg(DocName)
               : QStringLiteral("Soll der markierte Datensatz \"%1\" aus der Datenbank "
                                "entfernt werden?")
                     .arg(DocName);
}

// A single record's existing file, shortened in the middle to the label.
QString TFormDeleteFileDlg::fileLine() const {
    if (DocCount != 1 || !m_delFiles->isChecked() || DocFileName.isEmpty() ||
        !QFileInfo::exists(DocFileName))
        return {};
    return QFontMetrics(m_text->font())
        .elidedText(DocFileName, Qt::ElideMiddle, DeleteDlgLabelWidth);
}
