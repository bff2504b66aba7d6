#pragma once

#include "platform/scan/SaneScanner.h"

#include <QDialog>

class QComboBox;
class QSpinBox;

// "Scan-Einstellungen": the device's mode, resolution and source before a
// scan, in place of a scanner program's own dialog. Controls (object names):
// ComboMode, ComboResolution (a list of values) or SpinResolution (a range),
// ComboSource; a choice the device does not offer is hidden.
class ScanOptionsDialog : public QDialog {
    Q_OBJECT
public:
    ScanOptionsDialog(const QString& DeviceTitle, const ScanChoices& Choices,
                      QWidget* Parent = nullptr);
    // The chosen values as "mode", "resolution" and "source" (the ones shown).
    ScanOptionValues Values() const;

private:
    QComboBox* m_mode = nullptr;
    QComboBox* m_resolutionList = nullptr;
    QSpinBox* m_resolutionRange = nullptr;
    QComboBox* m_source = nullptr;
};
