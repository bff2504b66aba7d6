#pragma once

#include <QObject>
#include <QString>

#include <functional>

class ActionRegistry;
class ArchiveSession;
class QComboBox;
class QEvent;
class QWidget;

// The archive quick choice over the project navigator: the combo box
// CmBxDBSelect (hint "Archiv-Schnellauswahl") in its panel PanelCmbxDBSelect.
// Its list is read anew whenever it opens, from the archives of the archive
// folder; choosing an entry opens that archive, "(andere...)" the archive
// file dialog. The entry of the open archive stays selected; choosing it
// does nothing.
//
// Hook the window wires: ReloadTypeImages (opening an archive switched the
// type database).
class ArchiveQuickChoice : public QObject {
    Q_OBJECT
public:
    // Window: the parent of the boxes shown and the widget the box must be
    // visible in to follow the open archive.
    ArchiveQuickChoice(QWidget& Window, ArchiveSession& Session, ActionRegistry& Actions,
                       QWidget& PanelParent);

    QWidget* Panel() const { return m_panel; }
    QComboBox* Box() const { return m_box; }

    // The entries: the archives of the archive folder, *.vxp then *.vxcs,
    // and "(andere...)"; the entry shown stays selected.
    void FillArchiveQuickChoice();
    // Adds the archive's file name when missing and selects it; only while
    // the box is shown.
    void SelectArchiveInQuickChoice(const QString& FileName);
    // Shows or hides the panel; shown, it selects the connected archive.
    void ShowArchiveQuickChoice(bool Visible);

    std::function<void()> ReloadTypeImages;

private:
    bool quickChoiceEvent(QEvent* Event);
    void quickChoiceChanged();
    bool isOpenArchive(const QString& Entry) const;
    void openOtherArchive();
    void openArchiveOfQuickChoice(const QString& FileName);

    QWidget& m_window;
    ArchiveSession& m_session;
    ActionRegistry& m_actions;
    QWidget* m_panel = nullptr;
    QComboBox* m_box = nullptr;
};
