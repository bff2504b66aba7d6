#pragma once

#include <QDialog>
#include <QStringList>

class QAction;
class QLabel;
class QPlainTextEdit;
class QPrinter;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TDModul;

// "System-Informationen": the report on the running program, its settings,
// the open databases, the pick lists, folder watching, the import to-do list
// and the operating system, one category at a time, to print or save. Made
// for each showing and freed after it closes. Arguments: the program's
// command-line arguments (the developer report lists them).
void ShowSystemInformation(TDModul& DataModule, const QStringList& Arguments, QWidget* Parent);

// The window itself. Every figure is read when its category is chosen.
class TFormVxSysInfo : public QDialog {
    Q_OBJECT
public:
    TFormVxSysInfo(TDModul& DataModule, const QStringList& Arguments, QWidget* Parent = nullptr);
    ~TFormVxSysInfo() override;

    QToolBar* ToolBar;
    QAction* BtnClose;
    QAction* BtnSave;
    QAction* BtnPrint;
    QAction* BtnHelp;
    QTreeWidget* TreeViewCategory;
    QPlainTextEdit* InfoMemo;
    QLabel* PanelWait;

    // The tree's node of an absolute index (0..11); null when absent.
    QTreeWidgetItem* CategoryNode(int Index) const;
    // Builds the report of the node's category into the memo.
    void ShowCategory(int Index);
    // Asks for a file and writes the memo's lines to it as UTF-8 text.
    void SaveReport();
    // Asks for the printer (print dialog through the user-interface seam) and prints.
    void PrintReport();
    // The memo's lines on the printer in the memo's font, an empty one first.
    void PrintTo(QPrinter& Printer);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addDeveloperNode();

    TDModul& m_dm;
    QStringList m_arguments;
    bool m_missingFile = false;
    bool m_shown = false;
};
