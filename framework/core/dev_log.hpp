#pragma once
// Moved: the developer log is its own module now, below the core and the save system.
#include "framework/log/dev_log.hpp"
