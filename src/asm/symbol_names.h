// Names of the assembly language: labels, variable names and function names.
#pragma once

#include "asm/parsed.h"

#include <cstdint>
#include <string_view>

namespace tovrel::asm_text {

bool is_name_char(char c);

// Where a variable name and its optional "@group" that start at pos end; pos
// when there is no name, and before a "@" that no group follows.
size_t variable_name_end(std::string_view text, size_t pos);

// The NameHash of a variable written as text, sigil first; without a group
// "@GLOBAL" is appended, as the runtime does for names given as text.
Parsed<uint32_t> variable_hash(std::string_view sigil_and_name);

// "{0x1234ABCD}": a hash given directly where a name would stand.
Parsed<uint32_t> braced_hash(std::string_view braced);

// "$name@GROUP", hashed as written, or "${0x1234ABCD}".
Parsed<uint32_t> function_hash(std::string_view token);

bool is_label_name(std::string_view name);

} // namespace tovrel::asm_text
