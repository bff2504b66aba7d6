#include "mainwindow/info/FormVxSysInfo.h"

void ShowSystemInformation(TDModul&, const QStringList&, QWidget*) {}
