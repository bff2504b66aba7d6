#pragma once

// The system, shell and file helpers in one include.
#include "foundation/desktop/DefaultPrinter.h"
#include "foundation/files/DriveTypes.h"
#include "foundation/files/FileDates.h"
#include "foundation/desktop/FileProperties.h"
#include "foundation/shell/FileIcons.h"
#include "foundation/desktop/InputEvents.h"
#include "foundation/shell/Manifest.h"
#include "foundation/desktop/NtServices.h"
#include "foundation/program/ProgramStart.h"
#include "foundation/desktop/ProgramWindows.h"
#include "foundation/files/ShellFileOps.h"
#include "foundation/shell/ShellTypes.h"
#include "foundation/shell/Shortcuts.h"
#include "foundation/shell/SpecialFolders.h"
#include "foundation/program/SystemNames.h"
#include "foundation/desktop/WaveSound.h"
