#pragma once

// The system, shell and file helpers in one include.
#include "DriveTypes.h"
#include "FileDates.h"
#include "FileIcons.h"
#include "Manifest.h"
#include "ProgramStart.h"
#include "ShellFileOps.h"
#include "ShellTypes.h"
#include "Shortcuts.h"
#include "SpecialFolders.h"
#include "SystemNames.h"
