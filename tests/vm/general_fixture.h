// A machine with the general system calls, called by name with literal arguments.
#pragma once

#include "vm/general_calls.h"
#include "vm_fixture.h"

#include <string>
#include <vector>

namespace tovrel::test {

// One argument as an assembly push: "spush \"x\"", "push 3", "fpush 1.5".
inline std::string str(const std::string& utf8) {
    std::string quoted = "spush \"";
    for (char c : utf8) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted + "\"";
}
inline std::string num(int32_t i) {
    return "push " + std::to_string(i);
}

class GeneralCallsTest : public VmTest {
  protected:
    void SetUp() override {
        VmTest::SetUp();
        register_general_calls(vm.syscalls);
        vm.debug.hooks.local_time = [] {
            std::tm t{};
            t.tm_year = 126; // 2026
            t.tm_mon = 2;
            t.tm_mday = 4;
            t.tm_hour = 9;
            t.tm_min = 5;
            t.tm_sec = 7;
            return t;
        };
    }

    // Calls the system call with args (argument 1 first) and gives its result.
    Seen sys(const std::string& name, const std::vector<std::string>& args = {}) {
        std::string body;
        for (auto it = args.rbegin(); it != args.rend(); ++it) {
            body += *it + "\n";
        }
        body += "sys " + name + " " + std::to_string(args.size());
        return eval(body);
    }

    void debug_mode() { vm.debug.settings.debug_mode = true; }
};

} // namespace tovrel::test
