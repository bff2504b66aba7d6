/*
 * Builds a form of scan settings from a ScanChoices and hands the user's picks back as option
 * texts. The constructor creates a control just for what the device offers, so a member left null
 * means that choice was not offered. Values() relies on this: it tests the pointers and reads the
 * controls that exist, and the dialog needs no copy of the choices.
 */
#include "platform/scan/widgets/ScanOptionsDialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QComboBox* addChoice(QFormLayout* form, const QString& objectName, const QString& label,
                     const QStringList& items, const QString& current, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(objectName);
    box->addItems(items);
    // indexOf answers -1 for a current value that is not among the items; the first item is then
    // selected instead of none.
    box->setCurrentIndex(std::max<qsizetype>(0, items.indexOf(current)));
    form->addRow(label, box);
    return box;
}

} // namespace

ScanOptionsDialog::ScanOptionsDialog(const QString& DeviceTitle, const ScanChoices& Choices,
                                     QWidget* Parent)
    : QDialog(Parent) {
    setObjectName(QStringLiteral("ScanOptionsDialog"));
    setWindowTitle(QStringLiteral("Scan-Einstellungen"));

    auto* layout = new QVBoxLayout(this);
    auto* device = new QLabel(DeviceTitle, this);
    device->setObjectName(QStringLiteral("LabelDevice"));
    layout->addWidget(device);
    auto* form = new QFormLayout;
    layout->addLayout(form);

    if (!Choices.Modes.isEmpty())
        m_mode = addChoice(form, QStringLiteral("ComboMode"), QStringLiteral("Modus:"),
                           Choices.Modes, Choices.Mode, this);
    // A list of values wins over a range, and with neither there is no resolution row. At most one
    // of the two resolution members is therefore set.
    if (!Choices.Resolutions.isEmpty()) {
        QStringList values;
        for (const int dpi : Choices.Resolutions)
            values << QString::number(dpi);
        m_resolutionList =
            addChoice(form, QStringLiteral("ComboResolution"), QStringLiteral("Auflösung (dpi):"),
                      values, QString::number(Choices.Resolution), this);
    } else if (Choices.ResolutionMax > 0) {
        m_resolutionRange = new QSpinBox(this);
        m_resolutionRange->setObjectName(QStringLiteral("SpinResolution"));
        // The range has to come before the value: a new spin box spans 0 to 99 and would cut 300
        // down to 99.
        m_resolutionRange->setRange(Choices.ResolutionMin, Choices.ResolutionMax);
        m_resolutionRange->setValue(Choices.Resolution);
        form->addRow(QStringLiteral("Auflösung (dpi):"), m_resolutionRange);
    }
    if (!Choices.Sources.isEmpty())
        m_source = addChoice(form, QStringLiteral("ComboSource"), QStringLiteral("Quelle:"),
                             Choices.Sources, Choices.Source, this);

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("BtnOk"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The names are SANE option names and the order is the order of setting: mode, resolution, source.
// A choice without a control adds no entry, so the device keeps its own value for it.
ScanOptionValues ScanOptionsDialog::Values() const {
    ScanOptionValues values;
    if (m_mode)
        values.append({QStringLiteral("mode"), m_mode->currentText()});
    if (m_resolutionList)
        values.append({QStringLiteral("resolution"), m_resolutionList->currentText()});
    else if (m_resolutionRange)
        values.append({QStringLiteral("resolution"), QString::number(m_resolutionRange->value())});
    if (m_source)
        values.append({QStringLiteral("source"), m_source->currentText()});
    return values;
}
