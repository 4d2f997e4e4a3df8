// A list of values that holds one reference to each record it names and drops
// them when it goes.
#pragma once

#include "vm/value.h"

#include <utility>
#include <vector>

namespace tovrel {

class OwnedValues {
  public:
    OwnedValues() = default;
    OwnedValues(const OwnedValues&) = delete;
    OwnedValues& operator=(const OwnedValues&) = delete;
    OwnedValues(OwnedValues&& other) noexcept : values_(std::exchange(other.values_, {})) {}
    OwnedValues& operator=(OwnedValues&& other) noexcept {
        if (this != &other) {
            clear();
            values_ = std::exchange(other.values_, {});
        }
        return *this;
    }
    ~OwnedValues() { clear(); }

    // Takes over v's reference.
    void push(const Value& v) { values_.push_back(v); }
    void clear() {
        for (Value& v : values_) {
            release(v);
        }
        values_.clear();
    }
    size_t size() const { return values_.size(); }
    bool empty() const { return values_.empty(); }
    const Value& operator[](size_t i) const { return values_[i]; }
    const std::vector<Value>& values() const { return values_; }

  private:
    std::vector<Value> values_;
};

} // namespace tovrel
