#pragma once
// Exit statuses of zombie-horde (the README's table).

namespace ExitStatus {

inline constexpr int SUCCESS = 0;
// A runtime failure: the time server gave no answer, a store or file could not be written.
inline constexpr int FAILURE = 1;
// The caller's input: a usage error (unknown option, bad value, missing subcommand) or a bad
// data file (scene, template, settings asset, build list).
inline constexpr int BAD_INPUT = 2;

}  // namespace ExitStatus
