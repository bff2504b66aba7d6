/*
 * Shows one file conflict as a modal dialog and turns the selected radio button into a number.
 * ConfirmFile stores both names, shows them shortened and runs exec; the buttons end that loop
 * through the overridden done, which may refuse to close. After the dialog has closed,
 * selectedChoice reads the buttons, so the number depends on their state and not on the dialog
 * result. Once m_final is set, ConfirmFile answers from m_choice alone. SyncFileConfirmation wraps
 * this in a handler that builds a new form for each call.
 */
#include "archive/widgets/FormDBMatchConfirmFile.h"

#include "foundation/desktop/FileProperties.h"
#include "platform/core/UserInterface.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr int kCancelHelpContext = 5683;
constexpr int kAllHelpContext = 5682;

QPushButton* propertiesButton(QWidget* parent, const char* name) {
    auto* button = new QPushButton(QStringLiteral("Datei-Eigenschaften"), parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

QLineEdit* nameEdit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    return edit;
}

} // namespace

TFormDBMatchConfirmFile::TFormDBMatchConfirmFile(QWidget* parent)
    : QDialog(parent)
    , LabelQuestion(new QLabel(QStringLiteral("Welche Datei möchten Sie übernehmen?"), this))
    , RbMainFile(new QRadioButton(QStringLiteral("Datei der ge&öffneten Dokumentdatenbank:"), this))
    , RbSyncFile(new QRadioButton(QStringLiteral("Datei der &Synchrondatenbank:"), this))
    , RbNewerFile(new QRadioButton(QStringLiteral("Die &neuere Datei"), this))
    , RbNoCopy(new QRadioButton(QStringLiteral("Datei nich&t synchronisieren"), this))
    , EdMainFile(nameEdit(this, "EdMainFile"))
    , EdSyncFile(nameEdit(this, "EdSyncFile"))
    , BtnMainProperties(propertiesButton(this, "BtnMainProperties"))
    , BtnSyncProperties(propertiesButton(this, "BtnSyncProperties"))
    , BtnOk(new QPushButton(QStringLiteral("&OK"), this))
    , BtnCancel(new QPushButton(QStringLiteral("&Abbrechen"), this))
    , BtnAll(new QPushButton(QStringLiteral("Alle übernehmen"), this)) {
    setObjectName(QStringLiteral("FormDBMatchConfirmFile"));
    setWindowTitle(QStringLiteral("Gültige Datei festlegen"));
    RbMainFile->setObjectName(QStringLiteral("RbMainFile"));
    RbSyncFile->setObjectName(QStringLiteral("RbSyncFile"));
    RbNewerFile->setObjectName(QStringLiteral("RbNewerFile"));
    RbNoCopy->setObjectName(QStringLiteral("RbNoCopy"));
    // Radio buttons with one parent exclude each other, so from here on exactly one of the four is
    // checked and selectedChoice has an answer even when the user just presses Enter.
    RbMainFile->setChecked(true);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setToolTip(QStringLiteral("Markierte Datei übernehmen"));
    BtnOk->setDefault(true);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setToolTip(QStringLiteral("Synchronisierung abbrechen"));
    BtnAll->setObjectName(QStringLiteral("BtnAll"));
    BtnAll->setToolTip(QStringLiteral("Alle übernehmen"));

    auto* files = new QGridLayout;
    files->addWidget(RbMainFile, 0, 0, 1, 2);
    files->addWidget(EdMainFile, 1, 0);
    files->addWidget(BtnMainProperties, 1, 1);
    files->addWidget(RbSyncFile, 2, 0, 1, 2);
    files->addWidget(EdSyncFile, 3, 0);
    files->addWidget(BtnSyncProperties, 3, 1);
    files->addWidget(RbNewerFile, 4, 0, 1, 2);
    files->addWidget(RbNoCopy, 5, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtnAll);
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelQuestion);
    layout->addLayout(files);
    layout->addLayout(buttons);
    // The size hint comes from the layout, so this has to follow the filling of the layouts above.
    resize(520, sizeHint().height());

    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Calls the override of done directly with its own result code, which differs from Accepted
    // and Rejected, so that only this button leads to the question about all files.
    connect(BtnAll, &QPushButton::clicked, this, [this] { done(ResultAll); });
    // The lambdas read the members at the time of the click and so show the files of the latest
    // ConfirmFile call.
    connect(BtnMainProperties, &QPushButton::clicked, this,
            [this] { ShowFileProperties(m_mainFile); });
    connect(BtnSyncProperties, &QPushButton::clicked, this,
            [this] { ShowFileProperties(m_syncFile); });
}

