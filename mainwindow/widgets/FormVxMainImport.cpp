/*
 * Defines the creation of the import actions, which adds nothing.
 */
#include "mainwindow/widgets/FormVxMain.h"

void TFormVxMain::createImportActions() {}
