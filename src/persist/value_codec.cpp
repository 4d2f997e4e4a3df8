/*
 * Turns lists of values into fixed-size records plus a block of string and array bodies, and back.
 * Encoding walks the lists twice: first to count the references to each body, then to write
 * records and, on first use, bodies. Decoding follows the offset in a record, builds the body the
 * first time and finds it in bodies_ after that. Reference counts tie it together: the decoder
 * holds one per body and each decoded value or array element takes its own.
 */
#include "persist/value_codec.h"

#include "base/le.h"

#include <cstring>
#include <unordered_map>

namespace tovrel {

namespace {

constexpr int32_t kUnwritten = -1;

struct BodyMark {
    int32_t offset = kUnwritten;
    int32_t refs = 0; // references from the lists written
};

void put_i32(std::vector<uint8_t>& out, int32_t v) {
    uint8_t b[4];
    store_u32le(b, static_cast<uint32_t>(v));
    out.insert(out.end(), b, b + 4);
}

void set_i32(std::vector<uint8_t>& out, size_t at, int32_t v) {
    store_u32le(out.data() + at, static_cast<uint32_t>(v));
}

// Every value of every list must go through count before the first write, because a body's
// reference count is stored when the body is written and is not updated later.
class Encoder {
  public:
    void count(const Value& v) {
        if (v.kind == ValueKind::String) {
            ++marks_[v.s].refs;
        } else if (is_array_kind(v.kind)) {
            BodyMark& m = marks_[v.a];
            // The elements are counted on the first meeting, since the array body refers to them
            // once however many values share it. Two values sharing an array that holds s, plus
            // one value holding s itself, give the array 2 and s 2.
            if (++m.refs == 1 && v.a->kind == ValueKind::StringArray) {
                ArrayElement* e = v.a->elements();
                for (int64_t i = 0; i < v.a->count(); ++i) {
                    ++marks_[e[i].s].refs;
                }
            }
        }
    }

    // Takes string and array values; encode_values keeps the other kinds away from it. The result
    // is the body's offset in the block.
    int32_t write(const Value& v) {
        if (v.kind == ValueKind::String) {
            return write_string(v.s);
        }
        return write_array(v.a);
    }

    std::vector<uint8_t> block;

  private:
    int32_t write_string(const StringRecord* s) {
        BodyMark& m = marks_[s];
        if (m.offset != kUnwritten) {
            return m.offset;
        }
        // A body's offset is the block size just before it is appended. It is also stored as the
        // body's second field.
        m.offset = static_cast<int32_t>(block.size());
        put_i32(block, m.refs);
        put_i32(block, m.offset);
        put_i32(block, s->length);
        block.insert(block.end(), s->bytes(), s->bytes() + s->length);
        return m.offset;
    }

    int32_t write_array(ArrayRecord* a) {
        // This reference stays good while write_string looks up other marks, because unordered_map
        // does not move its elements when it grows.
        BodyMark& m = marks_[a];
        if (m.offset != kUnwritten) {
            return m.offset;
        }
        m.offset = static_cast<int32_t>(block.size());
        put_i32(block, m.refs);
        put_i32(block, m.offset);
        put_i32(block, a->dim3);
        put_i32(block, a->dim2);
        put_i32(block, a->dim1);
        size_t n = static_cast<size_t>(a->count());
        ArrayElement* e = a->elements();
        if (a->kind != ValueKind::StringArray) {
            for (size_t i = 0; i < n; ++i) {
                put_i32(block, e[i].i);
            }
            // Numeric elements start at byte 20 with this zero after them, while a string array
            // has its zero at byte 20 and its table at 24. Either way the array takes 24 + 4n
            // bytes, which the decoder's size check relies on.
            put_i32(block, 0);
            return m.offset;
        }
        put_i32(block, 0);
        size_t table = block.size();
        // The table is reserved first so that it stays in one piece, with the string bodies
        // following it. For two strings in an array at offset 0, the table fills bytes 24 to 31
        // and the first new body starts at 32.
        block.resize(table + 4 * n);
        for (size_t i = 0; i < n; ++i) {
            // write_string can reallocate the block, so the entry is addressed by index and not by
            // a pointer kept across the call.
            set_i32(block, table + 4 * i, write_string(e[i].s));
        }
        return m.offset;
    }

