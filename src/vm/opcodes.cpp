/*
 * Finds instructions by code with a binary search, which needs the table's ascending order, or by
 * mnemonic with a linear scan.
 */
#include "vm/opcodes.h"

#include <algorithm>

namespace tovrel {

const OpcodeInfo* find_opcode(uint16_t code) {
    auto it = std::lower_bound(std::begin(kOpcodes), std::end(kOpcodes), code,
                               [](const OpcodeInfo& info, uint16_t c) { return info.code < c; });
    // lower_bound may stop at a larger code, hence the equality test.
    return it != std::end(kOpcodes) && it->code == code ? &*it : nullptr;
}

const OpcodeInfo* find_mnemonic(std::string_view mnemonic) {
    for (const OpcodeInfo& info : kOpcodes) {
        if (info.mnemonic == mnemonic) {
            return &info;
        }
    }
    return nullptr;
}

} // namespace tovrel
