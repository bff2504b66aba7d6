/*
 * Recolours controls by replacing colours in their own palettes. One entry point checks the
 * control's class first and passes accepted ones on; the other does the actual work on whatever it
 * is given. Neither keeps state, so the earlier colours cannot be restored from here.
 */
#include "entry/panel/LayoutControlColors.h"

#include "entry/layout/LayoutColors.h"
#include "foundation/dbcontrols/DBControls.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

bool takesLayoutColors(const QWidget& control) {
    return qobject_cast<const QLabel*>(&control) || qobject_cast<const QLineEdit*>(&control) ||
           qobject_cast<const QPlainTextEdit*>(&control) ||
           qobject_cast<const TDBLookupComboBox*>(&control) ||
           qobject_cast<const TLookupComboBox*>(&control) ||
           qobject_cast<const QCheckBox*>(&control) || qobject_cast<const QGroupBox*>(&control);
}

} // namespace

void SetLayoutControlColors(QWidget& Control, const TLayoutColor& Color,
                            const TLayoutColor& FontColor) {
    if (takesLayoutColors(Control))
        ApplyLayoutControlColors(Control, Color, FontColor);
}

void ApplyLayoutControlColors(QWidget& Control, const TLayoutColor& Color,
                              const TLayoutColor& FontColor) {
    const int height = Control.height();
    QPalette palette = Control.palette();
    // Both colours are resolved before the palette changes, so a system colour is looked up in
    // what the control had on entry, including colours set by an earlier call.
    const QColor background = Color.ToQColor(palette);
    const QColor text = FontColor.ToQColor(palette);
    if (background.isValid()) {
        // Given no colour group, setColor covers active, inactive and disabled alike.
        palette.setColor(QPalette::Base, background);
        palette.setColor(QPalette::Window, background);
        palette.setColor(QPalette::Button, background);
    }
    if (text.isValid()) {
        palette.setColor(QPalette::Text, text);
        palette.setColor(QPalette::WindowText, text);
        palette.setColor(QPalette::ButtonText, text);
    }
    Control.setPalette(palette);
    Control.resize(Control.width(), height);
}
