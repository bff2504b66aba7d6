#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class TVxArchive;
class TVxDBField;

// "Dokumentattribute definieren": the document fields of an archive, each a
// column of DOCUMENT, FLDTEMPL and DOCARCH (DocFieldColumns) and a definition
// in DOCFLD (the archive's field list). Set CurrDocArchive, show it modally,
// then read FieldsChanged and LayoutChanged.
class TFormEditFields : public QDialog {
    Q_OBJECT
public:
    explicit TFormEditFields(QWidget* Parent = nullptr);
    ~TFormEditFields() override;

    TVxArchive* CurrDocArchive = nullptr;
    bool FieldsChanged() const { return m_fieldsChanged; }
    bool LayoutChanged() const { return m_layoutChanged; }
    // Opens the developer's field-size file; the desktop's program by default.
    std::function<void(const QString& FileName)> OnOpenFile;

    // FormShow, before the dialog is shown: raises Exception without
    // CurrDocArchive; fills the list and shows its first entry.
    void Prepare();

    // The handlers of the form.
    void ListBoxFieldsClick();
    void ComboboxFieldTypeChange();
    void FieldPropChange();
    void BtnDoChangesClick();
    void BtnAbortChangesClick();
    void BtnNewClick();
    void BtnDeleteClick();
    void BtnDevFieldSizeClick();
    void BtnDbLoginClick();

    // The field-size report of the archive's DOCUMENT and DOCARCH tables.
    static QStringList FieldSizeReport(TVxArchive& Archive);

private:
    struct Snapshot {
        QString Name;
        QString Caption;
        QString DataType;
        QString Size;
        int EditStyle = 0;
        bool Hidden = false;
    };

    QListWidget* m_fields = nullptr;
    QPushButton* m_btnNew = nullptr;
    QPushButton* m_btnDelete = nullptr;
    QTabWidget* m_pages = nullptr;
    QWidget* m_viewPage = nullptr;
    QWidget* m_propsPage = nullptr;
    QLineEdit* m_caption = nullptr;
    QComboBox* m_style = nullptr;
    QCheckBox* m_multiSelect = nullptr;
    QCheckBox* m_updateList = nullptr;
    QCheckBox* m_globalList = nullptr;
    QLabel* m_fileMaskLabel = nullptr;
    QLineEdit* m_fileMask = nullptr;
    QCheckBox* m_mandatory = nullptr;
    QCheckBox* m_searchMenu = nullptr;
    QLineEdit* m_name = nullptr;
    QComboBox* m_dataType = nullptr;
    QLineEdit* m_size = nullptr;
    QCheckBox* m_hidden = nullptr;
    QLabel* m_protectedNote = nullptr;
    QPushButton* m_btnApply = nullptr;
    QPushButton* m_btnAbort = nullptr;
    QPushButton* m_btnDevFieldSize = nullptr;
    QPushButton* m_btnDbLogin = nullptr;

    TVxDBField* m_current = nullptr;
    bool m_newField = false;
    int m_lastIndex = -1;
    QString m_savedSql;
    Snapshot m_snapshot;
    bool m_filling = false;
    bool m_fieldsChanged = false;
    bool m_layoutChanged = false;

    void buildViewPage();
    void buildPropertiesPage();
    void buildButtons(QWidget* side);
    void fillFieldList();
    QString columnName(int Row) const;
    void selectRow(int Row);
    void showEntry();
    void enableFieldProperties(bool Editable);
    void fillStyleChoices();
    void updateListOptions();
    void setModified(bool Modified);
    int selectedStyle() const;
    int editStyle() const;
    Snapshot takeSnapshot() const;
    bool nameChanged() const;
    bool dataTypeChanged() const;
    bool sizeChanged() const;
    bool structureChanged() const;
    bool viewChanged() const;
    bool validateInput();
    bool applyChanges();
    bool addColumn(const QString& ColumnType);
    bool changeColumn(const QString& ColumnType);
    bool dropColumn(const QString& Name);
    void reopenQuery();
    void refreshFieldList(const QString& Name);
    QString newFieldName() const;
};
