#pragma once

#include <QIcon>

#include "foundation/databinding/FieldDataLink.h"
#include "foundation/text/TreeComb.h"
#include "platform/data/VxDataSet.h"

#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>

class DataSource;

class TTreeComboBox;

// Adds the built nodes to a tree widget; each item keeps its entry's index
// (counting on from firstIndex) as its user data. Returns the next index.
int AddPathNodes(QTreeWidget& tree, const std::vector<PathTreeNode>& nodes, int firstIndex);

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

// Sender and the chosen text (left empty: nothing in the program reads it).
using TItemChangeEvent = std::function<void(QObject* Sender, const QString& SelectedItem)>;

// The drop-down tree of a tree combo box: a popup window below its box that
// shows the structured pick list OriItems.
class TDropDownTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit TDropDownTree(TTreeComboBox* owner);

    QStringList OriItems;
    QChar TreeDelimeter = DefaultTreeDelimeter;
    QString MultiSelectSeparator = QStringLiteral("; ");
    int DropDownCount = 8;
    bool ShowTreeImages = false;

    bool MultiSelect() const;
    void SetMultiSelect(bool multiSelect);

    void BuildTree();
    void LoadItems(const QString& fileName);
    QString GetText() const;
    void SelectItems(const QString& text);

    QString EntryOf(const QTreeWidgetItem* item) const;
    QTreeWidgetItem* SelectedNode() const;
    QTreeWidgetItem* NodeOfEntry(const QString& entry) const;
    QList<QTreeWidgetItem*> NodesInOrder() const;
    int RowHeight() const;
    int VisibleRows() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TTreeComboBox* m_owner;
};

// The drop-down button at the right edge of a tree combo box.
class TTreeComboButton : public QToolButton {
    Q_OBJECT
public:
    explicit TTreeComboButton(QWidget* parent);
};

// An edit box with a drop-down tree of a structured pick list.
class TTreeComboBox : public QLineEdit {
    Q_OBJECT
public:
    explicit TTreeComboBox(QWidget* parent = nullptr);

    TTreeComboButton* Btn() const { return m_btn; }
    TDropDownTree* Tree() const { return m_tree; }
    TItemChangeEvent OnItemChange;

    QChar TreeDelimeter() const { return m_tree->TreeDelimeter; }
    void SetTreeDelimeter(QChar delimiter); // rebuilds the tree
    int DropDownCount() const { return m_tree->DropDownCount; }
    void SetDropDownCount(int count) { m_tree->DropDownCount = count; }
    bool MultiSelect() const { return m_tree->MultiSelect(); }
    void SetMultiSelect(bool multiSelect) { m_tree->SetMultiSelect(multiSelect); }
    QString MultiSelectSeparator() const { return m_tree->MultiSelectSeparator; }
    void SetMultiSelectSeparator(const QString& separator);
    bool ShowTreeImages() const { return m_tree->ShowTreeImages; }
    void SetShowTreeImages(bool show) {
        m_tree->ShowTreeImages = show;
        LayoutButton();
    }
    // The image of the chosen item (the node's icon); null when none was taken.
    const QIcon& ItemImage() const { return m_itemImage; }
    int TreeHeight() const { return m_treeHeight; }
    void SetTreeHeight(int height) { m_treeHeight = height; }
    bool HideSelection() const { return m_hideSelection; }
    void SetHideSelection(bool hide) { m_hideSelection = hide; }
    TComboBoxStyle Style() const { return m_style; }
    void SetStyle(TComboBoxStyle style);

    void DropDown();
    bool DroppedDown() const;
    void CloseUp();

    // The tree reports a click on a node or a key pressed in it.
    void TreeItemClicked(bool keepOpen);
    bool HandleKey(QKeyEvent* event);
    // A key the open tree does not use: typed into the edit, not searched for in the tree.
    void EditKey(QKeyEvent* event) { QLineEdit::keyPressEvent(event); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // The text was chosen in the tree (not typed).
    virtual void ItemTextChosen() {}

private:
    void MoveTo(QTreeWidgetItem* node);
    QTreeWidgetItem* NextNode() const;
    QTreeWidgetItem* PreviousNode() const;
    void LayoutButton();
    bool ShowsItemImage() const;
    void TakeItemImage(const QTreeWidgetItem* node);

    TTreeComboButton* m_btn;
    QIcon m_itemImage;
    TDropDownTree* m_tree;
    int m_treeHeight = 240;
    bool m_hideSelection = true;
    TComboBoxStyle m_style = csDropDown;
};

// The tree combo box bound to a field through a field link: it shows the field
// of the current record, and a text typed or chosen puts the data set into
// edit state and writes the field at once.
class TDBTreeComboBox : public TTreeComboBox {
    Q_OBJECT
public:
    explicit TDBTreeComboBox(QWidget* parent = nullptr);
    ~TDBTreeComboBox() override;

    void SetDataSource(DataSource* source, const QString& dataField);
    // Binds through a data source of the box's own.
    void SetDataSource(VxDataSet* dataSet, const QString& dataField);
    TFieldDataLink& DataLink() const { return *m_link; }
    VxDataSet* DataSet() const { return m_link->DataSet(); }
    const QString& DataField() const { return m_link->FieldName(); }

protected:
    void ItemTextChosen() override;

private:
    void ReadField();
    void WriteField();

    TFieldDataLink* m_link;
    DataSource* m_ownSource = nullptr;
    bool m_reading = false;
};