int TFormDBMatchConfirmFile::ConfirmFile(const QString& MainFile, const QString& SyncFile) {
    if (m_final)
        return m_choice;
    m_mainFile = MainFile;
    m_syncFile = SyncFile;
    EdMainFile->setToolTip(MainFile);
    EdSyncFile->setToolTip(SyncFile);
    showNames();
    // Both OK and "Alle übernehmen" pass this test. A cancelled dialog returns 0 and leaves
    // m_choice as it was.
    if (exec() == QDialog::Rejected)
        return 0;
    m_choice = selectedChoice();
    return m_choice;
}

// Cancel and "Alle übernehmen" close only when the user confirms.
void TFormDBMatchConfirmFile::done(int result) {
    // accept and reject both end in done, so Escape and the window's close button get this
    // question too. Every answer but Yes returns without QDialog::done, and the dialog stays open
    // with its selection.
    if (result == QDialog::Rejected) {
        if (MessageDlg(QStringLiteral("Möchten Sie die Synchronisierung abbrechen?"),
                       mtConfirmation, TMsgDlgButtons(mbYes) | mbNo | mbHelp,
                       kCancelHelpContext) != mrYes)
            return;
    } else if (result == ResultAll) {
        if (MessageDlg(QStringLiteral("Soll die Auswahl für alle zu synchronisierenden Dateien "
                                      "übernommen werden?"),
                       mtConfirmation, TMsgDlgButtons(mbYes) | mbNo | mbHelp,
                       kAllHelpContext) != mrYes)
            return;
        // Set only after the Yes; ConfirmFile stores the matching choice as soon as exec returns.
        m_final = true;
    }
    QDialog::done(result);
}

void TFormDBMatchConfirmFile::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Shortens again from the whole names in the members, so a wider dialog brings back characters
    // that a narrow one had cut.
    showNames();
}

int TFormDBMatchConfirmFile::selectedChoice() const {
    if (RbSyncFile->isChecked())
        return 2;
    if (RbNewerFile->isChecked())
        return 3;
    if (RbNoCopy->isChecked())
        return 4;
    // The main file is the fallback and needs no test of its own.
    return 1;
}

// The names shortened in the middle to the edits' width; the tool tips hold them whole.
void TFormDBMatchConfirmFile::showNames() {
    const auto fit = [](QLineEdit* edit, const QString& name) {
        // Leaves 8 pixels for the frame and never goes below 40: an edit 300 wide gives 292, one
        // 30 wide gives 40.
        const int width = std::max(40, edit->width() - 8);
        edit->setText(edit->fontMetrics().elidedText(name, Qt::ElideMiddle, width));
    };
    fit(EdMainFile, m_mainFile);
    fit(EdSyncFile, m_syncFile);
}

// The handler keeps the bare parent pointer, so the widget must live as long as the handler can be
// called. The form and its m_final end with each call; the caller learns only from the returned
// value that the choice is final.
TConfirmSyncFileEvent SyncFileConfirmation(QWidget* parent) {
    return [parent](const QString& MainFile, const QString& SyncFile) {
        TFormDBMatchConfirmFile form(parent);
        const int choice = form.ConfirmFile(MainFile, SyncFile);
        return TSyncFileChoice{choice, form.ChoiceFinal()};
    };
}
