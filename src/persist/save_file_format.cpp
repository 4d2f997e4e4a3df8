/*
 * Translates between a save snapshot and the bytes of a save file. The layout is a fixed head,
 * thumbnail pixels, frame records, value records for globals, thread globals and stack, and last
 * the block those values share. layout_of checks the sizes in the head against the file length
 * before decode_save_file reads past the head. The title and thumbnail can also be read by
 * themselves, without decoding the values.
 */
#include "persist/save_file_format.h"

#include "base/le.h"
#include "persist/value_codec.h"
#include "vm/script_thread.h"

#include <cstring>

namespace tovrel {

namespace {

// Offsets inside the head.
constexpr size_t kDepthAt = 144;
constexpr size_t kThumbWidthAt = 148;
constexpr size_t kThumbHeightAt = 152;
constexpr size_t kGlobalCountAt = 156;
constexpr size_t kThreadGlobalCountAt = 160;
constexpr size_t kStackCountAt = 164;
constexpr size_t kBlockSizeAt = 168;
constexpr size_t kMusicAt = 172;
constexpr size_t kMusicLoopAt = 428;
constexpr size_t kMusicNameBytes = 256;
// Each channel has a name and a loop name of 128 bytes. The 1024 bytes up to the music volume at
// 1708 hold four such pairs.
constexpr size_t kChannelsAt = 684;
constexpr size_t kChannelNameBytes = 128;
constexpr size_t kMusicVolumeAt = 1708;
constexpr size_t kMusicLoopFlagAt = 1716;
constexpr size_t kVoiceVolumeAt = 1740;
constexpr size_t kSoundVolumesAt = 1844;
constexpr size_t kWindowFlagAt = 1948;
constexpr size_t kLogAt = 1952;
// The log is the last field of the head, so changing its size or offset without the head size
// fails to compile.
static_assert(kLogAt + kSavedLogBytes == kSaveHeadBytes);

// Writes no terminator and clears nothing, so the field must already be zero. A 200-byte text in a
// 128-byte field is cut to 127, leaving the last byte as its end.
void put_text(uint8_t* at, size_t field, std::string_view text) {
    size_t n = std::min(text.size(), field - 1);
    std::memcpy(at, text.data(), n);
}

// Without a terminator the last byte is dropped, matching the longest text put_text writes.
std::string get_text(const uint8_t* at, size_t field) {
    const void* nul = std::memchr(at, 0, field);
    size_t n = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - at) : field - 1;
    return std::string(reinterpret_cast<const char*>(at), n);
}

void put_i32(uint8_t* at, int32_t v) {
    store_u32le(at, static_cast<uint32_t>(v));
}

void encode_sound(uint8_t* head, const SavedSoundState& s) {
    put_text(head + kMusicAt, kMusicNameBytes, s.music);
    put_text(head + kMusicLoopAt, kMusicNameBytes, s.music_loop);
    for (size_t i = 0; i < kSavedSoundChannels; ++i) {
        // Pairs are 256 bytes apart: channel 1 has its name at 684 + 256 = 940 and its loop name
        // at 1068.
        uint8_t* ch = head + kChannelsAt + i * 2 * kChannelNameBytes;
        put_text(ch, kChannelNameBytes, s.sound[i]);
        put_text(ch + kChannelNameBytes, kChannelNameBytes, s.sound_loop[i]);
        put_i32(head + kSoundVolumesAt + 4 * i, s.sound_volume[i]);
    }
    put_i32(head + kMusicVolumeAt, s.music_volume);
    put_i32(head + kMusicLoopFlagAt, s.music_loop_flag);
    put_i32(head + kVoiceVolumeAt, s.voice_volume);
}

SavedSoundState decode_sound(const uint8_t* head) {
    SavedSoundState s;
    s.music = get_text(head + kMusicAt, kMusicNameBytes);
    s.music_loop = get_text(head + kMusicLoopAt, kMusicNameBytes);
    for (size_t i = 0; i < kSavedSoundChannels; ++i) {
        const uint8_t* ch = head + kChannelsAt + i * 2 * kChannelNameBytes;
        s.sound[i] = get_text(ch, kChannelNameBytes);
        s.sound_loop[i] = get_text(ch + kChannelNameBytes, kChannelNameBytes);
        s.sound_volume[i] = load_i32le(head + kSoundVolumesAt + 4 * i);
    }
    s.music_volume = load_i32le(head + kMusicVolumeAt);
    s.music_loop_flag = load_i32le(head + kMusicLoopFlagAt);
    s.voice_volume = load_i32le(head + kVoiceVolumeAt);
    return s;
}

void encode_frame(uint8_t* at, const SavedFrame& f) {
    put_text(at, 128, f.object);
    // The order is the file order and must stay equal to the list in decode_frame. Ten values of 4
    // bytes follow the 128-byte name, so they end at byte 168 of the record.
    const int32_t fields[] = {
        f.pos,         f.local_base,       f.stack_top,        f.result_mode,
        f.line,        f.event_targets[0], f.event_targets[1], f.event_targets[2],
        f.skip_target, f.cleanup_target};
    for (size_t i = 0; i < std::size(fields); ++i) {
        put_i32(at + 128 + 4 * i, fields[i]);
    }
}

SavedFrame decode_frame(const uint8_t* at) {
    SavedFrame f;
    f.object = get_text(at, 128);
    int32_t* fields[] = {
        &f.pos,         &f.local_base,       &f.stack_top,        &f.result_mode,
        &f.line,        &f.event_targets[0], &f.event_targets[1], &f.event_targets[2],
        &f.skip_target, &f.cleanup_target};
    for (size_t i = 0; i < std::size(fields); ++i) {
        *fields[i] = load_i32le(at + 128 + 4 * i);
    }
    return f;
}

// Counts and the thumbnail size that fit the file; what follows the head.
struct Layout {
    // After layout_of these are not negative, and the parts they describe fit the file together.
    int32_t depth, width, height, globals, thread_globals, stack, block;
    size_t thumb_bytes;
};

std::optional<Layout> layout_of(std::span<const uint8_t> bytes) {
    if (bytes.size() < kSaveHeadBytes || !has_save_signature(bytes)) {
        return std::nullopt;
    }
    const uint8_t* h = bytes.data();
    Layout l{load_i32le(h + kDepthAt),
             load_i32le(h + kThumbWidthAt),
             load_i32le(h + kThumbHeightAt),
             load_i32le(h + kGlobalCountAt),
             load_i32le(h + kThreadGlobalCountAt),
             load_i32le(h + kStackCountAt),
             load_i32le(h + kBlockSizeAt),
             0};
    // Depth is the index of the last frame, not a count, so it must be below kMaxFrames. Negative
    // numbers are refused before the casts below would turn them into huge sizes.
    if (l.depth < 0 || static_cast<size_t>(l.depth) >= kMaxFrames || l.width < 0 || l.height < 0 ||
        l.globals < 0 || l.thread_globals < 0 || l.stack < 0 || l.block < 0) {
        return std::nullopt;
    }
    // Width 0 means no thumbnail, whatever the height. 160 by 120 takes 57,600 bytes. Even the
    // largest int32_t sizes stay below the 64-bit limit, at about 1.38e19 of 1.84e19.
    uint64_t thumb = l.width == 0 ? 0 : uint64_t{uint32_t(l.width)} * uint32_t(l.height) * 3;
    uint64_t need =
        kSaveHeadBytes + thumb + uint64_t(l.depth + 1) * kFrameRecordBytes +
        (uint64_t(l.globals) + uint64_t(l.thread_globals) + uint64_t(l.stack)) * kValueRecordBytes +
        uint64_t(l.block);
    // Extra bytes after the block are accepted; only a file that is too short fails.
    if (need > bytes.size()) {
        return std::nullopt;
    }
    l.thumb_bytes = static_cast<size_t>(thumb);
    return l;
}

} // namespace

