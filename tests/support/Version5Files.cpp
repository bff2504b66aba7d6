#include "tests/support/Version5Files.h"
