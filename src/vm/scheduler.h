// The scheduler: passes that give every script thread a turn, wind threads
// down, draw frames, pump messages, deliver clicks and sleep.
#pragma once

#include "vm/vm.h"

namespace tovrel {

inline constexpr int kSchedulerLoadGame = 2;
inline constexpr int kSchedulerStartOver = 5;

// One pass: 0 to go on, or kSchedulerLoadGame / kSchedulerStartOver.
int scheduler_pass(Vm& vm);

// Passes until one returns a code.
int run_scheduler(Vm& vm);

} // namespace tovrel
