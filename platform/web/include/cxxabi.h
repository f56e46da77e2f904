// The browser build's C++ ABI library (libc++abi) declares the Itanium ABI's class type-info
// records (which the reflection utilities read for a type's bases) only in its own sources; its
// public header stops at the demangler. This header adds them, from those sources.
#pragma once

#include_next <cxxabi.h>
#include <private_typeinfo.h>
