#include "entry/texteditor/InternalText.h"

#include "entry/texteditor/FormVxText.h"

void ExecuteInternalTextCommand(VxDataSet& Doc, VxDataSet& Blob, const QString& CmdName,
                                bool ReadOnly, QWidget* Parent) {
    TFormVxText form(Parent);
    form.DocumentSet = &Doc;
    form.BlobQuery = &Blob;
    form.Command = CmdName;
    const bool print = CmdName.compare(u"print", Qt::CaseInsensitive) == 0;
    form.SetReadOnly(ReadOnly || print);
    form.OpenTextRecord();
    if (print)
        form.PrintText(false);
    else
        form.ShowModal();
}

bool ExportInternalText(VxDataSet& Doc, VxDataSet& Blob, const QString& FileName, QWidget* Parent) {
    TFormVxText form(Parent);
    form.DocumentSet = &Doc;
    form.BlobQuery = &Blob;
    form.Command = QStringLiteral("SendTo");
    form.SetReadOnly(true);
    form.OpenTextRecord();
    if (FileName.isEmpty())
        return form.FileSaveAsClick();
    form.SaveToFile(FileName);
    return true;
}
