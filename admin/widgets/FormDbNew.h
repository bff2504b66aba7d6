#pragma once

#include "admin/dbnew/DbNewPages.h"
#include "foundation/files/DriveTypes.h"

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolButton;
class TApplDatabase;
class TVxArchive;

// "Neue Datenbank": the wizard that creates a document archive, a
// synchronisation archive of the open archive's current search, or a type
// database. The page sequence is DbNewPages'; the widgets carry the object
// names the rest of the program (and the tests) address them by. The opener
// reads ResultKind() and ResultFileName() after the showing.
class TFormDbNew : public QDialog {
    Q_OBJECT
public:
    TFormDbNew(TVxArchive& DocArchive, TApplDatabase& ApplDatabase, bool DeveloperMode,
               QWidget* Parent = nullptr);
    ~TFormDbNew() override;

    // 0 nothing created, 1 a type database, 3 an archive (also a
    // synchronisation archive).
    int ResultKind() const { return m_resultKind; }
    const QString& ResultFileName() const { return m_resultFileName; }

    // Folder watching of the program, set by the opener; without them
    // watching counts as not running.
    std::function<bool()> DirWatchRunning;
    std::function<void()> DirWatchStop;
    std::function<void()> DirWatchStart;
    // The drive type of a path (the real one unless a test says otherwise).
    std::function<DriveType(const QString&)> PathDriveType;

    const DbNewPages& Pages() const { return m_pages; }
    // The connection string as the wizard holds it (a password included).
    const QString& ConnectionString() const { return m_connStr; }
    int DatabaseKind() const { return m_dbKind; }

    // The steps the buttons run, for the opener's and the tests' scripts.
    void BtnNextClick();
    void BtnPrevClick();
    void BtnFinishClick();
    void BtnCreateConnectionStringClick();
    void BtnDbFileClick();
    void BtnParamsUndoClick();

protected:
    void showEvent(QShowEvent* Event) override;
    void done(int Result) override;

private:
    DbNewKind kind() const;
    void showPage(const QString& Page);
    bool leavePage(const QString& Page);
    void enterPage(const QString& Page);
    void listBoxTypeClick();
    void groupBoxDriverClick();
    void coBoxCompatibilityChange(int Index);
    void editDbCaptionChange();
    void editFileChange();
    void setConnStr(const QString& Value);
    bool leaveMain();
    bool leaveFileName();
    void createArchive();
    void createTypeDatabase();
    void createSynchronArchive();
    void resetAfterCreation();
    bool dirWatchRunning() const { return DirWatchRunning && DirWatchRunning(); }

    TVxArchive& m_archive;
    TApplDatabase& m_applDatabase;
    bool m_developerMode = false;
    bool m_queryActive = false;
    DbNewPages m_pages;
    QString m_connStr;
    int m_dbKind = 0;
    int m_resultKind = 0;
    QString m_resultFileName;
    QString m_startFolder;
    DbFileFilter m_filter;
    bool m_fileEditedByUser = false;
    bool m_settingFile = false;
    bool m_memoChanged = false;
    bool m_settingMemo = false;

    QStackedWidget* m_stack = nullptr;
    QListWidget* ListBoxType = nullptr;
    QLabel* LabelHint = nullptr;
    QRadioButton* RBDriverAccess = nullptr;
    QRadioButton* RBDriverOther = nullptr;
    QPushButton* BtnCreateConnectionString = nullptr;
    QLabel* LabelConnStr = nullptr;
    QLabel* LabelCompatibility = nullptr;
    QComboBox* CoBoxCompatibility = nullptr;
    QLabel* LabelSupportURL = nullptr;
    QLineEdit* EditDbFile = nullptr;
    QToolButton* BtnDbFile = nullptr;
    QLabel* LabelDbCaption = nullptr;
    QLineEdit* EditDbCaption = nullptr;
    QCheckBox* CBEditParams = nullptr;
    QPlainTextEdit* MemoParams = nullptr;
    QPushButton* BtnParamsUndo = nullptr;
    QCheckBox* CBSyncRunWithoutNet = nullptr;
    QLabel* LabelInfoCreateDB = nullptr;
    QPushButton* BtnFinish = nullptr;
    QCheckBox* CBCopyData = nullptr;
    QLabel* LabelCopyData = nullptr;
    QCheckBox* CBLoginDatabaseNew = nullptr;
    QLabel* LabelLoginDatabaseNew = nullptr;
    QPushButton* BtnPrev = nullptr;
    QPushButton* BtnNext = nullptr;
    QPushButton* BtnHelp = nullptr;
    QPushButton* BtnCancel = nullptr;
    QPushButton* BtnClose = nullptr;
};
