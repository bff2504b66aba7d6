/*
 * Implements an edit box with a popup tree for picking an entry from a structured list, and a
 * variant bound to a data set field. The popup keeps the entries and the selection and passes
 * clicks and keys to its box, which decides what they do and takes over the text. Each choice from
 * the tree runs through setText and then ItemTextChosen, the hook by which the bound box writes
 * its field. Nodes are tied to entries by an index in their user data, so entries and tree have to
 * be rebuilt together.
 */
#include "foundation/widgets/TreeComboWidgets.h"

#include <QPainter>

#include "foundation/databinding/DataSource.h"
#include "platform/core/UserInterface.h"
#include "platform/data/VxDataSet.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>

// --- TDropDownTree ------------------------------------------------------------------

TDropDownTree::TDropDownTree(TTreeComboBox* owner)
    : QTreeWidget(owner)
    , m_owner(owner) {
    // A popup closes on a click outside, as the capture of the open tree did.
    setWindowFlags(Qt::Popup);
    setHeaderHidden(true);
    // Without tracking, move events arrive only while a button is held, and mouseMoveEvent could
    // not follow the pointer.
    setMouseTracking(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Keeps a click in the tree from moving the focus there.
    setFocusPolicy(Qt::NoFocus);
}

bool TDropDownTree::MultiSelect() const {
    return selectionMode() == QAbstractItemView::ExtendedSelection;
}

void TDropDownTree::SetMultiSelect(bool multiSelect) {
    setSelectionMode(multiSelect ? QAbstractItemView::ExtendedSelection
                                 : QAbstractItemView::SingleSelection);
}

// The nodes are joined while outside the tree and handed to it at once: an
// item added to a tree one by one tells its view each time.
int AddPathNodes(QTreeWidget& tree, const std::vector<PathTreeNode>& nodes, int firstIndex) {
    QList<QTreeWidgetItem*> items;
    QList<QTreeWidgetItem*> topLevel;
    items.reserve(qsizetype(nodes.size()));
    // A parent is looked up among the items already made, so it must stand before its children in
    // nodes.
    for (const PathTreeNode& node : nodes) {
        auto* item =
            node.parent < 0 ? new QTreeWidgetItem() : new QTreeWidgetItem(items.at(node.parent));
        if (node.parent < 0)
            topLevel.append(item);
        item->setText(0, node.caption);
        // The size is read before the append, so it is this node's own position: with firstIndex
        // 5, three nodes get 5, 6 and 7, and 8 is returned.
        item->setData(0, Qt::UserRole, firstIndex + int(items.size()));
        items.append(item);
    }
    tree.addTopLevelItems(topLevel);
    return firstIndex + int(items.size());
}

// Rebuilds all nodes from OriItems, so node pointers obtained earlier are invalid afterwards. A
// level error leaves the partial tree in place and goes on to the caller.
void TDropDownTree::BuildTree() {
    clear();
    std::vector<PathTreeNode> nodes;
    auto addNodes = [&] { AddPathNodes(*this, nodes, 0); };
    try {
        BuildPathTree(OriItems, TreeDelimeter, DropDownTreeLevelError, nodes);
    } catch (const ETreeViewError&) {
        addNodes(); // the nodes built so far stay
        m_owner->update();
        throw;
    }
    addNodes();
}

void TDropDownTree::LoadItems(const QString& fileName) {
    OriItems = LoadPathItems(fileName);
    BuildTree();
}

QString TDropDownTree::EntryOf(const QTreeWidgetItem* item) const {
    // A null item or an index outside OriItems gives an empty string.
    return item ? OriItems.value(item->data(0, Qt::UserRole).toInt()) : QString();
}

// Lists parents before their children, including nodes hidden under collapsed ones. The cast is
// needed because the iterator takes a non-const widget; nothing is changed.
QList<QTreeWidgetItem*> TDropDownTree::NodesInOrder() const {
    QList<QTreeWidgetItem*> nodes;
    for (QTreeWidgetItemIterator it(const_cast<TDropDownTree*>(this)); *it; ++it)
        nodes.append(*it);
    return nodes;
}

// Prefers the current node, the one last moved to. With multiple selection that node may itself be
// deselected, and then the first selected node stands in; null when there is none.
QTreeWidgetItem* TDropDownTree::SelectedNode() const {
    QTreeWidgetItem* current = currentItem();
    if (current && current->isSelected())
        return current;
    const QList<QTreeWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

// Finds the entry regardless of case, then the node carrying its index. The result can be null
// although the entry exists, when a failed build stopped before reaching it.
QTreeWidgetItem* TDropDownTree::NodeOfEntry(const QString& entry) const {
    const qsizetype index = IndexOfEntry(OriItems, entry, Qt::CaseInsensitive);
    if (index < 0)
        return nullptr;
    for (QTreeWidgetItem* node : NodesInOrder())
        if (node->data(0, Qt::UserRole).toInt() == index)
            return node;
    return nullptr;
}

// Several selected entries are joined in tree order, not in the order they were picked; for
// example, picking B and then A above it gives "A; B" with the default separator.
QString TDropDownTree::GetText() const {
    QStringList texts;
    for (QTreeWidgetItem* node : NodesInOrder())
        if (node->isSelected())
            texts.append(EntryOf(node));
    if (!MultiSelect() || texts.size() <= 1)
        return EntryOf(SelectedNode());
    return texts.join(MultiSelectSeparator);
}

// The reverse of GetText: selects the nodes named by text. Parts that match no entry are skipped,
// so an unknown text leaves nothing selected.
void TDropDownTree::SelectItems(const QString& text) {
    if (!MultiSelect()) {
        QTreeWidgetItem* node = NodeOfEntry(text);
        clearSelection();
        if (node) {
            setCurrentItem(node);
            scrollToItem(node);
        }
        return;
    }
    clearSelection();
    for (const QString& part : SplitAtSeparator(text, MultiSelectSeparator)) {
        if (QTreeWidgetItem* node = NodeOfEntry(part)) {
            // Selects without making the node current, so that the parts selected before it stay
            // selected.
            node->setSelected(true);
            scrollToItem(node);
        }
    }
}

int TDropDownTree::RowHeight() const {
    QTreeWidgetItem* first = topLevelItem(0);
    // An empty tree has no row to measure, and one not yet laid out may give no height; 20 pixels
    // stand in for both.
    const int height = first ? visualItemRect(first).height() : 0;
    return height > 0 ? height : 20;
}

int TDropDownTree::VisibleRows() const {
    // Counts entries, whether their nodes are expanded or not: 3 entries give 3 rows, 12 give the
    // default limit of 8, and an empty list still gets one row.
    return OriItems.isEmpty() ? 1 : int(std::min<qsizetype>(OriItems.size(), DropDownCount));
}

void TDropDownTree::showEvent(QShowEvent* event) {
    QTreeWidget::showEvent(event);
    // The frame is whatever the viewport does not cover. With rows of 18 pixels, 5 entries and a
    // frame of 2, the height becomes 92, replacing the one DropDown passed in.
    const int frame = height() - viewport()->height();
    resize(width(), RowHeight() * VisibleRows() + frame);
}

void TDropDownTree::hideEvent(QHideEvent* event) {
    QTreeWidget::hideEvent(event);
    // Runs however the popup was closed, also by a click outside; DropDown therefore has to enable
    // the tree again before showing it.
    setEnabled(false);
}

void TDropDownTree::keyPressEvent(QKeyEvent* event) {
    // The popup takes the keyboard; the box decides what a key does, and the
    // keys it leaves go to its edit.
    if (!m_owner->HandleKey(event))
        m_owner->EditKey(event);
}

void TDropDownTree::mouseMoveEvent(QMouseEvent* event) {
    QTreeWidget::mouseMoveEvent(event);
    // While a button is held, the base class alone handles the drag.
    if (event->buttons() != Qt::NoButton)
        return;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if (MultiSelect() && (ctrl || selectedItems().size() >= 2))
        return; // keep a selection being picked with Ctrl
    // The selection follows the pointer, so that a plain click takes the node under it.
    if (QTreeWidgetItem* node = itemAt(event->position().toPoint()))
        setCurrentItem(node);
}

void TDropDownTree::mouseReleaseEvent(QMouseEvent* event) {
    // The base class goes first so that the selection is settled before the box reads it.
    QTreeWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !itemAt(event->position().toPoint()))
        return;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    // With multiple selection, a Ctrl click keeps the tree open for further picks; any other click
    // closes it.
    m_owner->TreeItemClicked(MultiSelect() && ctrl);
}

// --- TTreeComboButton ---------------------------------------------------------------

TTreeComboButton::TTreeComboButton(QWidget* parent)
    : QToolButton(parent) {
    setObjectName(QStringLiteral("Btn"));
    setArrowType(Qt::DownArrow);
    setAutoRaise(true);
    // Otherwise the button would inherit the text cursor of the edit around it.
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
}

// --- TTreeComboBox ------------------------------------------------------------------

TTreeComboBox::TTreeComboBox(QWidget* parent)
    : QLineEdit(parent)
    , m_btn(new TTreeComboButton(this))
    , m_tree(new TDropDownTree(this)) {
    m_tree->setObjectName(QStringLiteral("Tree"));
    resize(216, 21);
    m_tree->resize(216, m_treeHeight);
    connect(m_btn, &QToolButton::clicked, this, &TTreeComboBox::DropDown);
    // The resize event of a widget not yet shown is delayed, so the button is placed here once.
    LayoutButton();
}

void TTreeComboBox::SetTreeDelimeter(QChar delimiter) {
    m_tree->TreeDelimeter = delimiter;
    m_tree->BuildTree();
}

void TTreeComboBox::SetMultiSelectSeparator(const QString& separator) {
    // No rebuild is needed: the separator matters only when texts are joined or split.
    m_tree->MultiSelectSeparator = separator;
}

void TTreeComboBox::SetStyle(TComboBoxStyle style) {
    m_style = style;
    // Only csDropDownList blocks typing; the text can still be changed through the tree, the arrow
    // keys and the wheel.
    setReadOnly(style == csDropDownList);
}

bool TTreeComboBox::DroppedDown() const {
    return m_tree->isVisible();
}

void TTreeComboBox::CloseUp() {
    m_tree->hide();
}

// Works as a toggle: called while the tree is open, it closes it.
void TTreeComboBox::DropDown() {
    if (!hasFocus() && focusPolicy() != Qt::NoFocus && isEnabled())
        setFocus(Qt::PopupFocusReason);
    if (DroppedDown()) {
        CloseUp();
        return;
    }
    m_tree->setGeometry(QRect(mapToGlobal(QPoint(0, height())), QSize(width(), m_treeHeight)));
    m_tree->setEnabled(true);
    // Matches the selection to the present text, which may have been typed or set since the tree
    // was last open.
    m_tree->SelectItems(text());
    m_tree->show();
    m_tree->raise();
}

void TTreeComboBox::TreeItemClicked(bool keepOpen) {
    TakeItemImage(m_tree->SelectedNode());
    // The text is set before the notifications, so that ItemTextChosen and OnItemChange find the
    // new one in the box.
    setText(m_tree->GetText());
    ItemTextChosen();
    if (OnItemChange)
        OnItemChange(m_tree, QString());
    if (!keepOpen)
        CloseUp();
}

// Without a selection the walk starts at the first node. At the last visible node the result is
// null, which MoveTo ignores.
QTreeWidgetItem* TTreeComboBox::NextNode() const {
    QTreeWidgetItem* selected = m_tree->SelectedNode();
    if (!selected)
        return m_tree->topLevelItem(0);
    return m_tree->itemBelow(selected); // the first child of an expanded node
}

QTreeWidgetItem* TTreeComboBox::PreviousNode() const {
    QTreeWidgetItem* selected = m_tree->SelectedNode();
    return selected ? m_tree->itemAbove(selected) : nullptr;
}

// Makes node the sole selection, even with multiple selection, and takes its entry as the text.
// Null is accepted and changes nothing, so callers need not check for the ends of the tree.
void TTreeComboBox::MoveTo(QTreeWidgetItem* node) {
    if (!node)
        return;
    m_tree->setCurrentItem(node, 0, QItemSelectionModel::ClearAndSelect);
    m_tree->scrollToItem(node);
    setText(m_tree->EntryOf(node));
    ItemTextChosen();
}

// Returns true when the key was used; on false the caller passes it to the edit. While the tree is
// closed, Up and Down step through the entries without opening it.
bool TTreeComboBox::HandleKey(QKeyEvent* event) {
    const bool alt = event->modifiers() & Qt::AltModifier;
    QTreeWidgetItem* selected = m_tree->SelectedNode();
    if (!DroppedDown()) {
        if ((event->key() == Qt::Key_Down && alt) || event->key() == Qt::Key_F4)
            DropDown();
        else if (event->key() == Qt::Key_Up)
            MoveTo(PreviousNode());
        else if (event->key() == Qt::Key_Down)
            MoveTo(NextNode());
        else
            return false;
        return true;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Unlike a click, Enter notifies before the text is taken over, names the box as sender,
        // and does so even when nothing is selected.
        if (OnItemChange)
            OnItemChange(this, QString());
        CloseUp();
        if (selected) {
            TakeItemImage(selected);
            setText(m_tree->GetText());
            ItemTextChosen();
        }
        return true;
    case Qt::Key_Escape:
        CloseUp();
        return true;
    case Qt::Key_Left:
        // An expanded node is collapsed first; the next press moves to its parent, and on a
        // top-level node nothing happens.
        if (selected && selected->isExpanded())
            selected->setExpanded(false);
        else if (selected)
            MoveTo(selected->parent());
        return true;
    case Qt::Key_Right:
        // A collapsed node with children is expanded first; the next press moves to its first
        // child.
        if (selected && selected->childCount() > 0 && !selected->isExpanded())
            selected->setExpanded(true);
        else if (selected && selected->isExpanded())
            MoveTo(selected->child(0));
        return true;
    case Qt::Key_Up:
        MoveTo(PreviousNode());
        return true;
    case Qt::Key_Down:
        if (alt)
            CloseUp();
        else
            MoveTo(NextNode());
        return true;
    default:
        return false;
    }
}

void TTreeComboBox::keyPressEvent(QKeyEvent* event) {
    if (!HandleKey(event))
        QLineEdit::keyPressEvent(event);
}

void TTreeComboBox::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    // Turning the wheel down moves to the next node, one step per event whatever the size of
    // delta.
    if (delta != 0)
        MoveTo(delta < 0 ? NextNode() : PreviousNode());
    // Accepted even at the ends of the tree, so that a surrounding scroll area does not scroll
    // instead.
    event->accept();
}

