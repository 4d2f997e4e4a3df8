// The assembler: text sources of the script assembly language to one compiled
// script image.
#pragma once

#include "vm/tvo_format.h"

#include <string>
#include <vector>

namespace tovrel {

struct AsmSource {
    std::string name; // used in error messages
    std::string text; // UTF-8
};

struct AsmResult {
    TvoImage image;
    bool scrambled = false; // a source asked for the scrambled signature
    std::string error;      // "name:line: message" of the first error; empty on success
};

// Several sources make one object: their code follows one another in order and
// labels are shared between them.
AsmResult assemble(const std::vector<AsmSource>& sources);

} // namespace tovrel
