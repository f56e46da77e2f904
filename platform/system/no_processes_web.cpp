// A page cannot start programs. The browser's C library declares posix_spawnp but leaves it
// out; this one fails the way a system without the program would, so UrlOpener::Launch reports
// that nothing started (links open in a new tab instead: url_opener_links_web.cpp).
#include <spawn.h>

#include <cerrno>

extern "C" int posix_spawnp(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*,
                            char* const[], char* const[]) {
    return ENOSYS;
}
