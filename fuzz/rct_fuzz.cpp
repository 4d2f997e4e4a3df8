// Any bytes as an RCT file, read with no key and with a password's key: the
// reader must refuse or decode without leaving its input or its picture, and a
// decoded picture written again must read back the same.
#include "graphics/rct_reader.h"
#include "graphics/rct_writer.h"

#include <cstdint>
#include <cstring>

namespace {

void check(const uint8_t* data, size_t size, const tovrel::PictureKey& key) {
    tovrel::RctHeader header;
    tovrel::PictureImage image;
    tovrel::RctStatus status = tovrel::read_rct(data, size, key, header, image);
    if (status == tovrel::RctStatus::Damaged) {
        return;
    }
    if (image.pixels.size() != size_t(image.stride) * size_t(image.height) ||
        image.width != header.width || image.height != header.height) {
        __builtin_trap();
    }
    if (status != tovrel::RctStatus::Decoded || image.pixels.size() > (1u << 20)) {
        return;
    }
    std::vector<uint8_t> again = tovrel::write_rct(image, {});
    tovrel::PictureImage back;
    if (tovrel::read_rct(again.data(), again.size(), key, header, back) !=
            tovrel::RctStatus::Decoded ||
        back.pixels != image.pixels) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    check(data, size, tovrel::PictureKey{});
    tovrel::PictureKey key;
    tovrel::set_picture_password(key, "fuzz");
    check(data, size, key);
    return 0;
}
