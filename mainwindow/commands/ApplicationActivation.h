#pragma once

#include <QObject>

class ArchiveSession;
class DocumentSelection;
class QWidget;
class StatusDisplay;
class TDModul;

// What follows when the application becomes active again: the current
// document's "OnFileChange" command when its file changed since it was
// indexed, its full-text index, and the access rights still to be set on its
// file. The user edits a document in its own program; coming back to this
// one is the moment to take up the changes.
class ApplicationActivation : public QObject {
    Q_OBJECT
public:
    // Follows the application's state from now on.
    ApplicationActivation(QWidget& Window, ArchiveSession& Session, StatusDisplay& Status,
                          DocumentSelection& Selection);

    // The application became active again.
    void AppActivate();
    // Indexes the current document again when its file changed since it was
    // indexed (admin.ini [FullTextIndex] UpdateOnActivate, CreateMode 2 or 3).
    void UpdateCurrentDocumentIndex();

private:
    TDModul& m_dm;
    StatusDisplay& m_status;
    DocumentSelection& m_selection;
};
