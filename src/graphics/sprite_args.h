// Argument access shared by the sprite calls.
#pragma once

#include "graphics/call_args.h"
#include "graphics/sprites.h"

namespace tovrel {

constexpr const char* kNoSprite = "スプライトが存在しません";

// The sprite of argument k; when none, reports "NAME : スプライトが存在しません".
Sprite* sprite_arg(const SyscallArgs& call, int k, std::string_view name);
int32_t clock_now(const SyscallArgs& call);

} // namespace tovrel
