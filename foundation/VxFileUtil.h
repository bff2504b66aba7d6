#pragma once

// The file and path helpers in one include.
#include "ExtensionLists.h"
#include "FileAttributes.h"
#include "FileLists.h"
#include "FileNameChecks.h"
#include "SameFile.h"
#include "TextFiles.h"
#include "UniqueNames.h"
