/*
 * Shows the program's German message dialogs and returns the user's choice where the caller needs
 * it. Most functions build a text and pass it through one small helper to MessageDlg, together
 * with type, buttons and a help context. The dialog with a check box goes another way: it first
 * looks in the registry under the current user for a stored choice, then shows its request through
 * the user interface and stores the choice if the user cleared the box. Texts that need assembling
 * have functions of their own, separate from the display.
 */
#include "foundation/program/VxMessages.h"

#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "platform/core/Registry.h"

#include <QFileInfo>

// The caption is worded positively, "show this dialog again", contrary to the constant's name. A
// checked box therefore means that the dialog keeps appearing, and clearing it silences the
// dialog.
const QString DontShowAgainCaption = QStringLiteral("Diesen Dialog erneut &zeigen");

namespace {

const QString CR = QStringLiteral("\r");

// Adds no separator of its own, so RegistryPath has to end with one for ShowMessageDlgs to become
// a subkey.
QString showMessageDlgsKey() {
    return program().RegistryPath + QStringLiteral("ShowMessageDlgs");
}

QString quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// A missing key or value, or one that cannot be read, means "show".
bool isSilenced(const QString& key) {
    Registry registry(RegAccess::Read);
    registry.setRootKey(RootKey::CurrentUser);
    // The order matters: a value is looked up only after the key has been opened.
    if (!registry.openKeyReadOnly(showMessageDlgsKey()) || !registry.valueExists(key))
        return false;
    try {
        // The stored value means "show", hence the negation: false silences the dialog, true
        // leaves it on.
        return !registry.readBool(key);
    } catch (const ERegistryException&) {
        return false;
    }
}

// The user's answer counts even when the choice cannot be stored: the failure
// goes to the log.
void silence(const QString& key) {
    Registry registry(RegAccess::Write);
    registry.setRootKey(RootKey::CurrentUser);
    try {
        // Throwing here sends a key that cannot be opened down the same path as a failed write,
        // into the log entry below.
        if (!registry.openKey(showMessageDlgsKey(), true))
            throw ERegistryException(
                QStringLiteral("Registrierschlüssel \"%1\" kann nicht geöffnet werden.")
                    .arg(showMessageDlgsKey()));
        // Only false is ever written here; silence has no way back to "show".
        registry.writeBool(key, false);
    } catch (const ERegistryException& error) {
        WriteErrorLog(
            QStringLiteral("MessageDlgWithDontShowAgain(%1): %2").arg(key, error.message()));
    }
}

// Wide enough for the check box below the text, with an empty line for it.
QString paddedForCheckBox(QString msg) {
    // The caption has 28 characters, counting the "&". A message of 20 is short by 8 and gets 16
    // blanks, two for each missing character, since a blank is narrow in a proportional font.
    const qsizetype shortBy = DontShowAgainCaption.size() - msg.size();
    if (shortBy > 0)
        msg += QString(2 * shortBy, QLatin1Char(' '));
    return msg + CR + CR;
}

TModalResult show(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext) {
    return MessageDlg(text, type, buttons, helpContext);
}

} // namespace

QString AdministratorText() {
    const auto settings = program().Configuration();
    return settings ? settings->ErrorMessage : QString();
}

// The key is the name of the registry value, so dialogs that share a key are silenced together. A
// silenced dialog returns defaultResult, not the button the user last chose, so the default has to
// be an answer the caller can act on unasked.
TModalResult MessageDlgWithDontShowAgain(const QString& key, const QString& msg,
                                         TMsgDlgType dlgType, TMsgDlgButtons buttons,
                                         TModalResult defaultResult) {
    if (isSilenced(key))
        return defaultResult;
    MessageRequest request;
    request.type = dlgType;
    request.text = paddedForCheckBox(msg);
    request.buttons = buttons;
    request.checkBoxText = DontShowAgainCaption;
    // The box starts checked, so a user who ignores it will see the dialog again.
    request.checkBoxChecked = true;
    const TModalResult result = userInterface().showMessage(request);
    // The state of the box is read from the request after the dialog has closed. It counts
    // whichever button was pressed, so even a cancelled dialog can be silenced.
    if (!request.checkBoxChecked)
        silence(key);
    return result;
}

TModalResult ConfirmAbortFunction() {
    return show(QStringLiteral("Funktion abbrechen?"), mtConfirmation, mbYesNo, 0);
}

TModalResult ConfirmImportPendingFiles() {
    // Three outcomes besides help: the caller has to tell No from Cancel.
    return show(QStringLiteral("Die Liste der zu importierenden Dateien enthält noch Einträge. "
                               "Möchten Sie die Dokumente jetzt übernehmen?"),
                mtWarning, mbYesNoCancel | mbHelp, 4002);
}

void ShowFtiUpdateRunning() {
    show(QStringLiteral("Eine Aktualisierung des Gesamtindex läuft noch im Hintergrund."),
         mtInformation, TMsgDlgButtons(mbOK) | mbHelp, 4509);
}

