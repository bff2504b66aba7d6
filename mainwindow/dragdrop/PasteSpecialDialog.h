#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QLabel;
class QListWidget;
struct TtaoPasteSpecialDlg;

// The paste-special choice: the matched formats of the clipboard, best first;
// the chosen one's result text below the list.
class TtaoPasteSpecialDialog : public QDialog {
    Q_OBJECT
public:
    struct Entry {
        QString Name;   // the format's paste-special name, "%s" filled in
        QString Result; // what the paste gives
    };

    TtaoPasteSpecialDialog(const QList<Entry>& Entries, const TtaoPasteSpecialDlg& Settings,
                           QWidget* Parent = nullptr);

    QStringList EntryNames() const;
    // The chosen entry, -1 for none.
    int SelectedIndex() const;
    void SetSelectedIndex(int Index);

private:
    QList<Entry> m_entries;
    QListWidget* m_list;
    QLabel* m_result;
};
