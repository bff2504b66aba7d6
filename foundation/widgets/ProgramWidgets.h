#pragma once

#include "foundation/widgets/DModImages.h"

#include <QPointer>

class TFormSelectString;
class THinweisForm;
class TInfoForm;

// The shared things of the widget layer: the program's image lists and its
// shared forms. There is one, reached through programWidgets();
// InitializeProgramWidgets creates the image lists, the shared forms are made
// on first use. Main thread only.
class ProgramWidgets {
public:
    ProgramWidgets() = default;
    ProgramWidgets(const ProgramWidgets&) = delete;
    ProgramWidgets& operator=(const ProgramWidgets&) = delete;

    // The shared image lists; null before the start-up and after the application ended.
    QPointer<TDModImages> DModImages;
    // The open picker of SelectStringFromList; nullptr while none is open.
    TFormSelectString* FormSelectString = nullptr;
    // The program-wide text window, created on first use and freed with the application.
    TInfoForm& InfoForm();
    // The busy window of lengthy operations, made at start-up (or on first
    // use) and freed with the application.
    THinweisForm& HinweisForm();

private:
    template <class Form, QPointer<Form> ProgramWidgets::*Member> Form& sharedForm();

    QPointer<TInfoForm> m_infoForm;
    QPointer<THinweisForm> m_hinweisForm;
};

// The widget layer's one object.
ProgramWidgets& programWidgets();

// The widget part of the desktop program's start-up, after InitializeProgram,
// with the application object and before the main window: creates the shared
// image lists, which the application owns.
void InitializeProgramWidgets();
