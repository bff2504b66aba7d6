#pragma once

// The system, shell and file helpers in one include.
#include "DefaultPrinter.h"
#include "DriveTypes.h"
#include "FileDates.h"
#include "FileIcons.h"
#include "InputEvents.h"
#include "Manifest.h"
#include "NtServices.h"
#include "ProgramStart.h"
#include "ProgramWindows.h"
#include "ShellFileOps.h"
#include "ShellTypes.h"
#include "Shortcuts.h"
#include "SpecialFolders.h"
#include "SystemNames.h"
#include "WaveSound.h"
