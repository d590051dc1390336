#include "platform/engine/clock.h"
#include "platform/services/store.h"
