/*
 * Carries out the program's user-interface requests with modal Qt dialogs. Message, file, login
 * and text dialogs are built on the stack from a request, run in their own event loop and write
 * the user's answers back into that request before they are destroyed. Progress differs: its
 * dialog lives in a reporter object that the caller holds while the work goes on. Message boxes
 * translate between the program's button flags and Qt's buttons in both directions.
 */
#include "platform/widgets/WidgetUserInterface.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTranslator>

#include <map>

namespace {

QMessageBox::Icon iconOf(TMsgDlgType type) {
    switch (type) {
    case mtWarning:
        return QMessageBox::Warning;
    case mtError:
        return QMessageBox::Critical;
    case mtInformation:
        return QMessageBox::Information;
    case mtConfirmation:
        return QMessageBox::Question;
    case mtCustom:
        break;
    }
    return QMessageBox::NoIcon;
}

// The role guides where Qt places a button on the platform. It does not decide the answer, which
// showMessage takes from the clicked button itself, so several kinds can share one role.
QMessageBox::ButtonRole roleOf(TMsgDlgBtn button) {
    switch (button) {
    case mbYes:
    case mbYesToAll:
    case mbAll:
        return QMessageBox::YesRole;
    case mbNo:
    case mbNoToAll:
        return QMessageBox::NoRole;
    case mbOK:
        return QMessageBox::AcceptRole;
    case mbCancel:
    case mbAbort:
        return QMessageBox::RejectRole;
    case mbRetry:
    case mbIgnore:
        return QMessageBox::ActionRole;
    case mbHelp:
        return QMessageBox::HelpRole;
    }
    return QMessageBox::ActionRole;
}

// Keeps a window-modal progress dialog open for as long as the object lives. A null button text
// leaves out the cancel button when cancelling is not offered.
class DialogProgress : public ProgressReporter {
public:
    DialogProgress(const QString& caption, int maximum, bool canCancel)
        : m_dialog(caption, canCancel ? QStringLiteral("Abbrechen") : QString(), 0, maximum,
                   QApplication::activeWindow()) {
        m_dialog.setWindowTitle(caption);
        m_dialog.setWindowModality(Qt::WindowModal);
        // No waiting time before the dialog shows; Qt would otherwise hold it back for short work.
        m_dialog.setMinimumDuration(0);
        // Without these two settings Qt would reset and hide the dialog once the value reaches the
        // maximum, although the caller may still have work or raise the maximum.
        m_dialog.setAutoClose(false);
        m_dialog.setAutoReset(false);
        m_dialog.setValue(0);
    }
    void setMaximum(int maximum) override { m_dialog.setMaximum(maximum); }
    void setValue(int value) override { m_dialog.setValue(value); }
    void setText(const QString& text) override {
        m_dialog.setLabelText(text);
        // The work keeps the event loop from running, so the new text is painted and a click on
        // cancel noticed only when events are processed here. Other pending events are handled
        // too, so callers must expect their handlers to run during this call. For a modal dialog,
        // setValue processes events by itself.
        QCoreApplication::processEvents();
    }
    bool cancelled() const override { return m_dialog.wasCanceled(); }

private:
    QProgressDialog m_dialog;
};

} // namespace

TModalResult WidgetUserInterface::showMessage(MessageRequest& request) {
    QMessageBox box(QApplication::activeWindow());
    box.setIcon(iconOf(request.type));
    box.setWindowTitle(request.caption.isEmpty() ? dialogCaption(request.type) : request.caption);
    // Texts break lines the Windows way (CR, CR LF); a Qt label needs LF.
    QString text = request.text;
    // The pair must be replaced first: turning single CRs into LF beforehand would make two line
    // breaks out of each CR LF.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box.setText(text);

    std::map<QAbstractButton*, TMsgDlgBtn> buttons;
    // Visits the flags from the lowest bit to the highest, which fixes the order in which buttons
    // are added. A new button kind must be a single bit within this range to appear.
    for (unsigned bit = mbYes; bit <= mbHelp; bit <<= 1) {
        const auto kind = TMsgDlgBtn(bit);
        if (!request.buttons.testFlag(kind))
            continue;
        QPushButton* button = box.addButton(buttonCaption(kind), roleOf(kind));
        buttons[button] = kind;
        // mrNone as the default result means that no button is preselected here.
        if (modalResultOf(kind) == request.defaultResult && request.defaultResult != mrNone)
            box.setDefaultButton(button);
        // Escape answers Cancel when there is such a button, otherwise No. With Yes, No and Cancel
        // it gives Cancel; with only Yes and No it gives No.
        if (kind == mbCancel || (kind == mbNo && !request.buttons.testFlag(mbCancel)))
            box.setEscapeButton(button);
    }

    QCheckBox* checkBox = nullptr;
    if (!request.checkBoxText.isEmpty()) {
        checkBox = new QCheckBox(request.checkBoxText);
        checkBox->setChecked(request.checkBoxChecked);
        // The box takes ownership, so the pointer stays valid until the box is destroyed on
        // return.
        box.setCheckBox(checkBox);
    }

    // The Help button shows help and leaves the question open.
    TModalResult result = mrNone;
    for (;;) {
        box.exec();
        const auto it = buttons.find(box.clickedButton());
        // The button is also missing from the map when the request names no buttons, because Qt
        // then adds an OK button of its own; the result stays mrNone.
        if (it == buttons.end())
            break; // closed without a button: Escape with no escape button
        if (it->second != mbHelp) {
            result = modalResultOf(it->second);
            break;
        }
        // Calling an empty std::function would throw, so without a handler the box is simply shown
        // again.
        if (OnHelp)
            OnHelp(request.helpContext);
    }
    // The tick is reported whichever button closed the box, Cancel included.
    if (checkBox)
        request.checkBoxChecked = checkBox->isChecked();
    return result;
}

