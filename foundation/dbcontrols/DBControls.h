#pragma once

#include "foundation/databinding/DataSource.h"
#include "foundation/databinding/FieldDataLink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

// The data-aware controls: each shows one field of its data source's current
// record through a TFieldDataLink and writes the user's edit back when the
// user leaves it or the data set posts. Typing while the data set browses puts
// it into edit state. A read-only field, a read-only link and a source without
// data set make the control read-only. A text the field refuses is reported
// with the data layer's message when the user leaves the control, and the
// focus goes back to it.
class TDBBinding {
public:
    TFieldDataLink& DataLink() const { return *m_link; }
    DataSource* Source() const { return m_link->Source(); }
    void SetDataSource(DataSource* source) { m_link->SetDataSource(source); }
    const QString& DataField() const { return m_link->FieldName(); }
    void SetDataField(const QString& name) { m_link->SetFieldName(name); }
    VxField* Field() const { return m_link->Field(); }

protected:
    // The link shows, writes and focuses through the control's own functions.
    TDBBinding(QWidget* control, std::function<void()> show, std::function<void()> write);
    ~TDBBinding();
    TDBBinding(const TDBBinding&) = delete;
    TDBBinding& operator=(const TDBBinding&) = delete;
    // Before a key reaches the control: a key that changes the text needs edit
    // state; false when the change may not be made (the key is dropped).
    // In a list, keys that move through it change the value too; in a
    // multi-line text, Return and Tab.
    enum class KeyKind { Line, MultiLine, List };
    bool AllowKey(const QKeyEvent* event, KeyKind kind = KeyKind::Line);
    // When the user leaves the control: its edit is written; a refusal is shown.
    void WriteOnExit(const QFocusEvent* event);
    // Marks the control's content as the user's edit (edit state first).
    void UserChanged();

    TFieldDataLink* m_link;
    QWidget* m_control;
    bool m_showing = false; // the control's change comes from the field
};

// A label showing its field (types 101). With AutoSize on it takes the size
// of each value it shows.
class TDBText : public QLabel, public TDBBinding {
    Q_OBJECT
public:
    explicit TDBText(QWidget* parent = nullptr);
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool autoSize);

private:
    void showValue();

    bool m_autoSize = false;
};

// A one-line edit (types 110, 190, 191).
class TDBEdit : public QLineEdit, public TDBBinding {
    Q_OBJECT
public:
    explicit TDBEdit(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showValue();
    void updateReadOnly();
};

// A multi-line edit (type 120).
class TDBMemo : public QPlainTextEdit, public TDBBinding {
    Q_OBJECT
public:
    explicit TDBMemo(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showValue();
};

// A combo box over a list of values: editable (type 130) takes any text,
// otherwise (type 131) only an item of the list; a value not in the list shows
// no item there.
class TDBComboBox : public QComboBox, public TDBBinding {
    Q_OBJECT
public:
    explicit TDBComboBox(QWidget* parent = nullptr);
    void SetEditable(bool editable);
    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showValue();
    void writeValue();
    void updateReadOnly();
};

// A drop-down list of the values of LookupField in every row of the lookup
// source (types 140, 141); the chosen value is stored in the field. The lookup
// data set is read without moving its cursor, and the list follows when it is
// opened, closed or read again.
class TDBLookupComboBox : public QComboBox, public TDBBinding {
    Q_OBJECT
public:
    explicit TDBLookupComboBox(QWidget* parent = nullptr);
    void SetListSource(DataSource* source, const QString& lookupField);
    DataSource* ListSource() const { return m_listSource; }
    const QString& LookupField() const { return m_lookupField; }
    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void readList();
    void showValue();
    void writeValue();

    QPointer<DataSource> m_listSource;
    QPointer<VxDataSet> m_listDataSet;
    QString m_lookupField;
};

// Every row's value of FieldName in the data set, read from its cache to the
// end without moving its cursor; empty when it is closed or lacks the field.
QStringList LookupListValues(VxDataSet* dataSet, const QString& fieldName);

// A combo box over the values of LookupField in every row of a list source,
// bound to no field (types 40 and 41): editable, it takes any text. The list
// follows when the list's data set is opened, closed or read again.
class TLookupComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TLookupComboBox(QWidget* parent = nullptr);
    void SetListSource(DataSource* source, const QString& lookupField);
    DataSource* ListSource() const { return m_listSource; }
    const QString& LookupField() const { return m_lookupField; }

private:
    void readList();

    QPointer<DataSource> m_listSource;
    QPointer<VxDataSet> m_listDataSet;
    QString m_lookupField;
};

// A check box (type 170): checked when the field holds ValueChecked (compared
// without case), unchecked otherwise; writes ValueChecked or ValueUnchecked
// ("T" and "F", as the archive stores flags). Number fields read and write
// as flags (not 0, 1 and 0).
class TDBCheckBox : public QCheckBox, public TDBBinding {
    Q_OBJECT
public:
    explicit TDBCheckBox(QWidget* parent = nullptr);
    QString ValueChecked = QStringLiteral("T");
    QString ValueUnchecked = QStringLiteral("F");

protected:
    void nextCheckState() override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showValue();
    void writeValue();
};

// A picture stored in a BLOB field (type 180): read in any format Qt reads
// (QImageReader, whose allocation limit applies), written as BMP. Ctrl+V pastes
// a picture, Delete clears it.
class TDBImage : public QLabel, public TDBBinding {
    Q_OBJECT
public:
    explicit TDBImage(QWidget* parent = nullptr);
    const QImage& Picture() const { return m_image; }
    // The user's new picture (a null image clears it); false when the field
    // cannot be changed.
    bool LoadPicture(const QImage& image);
    void PasteFromClipboard();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showValue();
    void writeValue();

    QImage m_image;
};
