// The mahjong engine in the shipped program: its calls and its state, which
// draws on the scripts' random numbers.
#pragma once

#include "shell/runtime.h"

namespace tovrel {

void wire_mahjong(Runtime& rt);

} // namespace tovrel
