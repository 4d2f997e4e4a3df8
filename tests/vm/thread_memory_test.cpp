/*
 * Places strings and arrays by hand on a thread's stack, in a global and in a thread global, then
 * checks that thread_record_bytes adds up each record once however many places refer to it. The
 * reference counts are kept by hand too, one for each holder.
 */
#include "vm/thread_memory.h"
#include "vm_fixture.h"

namespace tovrel::test {
namespace {

using ThreadMemory = VmTest;

constexpr size_t string_bytes(size_t length_with_nul) {
    return sizeof(StringRecord) + length_with_nul;
}

TEST_F(ThreadMemory, EachReachableRecordCountsOnceWithTheStringsOfItsArrays) {
    ScriptThread& t = thread0();
    Value abc = string_value(new_string("abc"));
    Value names = array_value(new_array(ValueKind::StringArray, 2, 1, 1));
    // The new array's elements already own empty strings, so the old one is released before its
    // slot is reused.
    release_string(names.a->elements()[1].s);
    names.a->elements()[1].s = new_string("long name");
    Value numbers = array_value(new_array(ValueKind::IntArray, 3, 1, 1));
    t.stack[0] = abc;
    ++abc.s->refs;
    t.stack[1] = abc; // the same record again
    t.stack[2] = names;
    ++names.a->refs;
    *vm.globals.append(1, StorageClass::Global) = names; // shared with a global
    *t.thread_globals.append(2, StorageClass::ThreadGlobal) = numbers;
    StringRecord* made = new_string("made");

    // In order: "abc", the names array with its two elements, "" and "long name", the numbers
    // array with three elements, and "made". Text sizes include the closing NUL.
    size_t expected = string_bytes(4) + sizeof(ArrayRecord) + 2 * sizeof(ArrayElement) +
                      string_bytes(1) + string_bytes(10) + sizeof(ArrayRecord) +
                      3 * sizeof(ArrayElement) + string_bytes(5);
    EXPECT_EQ(thread_record_bytes(vm, t, made), expected);
    EXPECT_EQ(thread_record_bytes(vm, t, abc.s), expected - string_bytes(5))
        << "a made record already on the stack counts once";
    // No slot holds this string, so the test gives up its own reference.
    release_string(made);
}

} // namespace
} // namespace tovrel::test
