#include "archive/CustomDocDatabase.h"

#include "archive/VxDBFields.h"
