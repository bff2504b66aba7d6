#pragma once

#include "platform/core/UserInterface.h"

#include <QObject>
#include <QString>

#include <functional>

class FileTabController;
class QAction;
class QComboBox;
class QGridLayout;
class QLabel;
class QMenu;
class QWidget;
class TApplDatabase;
class TDBComboBox;
class TDBLookupComboBox;
class TDModul;
class TFormDBEdit;
class TVxArchive;
class VxDataSet;

// The record editor's controls that follow the document type: the type box
// with its list filter and its menu "&Löschen" / "Alle zeigen", the template
// box with its menu, the scan's picture format and the access-rights box.
// After a type change it checks TEMPLATE, resets an empty FILENAME to the
// kind's, takes the type's default access rights and has the file tab
// follow.
class TypeTemplateController : public QObject {
    Q_OBJECT
public:
    TypeTemplateController(TFormDBEdit& Form, TDModul& DataModule, FileTabController& FileTab);

    // The editor's type, template and picture-format boxes.
    void Attach(TDBLookupComboBox& TypeBox, TDBLookupComboBox& TemplateBox, QLabel& TemplateLabel,
                QComboBox& ImageFormat);
    // Builds the access-rights box and its label on Row of the grid.
    void CreateAccessControls(QWidget& Page, QGridLayout& Grid, int Row);

    // Restricts the type list to the types that suit the mode, the import
    // source and the files; any failure and an empty list show all types.
    void FilterDocTypeList();
    // The type in the box becomes current; TEMPLATE, FILENAME, the access
    // rights, the picture format and the file controls follow it.
    void UpdateTypeDependentControls();
    // Mode 3: an automatic FILENAME takes the chosen picture format's
    // extension, and APPLNAME a type that registers it when its own does not.
    void ApplyPictureFormat();
    // The access-rights box by the archive's use of access rights: the
    // profiles as items (an empty first one for new records), bound to
    // ACCESSRIGHTS.
    void SetupAccessRightsBox();

    // The template dialog "Dokument-Vorlage" on the type database's TEMPLATE
    // row in edit or insert state; how it was closed. Without it, "Neue
    // &Vorlage..." and "&Eigenschaften..." stay hidden.
    std::function<TModalResult(VxDataSet& TemplateRow)> TemplateDialog;
    // Whether the main window's document-type action is visible; the two
    // template entries show only with it.
    std::function<bool()> DocTypeActionVisible;

    // "Neue &Vorlage..." and "&Eigenschaften...": a new or the current
    // template row of the type in the dialog; OK posts it and TEMPLATE takes
    // its name, Cancel drops the change.
    void ActTemplateNewExecute();
    void ActTemplateEditExecute();

    // ---- Controls and actions, by the names the program uses for them
    QMenu* PopupApplName() const { return m_typeMenu; }
    QAction* ActClearCoBoxDocType() const { return m_clearType; }
    QAction* ActCoboxApplShowAll() const { return m_showAll; }
    QMenu* PopupTemplate() const { return m_templateMenu; }
    QAction* ActTemplateClear() const { return m_templateClear; }
    QAction* ActTemplateNew() const { return m_templateNew; }
    QAction* ActTemplateEdit() const { return m_templateEdit; }
    QAction* ActTemplateOther() const { return m_templateOther; }
    TDBComboBox* DBCoBoxAccess() const { return m_access; }
    QLabel* LabelAccess() const { return m_accessLabel; }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    VxDataSet* record() const;
    TVxArchive& archive() const;
    TApplDatabase* types() const;
    QString field(const QString& Name) const;
    void setField(const QString& Name, const QString& Value);
    void createTypeMenu();
    void createTemplateMenu();
    void applyTypeFilter();
    void typeBoxClosed();
    void showAllToggled();
    void updateTypeMenu();
    void updateTemplateMenu();
    void checkTemplate(bool TypeCurrent);
    void takeDefaultAccessRights(bool TypeCurrent);
    void followPictureFormat(bool TypeCurrent);
    void runTemplateDialog(VxDataSet& Row);

    TFormDBEdit& m_form;
    TDModul& m_dm;
    FileTabController& m_fileTab;
    TDBLookupComboBox* m_typeBox = nullptr;
    TDBLookupComboBox* m_templateBox = nullptr;
    QLabel* m_templateLabel = nullptr;
    QComboBox* m_imageFormat = nullptr;
    TDBComboBox* m_access = nullptr;
    QLabel* m_accessLabel = nullptr;
    QMenu* m_typeMenu = nullptr;
    QAction* m_clearType = nullptr;
    QAction* m_showAll = nullptr;
    QMenu* m_templateMenu = nullptr;
    QAction* m_templateClear = nullptr;
    QAction* m_templateNew = nullptr;
    QAction* m_templateEdit = nullptr;
    QAction* m_templateOther = nullptr;
};
