#include "archive/CustomDocDatabase.h"
