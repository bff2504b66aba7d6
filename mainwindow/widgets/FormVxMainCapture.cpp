/*
 * Defines createCaptureActions with an empty body, so calling it enters no actions.
 */
#include "mainwindow/widgets/FormVxMain.h"

void TFormVxMain::createCaptureActions() {}
