#pragma once

#include "capture/printing/ProgramPrinter.h"

#include <QFont>
#include <QRect>
#include <QString>

#include <memory>

class QPainter;
class QPdfWriter;
class QImage;
class QTemporaryFile;

// Units of the margins and of the drawing, by units per inch.
enum TScaling { pscDot, pscMil, pscMetric10, pscMetric100 };
enum TXPrinterOrientation { xpoPortrait, xpoLandscape };

// The print engine's canvas over the program's printer object: a document
// drawn with QPainter into a PDF at the printer's resolution, its paper and
// printable area, and submitted with the printer's current settings at the
// end. Margins and drawing are in the chosen unit. Without printers an own
// canvas takes the drawing and nothing is printed.
class TXPrint {
public:
    explicit TXPrint(ProgramPrinter& printer);
    ~TXPrint();
    TXPrint(const TXPrint&) = delete;
    TXPrint& operator=(const TXPrint&) = delete;

    static int unitsPerInch(TScaling scaling);

    TScaling Scaling() const { return m_scaling; }
    // Refused while printing; the margins keep their physical place.
    void setScaling(TScaling scaling);
    int MarginLeft = 0;
    int MarginTop = 0;
    int MarginRight = 0;
    int MarginBottom = 0;

    QFont& Font() { return m_font; }
    // Points; the absolute value counts (see docs/capture.md on the font size).
    void setFontSize(int points);
    int fontSize() const { return m_fontSize; }

    bool Aborted() const { return false; }
    int Copies() const;
    void setCopies(int copies);
    QString Title() const;
    void setTitle(const QString& title);
    TXPrinterOrientation Orientation() const;
    void setOrientation(TXPrinterOrientation orientation);
    int Angle10() const { return m_angle10; }
    void setAngle10(int angle) { m_angle10 = angle % 3600; }

    // Begins a document (does nothing without printers or while printing).
    void BeginDoc();
    // Ends it and submits it to the current printer; the job's id, 0 when
    // nothing was printed. Throws PrinterError when the server refuses it.
    int EndDoc();
    bool printing() const { return m_printing; }
    // The painter of the document while printing, else the own canvas's.
    QPainter* Canvas();

    static QRect makeRect(int left, int top, int width, int height) {
        return {left, top, width, height};
    }
    int unitToDeviceX(int value) const;
    int unitToDeviceY(int value) const;
    int deviceToUnitX(int value) const;
    int deviceToUnitY(int value) const;
    // The printable area in the current unit, set when a document begins.
    int printableWidth() const { return m_printableWidth; }
    int printableHeight() const { return m_printableHeight; }
    const PrinterDeviceValues& deviceValues() const { return m_device; }

    void setPrinterIndex(int index);
    void refresh();

private:
    void setUpPage();
    void applyFontSize();

    ProgramPrinter& m_printer;
    int m_printerCount = 0;
    TScaling m_scaling = pscDot;
    QFont m_font;
    QFont m_savedFont;
    int m_fontSize = 0;
    int m_angle10 = 0;
    bool m_printing = false;
    PrinterDeviceValues m_device;
    int m_printableWidth = 0;
    int m_printableHeight = 0;
    std::unique_ptr<QTemporaryFile> m_file;
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QPainter> m_painter;
    std::unique_ptr<QImage> m_ownImage;
    std::unique_ptr<QPainter> m_ownCanvas;
};
