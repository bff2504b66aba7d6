#pragma once

#include "entry/editormodes/IdentityRules.h"

#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>

class QAction;
class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class QWidget;
class TApplDatabase;
class TDBEdit;
class TDModul;
class TFormDBEdit;
class TVxArchive;
class VxDataSet;

// The file name or web address of the record editor's "Datei" tab: its box,
// label, the buttons browse, properties and shell menu, the menu
// "Automatisch" / "Durchsuchen...", the file dialog, the file-attribute boxes
// and a file dropped on the window. It reads the editor's mode and OK state
// and writes FILENAME (and, for a file of a known extension, APPLNAME) of the
// bound record.
class FileTabController : public QObject {
    Q_OBJECT
public:
    FileTabController(TFormDBEdit& Form, TDModul& DataModule);

    // Builds the controls into the tab's grid, on rows Row and Row + 1.
    void CreateControls(QWidget& Page, QGridLayout& Grid, int Row);
    // The template box and its label: enabled by the document kind.
    void SetTemplateControls(QWidget* Box, QWidget* Label);

    TDBEdit* EditFileName() const { return m_fileName; }

    // The controls by the current type's kind, the mode and the files (run
    // after every type change and on showing).
    void UpdateFileControls();
    // "Durchsuchen": the link-address dialog for a web document, otherwise,
    // unless the administrator locked file names, the file dialog or first
    // the menu "Automatisch" / "Durchsuchen...".
    void ActFileSearchBtnExecute();
    // The file dialog; the chosen file becomes FILENAME (in mode 0, moving
    // the document's file there when the user agrees).
    void ChooseDocFile();
    void ActFileSetToAutoExecute();
    // The file's properties through ShowProperties.
    void ActFilePropertiesExecute();
    // The file's shell menu (mode 2) at a screen point.
    void ActImportSystemPopupExecute(const QPoint& Pos);
    // On OK: the attribute boxes go to the current document's existing file.
    void ApplyFileAttributes();
    // A file dropped on the window outside the versions: asks, when the
    // document has a file, and links the record to the dropped file.
    void RelinkDroppedFile(const QString& FileName);

    // APPLNAME was set from a file's extension: the type-dependent controls
    // follow.
    std::function<void()> OnApplNameChanged;
    // FILENAME changed while the window shows.
    std::function<void()> OnFileNameChanged;
    // Shows a file's properties; the desktop's dialog unless replaced.
    std::function<void(const QString& FileName)> ShowProperties;

    // ---- Controls, by the names the program uses for them
    QLabel* FieldCaptionFileName() const { return m_label; }
    QLineEdit* EditVXText() const { return m_internalText; }
    QToolButton* BtnFileDlg() const { return m_browse; }
    QToolButton* BtnFileInfo() const { return m_properties; }
    QToolButton* BtnImpSystemPopup() const { return m_shellMenu; }
    QMenu* PopupDocFilename() const { return m_fileNameMenu; }
    QCheckBox* CBReadOnly() const { return m_readOnly; }
    QCheckBox* CBCompressed() const { return m_compressed; }

private:
    VxDataSet* record() const;
    TVxArchive& archive() const;
    TApplDatabase* types() const;
    QString field(const QString& Name) const;
    void setField(const QString& Name, const QString& Value);
    int currentKind() const;
    QString documentFile() const;
    bool mayEditNames() const;
    void showLockedMessage();
    void editWebAddress();
    void takeChosenFile(const QString& OldName, const QString& Chosen);
    void offerMove(const QString& OldName, const QString& NewName);
    void takeTypeOfExtension(const QString& FileName);
    void updateAttributeBoxes();
    void fileNameEdited();
    void renameImportFile();
    void applyState(const FileControlState& State);

    TFormDBEdit& m_form;
    TDModul& m_dm;
    QLabel* m_label = nullptr;
    TDBEdit* m_fileName = nullptr;
    QLineEdit* m_internalText = nullptr;
    QToolButton* m_browse = nullptr;
    QToolButton* m_properties = nullptr;
    QToolButton* m_shellMenu = nullptr;
    QMenu* m_fileNameMenu = nullptr;
    QCheckBox* m_readOnly = nullptr;
    QCheckBox* m_compressed = nullptr;
    QWidget* m_templateBox = nullptr;
    QWidget* m_templateLabel = nullptr;
    FileControlState m_state; // kind unknown keeps the last kind's state
};
