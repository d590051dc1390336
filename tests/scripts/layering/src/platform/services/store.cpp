#include "platform/services/store.h"