std::unique_ptr<ProgressReporter> WidgetUserInterface::beginProgress(const QString& caption,
                                                                     int maximum, bool canCancel) {
    return std::make_unique<DialogProgress>(caption, maximum, canCancel);
}

// Returns the chosen paths, or an empty list when the user cancels; in that case chosenFilter
// keeps its former value.
QStringList WidgetUserInterface::askForFiles(const FileRequest& request) {
    QFileDialog dialog(QApplication::activeWindow(), request.caption, request.directory,
                       request.filter);
    switch (request.mode) {
    case FileRequest::OpenFile:
        dialog.setFileMode(QFileDialog::ExistingFile);
        break;
    case FileRequest::OpenFiles:
        dialog.setFileMode(QFileDialog::ExistingFiles);
        break;
    case FileRequest::SaveFile:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // Qt's option is the negative of the request's flag, hence the inversion.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
        break;
    case FileRequest::Folder:
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        break;
    }
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // Zero-based position in the filter list: for "A (*.a);;B (*.b)", choosing the second gives 1.
    // It is -1 when the selected filter is not in the list.
    request.chosenFilter = int(dialog.nameFilters().indexOf(dialog.selectedNameFilter()));
    return dialog.selectedFiles();
}

void WidgetUserInterface::beep() {
    QApplication::beep();
}

// Fills in user name and password only after OK; on Cancel the request stays as it was. The
// password field starts empty even if the request already holds a password.
bool WidgetUserInterface::askForLogin(LoginRequest& request) {
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(QStringLiteral("Anmeldung an der Datenbank"));
    // Layout, fields and buttons are children of the dialog on the stack and are deleted with it,
    // so the texts must be read before returning.
    auto* layout = new QFormLayout(&dialog);
    if (!request.caption.isEmpty())
        layout->addRow(new QLabel(request.caption, &dialog));
    auto* user = new QLineEdit(request.userName, &dialog);
    auto* password = new QLineEdit(&dialog);
    password->setEchoMode(QLineEdit::Password);
    layout->addRow(QStringLiteral("&Benutzername:"), user);
    layout->addRow(QStringLiteral("&Kennwort:"), password);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addRow(buttons);
    // With the user name already filled in, typing can begin at the password.
    if (!request.userName.isEmpty())
        password->setFocus();
    if (dialog.exec() != QDialog::Accepted)
        return false;
    request.userName = user->text();
    request.password = password->text();
    return true;
}

bool WidgetUserInterface::askForText(TextRequest& request) {
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(request.caption);
    dialog.setLabelText(request.prompt);
    dialog.setTextValue(request.text);
    // Uses the same captions as the message boxes, independent of whether Qt's translations were
    // loaded.
    dialog.setOkButtonText(buttonCaption(mbOK));
    dialog.setCancelButtonText(buttonCaption(mbCancel));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    request.text = dialog.textValue();
    return true;
}

// Runs a dialog made by the caller and turns its result into a modal result. A widget that is no
// QDialog is not shown and counts as cancelled.
TModalResult WidgetUserInterface::execDialog(QWidget& dialog) {
    auto* modal = qobject_cast<QDialog*>(&dialog);
    if (!modal)
        return mrCancel;
    const int result = modal->exec();
    if (result == QDialog::Accepted)
        return mrOk;
    // A dialog may end with done() and a modal result of its own, which passes through unchanged:
    // done(7) returns 7. The values 0 and 1 are Qt's Rejected and Accepted and become mrCancel and
    // mrOk.
    return result == QDialog::Rejected ? mrCancel : result;
}

bool installGermanQtTranslations(QCoreApplication& app) {
    // The application owns the translator, which must stay alive as long as it is installed;
    // installing does not copy the texts.
    auto* translator = new QTranslator(&app);
    // Name, separator and locale combine to qt_de_DE, with shorter names such as qt_de tried next.
    if (!translator->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qt"),
                          QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
