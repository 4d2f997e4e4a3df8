/*
 * Carries messages over a Unix-domain stream socket and packs the records inside them. A stream
 * keeps no message borders, so write_message puts the payload's length into a fixed header and
 * read_message takes exactly that many bytes after it. listen_at and connect_to open the two ends,
 * and each encode function shares a fixed layout with its decode partner. After a Broken result
 * the place in the stream is lost, so the connection cannot be used further.
 */
#include "vm/debugger_wire.h"

#include "base/le.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace tovrel::dbgwire {
namespace {

bool write_all(int fd, const uint8_t* p, size_t n) {
    while (n > 0) {
        // MSG_NOSIGNAL makes a closed peer an error return; otherwise SIGPIPE would by default end
        // the program. send may take only part of the bytes, hence the loop.
        ssize_t w = send(fd, p, n, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR) {
            continue;
        }
        if (w <= 0) {
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// 1 read, 0 end of stream before any byte, -1 broken.
int read_all(int fd, uint8_t* p, size_t n) {
    size_t got = 0;
    while (got < n) {
        ssize_t r = recv(fd, p + got, n - got, 0);
        if (r < 0 && errno == EINTR) {
            continue;
        }
        // The stream may end only between messages: with none of 16 header bytes read the result
        // is 0, with 5 of them it is -1.
        if (r == 0) {
            return got == 0 ? 0 : -1;
        }
        if (r < 0) {
            return -1;
        }
        got += static_cast<size_t>(r);
    }
    return 1;
}

bool socket_address(const std::string& path, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    // The path must leave room for a closing zero, which the memset has already put there. Linux
    // has 108 bytes here, so 107 is the longest path.
    if (path.empty() || path.size() >= sizeof addr.sun_path) {
        return false;
    }
    std::memcpy(addr.sun_path, path.data(), path.size());
    return true;
}

} // namespace

bool write_message(int fd, const Message& m) {
    uint8_t header[kHeaderBytes];
    store_u32le(header, m.code);
    store_u32le(header + 4, static_cast<uint32_t>(m.a));
    store_u32le(header + 8, static_cast<uint32_t>(m.b));
    store_u32le(header + 12, static_cast<uint32_t>(m.data.size()));
    return write_all(fd, header, sizeof header) &&
           (m.data.empty() || write_all(fd, m.data.data(), m.data.size()));
}

ReadStatus read_message(int fd, Message& m) {
    uint8_t header[kHeaderBytes];
    int r = read_all(fd, header, sizeof header);
    if (r <= 0) {
        return r == 0 ? ReadStatus::Closed : ReadStatus::Broken;
    }
    m.code = load_u32le(header);
    m.a = static_cast<int32_t>(load_u32le(header + 4));
    m.b = static_cast<int32_t>(load_u32le(header + 8));
    uint32_t length = load_u32le(header + 12);
    // Checked before the buffer is sized, so a corrupt length cannot ask for up to 4 GiB of
    // memory.
    if (length > kMaxPayload) {
        return ReadStatus::Broken;
    }
    m.data.assign(length, 0);
    // The header promised these bytes, so even an orderly end of the stream counts as broken here.
    if (length > 0 && read_all(fd, m.data.data(), length) != 1) {
        return ReadStatus::Broken;
    }
    return ReadStatus::Ok;
}

bool wait_readable(int fd, int timeout_ms) {
    pollfd p{fd, POLLIN, 0};
    int r;
    // A signal starts the wait again with the full timeout.
    while ((r = poll(&p, 1, timeout_ms)) < 0 && errno == EINTR) {
    }
    // A hang-up or socket error also makes poll return more than 0, so the caller's next read
    // finds out about it.
    return r > 0;
}

std::vector<uint8_t> encode_stop(const StopRecord& r) {
    std::vector<uint8_t> out(kStopRecordBytes, 0);
    // At most 63 bytes are copied into the zeroed field, so a zero always ends the name; a name of
    // 70 bytes loses its last 7.
    size_t n = r.object.size() < kStopNameBytes - 1 ? r.object.size() : kStopNameBytes - 1;
    std::memcpy(out.data(), r.object.data(), n);
    store_u32le(&out[64], static_cast<uint32_t>(r.line));
    store_u32le(&out[68], static_cast<uint32_t>(r.thread));
    return out;
}

bool decode_stop(const std::vector<uint8_t>& data, StopRecord& r) {
    if (data.size() != kStopRecordBytes) {
        return false;
    }
    const char* name = reinterpret_cast<const char*>(data.data());
    // strnlen stays inside the field even when the sender left no closing zero.
    r.object.assign(name, strnlen(name, kStopNameBytes));
    r.line = static_cast<int32_t>(load_u32le(&data[64]));
    r.thread = static_cast<int32_t>(load_u32le(&data[68]));
    return true;
}

std::vector<uint8_t> encode_value(const ValueRecord& r) {
    std::vector<uint8_t> out(kValueRecordBytes, 0);
    store_u32le(&out[0], r.hash);
    // The kind fills the low half and the storage the high half: kind 3 with storage 2 gives
    // 0x00020003. The record's last four bytes stay zero.
    store_u32le(&out[4], r.kind | (uint32_t{r.storage} << 16));
    store_u32le(&out[8], static_cast<uint32_t>(r.payload));
    return out;
}

bool decode_value(const std::vector<uint8_t>& data, ValueRecord& r) {
    if (data.size() != kValueRecordBytes) {
        return false;
    }
    r.hash = load_u32le(&data[0]);
    uint32_t kinds = load_u32le(&data[4]);
    r.kind = static_cast<uint16_t>(kinds);
    r.storage = static_cast<uint16_t>(kinds >> 16);
    r.payload = static_cast<int32_t>(load_u32le(&data[8]));
    return true;
}

int listen_at(const std::string& path) {
    sockaddr_un addr;
    if (!socket_address(path, addr)) {
        return -1;
    }
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    struct stat there {};
    // lstat does not follow links, so a symbolic link at the path counts as another kind of file
    // and is left alone, even when it leads to a socket.
    if (lstat(path.c_str(), &there) == 0) {
        if (!S_ISSOCK(there.st_mode)) {
            close(fd);
            errno = EEXIST;
            return -1;
        }
        unlink(path.c_str());
    }
    // Nobody can connect before listen, so the mode is set in time.
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        chmod(path.c_str(), 0600) != 0 || listen(fd, 1) != 0) {
        // close may change errno, so the cause of the failure is kept across it.
        int e = errno;
        close(fd);
        errno = e;
        return -1;
    }
    return fd;
}

// The user id comes from the kernel's own record of the connection, not from anything the peer
// sends.
bool peer_is_this_user(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer &&
           peer.uid == getuid();
}

int connect_to(const std::string& path) {
    sockaddr_un addr;
    if (!socket_address(path, addr)) {
        return -1;
    }
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        !peer_is_this_user(fd)) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace tovrel::dbgwire
