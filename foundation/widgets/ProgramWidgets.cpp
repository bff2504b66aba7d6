#include "foundation/widgets/ProgramWidgets.h"

#include "foundation/widgets/HinweisForm.h"
#include "foundation/widgets/InfoForm.h"

#include <QCoreApplication>

// A shared form, made on first use and freed while the application still
// runs, so that its settings are stored.
template <class Form, QPointer<Form> ProgramWidgets::*Member> Form& ProgramWidgets::sharedForm() {
    QPointer<Form>& form = this->*Member;
    if (!form) {
        form = new Form;
        const auto freeForm = [] { delete (programWidgets().*Member).data(); };
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, form.data(), freeForm);
        qAddPostRoutine(freeForm); // for applications that end without an event loop
    }
    return *form;
}

TInfoForm& ProgramWidgets::InfoForm() {
    return sharedForm<TInfoForm, &ProgramWidgets::m_infoForm>();
}

THinweisForm& ProgramWidgets::HinweisForm() {
    return sharedForm<THinweisForm, &ProgramWidgets::m_hinweisForm>();
}

ProgramWidgets& programWidgets() {
    static ProgramWidgets widgets;
    return widgets;
}

void InitializeProgramWidgets() {
    ProgramWidgets& widgets = programWidgets();
    if (!widgets.DModImages)
        widgets.DModImages = new TDModImages(qApp);
}
