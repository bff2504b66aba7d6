/*
 * Runs the dialog in which the columns of the document tables and their field definitions are
 * created, changed and deleted. Prepare loads the columns of the archive's document query into the
 * list, and showEntry fills the controls from the selected one and keeps a snapshot of them. Edits
 * enable the Apply button, which doubles as the mark for unsaved changes; applying compares the
 * controls with the snapshot, changes the column through DocFieldColumns and then updates the
 * definition. The document query is closed before a column changes and has to be reopened on every
 * way out. While m_filling is set, change signals caused by the code itself are ignored.
 */
#include "entry/fields/FormEditFields.h"

#include "archive/VxArchive.h"
#include "archive/VxDB.h"
#include "archive/VxDBFields.h"
#include "entry/fields/DocFieldColumns.h"
#include "entry/fields/FieldEditorTables.h"
#include "entry/fields/FieldInputCheck.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "foundation/widgets/FormSettings.h"
#include "foundation/widgets/HelpTopics.h"
#include "platform/core/Exception.h"
#include "platform/core/UserInterface.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbError.h"
#include "platform/data/VxDataSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QTextStream>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The help topic travels as the dynamic property "HelpContext", here as on the other controls;
// fillStyleChoices changes that of the style box at run time.
QPushButton* editFieldsButton(QWidget* parent, const char* name, const QString& text, int help) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setProperty("HelpContext", help);
    return button;
}

QCheckBox* editFieldsCheckBox(QWidget* parent, const char* name, const QString& text, int help) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    box->setProperty("HelpContext", help);
    return box;
}

// The list shows built-in columns in square brackets.
QString bareFieldName(const QString& entry) {
    if (entry.startsWith(QLatin1Char('[')) && entry.endsWith(QLatin1Char(']')))
        return entry.mid(1, entry.size() - 2);
    return entry;
}

// The busy cursor for the time of a scope, also after a failure.
struct EditFieldsBusyCursor {
    // Override cursors form a stack, so each one set needs exactly one restore. That is why
    // copying is ruled out below: a copy would restore a second time.
    EditFieldsBusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~EditFieldsBusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    EditFieldsBusyCursor(const EditFieldsBusyCursor&) = delete;
    EditFieldsBusyCursor& operator=(const EditFieldsBusyCursor&) = delete;
};

} // namespace

TFormEditFields::TFormEditFields(QWidget* Parent)
    : QDialog(Parent) {
    setObjectName(QStringLiteral("FormEditFields"));
    setWindowTitle(QStringLiteral("Dokumentattribute definieren"));
    // A default that opens the file with the desktop's program. It can be replaced or emptied, and
    // BtnDevFieldSizeClick tests it before the call.
    OnOpenFile = [](const QString& fileName) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
    };

    auto* listLabel = new QLabel(QStringLiteral("&Datenbankfelder:"), this);
    m_fields = new QListWidget(this);
    m_fields->setObjectName(QStringLiteral("ListBoxFields"));
    m_fields->setProperty("HelpContext", 8002);
    listLabel->setBuddy(m_fields);
    m_btnNew = editFieldsButton(this, "BtnNew", QStringLiteral("&Neu..."), 8011);
    m_btnDelete = editFieldsButton(this, "BtnDelete", QStringLiteral("&Löschen..."), 8012);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    // Both pages must be built before the connections below, which use their controls.
    buildViewPage();
    buildPropertiesPage();

    auto* listButtons = new QHBoxLayout;
    listButtons->addWidget(m_btnNew);
    listButtons->addWidget(m_btnDelete);
    auto* left = new QVBoxLayout;
    left->addWidget(listLabel);
    left->addWidget(m_fields, 1);
    left->addLayout(listButtons);
    auto* side = new QWidget(this);
    buildButtons(side);
    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addWidget(m_pages, 1);
    top->addWidget(side);
    setLayout(top);

    // currentRowChanged also fires when code moves the selection, so m_filling tells a user's
    // choice from selectRow and fillFieldList.
    connect(m_fields, &QListWidget::currentRowChanged, this, [this] {
        if (!m_filling)
            ListBoxFieldsClick();
    });
    connect(m_dataType, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            ComboboxFieldTypeChange();
    });
    // textEdited comes only from typing, not from setText, so filling these edits never marks the
    // entry as changed. The combo box and check boxes below do signal on changes made by code; for
    // them FieldPropChange tests m_filling.
    for (QLineEdit* edit : {m_caption, m_fileMask, m_name, m_size})
        connect(edit, &QLineEdit::textEdited, this, &TFormEditFields::FieldPropChange);
    connect(m_style, &QComboBox::currentIndexChanged, this, &TFormEditFields::FieldPropChange);
    for (QCheckBox* box :
         {m_multiSelect, m_updateList, m_globalList, m_mandatory, m_searchMenu, m_hidden})
        connect(box, &QCheckBox::toggled, this, &TFormEditFields::FieldPropChange);
    connect(m_btnNew, &QPushButton::clicked, this, &TFormEditFields::BtnNewClick);
    connect(m_btnDelete, &QPushButton::clicked, this, &TFormEditFields::BtnDeleteClick);

    m_pages->setCurrentIndex(0);
    // Only hidden, not disabled: updateListOptions goes on enabling the box by style and data
    // type.
    m_multiSelect->setVisible(ConfigurationInForce()->MultiSelectCombos);
    LoadFormSettings(this);
}