QString UnregisteredExtensionText(const QString& fileName, const QString& docType) {
    // QFileInfo takes the part after the last dot, so "a.tar.gz" gives "gz" and the text speaks of
    // ".gz" files.
    const QString suffix = QFileInfo(fileName).suffix();
    const QString ext = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    // A name the archive has not given yet says nothing: the extension stands for it.
    const QString name = fileName.contains(QStringLiteral("[automatisch]")) ? ext : fileName;
    // Built by joining pieces rather than with arg(), so a "%1" within a file name stays as it is.
    // "[automatisch].pdf" appears in the question as ".pdf".
    return quoted(ext) + QStringLiteral("-Dateien sind für den Dokumenttyp ") + quoted(docType) +
           QStringLiteral(" nicht registriert.") + CR +
           QStringLiteral("Möchten Sie dem Dokument ") + quoted(name) +
           QStringLiteral(" wirklich den Dokumenttyp ") + quoted(docType) +
           QStringLiteral(" zuordnen?");
}

TModalResult ConfirmUnregisteredExtension(const QString& fileName, const QString& docType) {
    return show(UnregisteredExtensionText(fileName, docType), mtWarning, mbYesNo, 0);
}

// Only the first part goes through arg(); the reason is appended afterwards, so percent signs in
// it are left alone. Cancel and Retry are offered, and repeating the attempt is up to the caller.
TModalResult KeyValueErrorDlg(const QString& keyName, const QString& reason) {
    return show(
        QStringLiteral("Der Schlüsselwert für \"%1\" konnte nicht ermittelt werden:").arg(keyName) +
            CR + reason,
        mtError, TMsgDlgButtons(mbCancel) | mbRetry | mbHelp, 90006);
}

void ShowFileNotFound(const QString& fileName) {
    show(QStringLiteral("Die Datei \"%1\" wurde nicht gefunden.").arg(fileName), mtError, mbOK, 0);
}

// Returns OK or Cancel to the caller and does not repeat the copy itself.
TModalResult ShowCopyMoveFailed(const QString& fileName) {
    return show(quoted(fileName) +
                    QStringLiteral(" konnte nicht kopiert/verschoben werden. Schließen Sie "
                                   "bitte die Datei, falls sie noch geöffnet ist."),
                mtWarning, mbOKCancel, 0);
}

TModalResult ShowFunctionLockedByAdmin() {
    return show(QStringLiteral("Diese Funktion wurde vom Administrator gesperrt."), mtWarning,
                TMsgDlgButtons(mbOK) | mbHelp, 16100);
}

TModalResult ConfirmAdminLogin() {
    return show(QStringLiteral("Administrator-Rechte erforderlich.") + CR +
                    QStringLiteral(
                        "Für diese Funktion benötigen Sie Administrator-Rechte. Möchten Sie sich "
                        "als Administrator anmelden?") +
                    CR + AdministratorText(),
                mtConfirmation, mbYesNo, 0);
}

void ShowNoEditRight() {
    show(QStringLiteral("Sie haben keine Berechtigung, dieses Dokument zu bearbeiten.") + CR +
             AdministratorText(),
         mtInformation, TMsgDlgButtons(mbOK) | mbHelp, 16901);
}

// Puts up to three parts on lines of their own: documents refused for lack of rights, documents
// that failed with an error, and the caller's extra text. With total 10, rightsFailed 2 and
// errorFailed 0 the text starts with "2 von 10 Dokumenten" and has no error line. A count of 0
// leaves its line out.
QString BatchChangeResultText(int total, int rightsFailed, int errorFailed,
                              const QString& extraText) {
    QString rightsLine;
    QString errorLine;
    if (rightsFailed > 0)
        rightsLine = QStringLiteral("%1 von %2").arg(rightsFailed).arg(total) +
                     QStringLiteral(" Dokumenten wurde(n) nicht geändert, ") +
                     QStringLiteral("weil Ihnen die erforderlichen Berechtigungen fehlen.");
    if (errorFailed > 0)
        errorLine = QStringLiteral("%1 von %2").arg(errorFailed).arg(total) +
                    QStringLiteral(" Dokumenten wurde(n) wegen einem Fehler nicht geändert. ") +
                    QStringLiteral("Die Datensätze werden ggf. von anderen Anwendern bearbeitet.");
    QString text = rightsLine;
    // The line break is needed only between two lines that both exist; with one of them it would
    // leave an empty line.
    if (!rightsLine.isEmpty() && !errorLine.isEmpty())
        text += CR;
    text += errorLine;
    if (!extraText.isEmpty())
        text += CR + extraText;
    return text;
}

void ShowBatchChangeResult(int total, int rightsFailed, int errorFailed, const QString& extraText) {
    // The help page follows the rights problem whenever there is one, even if errors occurred as
    // well; it is the same page that ShowNoEditRight uses.
    show(BatchChangeResultText(total, rightsFailed, errorFailed, extraText), mtWarning,
         TMsgDlgButtons(mbOK) | mbHelp, rightsFailed > 0 ? 16901 : 90009);
}
