/*
 * Runs a short script for each listed system call, once in expression form and once in statement
 * form, and checks the operand stack afterwards. Two marker values lie below the arguments, and
 * the script stores them into globals after the call, so a call that leaves or takes one value too
 * many shifts what those globals receive. Each run gets ten scheduler passes and a left press, so
 * that waiting calls can finish too. A last loop compares the cases with the dispatcher's own
 * entries, so a call added there without a case here fails the test.
 */
#include "scheduler_fixture.h"
#include "vm/syscall_catalogue.h"

namespace tovrel::test {
namespace {

class CallBalanceTest : public SchedulerTest {};

struct BalanceCase {
    const char* name;
    std::string args; // pushes the arguments
    // Written after the call's name as its argument count, so it has to equal the number of values
    // that args pushes.
    int count;
    // Runs before the markers are pushed, so a value it left behind would lie below them and go
    // unnoticed.
    std::string prelude = {};
};

// Both forms of every call leave the stack as the dispatcher promises, waiting
// calls included: one result in the expression form, nothing in the statement form.
TEST_F(CallBalanceTest, EveryCallInBothForms) {
    // The library cases need an object to load: its entry takes one parameter and returns it, and
    // $f@LIB returns 3.
    load("lib", ".entry $entry@LIB\n.function $entry@LIB\nparams n:int\nload _n\nret\n"
                ".function $f@LIB\npush 3\nret\n");
    const std::string idle = push_fn("$idle@GLOBAL");
    // Gives the cases that remove or raise "e" a registered handler to act on.
    const std::string add_handler = push_fn("$h@GLOBAL") + "\nspush \"e\"\nsys.void event_add 2\n";
    const BalanceCase cases[] = {
        {"time_get", "", 0},
        {"time_set_speed", "fpush 1.0", 1},
        {"time_progress", "push 5\npush 10\npush 0", 3},
        {"time_wait", "push 2", 1},
        {"time_wait_until", "push 2\nsys time_get 0", 2},
        {"frame_wait", "", 0},
        {"input_wait", "", 0},
        {"input_get_events", "", 0},
        {"input_release_wait", "", 0},
        {"thread_create", idle, 1},
        {"thread_create_child", "push 4\n" + idle, 2},
        {"thread_end", "push 12345", 1},
        {"thread_exists", "push 0", 1},
        {"thread_set_restart", idle, 1},
        {"set_start_script", "spush \"next\"", 1},
        {"event_add", push_fn("$h@GLOBAL") + "\nspush \"e\"", 2},
        {"event_add_first", push_fn("$h@GLOBAL") + "\nspush \"e\"", 2},
        {"event_remove", push_fn("$h@GLOBAL") + "\nspush \"e\"", 2, add_handler},
        {"event_raise", "push 1\nspush \"e\"", 2, add_handler},
        {"event_raise_thread", "push 1\nspush \"e\"\npush -1", 3, add_handler},
        {"skip_is_active", "", 0},
        {"skip_set_flags", "push 0", 1},
        {"skip_get_flags", "", 0},
        {"auto_mode_get", "", 0},
        {"auto_ready_set", "push 1", 1},
        {"skip_lock", "", 0},
        {"skip_unlock", "", 0},
        {"is_text_read", "", 0},
        {"fast_mode_flag_set", "push 1", 1},
        {"choice_skip_start", "", 0},
        {"choice_skip_active", "", 0},
        {"choice_skip_end", "", 0},
        {"choice_next_enable", "", 0},
        {"choice_prev_enable", "", 0},
        {"choice_next_take", "", 0},
        {"choice_prev_take", "", 0},
        {"load_library", "push 5\nspush \"lib\"", 2},
        {"call", "push 5\nspush \"lib\"", 2},
        {"call_file_function", "push 5\n" + push_fn("$f@LIB") + "\nspush \"lib\"", 3},
        {"call_file_function_named", "push 5\nspush \"$f@LIB\"\nspush \"lib\"", 3},
        {"get_variable", "spush \"@x\"", 1},
        {"variable_exists_value", "spush \"@x\"", 1},
        {"set_variable", "push 1\nspush \"@x\"", 2},
        {"string_hash", "spush \"a\"", 1},
        {"int_array_create", "push 2", 1},
        {"fixed_array_create", "push 2\npush 3", 2},
        {"string_array_create", "push 2\npush 3\npush 4", 3},
    };
    // These end or restart the thread; their own tests cover them.
    const std::set<std::string_view> elsewhere = {"thread_end_all", "restart_with_script",
                                                  "system_end", "jump_file", "jump_function"};
    // Starting from the exceptions lets the final loop accept them without a case.
    std::set<std::string_view> covered(elsewhere);
    for (const BalanceCase& c : cases) {
        covered.insert(c.name);
        for (bool expression : {true, false}) {
            // The expression form drops its own result here, which brings both forms to the same
            // stack before the markers are read.
            std::string call = std::string(expression ? "sys " : "sys.void ") + c.name + " " +
                               std::to_string(c.count) + (expression ? "\npop\n" : "\n");
            // 77 lies on top of 55, so a balanced call gives @m1 = 77 and @m2 = 55. A value left
            // over would land in @m1 and push 77 into @m2; a value too many taken would put 55 in
            // @m1.
            start(".function $main@GLOBAL\n" + c.prelude + "push 55\npush 77\n" + c.args + "\n" +
                  call +
                  "set.pop @m1\nset.pop @m2\npush 1\nset.pop @done\npush -1\n"
                  "sys.void input_wait 0\nret\n"
                  ".function $idle@GLOBAL\npush -1\nsys.void time_wait 1\nret\n"
                  ".function $h@GLOBAL\npush 9\nret\n");
            // The markers stored by the previous run would otherwise hide a script that stops
            // before reaching its own.
            vm.globals.clear();
            presses = {kCodeLeft};
            passes(10);
            std::string form =
                std::string(c.name) + (expression ? " (expression)" : " (statement)");
            EXPECT_EQ(global("@done"), 1) << form;
            EXPECT_EQ(global("@m1"), 77) << form;
            EXPECT_EQ(global("@m2"), 55) << form;
        }
    }
    for (const SyscallEntry& entry : vm.syscalls.entries) {
        EXPECT_TRUE(covered.count(entry.name)) << entry.name << " has no balance case";
        EXPECT_TRUE(is_catalogued_syscall(entry.name)) << entry.name;
    }
}

} // namespace
} // namespace tovrel::test
