#pragma once

#include <QObject>
#include <QString>

class QWidget;
class TDModul;
class TFrameVxPreview;

// The record editor's tab "&Vorschau": the embedded preview frame on the
// record's file, or on the file being imported while the record's own file
// does not exist yet.
class PreviewTabController : public QObject {
    Q_OBJECT
public:
    PreviewTabController(QWidget& Page, TDModul& DataModule);

    TFrameVxPreview* Frame() const { return m_frame; }

    // The file the tab shows: FileName when it exists; else ImportFileName,
    // unless the preview follows a change of the file-name box.
    static QString FileToShow(const QString& FileName, const QString& ImportFileName,
                              bool FromFileNameChange);
    // Shows the file with the preview kind of the type ApplName and the
    // thumbnail preference of admin.ini [V7] Active. RegisterFormats: the
    // first preview of the run, which registers the extra picture extensions.
    void Show(const QString& File, const QString& ApplName, bool RegisterFormats);

private:
    TDModul& m_dm;
    TFrameVxPreview* m_frame;
};
