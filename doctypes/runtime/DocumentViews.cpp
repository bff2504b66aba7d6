/*
 * Chooses who answers for preview and text editor windows: documentViews reads the installed
 * pointer at each call and otherwise returns one shared base object.
 */
#include "doctypes/runtime/DocumentViews.h"

#include "foundation/program/ErrorLog.h"

namespace {

DocumentViews*& installedViews() {
    static DocumentViews* views = nullptr;
    return views;
}

} // namespace

void DocumentViews::ShowPreviewWindow(VxDataSet&) {
    ReportError(QStringLiteral("Das Vorschaufenster ist nicht verfügbar."));
}

void DocumentViews::ClosePreview(VxDataSet&) {}

void DocumentViews::ExecuteInternalTextCommand(VxDataSet&, VxDataSet&, const QString&, bool) {
    ReportError(QStringLiteral("Der interne Texteditor ist nicht verfügbar."));
}

DocumentViews& documentViews() {
    static DocumentViews fallback;
    DocumentViews* views = installedViews();
    return views ? *views : fallback;
}

// The pointer is kept as it is, so an owner must reset it before its object is destroyed.
void setDocumentViews(DocumentViews* views) {
    installedViews() = views;
}
