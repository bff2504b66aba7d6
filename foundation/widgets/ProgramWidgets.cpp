#include "foundation/widgets/ProgramWidgets.h"

#include "foundation/widgets/InfoForm.h"

#include <QCoreApplication>

TInfoForm& ProgramWidgets::InfoForm() {
    if (!m_infoForm) {
        m_infoForm = new TInfoForm;
        // Freed while the application still runs, so that its settings are stored.
        const auto freeInfoForm = [] { delete programWidgets().m_infoForm.data(); };
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, m_infoForm.data(), freeInfoForm);
        qAddPostRoutine(freeInfoForm); // for applications that end without an event loop
    }
    return *m_infoForm;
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
