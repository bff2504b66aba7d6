#include "mainwindow/info/AboutForm.h"

void ShowAboutBox(TDModul&, const QStringList&, QWidget*) {}
