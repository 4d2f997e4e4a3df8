/*
 * Keeps script variables in one vector and finds them by name hash. Lookups try the caller's hint
 * before scanning; a scan or an append rewrites it.
 */
#include "vm/variables.h"

namespace tovrel {
namespace {

void write_hint(HintSlot hint, size_t index) {
    if (hint.at && index <= 32767) {
        hint.set(static_cast<int16_t>(index));
    }
}

} // namespace

Value* VariableTable::find(uint32_t hash, HintSlot hint) {
    if (hint.at) {
        int16_t h = hint.get();
        // The hash is compared too, since after a clear the index may belong to another variable.
        if (h >= 0 && static_cast<size_t>(h) < entries_.size() &&
            entries_[static_cast<size_t>(h)].hash == hash) {
            return &entries_[static_cast<size_t>(h)];
        }
    }
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].hash == hash) {
            write_hint(hint, i);
            return &entries_[i];
        }
    }
    return nullptr;
}

Value* VariableTable::append(uint32_t hash, StorageClass storage, HintSlot hint) {
    // Room grows 256 entries at a time, 8 before it runs out.
    if (entries_.size() + 8 >= entries_.capacity()) {
        entries_.reserve(entries_.capacity() + 256);
    }
    Value& v = entries_.emplace_back();
    v.hash = hash;
    v.storage = storage;
    write_hint(hint, entries_.size() - 1);
    return &v;
}

void VariableTable::clear() {
    for (Value& v : entries_) {
        release(v);
    }
    entries_.clear();
}

} // namespace tovrel
