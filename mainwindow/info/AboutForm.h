#pragma once

#include <QStringList>

class QWidget;
class TDModul;

// The about box "Info über den ...": made, shown modally and freed. Its
// "&Information" shows the system information with the same arguments.
void ShowAboutBox(TDModul& DataModule, const QStringList& Arguments, QWidget* Parent);
