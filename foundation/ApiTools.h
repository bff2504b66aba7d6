#pragma once

// The system, shell and file helpers in one include.
#include "DriveTypes.h"
#include "FileDates.h"
#include "SpecialFolders.h"
#include "SystemNames.h"
