// Runs one of our command-line tools with an argument vector and collects its output.
#pragma once

#include <string>
#include <vector>

namespace tovrel::test {

struct ToolResult {
    int status = -1; // exit status, or -1 when it did not exit normally
    std::string out;
    std::string err;
};

ToolResult run_tool(const std::string& program, const std::vector<std::string>& args);

} // namespace tovrel::test
