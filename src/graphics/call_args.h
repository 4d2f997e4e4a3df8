// Argument access shared by the graphics system calls.
#pragma once

#include "graphics/graphics.h"
#include "vm/call_args.h"

#include <string_view>

namespace tovrel {

Graphics& graphics_of(const SyscallArgs& call);
// Argument k as a rectangle of four integers starting there.
Rect rect_arg(const SyscallArgs& call, int k);

// The page of argument k; when it is none, reports "NAME : TEXT" and gives null.
Page* page_arg(const SyscallArgs& call, int k, std::string_view name, const char* text_utf8);
// Reports "NAME : TEXT" through the script error routine.
void report_call(const SyscallArgs& call, std::string_view name, const char* text_utf8);

SyscallResult push_result(const SyscallArgs& call, int32_t result);

} // namespace tovrel
