#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

class ActionRegistry;
class ArchiveSession;
class MainMenus;
class NewDocumentSteps;
class QAction;
class QWidget;
class StatusDisplay;
class TDModul;

// Scanning a page into a new document: the current source (SANE device) and
// its choice, the scan off the main thread, the preview in the record editor
// and the image saved under the new record's FILENAME as JPEG, bitmap or,
// through the document scanner's OCR program, PDF.
//
// Registers: ActDocNewScan, ActDocNewScanSelect and the tick
// MScanOptShowSource ("Scan-Software öffnen") in "&Dokument", after the new
// documents. The window stores the tick's switch (ScanShowSource) with its
// own settings.
class ScanController : public QObject {
    Q_OBJECT
public:
    // Window: disabled while the page is read, the parent of the dialogs.
    ScanController(QWidget& Window, ArchiveSession& Session, ActionRegistry& Actions,
                   StatusDisplay& Status, NewDocumentSteps& Steps);

    // The actions, after the new documents' block of "&Dokument".
    void CreateActions(MainMenus& Menus);

    // "Quelle wählen...": the scanners SANE lists, in the list picker; true
    // when one was chosen (stored per user as the current source).
    bool SelectScanSource();
    // "&Scannen": one page from the current source into a new document.
    void ActDocNewScanExecute();
    // The pixel types a scan asks for: any.
    static int GetScanPixelTypes() { return 0; }
    // The last choice of a source was cancelled: the next scan asks first.
    bool NoScanSource() const { return m_noScanSource; }
    // "Scan-Software öffnen": the device's options are shown before a scan.
    bool ScanShowSource() const { return m_scanShowSource; }
    void SetScanShowSource(bool Show);

private:
    void ActDocNewScanSelectExecute();
    // The stored source, else the first device listed; empty without any.
    QString currentScanSource() const;
    // One page, read off the main thread while the window waits; null when
    // the user cancelled. Raises EScanError.
    QImage acquireScan(const QString& Device, const QList<QPair<QString, QString>>& Options);
    // "Adobe PDF-Dokument" in the record editor's formats when the OCR program can make it.
    void offerPdfFormat();
    // The page as the target's extension says; false (reported) when not written.
    bool saveScan(const QImage& Image, const QString& Target);

    QWidget& m_window;
    ArchiveSession& m_session;
    TDModul& m_dm;
    ActionRegistry& m_actions;
    StatusDisplay& m_status;
    NewDocumentSteps& m_steps;
    bool m_noScanSource = false;
    bool m_scanShowSource = false;
    QAction* m_scanOptShowSource = nullptr; // bound to m_scanShowSource
};
