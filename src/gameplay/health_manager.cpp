#include "gameplay/health_manager.h"

// Filled in with the health and damage rules.
