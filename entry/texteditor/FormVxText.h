#pragma once

#include "entry/texteditor/TextRuler.h"
#include "platform/core/UserInterface.h"

#include <QDialog>
#include <QTextEdit>

#include <functional>
#include <memory>

class DataSource;
class QAction;
class QComboBox;
class QFontComboBox;
class QLabel;
class QMainWindow;
class QMenu;
class QPrinter;
class TFieldDataLink;
class VxDataSet;

// The editor control: a rich edit that takes tabs; a dropped file goes to
// OnFileDropped instead of into the text.
class TTextEditor : public QTextEdit {
    Q_OBJECT
public:
    explicit TTextEditor(QWidget* Parent = nullptr);
    std::function<void(const QString& FileName)> OnFileDropped;

protected:
    bool canInsertFromMimeData(const QMimeData* Source) const override;
    void insertFromMimeData(const QMimeData* Source) override;
};

// The printer the editor prints on; tests hand in one that writes a PDF.
using TextPrinterFactory = std::function<std::unique_ptr<QPrinter>()>;
// Installs the factory (an empty one goes back to the default printer).
void SetTextPrinterFactory(TextPrinterFactory Factory);

// "Textverarbeitung": the internal text editor on the rich text of an internal
// document (docs/record-entry.md, "The internal text editor"): RTFTEXT of the
// document record, else of its DOCBLOBS row. A dialog holding a QMainWindow
// ("Hauptmenü", four tool bars, ruler, status bar). Made for each use.
class TFormVxText : public QDialog {
    Q_OBJECT
public:
    explicit TFormVxText(QWidget* Parent = nullptr);
    ~TFormVxText() override;

    VxDataSet* DocumentSet = nullptr; // the document record (NAME, DOCID, perhaps RTFTEXT)
    VxDataSet* BlobQuery = nullptr;   // for the DOCBLOBS row
    QString Command;
    bool Updating = false; // the format controls follow the selection

    // Binds the editor to RTFTEXT of the record, else of the document's
    // DOCBLOBS row (appended when missing, put into edit state otherwise;
    // neither when read-only), and clears the changed mark.
    void OpenTextRecord();
    // Binds the editor to another field; PlainText: the field holds text,
    // not RTF, and the format commands are off.
    void BindField(VxDataSet& DataSet, const QString& FieldName, bool PlainText);
    void SetReadOnly(bool ReadOnly);
    bool IsReadOnly() const;

    // Modal through the user-interface seam.
    TModalResult ShowModal();

    // "&Übernehmen", "Alles Rück&gängig", "&Exportieren...", "&Drucken...".
    void FilePostClick();
    void EditAllUndoClick();
    bool FileSaveAsClick();
    void PrintButtonClick();
    // "Menü anpassen..." of the bars' context menu: the program's bar dialog on
    // the menus and tool bars of this window; OK stores the bar options
    // program-wide and gives every window the new look.
    void CustomizeBars();
    // Writes the text to the file: plain text for ".txt", RTF otherwise.
    void SaveToFile(const QString& FileName);
    // Prints the text titled with the document's NAME; with AskPrinter
    // through the print dialog first (false: cancelled).
    bool PrintText(bool AskPrinter);
    // The first dropped file replaces the text: RTF when it begins with
    // "{\rtf", else text (UTF-8 when valid, else Windows-1252).
    void LoadDroppedFile(const QString& FileName);

    TTextEditor* Editor() const { return m_editor; }
    QMainWindow* MainMenu() const { return m_bars; }
    TTextRuler* Ruler() const { return m_ruler; }
    QAction* Action(const char* Name) const;
    // The boxes of the Format bar (Menu false) or of the menu "Zeichen".
    QFontComboBox* FontName(bool Menu = false) const { return m_fontNames[Menu ? 1 : 0]; }
    QComboBox* FontSize(bool Menu = false) const { return m_fontSizes[Menu ? 1 : 0]; }
    QLabel* StatusPanel(int Index) const { return m_status[Index]; }
    // The text as stored (RTF, or the text in plain mode).
    QByteArray StoredText() const;

protected:
    void showEvent(QShowEvent* Event) override;
    void done(int Result) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void buildActions();
    void buildMenus();
    void buildBars();
    void buildStatusBar();
    void makeFontBoxes(int Index, QWidget* Parent, const QString& Suffix);
    static void addMenuBox(QMenu* Menu, const QString& Caption, QWidget* Box);
    QAction* addAction(const char* Name, const QString& Caption, const QString& Hint,
                       const QKeySequence& Shortcut = {});
    void bindTo(VxDataSet& DataSet, const QString& FieldName);
    void showField();
    void writeField();
    void textChanged();
    void modificationChanged(bool Changed);
    void undoAvailable(bool Available);
    void selectionChanged();
    void updateStatus();
    void updatePaste();
    void mergeFormat(const QTextCharFormat& Format);
    QTextCharFormat selectionCharFormat() const;
    void setAlignment(QAction* Button);
    void setBullets(bool On);
    void setRulerIndents(const TextIndents& Indents);
    void chooseFont();
    bool closeQuery();
    void loadBarLayout();
    void saveBarLayout();
    QString documentName() const;

    QMainWindow* m_bars = nullptr;
    TTextEditor* m_editor = nullptr;
    TTextRuler* m_ruler = nullptr;
    QFontComboBox* m_fontNames[2] = {};
    QComboBox* m_fontSizes[2] = {};
    QLabel* m_status[3] = {};
    DataSource* m_source = nullptr;
    TFieldDataLink* m_link = nullptr;
    bool m_plain = false;
    bool m_loading = false;
};
