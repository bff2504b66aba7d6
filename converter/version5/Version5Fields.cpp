#include "converter/version5/Version5Fields.h"
