#pragma once

// The file and path helpers in one include.
#include "foundation/web/Download.h"
#include "foundation/files/ExtensionLists.h"
#include "foundation/files/FileAttributes.h"
#include "foundation/files/FileLists.h"
#include "foundation/files/FileNameChecks.h"
#include "foundation/web/HtmlText.h"
#include "foundation/web/RtfText.h"
#include "foundation/files/SameFile.h"
#include "foundation/files/ShellLinks.h"
#include "foundation/files/TextFiles.h"
#include "foundation/files/UniqueNames.h"
#include "foundation/files/Unzip.h"
#include "foundation/web/WebAddresses.h"
