#pragma once

#include <QString>

#include <functional>

// The program's help: one page per help topic number, "<topic>.html" in the
// folder "help" beside the program. This build ships no pages; a topic
// without its page opens nothing.

// The page of a topic.
QString HelpTopicFile(int Topic);

// Opens the topic's page in the desktop's browser; false when it has none.
bool ShowHelpTopic(int Topic);

// How pages are opened (QDesktopServices); tests install a recorder, an
// empty function restores it.
using HelpPageOpener = std::function<void(const QString& File)>;
void SetHelpPageOpener(HelpPageOpener Opener);