bool has_save_signature(std::span<const uint8_t> head) {
    return head.size() >= kSaveSignature.size() &&
           std::strncmp(reinterpret_cast<const char*>(head.data()), kSaveSignature.data(),
                        kSaveSignature.size()) == 0;
}

// Needs the bytes only up to the end of the title field, so a caller can pass the start of a file.
std::optional<std::string> save_title_of(std::span<const uint8_t> head) {
    if (head.size() < kSaveTitleAt + kSaveTitleBytes || !has_save_signature(head)) {
        return std::nullopt;
    }
    return get_text(head.data() + kSaveTitleAt, kSaveTitleBytes);
}

// Checks only the head and the pixels, so a file damaged further on can still show its picture.
std::optional<Thumbnail> save_thumbnail_of(std::span<const uint8_t> bytes) {
    if (bytes.size() < kSaveHeadBytes || !has_save_signature(bytes)) {
        return std::nullopt;
    }
    int32_t w = load_i32le(bytes.data() + kThumbWidthAt);
    int32_t h = load_i32le(bytes.data() + kThumbHeightAt);
    if (w <= 0 || h <= 0) {
        return std::nullopt;
    }
    uint64_t n = uint64_t(uint32_t(w)) * uint32_t(h) * 3;
    // The subtraction cannot wrap, because the head size was checked at the top.
    if (n > bytes.size() - kSaveHeadBytes) {
        return std::nullopt;
    }
    Thumbnail t{w, h, {}};
    t.pixels.assign(bytes.begin() + kSaveHeadBytes, bytes.begin() + kSaveHeadBytes + n);
    return t;
}

