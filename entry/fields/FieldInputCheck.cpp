/*
 * Checks the field editor's input step by step and returns a verdict with the control that needs
 * attention. CheckFieldInput starts with the checks that concern every field: caption,
 * multi-select and file mask. Only a structural change goes on to checkFieldStructure, which looks
 * at data type, size and name in that order. Questions and errors are shown here through
 * MessageDlg, so the caller only has to move the focus.
 */
#include "entry/fields/FieldInputCheck.h"

#include "archive/VxDB.h"
#include "archive/VxDBField.h"
#include "entry/fields/FieldEditorTables.h"
#include "foundation/database/VxDBUtil.h"
#include "platform/core/UserInterface.h"

#include <QFileInfo>

namespace {

FieldInputVerdict failedFieldInput(FieldInputFocus focus) {
    return {false, focus};
}

// The help button appears only with a help topic other than 0.
FieldInputVerdict fieldInputError(const QString& text, FieldInputFocus focus, int helpContext = 0) {
    const TMsgDlgButtons buttons = helpContext ? (TMsgDlgButtons(mbOK) | mbHelp) : mbOK;
    MessageDlg(text, mtError, buttons, helpContext);
    return failedFieldInput(focus);
}

// A list of folder, mask and kind of name whose folder exists.
bool isUsableFileMask(const QString& mask) {
    // There must be exactly three parts, and only the folder is looked at; mask and kind may be
    // empty. A folder path that contains a comma splits into four parts and is refused.
    const QStringList parts = mask.split(QLatin1Char(','));
    return parts.size() == 3 && !parts.first().trimmed().isEmpty() &&
           QFileInfo(parts.first().trimmed()).isDir();
}

FieldInputVerdict checkFieldStructure(const FieldInput& input) {
    if (input.DataType < 0 || input.DataType >= kFieldDataTypeCount)
        return fieldInputError(QStringLiteral("Wählen Sie bitte den Datentyp."),
                               FieldInputFocus::DataType);
    if (input.DataType == fdtString) {
        bool isNumber = false;
        const int size = input.SizeText.trimmed().toInt(&isNumber);
        // Size 1 is refused because FieldDataTypeOf would show such a text column as a Boolean
        // afterwards.
        if (!isNumber || size < 2 || size > 254)
            return fieldInputError(QStringLiteral("Geben Sie für die Feldgröße bitte eine gültige "
                                                  "Zahl zwischen 2 und 254 ein."),
                                   FieldInputFocus::Size);
        // Asked only when an existing text column gets shorter, say from 50 to 30. A ColumnSize of
        // -1 skips the question.
        if (input.ColumnSize >= 0 && size < input.ColumnSize &&
            MessageDlg(QStringLiteral("Möglicher Datenverlust, da die Länge des Feldes gekürzt "
                                      "wurde. Möchten Sie fortfahren?"),
                       mtWarning, mbYesNo) != mrYes)
            return failedFieldInput(FieldInputFocus::Size);
    }
    if (!IsValidFieldName(input.Name))
        return fieldInputError(QStringLiteral("Geben Sie bitte einen gültigen Feldnamen ein. "
                                              "\rMögliche Zeichen: 'A'-'Z', '_', '0'-'9'"),
                               FieldInputFocus::Name);
    // VXTMPFIELD is the column through which DocFieldColumns renames when the server cannot, so a
    // field of that name would collide with it.
    if (input.Name.compare(QLatin1String("VXTMPFIELD"), Qt::CaseInsensitive) == 0 ||
        IsSqlReservedWord(input.Name, true))
        return fieldInputError(QStringLiteral("\"%1\" ist ein reserviertes Wort. Geben Sie bitte "
                                              "einen anderen Feldnamen ein.")
                                   .arg(input.Name),
                               FieldInputFocus::Name, 5046);
    // An unchanged name is itself among the existing columns, so without NameIsNew each change of
    // size or type would be refused.
    if (input.NameIsNew && input.ExistingColumns.contains(input.Name, Qt::CaseInsensitive))
        return fieldInputError(
            QStringLiteral("Ein Feld mit dem Namen \"%1\" existiert bereits.").arg(input.Name),
            FieldInputFocus::Name);
    return {};
}

} // namespace

QString LabelText(const QString& Caption) {
    QString text = Caption;
    // Doubled ampersands are parked as a control character first, otherwise the removal of the
    // accelerator marks would take them too. "A&&B &C" becomes "A&B C".
    text.replace(QLatin1String("&&"), QLatin1String("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

FieldInputVerdict CheckFieldInput(const FieldInput& Input) {
    if (Input.Caption.isEmpty() &&
        MessageDlg(QStringLiteral("Sie haben keine Feldbezeichnung angegeben. Soll das Feld "
                                  "wirklich ohne Bezeichnung gespeichert werden?"),
                   mtWarning, mbYesNo) != mrYes)
        return failedFieldInput(FieldInputFocus::Caption);
    if (Input.DefaultSearchMode == 0 && Input.MultiSelect &&
        MessageDlg(QStringLiteral("Mehrfachauswahl ist markiert und die erweiterte "
                                  "Afrage-Einstellung \"exakte Übereinstimmung\" aktiviert. "
                                  "Beachten Sie bitte, dass in Feldern mit Mehrfachauswahl immer "
                                  "nach Attributen gesucht wird, die den gesuchten Text "
                                  "enthalten."),
                   mtWarning, TMsgDlgButtons(mbOK) | mbCancel | mbHelp, 1986) != mrOk)
        return failedFieldInput(FieldInputFocus::None);
    if (Input.EditStyle == esFileList && !isUsableFileMask(Input.FileMask))
        return fieldInputError(
            QStringLiteral("Geben Sie bitte die %1 ein.").arg(LabelText(Input.FileMaskLabel)),
            FieldInputFocus::FileMask, 8208);
    // Without a structural change the column is not touched, so its size and name are not checked
    // again.
    if (Input.Structural)
        return checkFieldStructure(Input);
    return {};
}
