#pragma once

#include <QObject>

class DataSource;
class QWidget;
class TDBComboBox;
class TDBEdit;

// The record editor's tab "&Bearbeitung": the creation and edit dates and the
// owner. The dates may be changed only in modes 6 and 7; the owner with them
// or when the administration lets users change it, and then it lists the
// program's users.
class EditingTabController : public QObject {
    Q_OBJECT
public:
    EditingTabController(QWidget& Page, DataSource& Source);

    TDBEdit* EditCreateDate() const { return m_createDate; }
    TDBEdit* EditEditDate() const { return m_editDate; }
    TDBComboBox* CoBoxUserName() const { return m_userName; }

    // On showing the tab: the enabled states by the mode and whether users
    // may change the owner ([Secure] EditUserName).
    void Setup(int EditMode, bool EditUserName);

private:
    TDBEdit* m_createDate;
    TDBEdit* m_editDate;
    TDBComboBox* m_userName;
};
