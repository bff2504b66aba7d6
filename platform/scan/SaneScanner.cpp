#include "platform/scan/SaneScanner.h"
