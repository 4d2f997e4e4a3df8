// A game folder with assembled scripts, a machine to run them and the reports
// it makes.
#pragma once

#include "asm/assembler.h"
#include "base/cp932.h"
#include "platform/headless/headless_platform.h"
#include "storage/name_hash.h"
#include "support/temp_dir.h"
#include "vm/interpreter.h"
#include "vm/script_loader.h"
#include "vm/variable_calls.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tovrel::test {

// A value as a test sees it, without references to manage.
struct Seen {
    ValueKind kind = ValueKind::Int;
    int32_t i = 0;
    float f = 0;
    std::string text; // UTF-8
    int32_t length = 0;
};

class VmTest : public ::testing::Test {
  protected:
    void SetUp() override {
        register_variable_calls(vm.syscalls);
        vm.hooks.report = [this](Vm&, std::string_view m) { reports.push_back(to_utf8_or_raw(m)); };
    }
    void TearDown() override { vm.threads.clear(); }

    // Assembles source into scenario/NAME.tvo.
    std::filesystem::path write_script(const std::string& name, const std::string& source,
                                       bool scrambled = false) {
        AsmResult r = assemble({{name + ".tvs", source}});
        EXPECT_EQ(r.error, "") << source;
        return dir.write("scenario/" + name + ".tvo", encode_tvo(r.image, scrambled));
    }

    ScriptObject* load(const std::string& name, const std::string& source, bool scrambled = false) {
        write_script(name, source, scrambled);
        return load_script_object(vm, name);
    }

    ScriptThread& thread0() {
        if (vm.threads.empty()) {
            vm.threads.push_back(std::make_unique<ScriptThread>());
        }
        return *vm.threads[0];
    }

    // Runs the function to the end of thread 0 and gives what it left on top.
    Seen run(const std::string& function, const std::vector<Value>& args = {},
             uint64_t budget = 1'000'000) {
        ScriptThread& t = thread0();
        start_thread_at(t, require_function(vm, name_hash(function)), args);
        last_yield = run_thread(vm, t, budget);
        return top_of(t);
    }

    // Loads a single function "$f@GLOBAL" with the given body in a script of its
    // own (the newest definition wins) and runs it.
    Seen eval(const std::string& body) {
        load("eval" + std::to_string(++evals), ".function $f@GLOBAL\n" + body + "\nret\n");
        return run("$f@GLOBAL");
    }

    static Seen top_of(ScriptThread& t) {
        Seen seen;
        if (stack_top(t) == 0) {
            return seen;
        }
        const Value& v = top_value(t);
        seen.kind = v.kind;
        seen.i = v.i;
        seen.f = v.kind == ValueKind::Float ? v.f : 0.0f;
        if (v.kind == ValueKind::String) {
            seen.text = to_utf8_or_raw(v.s->text());
            seen.length = v.s->length;
        }
        return seen;
    }

    TempDir dir;
    HeadlessPlatform platform{nullptr};
    MessageBoxes boxes{platform};
    Storage storage{boxes, dir.path()};
    Vm vm{storage, boxes};
    std::vector<std::string> reports;
    Yield last_yield = Yield::None;
    int evals = 0;
};

} // namespace tovrel::test
