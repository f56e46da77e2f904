/* The browser has no native call stack to walk: the stack-trace calls of the log report none,
   and the log prints its line without a trace. */
#pragma once

#include <stddef.h>

static inline int backtrace(void** buffer, int size) {
    (void)buffer;
    (void)size;
    return 0;
}
static inline char** backtrace_symbols(void* const* buffer, int size) {
    (void)buffer;
    (void)size;
    return NULL;
}
