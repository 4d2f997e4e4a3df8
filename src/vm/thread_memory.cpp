/*
 * Walks the thread's stack and three variable tables and sums the size of every string and array
 * record met, using the record's address to recognise one already added.
 */
#include "vm/thread_memory.h"

#include <unordered_set>

namespace tovrel {
namespace {

struct RecordTally {
    std::unordered_set<const void*> seen;
    size_t bytes = 0;

    void add(const StringRecord* s) {
        if (seen.insert(s).second) {
            bytes += sizeof(StringRecord) + static_cast<size_t>(s->length);
        }
    }
    void add(const ArrayRecord* a) {
        // Returning here also skips the elements, which were added when the array was first met.
        if (!seen.insert(a).second) {
            return;
        }
        auto count = static_cast<size_t>(a->count());
        bytes += sizeof(ArrayRecord) + count * sizeof(ArrayElement);
        if (a->kind == ValueKind::StringArray) {
            const ArrayElement* e = const_cast<ArrayRecord*>(a)->elements();
            for (size_t k = 0; k < count; ++k) {
                // Elements go through the same set, so a string shared by elements and variables
                // adds its bytes once.
                add(e[k].s);
            }
        }
    }
    void add(const Value& v) {
        if (v.kind == ValueKind::String) {
            add(v.s);
        } else if (is_array_kind(v.kind)) {
            add(v.a);
        }
    }
};

} // namespace

size_t thread_record_bytes(const Vm& vm, const ScriptThread& thread, const StringRecord* made) {
    RecordTally tally;
    // made must not be null, as its length is read; if the stack holds it too, it is not added
    // again.
    tally.add(made);
    // Entries above the top hold released integers, so the whole stack can be read.
    for (const Value& v : thread.stack) {
        tally.add(v);
    }
    for (const VariableTable* table : {&thread.thread_globals, &vm.globals, &vm.eternals}) {
        for (size_t i = 0; i < table->size(); ++i) {
            tally.add(table->at(i));
        }
    }
    return tally.bytes;
}

} // namespace tovrel
