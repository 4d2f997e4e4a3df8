// The assembler: text sources of the script assembly language to one compiled
// script image.
#pragma once

#include "vm/tvo_format.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tovrel {

struct AsmSource {
    std::string name; // used in error messages
    std::string text; // UTF-8
};

struct AsmOptions {
    // A line instruction with the source line before each instruction line,
    // unless the sources write line instructions themselves, declare read
    // marks or say ".nolines".
    bool source_lines = false;
};

struct AsmResult {
    TvoImage image;
    bool scrambled = false;            // a source asked for the scrambled signature
    std::string error;                 // "name:line: message" of the first error; empty on success
    std::vector<std::string> warnings; // "name:line: warning: message"
    // Every function the sources name, by hash; names in Shift-JIS.
    std::vector<std::pair<uint32_t, std::string>> function_names;
};

// Several sources make one object: their code follows one another in order and
// labels are shared between them.
AsmResult assemble(const std::vector<AsmSource>& sources, AsmOptions options = {});

} // namespace tovrel
