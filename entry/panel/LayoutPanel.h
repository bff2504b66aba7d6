#pragma once

#include "entry/layout/LayoutColors.h"
#include "entry/layout/LayoutFile.h"
#include "entry/layout/LayoutLines.h"
#include "entry/layout/VxLayCompo.h"

#include <QFrame>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <map>
#include <memory>

class DataSource;
class Registry;
class TApplDatabase;
class TCustomDocDatabase;
class TVxDBField;
class TVxLayCompo;

enum TLayoutSource { lsIniFile, lsDatabase };

class TLayoutPanel;
using TLayoutNotifyEvent = std::function<void(QObject* Sender)>;
// The owner answers the data source of a table id other than "DOC" and "APPL".
using TGetDatasourceEvent =
    std::function<void(TLayoutPanel& Sender, const QString& DBID, DataSource*& Value)>;
using TGetBoolNotifyEvent = std::function<void(TLayoutPanel& Sender, bool& Value)>;

// A panel that turns its section of a layout file into working controls
// (docs/record-entry.md, "The layout panel"): the record editor's entry
// panels, the main window's search panel and read-only display panels.
//
// The panel has no layout manager: every element is a direct child at its
// scaled geometry, made in file order (the tab order), named with its key,
// with the dynamic properties "Tag" (the type number) and "Hint" ("FIELD|text";
// the status tip is the part after "|"). A key naming a widget of the owner
// window that is not a layout element only positions that fixed widget.
// Elements named "VxLayCompo_..." go with the layout; others stay.
//
// The owner sets LayoutFile (and RegistryPath for a search panel), calls
// CreateLayout after the archive opened and DestroyLayout before it closes.
class TLayoutPanel : public QFrame {
    Q_OBJECT
public:
    explicit TLayoutPanel(QWidget* parent = nullptr);
    ~TLayoutPanel() override;

    // ---- Properties (set by the owner before building)
    TCustomDocDatabase* DocArchive = nullptr; // required
    TApplDatabase* ApplDatabase = nullptr;
    QPointer<DataSource> DocDataSource;  // table id "DOC"
    QPointer<DataSource> ApplDataSource; // table id "APPL"
    QString IniSection;                  // required
    TLayoutPanelType LayoutPanelType = lptEditFields;
    TLayoutSource LayoutSource = lsIniFile;
    // Bound entry controls of display panels.
    TLayoutColor ReadOnlyColor = *TLayoutColor::FromText(QStringLiteral("clInactiveBorder"));
    TLayoutColor ReadOnlyFontColor = *TLayoutColor::FromText(QStringLiteral("clWindowText"));
    QString LayoutFile;
    // The screen's logical resolution; 0 takes the panel's screen when built.
    int ScreenPixelsPerInch = 0;

    TLayoutNotifyEvent OnEditChange;         // change, close-up or click of an element
    TLayoutNotifyEvent OnEditExit;           // the user left an entry element
    TLayoutNotifyEvent OnDatePickerDropDown; // a date picker drops down its calendar
    TGetDatasourceEvent OnGetDatasource;
    TGetBoolNotifyEvent OnGetIsFormResized;
    TLayoutNotifyEvent OnResetFormSize;

    // The key (below HKEY_CURRENT_USER) of the remembered search values; empty
    // remembers nothing. Takes effect at the next build.
    const QString& RegistryPath() const { return m_registryPath; }
    void SetRegistryPath(const QString& Value);

    // Read from the file when building.
    bool LabelAutoSize() const { return m_labelAutoSize; }
    int DesignedPixelsPerInch() const { return m_designedPixelsPerInch; }
    bool DesignMode() const { return m_designMode; }
    // Replaces the current view by the design view (true) or the normal view
    // (false); nothing when the value does not change.
    void SetDesignMode(bool Value);
    // In the design view only: element labels size themselves to their text.
    void SetLabelAutoSize(bool Value);
    // A new design element clicked at X, Y (panel pixels) with the field
    // placeholder; not in the design list. Null when the type builds nothing.
    QWidget* NewLayCompo(int TypeNo, int X, int Y, const QString& Caption, const QString& TypeName);
    // The parsed element of a design-view control (or fixed control) by its
    // name; null outside the design list.
    const TVxLayCompo* DesignElement(const QString& Name) const;
    // The search panel's element of the field PROJECT; null otherwise.
    QWidget* ProjectControl() const { return m_projectControl; }
    // The panel's colour as read ("Color"), clBtnFace when it is none.
    const TLayoutColor& PanelColor() const { return m_color; }

    // Builds the normal view. Raises Exception "Entwickler: ..." without
    // IniSection or DocArchive and "Die Datei "<file>" wurde nicht gefunden."
    // for a missing file; the database source builds nothing.
    void CreateLayout();
    // Stores the search values, then frees the layout elements (fixed widgets
    // stay). A failure while freeing one is reported and the rest go on.
    void DestroyLayout();
    // Builds one element from Line under Name and stores the line.
    void AddLayCompo(const QString& Name, const QString& Line);
    // The pick list of Field goes to every combo box and tree combo box that
    // shows it.
    void UpdatePickList(const TVxDBField& Field);

    // ---- The file side (docs/record-entry.md, "Layout files")
    // Stores the panel's elements and fixed widgets in its section.
    void SaveLayout();
    void UpdateLayout();
    // The owner window takes its stored size; true when it changed.
    bool LoadFormSize();
    void ResetFormSize();

    // The data source of a table id: "DOC", "APPL", else OnGetDatasource.
    DataSource* GetDataSource(const QString& DBID);

    // Room for every shown control with a small margin.
    QSize sizeHint() const override;

private:
    friend class LayoutControlBuilder;
    ::LayoutFile layoutFile() const;
    int screenPixelsPerInch() const;
    void loadLayoutIni();
    void buildElement(const QString& Name, const QString& Line, TVxLayCompo& Compo);
    void applyLayoutPosition(QWidget& Control, const TVxLayCompo& Compo);
    void connectElement(QWidget& Control);
    QHash<QString, QWidget*> ownerComponents() const;
    void saveSearchValues();
    QList<TLayoutElement> layoutElements() const;
    QWidget* ownerForm() const;
    void createDesignLayout();
    void leaveDesignLayout();
    QList<QWidget*> fixedControls() const;
    QSet<QString> ownerNames() const;

    QString m_registryPath;
    bool m_labelAutoSize = false;
    int m_designedPixelsPerInch = DefaultDesignedPixelsPerInch;
    TLayoutColor m_color = TLayoutColor::clBtnFace();
    QPointer<QWidget> m_projectControl;
    bool m_designMode = false;
    bool m_designViewBuilt = false; // the elements on the panel are placeholders
    std::map<QString, TVxLayCompo> m_designList;
    bool m_ownerIsDialog = false;             // at creation, for the stored form size
    std::unique_ptr<Registry> m_storedValues; // open while building
    class ElementWatcher;
    ElementWatcher* m_elementWatcher;
};

// The help context of an element control of a panel of PanelType: its field
// (the short hint) and whether it is a check box decide
// (LayoutElementHelpContext); 0 for a control without a field.
int LayoutControlHelpContext(const QWidget& Control, TLayoutPanelType PanelType);
