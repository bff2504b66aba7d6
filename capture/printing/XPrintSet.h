#pragma once

#include "capture/printing/PrinterCodes.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class ProgramPrinter;
class TXPrint;
class TXPrintSet;

struct TPaperInformation {
    int id = 0;
    QString name;  // at most 64 characters
    int width = 0; // tenths of a millimetre
    int length = 0;
};

struct TTrayInformation {
    int bin = 0;
    QString name; // at most 24 characters
};

struct TResolutionInformation {
    int x = 0;
    int y = 0;
};

// What the current printer can do, in the driver's order. Positions out of
// range give 0 or an empty name.
class TCapabilities {
public:
    static constexpr int MaxPapers = 2048;
    static constexpr int MaxTrays = 64;
    static constexpr int MaxResolutions = 32;
    static constexpr int PaperNameLength = 64;
    static constexpr int TrayNameLength = 24;

    void read(const PrinterCodes& codes);
    void clear();

    int maxCopies() const { return m_maxCopies; }
    bool duplexCapable() const { return m_duplex; }
    QSize maxExtent() const { return m_maxExtent; }
    QSize minExtent() const { return m_minExtent; }
    int colorBits() const { return m_colorBits; }

    int paperCount() const { return static_cast<int>(m_papers.size()); }
    TPaperInformation paper(int index) const { return m_papers.value(index); }
    int paperIndexOf(int id) const;
    int trayCount() const { return static_cast<int>(m_trays.size()); }
    TTrayInformation tray(int index) const { return m_trays.value(index); }
    int trayIndexOf(int bin) const;
    int resolutionCount() const { return static_cast<int>(m_resolutions.size()); }
    TResolutionInformation resolution(int index) const { return m_resolutions.value(index); }

    // The position of the paper whose sizes differ least (the product of both
    // differences); the first of equal ones; 0 for fewer than two papers.
    int nearestPaper(int width, int length) const;

private:
    int m_maxCopies = 1;
    bool m_duplex = false;
    QSize m_maxExtent;
    QSize m_minExtent;
    int m_colorBits = 1;
    QList<TPaperInformation> m_papers;
    QList<TTrayInformation> m_trays;
    QList<TResolutionInformation> m_resolutions;
};

enum TDuplexMode { DuplexOff, DuplexVertical, DuplexHorizontal };

// A printer's name with its device mode and typed accessors. Without printers
// every getter gives its neutral value and every setter does nothing.
class TSettings {
public:
    static constexpr int PrinterNameLength = 127;

    explicit TSettings(TXPrintSet* owner);
    virtual ~TSettings() = default;
    TSettings(const TSettings&) = delete;
    TSettings& operator=(const TSettings&) = delete;

    // Takes another settings' name and device mode.
    void assign(const TSettings& other);

    QString printerName() const { return m_printerName; }
    void setPrinterName(const QString& name) { m_printerName = name.left(PrinterNameLength); }
    const DeviceMode& deviceMode() const { return m_mode; }

    int orientation() const;
    void setOrientation(int orientation);
    int copies() const;
    void setCopies(int copies);
    void setCollate(bool collate);
    int color() const;
    void setColor(int color);
    int duplex() const;
    void setDuplex(int duplex);
    int paper() const;
    void setPaper(int paperId);
    int paperIndex() const;
    virtual QString GetPaperName() const;
    virtual int GetPaperWidth() const;
    virtual int GetPaperLength() const;
    int tray() const;
    void setTray(int bin);
    int trayIndex() const;
    void setTrayIndex(int index);
    void setResolutionIndex(int index);

    bool ReadDefaults();
    bool ReadFromPrinter();
    virtual bool Write();
    void Clear();

protected:
    bool hasPrinter() const;
    const TCapabilities& capabilities() const;
    // Marks a changed field; settings that write at once write here.
    virtual void changed() {}

    TXPrintSet* m_owner;
    QString m_printerName;
    DeviceMode m_mode;
};

// The settings of the current printer; every change is written at once.
class TCurrentSettings : public TSettings {
public:
    using TSettings::TSettings;

protected:
    void changed() override { Write(); }
};

// Settings collected first and written together, values the printer lacks
// corrected; each correction sets its bit in corrections().
class TNewSettings : public TSettings {
public:
    enum Correction : unsigned {
        CorrectedCopies = 1u << 0,
        CorrectedColor = 1u << 1,
        CorrectedDuplex = 1u << 2,
        CorrectedPaper = 1u << 3,
        CorrectedTray = 1u << 4,
        CorrectedResolution = 1u << 5,
    };

    using TSettings::TSettings;

    int Orientation = 0;
    int Copies = 1;
    bool Collate = true;
    int Color = 0;
    TDuplexMode Duplex = DuplexOff;
    int Paper = 9;
    int Tray = 15;
    int ResolutionIndex = 0;

    unsigned corrections() const { return m_corrections; }
    bool Write() override;
    // From the built-in table of Windows paper sizes.
    QString GetPaperName() const override;
    int GetPaperWidth() const override;
    int GetPaperLength() const override;

private:
    unsigned m_corrections = 0;
};

// The printers, the current printer's capabilities and its settings.
class TXPrintSet {
public:
    explicit TXPrintSet(ProgramPrinter& printer);
    TXPrintSet(const TXPrintSet&) = delete;
    TXPrintSet& operator=(const TXPrintSet&) = delete;

    TXPrint* XPrint = nullptr;
    std::function<void(TXPrintSet*)> OnErrorReadSettings;
    std::function<void(TXPrintSet*)> OnErrorWriteSettings;
    std::function<void(TXPrintSet*)> OnNoPrinterAvailable;
    std::function<void(TXPrintSet*)> OnPrinterChanged;

    QStringList printers() const { return m_printers; }
    bool printersAvailable() const { return !m_printers.isEmpty(); }
    TCapabilities& Capabilities() { return m_capabilities; }
    TCurrentSettings& CurrentSettings() { return m_current; }
    TNewSettings& NewSettings() { return m_new; }
    ProgramPrinter& printer() { return m_printer; }
    int loadedPrinterIndex() const { return m_loadedIndex; }

    void Loaded();
    int GetPrinterIndex() const;
    void SetPrinterIndex(int index);
    // Reads the capabilities of the current settings' printer.
    bool readCapabilities();

private:
    void fire(const std::function<void(TXPrintSet*)>& event) {
        if (event)
            event(this);
    }

    ProgramPrinter& m_printer;
    QStringList m_printers;
    TCapabilities m_capabilities;
    TCurrentSettings m_current;
    TNewSettings m_new;
    int m_loadedIndex = -1;

    friend class TSettings;
};
