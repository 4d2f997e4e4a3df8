// Any bytes as a compiled script: whatever the loader accepts disassembles
// without reading outside the code, and the listing assembles back to the same code.
#include "asm/assembler.h"
#include "asm/disassembler.h"
#include "vm/tvo_format.h"

#include <cstdint>
#include <string_view>

using namespace tovrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TvoImage image;
    if (decode_tvo(std::string_view(reinterpret_cast<const char*>(data), size), image) !=
        TvoError::None) {
        return 0;
    }
    std::string listing = disassemble(image, false);
    AsmResult again = assemble({{"listing.tvs", listing}});
    if (again.error.empty() && again.image.code != image.code) {
        __builtin_trap();
    }
    return 0;
}
