#pragma once

#include "platform/core/FontSpec.h"

#include <QString>

class QMainWindow;
class QWidget;

// Where forms keep their place and how they take the configured look: every form
// calls LoadFormSettings when it is created and SaveFormSettings when it goes.

// The font text of the settings FormFont and MenuFont:
// "name,size,style letters (BIUS),pitch (0 default, 1 variable, 2 fixed),colour,charset".
QString FontToString(const FontSpec& font);
// Reads the parts separated by "," or ";"; a missing or invalid part keeps the
// current value. False, with nothing changed, when no part can be used.
bool StringToFont(const QString& text, FontSpec& font);

// The font of a widget as a FontSpec (the colour from its palette when it has one
// of its own), and the FontSpec given to a widget.
FontSpec WidgetFontSpec(const QWidget& widget);
void SetWidgetFontSpec(QWidget& widget, const FontSpec& font);

// A form the user may size: not fixed to one size, not a fixed-size dialog.
bool HasResizableBorder(const QWidget& form);
// ComponentSettingsPath + the form's name; empty for a form without a name.
QString FormSettingsKey(const QWidget& form);

// The configured font (unless UseSystemFont), then, for a resizable form, its
// stored place and size (moved into the available area of its screen),
// maximised when it was, and its stay-on-top style, then the tool-bar look.
// True when the form's key exists.
bool LoadFormSettings(QWidget* form);
// Stores place, size and stay-on-top style of a resizable form, and whether it
// is maximised: then the area it has when restored. A minimised or full
// screen form stores nothing.
void SaveFormSettings(QWidget* form);
// Off once the user's stored component settings were deleted at the end of
// the run: the forms that close later store nothing again. On at start.
void SetFormSettingsStored(bool Stored);

// The configured tool-bar look for the tool bars a window holds (nothing for
// none): icon size from MenuLargeImages, the menu font unless UseSystemFont, and
// moving per BarCustomizing (0 fixed, 1 within their own dock, 2 anywhere and
// floating). Recent items first, menu style, animation and background picture
// have no counterpart on these tool bars and are left alone.
void ApplyBarManagerSettings(QWidget* bars);
// Stores the menu switches in Configuration and gives every window the new look.
void SetMenuSettings(bool LargeIcons, bool ShowHint, bool HintShortCuts, bool RecentFirst,
                     int Animations);
// Lines up the tool bars of each row of the top dock from the left, in row order.
void PackTopDockBars(QMainWindow* bars);
// Every tool button of the control outside a tool bar gets a raised frame.
void ClearSpeedButtonsFlat(QWidget* control);
// Restores the program's minimised windows, else brings them to the front.
void RestoreApplication();
