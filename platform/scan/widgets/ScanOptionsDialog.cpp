#include "platform/scan/widgets/ScanOptionsDialog.h"
