// The messages between the runtime and an external debugger over a local
// (Unix-domain) stream socket: a 16-byte header and an optional payload, all
// little-endian. docs/debugger.md describes them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tovrel::dbgwire {

enum Code : uint32_t {
    kHello = 0xA000, // runtime: attached; a = process id
    kExit = 0xA001,  // runtime: the program ends
    kReady = 0xA002, // runtime: waits for kResume before the first line
    kResume = 0xA003,
    kAddBreak = 0xA004, // a = object hash, b = line
    kClearBreaks = 0xA005,
    kStepOver = 0xA007,
    kStepInto = 0xA008,
    kStepOut = 0xA009,
    kResumeStopped = 0xA00A,
    kQuit = 0xA00B,
    kRemoveBreak = 0xA00C, // a = object hash, b = line
    kPause = 0xA00D,
    kSendVariable = 0xA00E,    // a = variable hash
    kSendString = 0xA00F,      // a = string handle of a value record
    kSendLocal = 0xA011,       // a = local slot
    kLocalPayload = 0xA012,    // a = local slot
    kVariablePayload = 0xA013, // a = variable hash
    kCopyData = 0x004A,        // runtime: a record; a = its type
    kReply = 0xA0FF,           // runtime: a command's result in a
};

// A function record (the name of the function that stopped, when the script's
// symbol file knows it) comes just before its stop record.
enum RecordType : int32_t {
    kStopRecord = 0,
    kValueRecord = 1,
    kStringRecord = 2,
    kFunctionRecord = 3
};

inline constexpr size_t kHeaderBytes = 16;
inline constexpr size_t kStopRecordBytes = 72;
inline constexpr size_t kStopNameBytes = 64;
inline constexpr size_t kValueRecordBytes = 16;
// A longer payload is a broken peer.
inline constexpr uint32_t kMaxPayload = 1 << 20;

struct Message {
    uint32_t code = 0;
    int32_t a = 0;
    int32_t b = 0;
    std::vector<uint8_t> data;
};

bool write_message(int fd, const Message& m);

enum class ReadStatus { Ok, Closed, Broken };
// Blocks until a whole message has arrived.
ReadStatus read_message(int fd, Message& m);
// Waits up to timeout_ms for the socket to become readable (or closed).
bool wait_readable(int fd, int timeout_ms);

struct StopRecord {
    std::string object; // at most 63 bytes
    int32_t line = 0;
    int32_t thread = 0;
};
std::vector<uint8_t> encode_stop(const StopRecord& r);
bool decode_stop(const std::vector<uint8_t>& data, StopRecord& r);

struct ValueRecord {
    uint32_t hash = 0;
    uint16_t kind = 0;
    uint16_t storage = 0;
    int32_t payload = 0; // integer or floating bits; a string handle for strings
};
std::vector<uint8_t> encode_value(const ValueRecord& r);
bool decode_value(const std::vector<uint8_t>& data, ValueRecord& r);

// A listening socket at path, mode 0600 whatever the umask; -1 on failure.
// An old socket there is replaced; any other file is not (errno EEXIST).
int listen_at(const std::string& path);
// Connected to the socket at path when this user listens there; -1 otherwise.
int connect_to(const std::string& path);
// Whether the process at the other end of a connected socket is this user's.
bool peer_is_this_user(int fd);

} // namespace tovrel::dbgwire
