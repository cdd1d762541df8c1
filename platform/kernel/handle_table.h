// A table of records reached through small 16-bit handles (never pointers).
//
// A handle is (generation << index_bits) | index. Index 0 is never used, so 0 is never a valid
// handle. Freed slots go to the back of a first-in first-out free list and their generation
// moves on, so a freed handle is not handed out again soon and a stale copy of it is refused.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace zivo {

template <typename T, unsigned IndexBits, unsigned TotalBits = 16>
class HandleTable {
  public:
    static constexpr unsigned kSlots = 1u << IndexBits;
    static constexpr unsigned kMaxGeneration = (1u << (TotalBits - IndexBits)) - 1;

    HandleTable() : slots_(kSlots) {
        for (unsigned i = 1; i < kSlots; ++i) free_.push_back(i);
    }

    // Stores `value` and returns its handle, or 0 when the table is full.
    unsigned add(T value) {
        if (free_.empty()) return 0;
        unsigned index = free_.front();
        free_.pop_front();
        Slot& slot = slots_[index];
        slot.value = std::move(value);
        return (slot.generation << IndexBits) | index;
    }

    // The record of a live handle, or null for 0, a freed, stale or foreign handle.
    T* find(unsigned handle) {
        unsigned index = handle & (kSlots - 1);
        unsigned generation = handle >> IndexBits;
        if (index == 0 || index >= kSlots || generation > kMaxGeneration) return nullptr;
        Slot& slot = slots_[index];
        if (!slot.value || slot.generation != generation) return nullptr;
        return &*slot.value;
    }

    // Frees the slot of a live handle; false for a handle that is not live.
    bool remove(unsigned handle) {
        if (!find(handle)) return false;
        unsigned index = handle & (kSlots - 1);
        Slot& slot = slots_[index];
        slot.value.reset();
        slot.generation = slot.generation == kMaxGeneration ? 1 : slot.generation + 1;
        free_.push_back(index);
        return true;
    }

    // Calls fn(handle, record) for every live record, in slot order.
    template <typename Fn>
    void for_each(Fn fn) {
        for (unsigned i = 1; i < kSlots; ++i) {
            if (slots_[i].value) fn((slots_[i].generation << IndexBits) | i, *slots_[i].value);
        }
    }

    unsigned live_count() const { return kSlots - 1 - unsigned(free_.size()); }

  private:
    struct Slot {
        std::optional<T> value;
        unsigned generation = 1;
    };
    std::vector<Slot> slots_;
    std::deque<unsigned> free_;
};

}  // namespace zivo