void TTreeComboBox::focusOutEvent(QFocusEvent* event) {
    // Opening the popup can itself take the focus from the edit; closing on that reason would shut
    // the tree at once.
    if (event->reason() != Qt::PopupFocusReason)
        CloseUp();
    QLineEdit::focusOutEvent(event);
}

void TTreeComboBox::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    LayoutButton();
}

void TTreeComboBox::LayoutButton() {
    const QRect area = contentsRect();
    const int side = area.height();
    // right() is the last pixel inside the area, hence the + 1: in an area 216 wide and 21 high
    // starting at 0, the button covers x from 195 to 215.
    m_btn->setGeometry(area.right() - side + 1, area.top(), side, side);
    // The chosen item's image stands left of the text.
    setTextMargins(ShowsItemImage() ? 23 : 0, 0, side + 2, 0);
}

bool TTreeComboBox::ShowsItemImage() const {
    return ShowTreeImages() && !m_itemImage.isNull();
}

void TTreeComboBox::TakeItemImage(const QTreeWidgetItem* node) {
    m_itemImage = node ? node->icon(0) : QIcon();
    // The left text margin depends on whether there is an image, so it is set anew with each one.
    LayoutButton();
    update();
}

void TTreeComboBox::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    if (!ShowsItemImage())
        return;
    QPainter painter(this);
    // Drawn over the finished edit: 5 pixels of space and 16 of image fit into the left margin of
    // 23.
    painter.drawPixmap(5, height() / 2 - 8, m_itemImage.pixmap(16, 16));
}

