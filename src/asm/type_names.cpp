/*
 * Maps value kinds to their names and back through one table, in which a kind's number is its
 * index.
 */
#include "asm/type_names.h"

namespace tovrel::asm_text {
namespace {

// The order is part of the contract: callers cast the index to ValueKind.
constexpr std::string_view kKindNames[] = {"int", "float", "str", "int[]", "float[]", "str[]"};

} // namespace

std::string_view kind_name(unsigned kind) {
    return kind < std::size(kKindNames) ? kKindNames[kind] : std::string_view();
}

std::optional<uint8_t> find_kind(std::string_view name) {
    for (uint8_t k = 0; k < std::size(kKindNames); ++k) {
        if (kKindNames[k] == name) {
            return k;
        }
    }
    return std::nullopt;
}

} // namespace tovrel::asm_text
