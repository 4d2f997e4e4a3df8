// The exchange of the engine's working copies with the script variables.
#pragma once

#include "mahjong/mahjong.h"

namespace tovrel {
struct Vm;
}

namespace tovrel::mahjong {

// Reads every variable of the exchange list; a missing one shows the error
// box with its name and keeps the engine's copy.
void import_table(Vm& vm, Mahjong& mj);
// Writes every variable back, the results included; missing ones are skipped.
void export_table(Vm& vm, Mahjong& mj);

} // namespace tovrel::mahjong
