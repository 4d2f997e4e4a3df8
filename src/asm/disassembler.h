// The disassembler: a compiled script image back to assembly text.
#pragma once

#include "vm/symbol_file.h"
#include "vm/tvo_format.h"

#include <string>

namespace tovrel {

// Text that assemble() turns back into the same image byte for byte, whatever
// the code holds; what has no instruction form is written as raw bytes. For
// an assembler that adds line instructions, code without any gets ".nolines".
// Functions whose names are given are written by name, the others as hashes.
std::string disassemble(const TvoImage& image, bool scrambled, bool for_source_lines = false,
                        const FunctionNames* names = nullptr);

} // namespace tovrel
