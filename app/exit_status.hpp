#pragma once
// Exit statuses of zombie-horde (the README's table).

namespace ExitStatus {

inline constexpr int kSuccess = 0;
// A runtime failure: the time server gave no answer, a store or file could not be written.
inline constexpr int kFailure = 1;
// The caller's input: a usage error (unknown option, bad value, missing subcommand) or a bad
// data file (scene, template, settings asset, build list).
inline constexpr int kBadInput = 2;

}  // namespace ExitStatus
