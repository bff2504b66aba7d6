#pragma once

// The file and path helpers in one include.
#include "Download.h"
#include "ExtensionLists.h"
#include "FileAttributes.h"
#include "FileLists.h"
#include "FileNameChecks.h"
#include "HtmlText.h"
#include "RtfText.h"
#include "SameFile.h"
#include "ShellLinks.h"
#include "TextFiles.h"
#include "UniqueNames.h"
#include "Unzip.h"
#include "WebAddresses.h"
