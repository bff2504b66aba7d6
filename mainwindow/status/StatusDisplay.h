#pragma once

#include <QColor>
#include <QString>

// What the controllers show of their work besides their own windows: the
// status text, the wait cursor, short notices in the hint popup, and the
// table information over the grid (the caption of the search shown, the
// number of documents found and of those marked). The status presenter shows
// it in the window; controller tests give a recording fake.
class StatusDisplay {
public:
    virtual ~StatusDisplay() = default;

    // Status panel 1; pending events are processed, so that the text shows
    // during long work.
    virtual void ShowStatusText(const QString& Text) = 0;
    // The application's current hint (what the status shows after a search).
    virtual QString CurrentHint() const = 0;
    // Counted: every true needs its false.
    virtual void SetWaitCursor(bool Wait) = 0;
    // A short notice at (X, Y) in screen coordinates, or above the right end
    // of the status bar when X is 0; Width is the widest the text may run
    // (200 when 0), Colour its background (the tool-tip colour when invalid).
    virtual void ShowHintPopup(const QString& Text, int X = 0, int Y = 0,
                               const QColor& Colour = QColor(), int Width = 0) = 0;

    // ---- The table information: caption + ": " + count part + marked part
    virtual QString TableCaption() const = 0;
    virtual void SetTableCaption(const QString& Caption) = 0;
    // "N Dokumente, " as UpdateDocCount leaves it; empty without the count.
    virtual QString CountPart() const = 0;
    virtual void SetCountPart(const QString& Part) = 0;
    // "%d markiert" of the documents marked in the grid.
    virtual void SetMarkedCount(int Count) = 0;
    // Counts the documents found (admin.ini [DataBase] ShowDocCount), then
    // shows the table information again.
    virtual void UpdateDocCount() = 0;
    virtual void UpdateTableInfo() = 0;
};
