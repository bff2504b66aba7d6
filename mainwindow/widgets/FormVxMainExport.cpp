// The export of the current search and the overview print.

#include "mainwindow/widgets/FormVxMain.h"

void TFormVxMain::ActFileDbExportExecute() {}

void TFormVxMain::ActFileDbExportHtmlExecute() {}
