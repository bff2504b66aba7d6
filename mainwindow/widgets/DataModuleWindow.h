/*
 * Declares the adapter between the data module and the main window: the data module calls the
 * TDModulWindow interface, and the overrides reach the window through the one reference kept here.
 * TFormVxMain is only declared ahead, so including this header does not pull in the form's own
 * header.
 */
#pragma once

#include "mainwindow/datamodule/DModul.h"

class TFormVxMain;

// The window as the data module sees it (TDModulWindow): each of its
// questions goes to the controller that answers it.
class DataModuleWindow : public TDModulWindow {
public:
    // Stores a reference without owning the window, so Window must outlive this object. The body
    // calls nothing on it.
    explicit DataModuleWindow(TFormVxMain& Window)
        : m_window(Window) {}

    void CurrentDocChanged() override;
    void ShowStatusText(const QString& Text) override;
    QString CurrentHint() const override;
    void SetWaitCursor(bool Wait) override;
    void UpdateDocCount() override;
    void UpdateCaption() override;
    void UpdatePickListControls(TVxDBField& Field) override;
    void ShowFtiProgress(int Max, int Pos) override;
    bool IsActionProtected(const QString& ActionName) override;
    void ApplyActionProtection(const QString& ActionName) override;
    void ShowHintPopup(const QString& Text) override;
    void SetActionChecked(const QString& ActionName, bool Checked) override;
    bool IsActionChecked(const QString& ActionName) const override;
    void SetActionVisible(const QString& ActionName, bool Visible) override;
    void ReloadTypeImages() override;
    void UpdateToDoComboBoxes(const QStringList& Types, const QStringList& Names,
                              const QStringList& Priorities, const QStringList& Users) override;
    void ShowTodoPopup(VxDataSet& DueTodos, TVxArchive& Archive) override;

private:
    // Bound once in the constructor; an adapter cannot be pointed at another window later.
    TFormVxMain& m_window;
};
