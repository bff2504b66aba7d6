/*
 * Lets the user type a web address or pick a local HTML file and hands the text back to the
 * caller. EditLinkAddress is the whole round trip: it creates the dialog for one use, fills the
 * address box, runs ShowModal and copies the box's text out only after mrOk. The box is the one
 * piece of state in between; OpenFileClick reads its start position from it and writes the chosen
 * path into it, so typed and picked addresses leave by the same way.
 */
#include "entry/dialogs/wwwAdrDlgForm.h"

#include "entry/dialogs/DialogButtons.h"
#include "foundation/files/ExtensionLists.h"
#include "foundation/program/MakerAddresses.h"
#include "foundation/web/WebAddresses.h"
#include "foundation/widgets/FormSettings.h"
#include "platform/core/NativePath.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TwwwAdrDlgForm::TwwwAdrDlgForm(QWidget* Parent)
    : QDialog(Parent) {
    setObjectName(QStringLiteral("wwwAdrDlgForm"));
    setWindowTitle(QStringLiteral("Internet-Adresse öffnen"));

    m_info = new QLabel(QStringLiteral("Geben Sie die Adresse eines Dokumentes oder Computers im "
                                       "Internet ein, das bzw. der geöffnet werden soll."),
                        this);
    m_info->setObjectName(QStringLiteral("LabelInfo"));
    m_info->setWordWrap(true);
    m_example = new QLabel(
        QStringLiteral("Internetadressen beginnen in der Regel mit \"http://www.\""), this);
    m_example->setObjectName(QStringLiteral("LabelExample"));
    m_urlLabel = new QLabel(QStringLiteral("Adresse:"), this);
    m_urlLabel->setObjectName(QStringLiteral("LabelURL"));
    // The preset shows only when the caller sets no text of its own; EditLinkAddress overwrites it
    // even with an empty address.
    m_url = new QLineEdit(QStringLiteral("http://www."), this);
    m_url->setObjectName(QStringLiteral("EditURL"));
    m_url->setToolTip(QStringLiteral("Internetadresse oder HTML-Datei"));
    m_url->setProperty("HelpContext", 1016);
    m_urlLabel->setBuddy(m_url);

    QPushButton* ok = makeDialogButton(this, "BtnOK", QStringLiteral("&OK"),
                                       QStringLiteral("Schließen und Änderung speichern"));
    ok->setDefault(true);
    QPushButton* open = makeDialogButton(this, "BtnOpenFile", QStringLiteral("Datei ö&ffnen..."),
                                         QStringLiteral("Durchsuchen"));
    QPushButton* cancel = makeDialogButton(this, "BtnCancel", QStringLiteral("&Abbrechen"),
                                           QStringLiteral("Schließen und Änderung verwerfen"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(open, &QPushButton::clicked, this, &TwwwAdrDlgForm::OpenFileClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* address = new QHBoxLayout;
    address->addWidget(m_urlLabel);
    address->addWidget(m_url, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(open);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_info);
    layout->addWidget(m_example);
    layout->addLayout(address);
    layout->addLayout(buttons);
    setMinimumWidth(420);
    LoadFormSettings(this);
}

// Runs however the dialog ended, so the form settings are saved after Abbrechen as well as after
// OK.
TwwwAdrDlgForm::~TwwwAdrDlgForm() {
    SaveFormSettings(this);
}

QString TwwwAdrDlgForm::OpenDialogFilter() {
    return QStringLiteral("HTLM-Dokumente (*.htm;*.html)|*.htm;*.html|Alle Dateien (*.*)|*.*");
}

void TwwwAdrDlgForm::OpenFileClick() {
    FileRequest request;
    request.mode = FileRequest::OpenFile;
    request.filter = QtDialogFilter(OpenDialogFilter());
    // Any internet address starts the dialog empty, not only "http://".
    const QString text = m_url->text().trimmed();
    // Only a local name presets the file dialog. A relative one is resolved against the process's
    // current directory.
    if (!text.isEmpty() && !IsInternetUrl(text)) {
        const QFileInfo file(toNativePath(text));
        request.fileName = file.absoluteFilePath();
        // A folder that does not exist is not passed on as the start directory; the file name is
        // still preset.
        if (file.absoluteDir().exists())
            request.directory = file.absolutePath();
    }
    const QStringList chosen = userInterface().askForFiles(request);
    // An empty list means nothing was chosen, and the box keeps what the user had typed.
    if (!chosen.isEmpty())
        m_url->setText(QFileInfo(chosen.first()).absoluteFilePath());
}

// Any answer other than mrOk becomes mrCancel, so callers have two cases to handle.
TModalResult TwwwAdrDlgForm::ShowModal() {
    return userInterface().execDialog(*this) == mrOk ? mrOk : mrCancel;
}

// The empty result matters to EditLinkAddress, which then keeps the example line the constructor
// set.
QString LinkAddressExample(const QString& Address) {
    if (Address.isEmpty())
        return {};
    return QStringLiteral("Zum Beispiel: \"") + Address + u'"';
}

QString MakerLinkExample() {
    return LinkAddressExample(MakerAddresses.HomePage.toString());
}

bool EditLinkAddress(QString& Address, const QString& Example, QWidget* Parent) {
    TwwwAdrDlgForm dialog(Parent);
    dialog.EditURL()->setText(Address);
    if (!Example.isEmpty())
        dialog.LabelExample()->setText(Example);
    if (dialog.ShowModal() != mrOk)
        return false;
    // Taken as it stands in the box: the trimming in OpenFileClick serves its own test and does
    // not alter the text.
    Address = dialog.EditURL()->text();
    return true;
}
