#pragma once

#include <QString>

#include <functional>

// The program's help: one page per help topic number, "<topic>.html" in the
// folder "help" beside the program; the contents (topic 0) are "index.html"
// when that page is there. This build ships no pages.

// The page of a topic.
QString HelpTopicFile(int Topic);

// Opens the topic's page in the desktop's browser, or, when the desktop
// opens none, in a help window of the program; false when it has no page.
bool ShowHelpTopic(int Topic);

// ShowHelpTopic for a help the user asked for: without the page the user is
// told in a box that no help is installed for it.
bool ShowHelpTopicOrTell(int Topic);

// How pages are opened (the desktop, else the help window); tests install a
// recorder, an empty function restores it.
using HelpPageOpener = std::function<void(const QString& File)>;
void SetHelpPageOpener(HelpPageOpener Opener);
