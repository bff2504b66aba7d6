#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QMenu;
class QWidget;
class TDModul;
class TFormDBEdit;
class VxDataSet;

// The layout panels' field controls that the record editor sets up for each
// showing: restricted pick lists, the document number (DOCNO) with its case,
// read-only state and number menu, and the project (PROJECT); also the
// editor's field access by name.
class FieldControlsController : public QObject {
    Q_OBJECT
public:
    FieldControlsController(TFormDBEdit& Form, TDModul& DataModule);

    // Every control with a layout type number from 100 to 200: free text in
    // restricted lists only in mode 6; DOCNO's case, menu and read-only
    // state; PROJECT's enabled state. Finds the editor's DocNoControl.
    void SetupFieldControls();
    // Creates the number menu of [Document] MenuCreateDocNumber (a name
    // without folder lies in the common files folder); none when it is not
    // set, an empty one when the file is missing.
    void BuildDocNumberMenu();
    // A click on a number entry: DOCNO becomes its macro expanded, once per
    // showing; a macro that needs the DOCID posts a new record first.
    void DoCreateDocNumber(QAction& Entry);

    // A field of the edited record as text; empty without data set.
    QString GetFieldValue(const QString& FieldName) const;
    // Writes a field of the edited record; without data set, the text goes
    // into every bound edit and list box of the field instead.
    void SetFieldValue(const QString& FieldName, const QString& Text);

    QMenu* DocNumberMenu() const { return m_numberMenu; }

private:
    VxDataSet* record() const;
    void setUpRestrictedList(QWidget& Control, int TypeNo);
    void setUpDocNo(QWidget& Control);
    void setUpProject(QWidget& Control);
    bool postForDocId();

    TFormDBEdit& m_form;
    TDModul& m_dm;
    QPointer<QMenu> m_numberMenu;
    QMetaObject::Connection m_menuRequest; // DOCNO's context menu
};
