// Any bytes as assembler source: the assembler reports an error or gives an
// image that the loader takes, that disassembles, and that assembles again.
#include "asm/assembler.h"
#include "asm/disassembler.h"
#include "vm/tvo_format.h"

#include <cstdint>
#include <string>

using namespace tovrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    AsmResult result =
        assemble({{"fuzz.tvs", std::string(reinterpret_cast<const char*>(data), size)}});
    if (!result.error.empty()) {
        return 0;
    }
    std::string bytes = encode_tvo(result.image, result.scrambled);
    TvoImage back;
    if (decode_tvo(bytes, back) != TvoError::None || back.code != result.image.code) {
        __builtin_trap();
    }
    std::string listing = disassemble(back, result.scrambled);
    AsmResult again = assemble({{"again.tvs", listing}});
    if (!again.error.empty() || again.image.code != result.image.code) {
        __builtin_trap();
    }
    return 0;
}
