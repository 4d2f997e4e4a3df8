// Opaque nonzero handles for records owned by a registry: a slot index and a
// generation above a base offset, so that small integers, stale handles and
// handles of another table are never taken for a live record.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace tovrel {

template <typename T> class HandleTable {
  public:
    explicit HandleTable(int32_t base) : base_(base) {}

    // Takes over the record and gives its handle; 0 when the table is full.
    int32_t add(std::unique_ptr<T> record) {
        uint32_t index;
        if (free_.empty() && slots_.size() == kMaxSlots) {
            return 0;
        }
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            index = static_cast<uint32_t>(slots_.size());
            slots_.push_back({});
        }
        Slot& slot = slots_[index];
        slot.record = std::move(record);
        return encode(index, slot.generation);
    }

    T* find(int32_t handle) const {
        uint32_t index = 0;
        if (!decode(handle, index)) {
            return nullptr;
        }
        return slots_[index].record.get();
    }

    // Releases the record; its handle is never valid again (until the
    // generation counter of its slot wraps).
    std::unique_ptr<T> remove(int32_t handle) {
        uint32_t index = 0;
        if (!decode(handle, index) || !slots_[index].record) {
            return nullptr;
        }
        Slot& slot = slots_[index];
        slot.generation = (slot.generation + 1) & kGenerationMask;
        free_.push_back(index);
        return std::move(slot.record);
    }

    // Handles of every live record, in slot order.
    std::vector<int32_t> handles() const {
        std::vector<int32_t> out;
        for (uint32_t i = 0; i < slots_.size(); ++i) {
            if (slots_[i].record) {
                out.push_back(encode(i, slots_[i].generation));
            }
        }
        return out;
    }

    size_t size() const { return slots_.size() - free_.size(); }

  private:
    static constexpr uint32_t kGenerationBits = 12;
    static constexpr uint32_t kGenerationMask = (1u << kGenerationBits) - 1;
    static constexpr uint32_t kMaxSlots = 1u << 18;

    struct Slot {
        std::unique_ptr<T> record;
        uint32_t generation = 0;
    };

    int32_t encode(uint32_t index, uint32_t generation) const {
        return base_ + static_cast<int32_t>((index << kGenerationBits) | generation);
    }

    bool decode(int32_t handle, uint32_t& index) const {
        if (handle < base_) {
            return false;
        }
        uint32_t raw = static_cast<uint32_t>(handle - base_);
        index = raw >> kGenerationBits;
        return index < slots_.size() && index < kMaxSlots &&
               slots_[index].generation == (raw & kGenerationMask) && slots_[index].record;
    }

    int32_t base_;
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
};

} // namespace tovrel