TFormEditFields::~TFormEditFields() {
    // The controls are still alive here, since the base class deletes the child widgets only after
    // this body.
    SaveFormSettings(this);
}

void TFormEditFields::buildViewPage() {
    m_viewPage = new QWidget(m_pages);
    m_viewPage->setObjectName(QStringLiteral("TabSheetView"));
    m_caption = new QLineEdit(m_viewPage);
    m_caption->setObjectName(QStringLiteral("EditCaption"));
    m_caption->setMaxLength(30);
    m_caption->setProperty("HelpContext", 8201);
    m_style = new QComboBox(m_viewPage);
    m_style->setObjectName(QStringLiteral("ComboBoxStyle"));
    m_multiSelect = editFieldsCheckBox(m_viewPage, "CheckBoxMultiSelect",
                                       QStringLiteral("&Mehrfachauswahl"), 8210);
    m_updateList = editFieldsCheckBox(m_viewPage, "CheckBoxUpdateList",
                                      QStringLiteral("&Liste automatisch erweitern"), 8205);
    m_globalList = editFieldsCheckBox(m_viewPage, "CheckBoxGlobalList",
                                      QStringLiteral("&Globale Liste für alle Archive"), 8203);
    // validateInput also passes this text on as the name of the field in the error message, where
    // LabelText strips the accelerator.
    m_fileMaskLabel = new QLabel(QStringLiteral("&Dateimaske"), m_viewPage);
    m_fileMask = new QLineEdit(m_viewPage);
    m_fileMask->setObjectName(QStringLiteral("EditFileMask"));
    m_fileMask->setMaxLength(200);
    m_fileMask->setProperty("HelpContext", 8208);
    m_fileMaskLabel->setBuddy(m_fileMask);
    m_mandatory = editFieldsCheckBox(m_viewPage, "CheckBoxMandatory",
                                     QStringLiteral("&Eingabe erforderlich (Pflichtfeld)"), 8206);
    m_searchMenu = editFieldsCheckBox(m_viewPage, "CheckBoxSearchMenu",
                                      QStringLiteral("Eintrag im &Menü \"Suchen\""), 8202);
    auto* form = new QFormLayout(m_viewPage);
    auto* captionLabel = new QLabel(QStringLiteral("&Bezeichnung"), m_viewPage);
    captionLabel->setBuddy(m_caption);
    form->addRow(captionLabel, m_caption);
    auto* styleLabel = new QLabel(QStringLiteral("Eingabe-&Stil"), m_viewPage);
    styleLabel->setObjectName(QStringLiteral("LabelStyle"));
    styleLabel->setBuddy(m_style);
    form->addRow(styleLabel, m_style);
    form->addRow(m_multiSelect);
    form->addRow(m_updateList);
    form->addRow(m_globalList);
    form->addRow(m_fileMaskLabel, m_fileMask);
    form->addRow(m_mandatory);
    form->addRow(m_searchMenu);
    m_pages->addTab(m_viewPage, QStringLiteral("&Ansicht"));
}

void TFormEditFields::buildPropertiesPage() {
    m_propsPage = new QWidget(m_pages);
    m_propsPage->setObjectName(QStringLiteral("TabSheetProperties"));
    m_name = new QLineEdit(m_propsPage);
    m_name->setObjectName(QStringLiteral("EditName"));
    m_name->setMaxLength(30);
    m_name->setProperty("HelpContext", 8102);
    // Names are upper case as they are typed.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text != text.toUpper()) {
            // setText moves the cursor to the end, so typing in the middle of a name needs the
            // position put back. setText does not emit textEdited, hence no recursion. This slot
            // is connected before FieldPropChange, which therefore already sees the upper-case
            // name.
            const int at = m_name->cursorPosition();
            m_name->setText(text.toUpper());
            m_name->setCursorPosition(at);
        }
    });
    m_dataType = new QComboBox(m_propsPage);
    m_dataType->setObjectName(QStringLiteral("ComboboxFieldType"));
    m_dataType->addItems(FieldDataTypeCaptions());
    m_dataType->setProperty("HelpContext", 8100);
    m_size = new QLineEdit(m_propsPage);
    m_size->setObjectName(QStringLiteral("EditSize"));
    // Three digits are enough for the largest size the input check accepts, 254.
    m_size->setMaxLength(3);
    m_size->setProperty("HelpContext", 8101);
    m_hidden =
        editFieldsCheckBox(m_propsPage, "CheckBoxHidden", QStringLiteral("Feld &verbergen"), 8204);
    auto* indexed = editFieldsCheckBox(m_propsPage, "CheckBoxIndexed",
                                       QStringLiteral("&Indiziertes Feld"), 8103);
    indexed->setVisible(false);
    m_protectedNote = new QLabel(
        QStringLiteral("Hinweis: Die Feldeigenschaften der geschützten Datenfelder (Namen in "
                       "eckigen Klammern) können nicht geändert werden. \r\nTipp: die Feldgröße "
                       "können Sie mit dem Datenbanksystem (z.B. MS-Access) ändern."),
        m_propsPage);
    m_protectedNote->setObjectName(QStringLiteral("LabelProtected"));
    m_protectedNote->setWordWrap(true);
    m_protectedNote->setProperty("HelpContext", 8104);
    auto* form = new QFormLayout(m_propsPage);
    // Gives each label its control as buddy, so that the accelerator in the text moves the focus
    // there.
    const auto row = [&](const QString& text, QWidget* field) {
        auto* label = new QLabel(text, m_propsPage);
        label->setBuddy(field);
        form->addRow(label, field);
    };
    row(QStringLiteral("&Interner Name"), m_name);
    row(QStringLiteral("Daten&typ"), m_dataType);
    row(QStringLiteral("Feld&größe"), m_size);
    form->addRow(m_hidden);
    form->addRow(indexed);
    form->addRow(m_protectedNote);
    m_pages->addTab(m_propsPage, QStringLiteral("&Feldeigenschaften"));
}

