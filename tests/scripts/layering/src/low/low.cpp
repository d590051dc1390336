#include "platform/engine/clock.h"
#include "high/top.h"