// --- TDBTreeComboBox ----------------------------------------------------------------

TDBTreeComboBox::TDBTreeComboBox(QWidget* parent)
    : TTreeComboBox(parent)
    , m_link(new TFieldDataLink(this)) {
    m_link->OnDataChange = [this] { ReadField(); };
    m_link->OnUpdateData = [this] {
        if (VxField* field = m_link->Field())
            field->SetAsString(text());
    };
    m_link->OnFocusControl = [this] { setFocus(Qt::OtherFocusReason); };
    // textEdited reports only the user's typing, not setText; texts from the tree therefore reach
    // WriteField through ItemTextChosen.
    connect(this, &QLineEdit::textEdited, this, &TDBTreeComboBox::WriteField);
}

TDBTreeComboBox::~TDBTreeComboBox() {
    // The handlers capture this box, so they are removed before its parts are destroyed; a late
    // notice from the link then finds nothing to call.
    m_link->OnDataChange = nullptr;
    m_link->OnUpdateData = nullptr;
    m_link->OnFocusControl = nullptr;
}

void TDBTreeComboBox::SetDataSource(DataSource* source, const QString& dataField) {
    m_link->SetFieldName(dataField);
    m_link->SetDataSource(source);
    ReadField();
}

void TDBTreeComboBox::SetDataSource(VxDataSet* dataSet, const QString& dataField) {
    // The own source is created on first use and reused by later calls.
    if (!m_ownSource)
        m_ownSource = new DataSource(this);
    m_ownSource->SetDataSet(dataSet);
    SetDataSource(m_ownSource, dataField);
}

void TDBTreeComboBox::ReadField() {
    // Also set during WriteField, where a notice from the data set must not replace the text about
    // to be written.
    if (m_reading)
        return;
    const VxField* field = m_link->Field();
    m_reading = true;
    // Without a field the box is emptied.
    setText(field ? field->AsString() : QString());
    m_reading = false;
}

void TDBTreeComboBox::ItemTextChosen() {
    WriteField();
}

// Written at once, not on leaving the box: the tree's choice is final.
void TDBTreeComboBox::WriteField() {
    if (m_reading || !m_link->Field())
        return;
    // The data set's change notices must not put the old value back meanwhile.
    m_reading = true;
    try {
        if (m_link->Edit()) {
            m_link->Modified();
            m_link->UpdateRecord();
        }
        m_reading = false;
    } catch (const EAbort&) {
        m_reading = false;
    } catch (const Exception& error) {
        // The guard has to be released before Reset, or ReadField would ignore a change notice
        // coming from it.
        m_reading = false;
        m_link->Reset();
        MessageDlg(error.message(), mtError, TMsgDlgButtons(mbOK));
        return;
    }
    if (!m_link->IsModified() && !m_link->Editing())
        ReadField(); // the edit was refused
}
