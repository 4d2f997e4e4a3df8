// The variable tables of the eternal, global and threadglobal classes, found by
// name hash with the index hint that instructions carry.
#pragma once

#include "vm/value.h"

#include <cstdint>
#include <vector>

namespace tovrel {

// The 16-bit lookup hint inside an instruction (any alignment); none when null.
struct HintSlot {
    uint8_t* at = nullptr;
    int16_t get() const { return static_cast<int16_t>(at[0] | (at[1] << 8)); }
    void set(int16_t v) const {
        at[0] = static_cast<uint8_t>(v);
        at[1] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
    }
};

class VariableTable {
  public:
    VariableTable() { entries_.reserve(256); }
    VariableTable(const VariableTable&) = delete;
    VariableTable& operator=(const VariableTable&) = delete;
    ~VariableTable() { clear(); }

    // Tries the hinted index, then searches; a found index is written back to the
    // hint (indexes above 32767 do not fit and are searched every time).
    Value* find(uint32_t hash, HintSlot hint = {});
    // Appends a fresh entry (integer 0) and updates the hint.
    Value* append(uint32_t hash, StorageClass storage, HintSlot hint = {});

    // The entry at a hinted index when it holds the hash; null otherwise.
    Value* at_hint(uint32_t hash, int16_t hint) {
        if (hint >= 0 && static_cast<size_t>(hint) < entries_.size() &&
            entries_[static_cast<size_t>(hint)].hash == hash) {
            return &entries_[static_cast<size_t>(hint)];
        }
        return nullptr;
    }

    void clear();
    size_t size() const { return entries_.size(); }
    Value& at(size_t i) { return entries_[i]; }
    const Value& at(size_t i) const { return entries_[i]; }

  private:
    std::vector<Value> entries_;
};

} // namespace tovrel