    // Keyed by the address of the record: sharing is by identity, and two equal strings in
    // separate records are written twice.
    std::unordered_map<const void*, BodyMark> marks_;
};

} // namespace

EncodedValues encode_values(std::span<const std::vector<Value>* const> lists) {
    Encoder enc;
    size_t total = 0;
    for (const std::vector<Value>* list : lists) {
        for (const Value& v : *list) {
            enc.count(v);
        }
        total += list->size();
    }
    EncodedValues out;
    out.records.reserve(total * kValueRecordBytes);
    for (const std::vector<Value>* list : lists) {
        for (const Value& v : *list) {
            // Bytes 12 to 15 stay zero for strings and arrays, whose bytes 8 to 11 hold the block
            // offset. Other kinds put the storage class at 8 and the value at 12.
            uint8_t rec[kValueRecordBytes] = {};
            store_u32le(rec, v.hash);
            store_u32le(rec + 4, static_cast<uint16_t>(v.kind));
            if (is_record_kind(v.kind)) {
                store_u32le(rec + 8, static_cast<uint32_t>(enc.write(v)));
            } else {
                store_u32le(rec + 8, static_cast<uint16_t>(v.storage));
                store_u32le(rec + 12, static_cast<uint32_t>(v.i));
            }
            out.records.insert(out.records.end(), rec, rec + kValueRecordBytes);
        }
    }
    out.block = std::move(enc.block);
    return out;
}

// Drops the decoder's own reference to each body. Bodies that decoded values use live on through
// the references those values took; the rest go.
ValueDecoder::~ValueDecoder() {
    for (auto& [offset, b] : bodies_) {
        if (b.kind == ValueKind::String) {
            release_string(static_cast<StringRecord*>(b.record));
        } else {
            release_array(static_cast<ArrayRecord*>(b.record));
        }
    }
}

ValueDecoder::Body* ValueDecoder::find(int32_t offset) {
    auto it = bodies_.find(offset);
    return it == bodies_.end() ? nullptr : &it->second;
}

StringRecord* ValueDecoder::string_at(int32_t offset) {
    if (Body* b = find(offset)) {
        return b->kind == ValueKind::String ? static_cast<StringRecord*>(b->record) : nullptr;
    }
    // The 12 bytes are the count, offset and length fields. The block size is tested before the
    // subtraction, which would otherwise wrap for a tiny block.
    if (offset < 0 || block_.size() < 12 || static_cast<size_t>(offset) > block_.size() - 12) {
        return nullptr;
    }
    const uint8_t* p = block_.data() + offset;
    int32_t length = load_i32le(p + 8);
    if (length < 1 || static_cast<size_t>(length) > block_.size() - 12 - offset) {
        return nullptr;
    }
    const uint8_t* text = p + 12;
    // The text ends at its first zero byte, and one must lie within length. A length of 6 over
    // "ab", a zero and three more bytes gives a string of 2.
    const void* nul = std::memchr(text, 0, static_cast<size_t>(length));
    if (!nul) {
        return nullptr;
    }
    size_t n = static_cast<size_t>(static_cast<const uint8_t*>(nul) - text);
    StringRecord* s = new_string({reinterpret_cast<const char*>(text), n});
    bodies_.emplace(offset, Body{ValueKind::String, s});
    return s;
}

ArrayRecord* ValueDecoder::array_at(int32_t offset, ValueKind kind) {
    // An offset already read as another kind is refused, so one record is never handed out under
    // two types.
    if (Body* b = find(offset)) {
        return b->kind == kind ? static_cast<ArrayRecord*>(b->record) : nullptr;
    }
    if (offset < 0 || block_.size() < 24 || static_cast<size_t>(offset) > block_.size() - 24) {
        return nullptr;
    }
    const uint8_t* p = block_.data() + offset;
    int32_t d3 = load_i32le(p + 8);
    int32_t d2 = load_i32le(p + 12);
    int32_t d1 = load_i32le(p + 16);
    if (d1 < 1 || d2 < 1 || d3 < 1) {
        return nullptr;
    }
    // The number of 4-byte elements that fit after the 24 fixed bytes. A 32-byte block with an
    // array at offset 0 has room for 2.
    size_t room = (block_.size() - 24 - static_cast<size_t>(offset)) / 4;
    int64_t plane = int64_t{d1} * d2; // below 2^62, so the next product is checked first
    if (plane > kMaxArrayElements || plane * d3 > kMaxArrayElements ||
        static_cast<uint64_t>(plane * d3) > room) {
        return nullptr;
    }
    int64_t n = plane * d3;
    ArrayRecord* a = new_array(kind, d1, d2, d3);
    // Entered before the elements are read, so the destructor releases the array even when one of
    // its strings turns out to be malformed.
    bodies_.emplace(offset, Body{kind, a});
    ArrayElement* e = a->elements();
    if (kind != ValueKind::StringArray) {
        for (int64_t i = 0; i < n; ++i) {
            e[i].i = load_i32le(p + 20 + 4 * i);
        }
        return a;
    }
    for (int64_t i = 0; i < n; ++i) {
        int32_t at = load_i32le(p + 24 + 4 * i);
        if (at == -1) {
            continue; // stays the empty string it was made with
        }
        StringRecord* s = string_at(at);
        if (!s) {
            return nullptr;
        }
        // A new string array already holds a string in each element, and that one is let go before
        // the shared one takes its place. bodies_ keeps s alive meanwhile.
        release_string(e[i].s);
        ++s->refs;
        e[i].s = s;
    }
    return a;
}

bool ValueDecoder::decode_one(const uint8_t* rec, StorageClass storage, Value& out) {
    out.hash = load_u32le(rec);
    out.storage = storage;
    uint32_t kind = load_u32le(rec + 4);
    int32_t offset = load_i32le(rec + 8);
    switch (kind) {
    case 0:
    case 1:
        // Kind numbers are cast straight from the file, so the numeric values of ValueKind are
        // part of the file format.
        out.kind = static_cast<ValueKind>(kind);
        out.i = load_i32le(rec + 12);
        return true;
    case 2:
        if (StringRecord* s = string_at(offset)) {
            ++s->refs;
            out.kind = ValueKind::String;
            out.s = s;
            return true;
        }
        return false;
    case 3:
    case 4:
    case 5:
        if (ArrayRecord* a = array_at(offset, static_cast<ValueKind>(kind))) {
            ++a->refs;
            out.kind = a->kind;
            out.a = a;
            return true;
        }
        return false;
    default:
        return false;
    }
}

// The storage class comes from the caller, and the one stored in numeric records is ignored. On
// failure the values decoded before the bad record remain in out.
bool ValueDecoder::decode(std::span<const uint8_t> records, size_t count, StorageClass storage,
                          OwnedValues& out) {
    // Dividing the size avoids a product that could overflow for a huge count.
    if (records.size() / kValueRecordBytes < count) {
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        Value v;
        if (!decode_one(records.data() + i * kValueRecordBytes, storage, v)) {
            return false;
        }
        out.push(v);
    }
    return true;
}

} // namespace tovrel