void TFormEditFields::buildButtons(QWidget* side) {
    m_btnApply = editFieldsButton(side, "BtnDoChanges", QStringLiteral("&Übernehmen"), 8013);
    m_btnAbort = editFieldsButton(side, "BtnAbortChanges", QStringLiteral("&Abbrechen"), 8014);
    m_btnDbLogin = editFieldsButton(side, "BtnDbLogin", QStringLiteral("DB-L&ogin"), 8015);
    auto* help = editFieldsButton(side, "BtnHelp", QStringLiteral("&Überblick"), 8000);
    auto* close = editFieldsButton(side, "BtnClose", QStringLiteral("&Schließen"), 0);
    m_btnDevFieldSize =
        editFieldsButton(side, "BtnDevFieldSize", QStringLiteral("Info Feldlänge"), 0);
    auto* column = new QVBoxLayout(side);
    for (QPushButton* button :
         {m_btnApply, m_btnAbort, m_btnDbLogin, help, close, m_btnDevFieldSize})
        column->addWidget(button);
    column->addStretch(1);
    connect(m_btnApply, &QPushButton::clicked, this, &TFormEditFields::BtnDoChangesClick);
    connect(m_btnAbort, &QPushButton::clicked, this, &TFormEditFields::BtnAbortChangesClick);
    connect(m_btnDbLogin, &QPushButton::clicked, this, &TFormEditFields::BtnDbLoginClick);
    connect(help, &QPushButton::clicked, this, [] { ShowHelpTopicOrTell(8000); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_btnDevFieldSize, &QPushButton::clicked, this, &TFormEditFields::BtnDevFieldSizeClick);
}

// Needs CurrDocArchive with a document query and has to run before the dialog is used, since the
// handlers use both without testing them.
void TFormEditFields::Prepare() {
    if (!CurrDocArchive || !CurrDocArchive->QueryDoc())
        throw Exception(
            QStringLiteral("Entwickler: TFormEditFields.CurrDocArchive vor FormShow zuweisen!"));
    m_btnDbLogin->setVisible(CurrDocArchive->IsConnectionFile());
    // Kept because reopenQuery sets this text again after each change of the columns.
    m_savedSql = CurrDocArchive->QueryDoc()->SQL();
    setModified(false);
    fillFieldList();
    // selectRow keeps the click handler quiet, so the entry has to be shown explicitly afterwards.
    selectRow(0);
    m_lastIndex = 0;
    showEntry();
    m_btnDevFieldSize->setVisible(program().DeveloperModeActive);
}

void TFormEditFields::fillFieldList() {
    // The rollback restores the former value rather than false, so a nested call leaves the flag
    // of its caller set.
    const QScopedValueRollback<bool> filling(m_filling, true);
    m_fields->clear();
    for (const VxField* field : CurrDocArchive->QueryDoc()->Fields()) {
        const QString name = field->FieldName().toUpper();
        // The brackets mark a protected column for the user only; columnName strips them again
        // before a name is used.
        m_fields->addItem(IsSystemDocField(name) ? QLatin1Char('[') + name + QLatin1Char(']')
                                                 : name);
    }
}

// Gives an empty name for a row that does not exist, such as -1 while a new field is being
// entered.
QString TFormEditFields::columnName(int Row) const {
    const QListWidgetItem* item = m_fields->item(Row);
    return item ? bareFieldName(item->text()) : QString();
}

void TFormEditFields::selectRow(int Row) {
    const QScopedValueRollback<bool> filling(m_filling, true);
    m_fields->setCurrentRow(Row);
}

void TFormEditFields::ListBoxFieldsClick() {
    // An enabled Apply button means unsaved changes. If the user wants to keep them, the selection
    // goes back to the entry they belong to and the controls stay as they are.
    if (m_btnApply->isEnabled() &&
        MessageDlg(QStringLiteral("Änderungen verwerfen?"), mtWarning, mbYesNo) != mrYes) {
        selectRow(m_lastIndex);
        return;
    }
    m_lastIndex = m_fields->currentRow();
    showEntry();
}

// Algorithm of selecting a column: the entry's definition into the controls.
void TFormEditFields::showEntry() {
    setModified(false);
    // Must be cleared before enableFieldProperties, which keeps the Delete button off for a new
    // field.
    m_newField = false;
    const QScopedValueRollback<bool> filling(m_filling, true);
    const int row = m_fields->currentRow();
    const QString name = columnName(row);
    // Protected columns are locked except in developer mode.
    enableFieldProperties(program().DeveloperModeActive || !IsSystemDocField(name));
    // A column may have no definition. m_current is then null and the controls below get empty or
    // unchecked values.
    m_current = CurrDocArchive->DBFields() ? CurrDocArchive->DBFields()->FindField(name) : nullptr;
    // The styles offered depend on the name (APPLNAME, FILENAME, ...).
    m_name->setText(name);
    const VxField* column = CurrDocArchive->QueryDoc()->FindField(name);
    if (column) {
        const int dataType = FieldDataTypeOf(column->DataType(), column->Size());
        if (dataType < 0)
            ReportError(UnknownFieldDataTypeText());
        else
            m_dataType->setCurrentIndex(dataType);
        m_size->setText(QString::number(column->Size()));
    }
    // The combo box signal is suppressed while filling, so the size lock and the styles are
    // updated by this direct call. It runs after name, type and size are set, because the styles
    // depend on all three; m_filling keeps it from marking the entry as changed.
    ComboboxFieldTypeChange();
    m_caption->setText(m_current ? m_current->GetCaption() : QString());
    m_searchMenu->setChecked(m_current && m_current->ShowInSearchMenu);
    m_mandatory->setChecked(m_current && !m_current->AllowEmpty);
    m_hidden->setChecked(m_current && !m_current->Visible);
    m_updateList->setChecked(m_current && m_current->UpdateList);
    m_multiSelect->setChecked(m_current && m_current->MultiSelect);
    m_globalList->setChecked(m_current && m_current->GlobalList);
    m_fileMask->setText(m_current ? m_current->FilePath : QString());
    updateListOptions();
    // Taken after the styles are filled, so a stored style that StyleChoicesFor replaced does not
    // count as a change by the user.
    m_snapshot = takeSnapshot();
    // APPLNAME cannot be hidden here. If it already is, the box stays usable so that it can be
    // shown again.
    m_hidden->setEnabled(m_hidden->isEnabled() &&
                         !(name.compare(QLatin1String("APPLNAME"), Qt::CaseInsensitive) == 0 &&
                           !m_hidden->isChecked()));
    // A field the program fills itself loses the mark as well as the choice, so the next Apply
    // stores it as allowed to be empty.
    const bool mandatoryAllowed = !IsAutoFilledField(name);
    m_mandatory->setEnabled(mandatoryAllowed);
    if (!mandatoryAllowed)
        m_mandatory->setChecked(false);
}

void TFormEditFields::enableFieldProperties(bool Editable) {
    m_btnDelete->setEnabled(Editable && !m_newField);
    for (QWidget* control : {static_cast<QWidget*>(m_name), static_cast<QWidget*>(m_dataType),
                             static_cast<QWidget*>(m_size), static_cast<QWidget*>(m_hidden)})
        control->setEnabled(Editable);
    // Covers every label of the page, including those that buildPropertiesPage keeps no member
    // for. The note is left out because it shows exactly when the rest is locked.
    for (QLabel* label : m_propsPage->findChildren<QLabel*>()) {
        if (label != m_protectedNote)
            label->setEnabled(Editable);
    }
    m_protectedNote->setVisible(!Editable);
}

void TFormEditFields::ComboboxFieldTypeChange() {
    const bool isString = m_dataType->currentIndex() == fdtString;
    // Only text has a size to type. The data type box stands for the lock of the whole page, so a
    // protected text column keeps its size locked.
    m_size->setEnabled(isString && m_dataType->isEnabled());
    fillStyleChoices();
    updateListOptions();
    if (!m_filling)
        setModified(true);
}

void TFormEditFields::fillStyleChoices() {
    const QScopedValueRollback<bool> filling(m_filling, true);
    // A text of size 1 is treated as a Boolean, as in FieldDataTypeOf, and so gets style 5 alone
    // instead of the text styles.
    const int dataType =
        m_size->text().trimmed() == QLatin1String("1") && m_dataType->currentIndex() == fdtString
            ? int(fdtBoolean)
            : m_dataType->currentIndex();
    StyleChoices choices;
    try {
        choices = StyleChoicesFor(dataType, m_name->text(), m_newField,
                                  m_current ? m_current->EditStyle : 0);
    } catch (const Exception& error) {
        // With no data type chosen the index is -1 and StyleChoicesFor raises; the style list then
        // stays as it was.
        ReportError(error.message());
        return;
    }
    m_style->clear();
    for (const int style : choices.Styles)
        m_style->addItem(EditStyleToCaption(style), style);
    m_style->setCurrentIndex(int(choices.Styles.indexOf(choices.Selected)));
    // Unchanged comes with a new text field and leaves the box as the last entry left it.
    if (choices.SearchMenuBox != StyleChoices::Unchanged)
        m_searchMenu->setEnabled(choices.SearchMenuBox == StyleChoices::Enabled);
    m_style->setProperty("HelpContext", choices.HelpContext);
}

// Pick-list options, multi-select and file mask by the chosen style.
void TFormEditFields::updateListOptions() {
    const int style = editStyle();
    // An existing field is judged by its stored name, even while a new one is being typed; without
    // a definition the typed name counts.
    const bool storedList = m_current ? IsStoredPickListField(style, m_current->FieldName)
                                      : IsStoredPickListField(style, m_name->text());
    m_updateList->setEnabled(storedList);
    m_globalList->setEnabled(storedList);
    const int dataType = m_dataType->currentIndex();
    m_multiSelect->setEnabled(style == esTreeComboOnly &&
                              (dataType == fdtString || dataType == fdtMemo));
    m_fileMask->setEnabled(style == esFileList);
    m_fileMaskLabel->setEnabled(style == esFileList);
}

void TFormEditFields::FieldPropChange() {
    if (m_filling)
        return;
    // Typing the size 1 turns a text into a Boolean, so its styles must be offered at once.
    // sender() is meaningful only because this runs as a slot.
    if (sender() == m_size && m_size->text().trimmed() == QLatin1String("1"))
        fillStyleChoices();
    updateListOptions();
    setModified(true);
}

void TFormEditFields::setModified(bool Modified) {
    // Both buttons always change together; ListBoxFieldsClick reads the first as the mark for
    // unsaved changes.
    m_btnApply->setEnabled(Modified);
    m_btnAbort->setEnabled(Modified);
}

int TFormEditFields::selectedStyle() const {
    // An empty style list has no current data; 0, the plain input field, then stands in.
    return m_style->currentData().isValid() ? m_style->currentData().toInt() : 0;
}

int TFormEditFields::editStyle() const {
    // Goes by the name as typed, so the style can change with the name although the combo box was
    // not touched.
    return ChosenEditStyle(m_name->text(), selectedStyle());
}

TFormEditFields::Snapshot TFormEditFields::takeSnapshot() const {
    // The values fill Snapshot by position, so their order has to match its members.
    return {m_name->text(), m_caption->text(), m_dataType->currentText(),
            m_size->text(), editStyle(),       m_hidden->isChecked()};
}

bool TFormEditFields::nameChanged() const {
    // Case does not count, as names are stored in upper case: "Title" and "TITLE" are the same.
    return m_name->text().toUpper() != m_snapshot.Name.toUpper();
}

bool TFormEditFields::dataTypeChanged() const {
    return m_dataType->currentText() != m_snapshot.DataType;
}

bool TFormEditFields::sizeChanged() const {
    // The size of a type without one is ignored. Once a text column is switched to integer the
    // edit is locked, and only the data type counts as changed.
    return m_size->text() != m_snapshot.Size && m_size->isEnabled();
}

bool TFormEditFields::structureChanged() const {
    return m_newField || sizeChanged() || nameChanged() || dataTypeChanged();
}

bool TFormEditFields::viewChanged() const {
    // Covers only name, caption, style and visibility; a change of the file mask or the mandatory
    // mark alone does not set m_layoutChanged.
    return nameChanged() || m_caption->text() != m_snapshot.Caption ||
           editStyle() != m_snapshot.EditStyle || m_hidden->isChecked() != m_snapshot.Hidden;
}

bool TFormEditFields::validateInput() {
    FieldInput input;
    input.Caption = m_caption->text();
    // A ticked box that is locked for the chosen style does not count, here as in applyChanges.
    input.MultiSelect = m_multiSelect->isEnabled() && m_multiSelect->isChecked();
    input.DefaultSearchMode = ConfigurationInForce()->DefaultSearchMode;
    input.EditStyle = editStyle();
    input.FileMask = m_fileMask->text();
    input.FileMaskLabel = m_fileMaskLabel->text();
    input.Structural = structureChanged();
    input.DataType = m_dataType->currentIndex();
    input.SizeText = m_size->text();
    // The column as it is in the database, under the name it had when shown.
    const VxField* column =
        m_newField ? nullptr : CurrDocArchive->QueryDoc()->FindField(m_snapshot.Name);
    // Only a text column has a length that can be cut, so other types pass -1 and the question
    // about lost data is not asked.
    input.ColumnSize = column && column->DataType() == FieldType::String ? column->Size() : -1;
    input.Name = m_name->text();
    input.NameIsNew = m_newField || nameChanged();
    for (const VxField* field : CurrDocArchive->QueryDoc()->Fields())
        input.ExistingColumns << field->FieldName();
    const FieldInputVerdict verdict = CheckFieldInput(input);
    switch (verdict.Focus) {
    case FieldInputFocus::Caption:
    case FieldInputFocus::FileMask:
        // The page is brought to the front first, as a control on a hidden page could not show the
        // focus.
        m_pages->setCurrentWidget(m_viewPage);
        (verdict.Focus == FieldInputFocus::Caption ? m_caption : m_fileMask)->setFocus();
        break;
    case FieldInputFocus::Size:
    case FieldInputFocus::Name:
    case FieldInputFocus::DataType:
        m_pages->setCurrentWidget(m_propsPage);
        if (verdict.Focus == FieldInputFocus::Size)
            m_size->setFocus();
        else if (verdict.Focus == FieldInputFocus::Name)
            m_name->setFocus();
        else
            m_dataType->setFocus();
        break;
    case FieldInputFocus::None:
        break;
    }
    return verdict.Ok;
}

// A failure reopens the document query and reaches the user as an error box.
void TFormEditFields::BtnDoChangesClick() {
    if (!validateInput())
        return;
    // Reminders stay off while the columns change. The guard turns them on again on each way out,
    // including the early return and an exception.
    CurrDocArchive->DisableTodoPopup();
    const auto reminderBack = qScopeGuard([this] { CurrDocArchive->EnableTodoPopup(); });
    QString failure;
    try {
        applyChanges();
        // Reached with the query usable: a refused question returns before the query is closed,
        // and a structural change has reopened it in refreshFieldList.
        return;
    } catch (const EAbort&) {
    } catch (const Exception& error) {
        failure = error.message();
    }
    // The failure may have left the query closed. An EAbort comes here too but leaves the text
    // empty, so it stays silent unless the reopening fails as well.
    try {
        reopenQuery();
    } catch (const EDatabaseError& error) {
        failure += QLatin1Char('\r') + error.message();
    }
    if (!failure.isEmpty())
        ReportError(failure);
}

// The column first, then the definition; false when the user stopped it.
bool TFormEditFields::applyChanges() {
    const QString columnType =
        FieldColumnType(m_dataType->currentIndex(), m_size->text(), CurrDocArchive->DBDriver());
    // Read before anything is changed: refreshFieldList below shows the entry anew and resets both
    // m_newField and the snapshot on which the answer rests.
    const bool structural = structureChanged();
    VxDBFieldRow row;
    row.FieldName = m_name->text().toUpper();
    row.Caption = m_caption->text();
    row.GlobalList = m_globalList->isChecked();
    row.UpdateList = m_updateList->isEnabled() && m_updateList->isChecked();
    row.MultiSelect = m_multiSelect->isEnabled() && m_multiSelect->isChecked();
    row.EditStyle = editStyle();
    // The dialog has no control for this value, so it is carried over from the old definition; -1
    // where there is none.
    row.DbEditTabSh = m_current ? m_current->DbEditTabSh : -1;
    row.ShowInSearchMenu = m_searchMenu->isChecked();
    row.AllowEmpty = !m_mandatory->isChecked();
    row.Visible = !m_hidden->isChecked();
    row.FilePath = m_fileMask->text();
    TVxDBFields& fields = *CurrDocArchive->DBFields();
    DbConnection* connection = CurrDocArchive->Connection().get();
    if (m_newField) {
        // The column comes before the definition, so a refused or failed change leaves no
        // definition behind for a column that does not exist.
        if (!addColumn(columnType))
            return false;
        fields.AddField(row, connection);
    } else {
        if (structural && !changeColumn(columnType))
            return false;
        // Looked up under the name the field had when it was shown, because the row may already
        // carry a new one. A column without a definition gets one now.
        const int position = fields.IndexOf(m_snapshot.Name);
        if (position >= 0)
            fields.UpdateField(position, row, connection);
        else
            fields.AddField(row, connection);
        // Has to be asked while the old snapshot is still in place.
        if (viewChanged())
            m_layoutChanged = true;
    }
    m_fieldsChanged = true;
    setModified(false);
    if (structural)
        refreshFieldList(row.FieldName);
    // Without a structural change nothing has renewed the snapshot, and the next Apply would
    // compare with outdated values.
    m_snapshot = takeSnapshot();
    return true;
}

bool TFormEditFields::addColumn(const QString& ColumnType) {
    const QString name = m_name->text().toUpper();
    if (MessageDlg(
            QStringLiteral("Möchten Sie das neue Datenbankfeld \"%1\" hinzufügen?").arg(name),
            mtConfirmation, mbYesNo) != mrYes)
        return false;
    const EditFieldsBusyCursor busy;
    // The query reads the table that is about to change, so it is closed first. After success
    // refreshFieldList opens it again, after a failure BtnDoChangesClick does.
    CurrDocArchive->QueryDoc()->Close();
    DocFieldColumns(*CurrDocArchive->Connection()).AddColumn(name, ColumnType);
    return true;
}

bool TFormEditFields::changeColumn(const QString& ColumnType) {
    const QString oldName = m_snapshot.Name.toUpper();
    const QString newName = m_name->text().toUpper();
    const bool renamed = oldName != newName;
    // One question at most is asked, the rename first. A new type or size chosen together with a
    // new name goes along in ColumnType.
    if (renamed) {
        if (MessageDlg(QStringLiteral("Möchten Sie den Datenbank-Feldnamen wirklich ändern?\rWenn "
                                      "Sie nur die im Programm sichtbare Bezeichnung ändern "
                                      "möchten, dann klicken Sie jetzt bitte auf \"Nein\" und "
                                      "geben Sie die Änderung im Eingabefeld \"Bezeichnung\" ein."),
                       mtWarning, mbYesNo) != mrYes) {
            // Returns to the old name and leads to the caption, which is what the question
            // suggests. The other edits remain, and so does the enabled Apply button.
            m_name->setText(m_snapshot.Name);
            m_pages->setCurrentWidget(m_viewPage);
            m_caption->setFocus();
            return false;
        }
    } else if (dataTypeChanged()) {
        if (MessageDlg(QStringLiteral("Änderungen des Feldtypen können zu Datenverlusten führen!  "
                                      "Möchten Sie fortfahren?"),
                       mtWarning, mbYesNo) != mrYes)
            return false;
    } else if (MessageDlg(
                   QStringLiteral("Möchten Sie das Datenbankfeld \"%1\" ändern?").arg(oldName),
                   mtConfirmation, mbYesNo) != mrYes) {
        return false;
    }
    const EditFieldsBusyCursor busy;
    CurrDocArchive->QueryDoc()->Close();
    DocFieldColumns columns(*CurrDocArchive->Connection());
    std::unique_ptr<ProgressReporter> progress;
    if (renamed) {
        // Only a rename reports its progress. The step numbers here are a first text that the
        // callback replaces with the real total and statement.
        progress = userInterface().beginProgress(
            QStringLiteral("SQL-Aktualisierung %1 von %2 ...").arg(1).arg(6), 0, false);
        // The callback refers to the local variable progress, so it may run only while this method
        // does; RenameColumn is the call that uses it.
        columns.OnProgress = [&progress](int step, int steps, const QString& statement) {
            progress->setMaximum(steps);
            progress->setValue(step);
            progress->setText(statement);
            progress->setDetail(QStringLiteral("(Fortschrittbalken bewegt sich nur selten)"));
        };
    }
    try {
        if (renamed)
            columns.RenameColumn(oldName, newName, ColumnType);
        else
            columns.AlterColumnType(oldName, ColumnType);
    } catch (const EDatabaseError&) {
        // The column still has its old name, so the edit shows it again; the error goes on to
        // BtnDoChangesClick, which reports it and reopens the query.
        if (renamed)
            m_name->setText(m_snapshot.Name);
        throw;
    }
    if (progress)
        progress->setText(QStringLiteral("Fertig"));
    return true;
}

void TFormEditFields::BtnDeleteClick() {
    // Remembered now, since refreshFieldList moves the selection.
    const int row = m_fields->currentRow();
    const QString name = columnName(row);
    if (name.isEmpty())
        return;
    if (!dropColumn(name)) {
        // A failed deletion has closed the query, so it is reopened here; after a plain "No" this
        // merely reloads the list at the same field.
        refreshFieldList(name);
        return;
    }
    m_fieldsChanged = true;
    if (CurrDocArchive->DBFields())
        CurrDocArchive->DBFields()->DeleteField(name, true);
    refreshFieldList(QString());
    const int last = m_fields->count() - 1;
    // The field that moved up takes the place of the deleted one. After deleting row 11 of 12
    // fields, counted from 0, the last row is 10 and gets selected.
    selectRow(std::min(row, last));
    m_lastIndex = m_fields->currentRow();
    showEntry();
}

bool TFormEditFields::dropColumn(const QString& Name) {
    if (MessageDlg(QStringLiteral("Möchten Sie das Datenbankfeld \"%1\" wirklich löschen? Alle "
                                  "Daten in diesem Feld gehen dann verloren!")
                       .arg(Name),
                   mtWarning, mbYesNo) != mrYes)
        return false;
    const EditFieldsBusyCursor busy;
    // Set before the attempt, so it stays set even if the deletion fails.
    m_layoutChanged = true;
    CurrDocArchive->QueryDoc()->Close();
    QStringList failures;
    try {
        failures = DocFieldColumns(*CurrDocArchive->Connection()).DropColumn(Name);
    } catch (const EDatabaseError& error) {
        // Built in the form DropColumn uses for its returned failures, message first and then the
        // statement, so both kinds look alike to the user.
        ReportError(error.message() + QStringLiteral(":\r") +
                    SqlDropColumn(QStringLiteral("DOCUMENT"), Name, CurrDocArchive->DBDriver()));
        return false;
    }
    // By now DOCUMENT has lost the column. Failures on the other tables are only reported, and the
    // field still counts as deleted.
    for (const QString& failure : failures)
        ReportError(failure);
    return true;
}

void TFormEditFields::BtnAbortChangesClick() {
    // A new field has no selected row, but m_lastIndex still holds the one before it. showEntry
    // reads the current row, so the selection comes first.
    if (m_newField)
        selectRow(m_lastIndex);
    showEntry();
}

void TFormEditFields::BtnNewClick() {
    // Held for the whole method, so none of the presets below counts as an edit; setModified near
    // the end enables Apply on purpose, because the presets can be applied as they stand.
    const QScopedValueRollback<bool> filling(m_filling, true);
    // Set first, since enableFieldProperties and fillStyleChoices below both depend on it.
    m_newField = true;
    m_current = nullptr;
    m_pages->setCurrentWidget(m_propsPage);
    // m_lastIndex is left alone so that aborting finds the way back to the former entry.
    m_fields->setCurrentRow(-1);
    enableFieldProperties(true);
    m_name->setText(newFieldName());
    m_dataType->setCurrentIndex(fdtString);
    m_size->setText(QStringLiteral("30"));
    m_size->setEnabled(true);
    // Runs after name, type and size are set. With a text of size 30 it offers styles 0 to 4 and
    // 13 and selects 0.
    fillStyleChoices();
    for (QCheckBox* box : {m_updateList, m_globalList, m_multiSelect})
        box->setEnabled(false);
    m_fileMask->setEnabled(false);
    for (QCheckBox* box : {m_hidden, m_mandatory, m_searchMenu})
        box->setChecked(false);
    // The entry shown before may have locked these two boxes, as showEntry does for fields the
    // program fills and for APPLNAME.
    m_mandatory->setEnabled(true);
    m_hidden->setEnabled(true);
    m_caption->clear();
    m_fileMask->clear();
    setModified(true);
    m_name->setFocus();
    m_name->selectAll();
}

// Returns the lowest free number, gaps included: with NEWFIELD1 and NEWFIELD3 present it gives
// NEWFIELD2. The loop ends because the query has a finite number of columns.
QString TFormEditFields::newFieldName() const {
    const VxDataSet& query = *CurrDocArchive->QueryDoc();
    for (int number = 1;; ++number) {
        const QString name = QStringLiteral("NEWFIELD%1").arg(number);
        bool taken = false;
        for (const VxField* field : query.Fields())
            taken = taken || field->FieldName().compare(name, Qt::CaseInsensitive) == 0;
        if (!taken)
            return name;
    }
}

// Opening again with the saved text makes the query pick up the changed columns. A database error
// goes to the caller.
void TFormEditFields::reopenQuery() {
    VxDataSet& query = *CurrDocArchive->QueryDoc();
    query.Close();
    query.SetSQL(m_savedSql);
    query.Open();
}

void TFormEditFields::refreshFieldList(const QString& Name) {
    try {
        reopenQuery();
    } catch (const EDatabaseError&) {
        // Without the document query the dialog has nothing left to show, so it closes instead of
        // leaving controls that rely on it.
        MessageDlg(QStringLiteral("Datenbankfehler. Das Fenster wird geschlossen."), mtError, mbOK);
        reject();
        return;
    }
    fillFieldList();
    // The first row serves when the name is empty or no longer there.
    int row = 0;
    for (int i = 0; i < m_fields->count() && !Name.isEmpty(); ++i) {
        if (columnName(i).compare(Name, Qt::CaseInsensitive) == 0)
            row = i;
    }
    selectRow(row);
    m_lastIndex = row;
    // Fills the controls from the database again, so edits not yet applied are gone after this
    // call.
    showEntry();
}

QStringList TFormEditFields::FieldSizeReport(TVxArchive& Archive) {
    const QString rule(40, QLatin1Char('-'));
    QStringList lines{rule, QStringLiteral("Tabelle DOCUMENT:"), rule};
    lines << Archive.GetFieldMaxSize(QStringLiteral("DOCUMENT"));
    lines << rule << QStringLiteral("Tabelle DOCARCH:") << rule;
    lines << Archive.GetFieldMaxSize(QStringLiteral("DOCARCH"));
    return lines;
}

void TFormEditFields::BtnDevFieldSizeClick() {
    // The name is fixed, so each report overwrites the one before.
    const QString fileName = program().ProgramTempPath + QStringLiteral("GetFieldMaxSize.txt");
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        throw Exception(
            QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden.").arg(fileName));
    QTextStream out(&file);
    for (const QString& line : FieldSizeReport(*CurrDocArchive))
        out << line << '\n';
    // Closing flushes the text stream, so the program opened next finds the complete report.
    file.close();
    if (OnOpenFile)
        OnOpenFile(fileName);
}

// Connects again with the login asked; the main window reopens the archive
// afterwards. A failed login closes the dialog when the query cannot reopen.
void TFormEditFields::BtnDbLoginClick() {
    // Set before the attempt, so it holds after a failed or cancelled login too.
    m_fieldsChanged = true;
    // Saved because refreshFieldList fills the edit anew. It is the typed name, so a rename not
    // yet applied is not found and the first row gets selected.
    const QString name = m_name->text();
    try {
        CurrDocArchive->ReconnectWithLogin();
    } catch (const EAbort&) {
    } catch (const Exception& error) {
        ReportError(error.message());
    }
    refreshFieldList(name);
}
