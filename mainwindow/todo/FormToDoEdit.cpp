#include "mainwindow/todo/FormToDoEdit.h"

#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/todo/ToDoForms.h"
#include "platform/data/VxDataSet.h"

const QStringList TFormToDoEdit::PeriodItems{};
const QStringList TFormToDoEdit::LeadTimeItems{};

TFormToDoEdit::TFormToDoEdit(TDModul& DataModule, QWidget* Parent)
    : QDialog(Parent)
    , m_dm(DataModule) {
    setObjectName(QStringLiteral("FormToDoEdit"));
}

TFormToDoEdit::~TFormToDoEdit() = default;

void TFormToDoEdit::UpdateComboBoxes(const QStringList&, const QStringList&, const QStringList&,
                                     const QStringList&) {}
void TFormToDoEdit::FormShow() {}
void TFormToDoEdit::FormClose() {}
void TFormToDoEdit::BtnOkClick() {}

bool EditToDo(bool Append) {
    Q_UNUSED(Append)
    return false;
}
