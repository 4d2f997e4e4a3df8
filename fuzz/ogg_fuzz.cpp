// Any bytes as an Ogg Vorbis file: the headers, the page and packet loop, the
// end of the stream and the restart at its loop part must never hang or read
// outside the file.
#include "sound_fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static tovrel::fuzz::SoundFuzzFolder folder("f.ogg");
    folder.write({reinterpret_cast<const char*>(data), size});
    folder.play(6);
    return 0;
}
