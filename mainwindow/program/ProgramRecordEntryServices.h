#pragma once

#include "entry/dialogs/DeleteFileDlg.h"
#include "entry/editor/FormDBEdit.h"
#include "entry/panel/LayoutPanel.h"
#include "mainwindow/neighbours/NeighbourServices.h"

#include <QPointer>

// The main window's search panel as a layout panel of the search kind
// (section "FormMain.PanelSearchFields").
class LayoutSearchPanel : public SearchLayoutPanel {
public:
    explicit LayoutSearchPanel(QWidget& Owner);

    QWidget& Widget() override;
    TLayoutPanel& Panel() const { return *m_panel; }
    void CreateLayout(const Request& Layout) override;
    void DestroyLayout() override;
    void UpdateLayout() override;
    void UpdatePickList(const TVxDBField& Field) override;
    QWidget* ProjectControl() const override;

private:
    QPointer<TLayoutPanel> m_panel; // the owner window frees it
    std::function<DataSource*(const QString&)> m_getDataSource;
};

class TDModul;

// Record entry as the program installs it for the data module: the search
// panel of the main window and the record editor FormDBEdit, made once the
// main window exists (CreateRecordEditor) and kept to the end.
class ProgramRecordEntryServices : public RecordEntryServices {
public:
    explicit ProgramRecordEntryServices(TDModul& DataModule);
    ~ProgramRecordEntryServices() override;

    std::unique_ptr<SearchLayoutPanel> CreateSearchLayoutPanel(QWidget& Owner) override;

    // Makes the record editor over the main window; its hooks read the
    // window's actions.
    void CreateRecordEditor(QWidget& MainWindow);
    TFormDBEdit* RecordEditor() const { return m_form; }

    bool HasRecordEditor() const override { return m_form != nullptr; }
    bool RecordEditorShowing() const override;
    void CreateLayouts(const QString& LayoutFile) override;
    void DestroyLayouts() override;
    void UpdateLayouts() override;
    void UpdatePickList(TVxDBField& Field) override;
    TModalResult EditImportedRecord(const RecordEditorImport& Import) override;
    bool EditSearchTemplate(VxDataSet& Template, QString& Where) override;
    DocumentEditAnswer EditCurrentDocument() override;
    void UnbindRecordEditor() override;
    void BindRecordEditor(VxDataSet& DataSet, int EditMode) override;
    TModalResult ShowRecordEditor() override;
    QSize ScanPreviewBounds() const override;
    void SetScanPreview(const QImage& Image) override;
    QStringList ScanImageFormats() const override;
    void AddScanImageFormat(const QString& Entry) override;
    // Mode 7 on one of the three panels, without a data set, sizeable at the
    // left edge of the screen; afterwards centred again, also after errors.
    void DesignEditorLayout(EditorLayoutPanel Panel) override;
    // The version editor TFormDocVers on the archive's versions query, over
    // the main window; the files it writes go on the folder watch's ignore list.
    bool HasDocVersDialog() const override { return true; }
    std::unique_ptr<DocVersDialog> CreateDocVersDialog() override;
    // The delete dialog TFormDeleteFileDlg, made with the record editor and
    // reused; its boxes keep their state from one use to the next.
    TFormDeleteFileDlg* DeleteFileDialog() const { return m_deleteDlg; }
    bool HasDeleteFileDialog() const override { return m_deleteDlg != nullptr; }
    DeleteFileAnswer ExecuteDeleteOne(const QString& Name, const QString& FileName,
                                      bool FilesBoxEnabled, const QString& Question) override;
    DeleteFileAnswer ExecuteDeleteMany(int Count, bool FilesBoxEnabled) override;
    // The internal text editor's export (ExportInternalText) over the main window.
    bool HasInternalTextExport() const override { return true; }
    bool ExportInternalText(VxDataSet& DocumentQuery, VxDataSet& BlobsQuery,
                            const QString& FileName) override;
    // The file last dropped on the editor's versions.
    QString VersionsTabFileName() const override;
    // The layout designer for the main window's search panel and the record
    // editor's layout mode.
    bool HasLayoutDesigner() const override { return true; }
    bool LayoutDesignerShowing() const override;
    void ShowLayoutDesigner(QWidget& Panel) override;
    // The field editor "Dokumentattribute definieren" over the main window.
    bool HasFieldEditor() const override { return true; }
    FieldEditorAnswer ShowFieldEditor(TVxArchive& Archive) override;

private:
    DeleteFileAnswer deleteAnswer(TModalResult Result) const;

    TDModul& m_dm;
    QPointer<TFormDBEdit> m_form;
    QPointer<TFormDeleteFileDlg> m_deleteDlg;
    QPointer<QWidget> m_mainWindow;
};
