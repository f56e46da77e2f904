#pragma once
// The state of one engine run that lives in process-wide storage, and how a run starts clean.
//
// Process-wide state that belongs to a run (the clock, queued input, the shared random source,
// loaded templates and settings assets, the current level's controller, the health a level
// carries into the next, ...) registers a reset here, next to where it is declared:
//
//   namespace {
//   const Platform::RunState::Reset RESET_CARRIED{[] { LevelController::ResetCarriedState(); }};
//   }
//
// The engine runs every registered reset when it is created and again when it is torn down,
// so a restart, the next test world or the next benchmark run finds that state as a fresh
// process would. The class-wide accesses (`Time`, `Input`, `Random`, `Core::Instance`,
// `LevelController::Instance`, ...) stay what they are: views onto state that this resets.
//
// Contract:
// - A reset puts back only its own state, reads no other and does not throw: resets run in the
//   order of static initialisation, which is not fixed across source files.
// - Registration happens during static initialisation (or on the main thread before a run);
//   resets run on the main thread.
// - What a process keeps across runs on purpose does not register: paths and options from the
//   command line, and log outputs and listeners, which their scoped owners add and remove.

namespace Platform {

class RunState {
public:
    using ResetFunction = void (*)();

    // Registers `reset` for as long as the process lives.
    class Reset {
    public:
        explicit Reset(ResetFunction reset);
    };

    // Runs every registered reset (engine creation and teardown).
    static void ResetAll();
};

}  // namespace Platform