std::vector<uint8_t> encode_save_file(const SaveSnapshot& snap, const Thumbnail& thumbnail) {
    const std::vector<Value>* lists[] = {&snap.globals.values(), &snap.thread_globals.values(),
                                         &snap.stack.values()};
    // The three lists are encoded in one call and share one block. decode_save_file must read them
    // in this same order.
    EncodedValues values = encode_values(lists);
    // The file always has at least one frame record, because it stores the count less one. A
    // snapshot without frames gets a zeroed record and depth 0.
    size_t frames = snap.frames.empty() ? 1 : snap.frames.size();
    size_t thumb = thumbnail.empty() ? 0 : thumbnail.pixels.size();
    // The vector starts as zeros, which put_text relies on and which fills the parts of the head
    // not written below.
    std::vector<uint8_t> out(kSaveHeadBytes + thumb + frames * kFrameRecordBytes);
    uint8_t* h = out.data();
    std::memcpy(h, kSaveSignature.data(), kSaveSignature.size());
    put_text(h + kSaveTitleAt, kSaveTitleBytes, snap.title);
    put_i32(h + kDepthAt, static_cast<int32_t>(frames - 1));
    put_i32(h + kThumbWidthAt, thumbnail.empty() ? 0 : thumbnail.width);
    put_i32(h + kThumbHeightAt, thumbnail.empty() ? 0 : thumbnail.height);
    put_i32(h + kGlobalCountAt, static_cast<int32_t>(snap.globals.size()));
    put_i32(h + kThreadGlobalCountAt, static_cast<int32_t>(snap.thread_globals.size()));
    put_i32(h + kStackCountAt, static_cast<int32_t>(snap.stack.size()));
    put_i32(h + kBlockSizeAt, static_cast<int32_t>(values.block.size()));
    encode_sound(h, snap.sound);
    put_i32(h + kWindowFlagAt, snap.log.window_flag);
    // A log longer than its field is cut, and a shorter one is followed by zeros.
    std::memcpy(h + kLogAt, snap.log.buffer.data(),
                std::min(snap.log.buffer.size(), kSavedLogBytes));
    if (thumb != 0) {
        std::memcpy(h + kSaveHeadBytes, thumbnail.pixels.data(), thumb);
    }
    uint8_t* f = h + kSaveHeadBytes + thumb;
    for (size_t i = 0; i < snap.frames.size(); ++i) {
        encode_frame(f + i * kFrameRecordBytes, snap.frames[i]);
    }
    // Appending may move the buffer, so h and f must not be used from here on.
    out.insert(out.end(), values.records.begin(), values.records.end());
    out.insert(out.end(), values.block.begin(), values.block.end());
    return out;
}

std::optional<LoadedSave> decode_save_file(std::span<const uint8_t> bytes) {
    std::optional<Layout> l = layout_of(bytes);
    if (!l) {
        return std::nullopt;
    }
    const uint8_t* h = bytes.data();
    LoadedSave out;
    SaveSnapshot& s = out.state;
    s.title = get_text(h + kSaveTitleAt, kSaveTitleBytes);
    s.sound = decode_sound(h);
    s.log.window_flag = load_i32le(h + kWindowFlagAt);
    s.log.buffer.assign(h + kLogAt, h + kLogAt + kSavedLogBytes);
    size_t at = kSaveHeadBytes;
    if (l->width != 0) {
        out.thumbnail = {l->width, l->height, {h + at, h + at + l->thumb_bytes}};
    }
    at += l->thumb_bytes;
    // Inclusive, since depth 0 still means one frame.
    for (int32_t i = 0; i <= l->depth; ++i) {
        s.frames.push_back(decode_frame(h + at));
        at += kFrameRecordBytes;
    }
    size_t records =
        (size_t(l->globals) + size_t(l->thread_globals) + size_t(l->stack)) * kValueRecordBytes;
    std::span<const uint8_t> recs = bytes.subspan(at, records);
    // One decoder serves all three lists, as their records refer to the same block.
    ValueDecoder decoder(bytes.subspan(at + records, static_cast<size_t>(l->block)));
    size_t g = size_t(l->globals) * kValueRecordBytes;
    size_t t = size_t(l->thread_globals) * kValueRecordBytes;
    // The lists follow one another without gaps: with 2 globals and 3 thread globals, the stack
    // begins at the sixth record. The first list that fails ends the load, and what was decoded so
    // far goes with out.
    if (!decoder.decode(recs, size_t(l->globals), StorageClass::Global, s.globals) ||
        !decoder.decode(recs.subspan(g), size_t(l->thread_globals), StorageClass::ThreadGlobal,
                        s.thread_globals) ||
        !decoder.decode(recs.subspan(g + t), size_t(l->stack), StorageClass::Local, s.stack)) {
        return std::nullopt;
    }
    return out;
}

} // namespace tovrel
