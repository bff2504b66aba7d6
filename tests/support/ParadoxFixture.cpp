#include "tests/support/ParadoxFixture.h"
