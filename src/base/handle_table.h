// Objects that scripts hold as integers: an index and a generation above a base
// offset, so that 0, small integers and stale handles never find an object.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace tovrel {

template <typename T> class HandleTable {
  public:
    explicit HandleTable(int32_t base = 0x100) : base_(base) {}

    // The handle of the new object; 0 when the table is full.
    int32_t add(std::unique_ptr<T> object) {
        size_t index = 0;
        while (index < slots_.size() && slots_[index].object) {
            ++index;
        }
        if (index == kMaxSlots) {
            return 0;
        }
        if (index == slots_.size()) {
            slots_.emplace_back();
        }
        Slot& slot = slots_[index];
        slot.object = std::move(object);
        return base_ + static_cast<int32_t>((slot.generation << kIndexBits) | index);
    }

    T* find(int32_t handle) const {
        const Slot* slot = slot_of(handle);
        return slot ? slot->object.get() : nullptr;
    }

    // False when the handle finds nothing.
    bool remove(int32_t handle) {
        Slot* slot = const_cast<Slot*>(slot_of(handle));
        if (!slot) {
            return false;
        }
        slot->object.reset();
        slot->generation = (slot->generation + 1) & kGenerationMask;
        return true;
    }

    void clear() { slots_.clear(); }

  private:
    static constexpr uint32_t kIndexBits = 16;
    static constexpr size_t kMaxSlots = size_t{1} << kIndexBits;
    static constexpr uint32_t kGenerationMask = 0x3FFF;

    struct Slot {
        std::unique_ptr<T> object;
        uint32_t generation = 1;
    };

    const Slot* slot_of(int32_t handle) const {
        int64_t raw = int64_t{handle} - base_;
        if (raw < 0) {
            return nullptr;
        }
        size_t index = static_cast<size_t>(raw) & (kMaxSlots - 1);
        uint32_t generation = static_cast<uint32_t>(raw >> kIndexBits);
        if (index >= slots_.size() || !slots_[index].object ||
            slots_[index].generation != generation) {
            return nullptr;
        }
        return &slots_[index];
    }

    int32_t base_;
    std::vector<Slot> slots_;
};

} // namespace tovrel
