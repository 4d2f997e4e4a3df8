// Any bytes as a WAV file: the chunk walk, the format checks, PCM reads and the
// ADPCM decoder must refuse or play them without reading outside the file.
#include "sound_fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static tovrel::fuzz::SoundFuzzFolder folder("f.wav");
    folder.write({reinterpret_cast<const char*>(data), size});
    folder.play(6);
    return 0;
}
