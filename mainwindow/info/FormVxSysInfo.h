#pragma once

#include <QStringList>

class QWidget;
class TDModul;

// "System-Informationen": the report on the running program, its settings,
// the open databases, the pick lists, folder watching, the import to-do list
// and the operating system, one category at a time, to print or save. Made
// for each showing and freed after it closes. Arguments: the program's
// command-line arguments (the developer report lists them).
void ShowSystemInformation(TDModul& DataModule, const QStringList& Arguments, QWidget* Parent);
