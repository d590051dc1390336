#include "high/top.h"
#include "low/low.h"
