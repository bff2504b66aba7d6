#pragma once

#include <QString>

class VxDataSet;

// The windows that the document-type runtime opens but does not own: the
// preview window of the main window and the internal text editor. Their
// owners install an implementation when they are built (setDocumentViews);
// until then the base class answers, and tests install a recording one.
class DocumentViews {
public:
    virtual ~DocumentViews() = default;

    // Shows the preview window bound to the data set (the document query,
    // key DOCID, or the versions query, key DOCVERS), creating it first.
    // Here: reports that the preview window is not available.
    virtual void ShowPreviewWindow(VxDataSet& DataSet);
    // Closes the preview window when it exists, is visible and shows the
    // data set. Here: nothing, as there is no such window.
    virtual void ClosePreview(VxDataSet& DataSet);
    // The internal text editor's command on an internal document: "print"
    // prints its text, any other command opens the editor. Doc is the
    // document query, Text the query of the document's RTFTEXT.
    // Here: reports that the editor is not available.
    virtual void ExecuteInternalTextCommand(VxDataSet& Doc, VxDataSet& Text, const QString& CmdName,
                                            bool ReadOnly);
};

// The installed views; the base class while none is installed.
DocumentViews& documentViews();
// Installs views (not owned); nullptr goes back to the base class.
void setDocumentViews(DocumentViews* views);
