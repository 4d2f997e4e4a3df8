/*
 * Wraps a shared archive in a stdio stream whose callbacks keep their own position, starting at
 * the given offset. Positions count from the start of the archive, not of the resource: SEEK_SET 0
 * leads to the archive's header and SEEK_END to the end of the whole file, so a reader must keep
 * to its entry's size itself.
 */
#include "storage/archive_stream.h"

#include <sys/stat.h>
#include <unistd.h>

namespace tovrel {
namespace {

struct ArchiveStream {
    SharedFile archive;
    int64_t position = 0;
};

ssize_t read_stream(void* cookie, char* buffer, size_t size) {
    auto* s = static_cast<ArchiveStream*>(cookie);
    ssize_t n = ::pread(fileno(s->archive.get()), buffer, size, s->position);
    if (n > 0) {
        s->position += n;
    }
    return n < 0 ? -1 : n;
}

int seek_stream(void* cookie, off64_t* offset, int whence) {
    auto* s = static_cast<ArchiveStream*>(cookie);
    int64_t from = 0;
    if (whence == SEEK_CUR) {
        from = s->position;
    } else if (whence == SEEK_END) {
        struct stat st {};
        if (::fstat(fileno(s->archive.get()), &st) != 0) {
            return -1;
        }
        from = st.st_size;
    } else if (whence != SEEK_SET) {
        return -1;
    }
    int64_t to = from + *offset;
    if (to < 0) {
        return -1;
    }
    s->position = to;
    *offset = to;
    return 0;
}

int close_stream(void* cookie) {
    delete static_cast<ArchiveStream*>(cookie);
    return 0;
}

} // namespace

SharedFile share_file(FileHandle file) {
    return SharedFile(file.release(), FileCloser{});
}

FileHandle open_archive_stream(const SharedFile& archive, uint64_t offset) {
    if (!archive || offset > static_cast<uint64_t>(INT64_MAX)) {
        return nullptr;
    }
    auto* s = new ArchiveStream{archive, static_cast<int64_t>(offset)};
    cookie_io_functions_t io{read_stream, nullptr, seek_stream, close_stream};
    std::FILE* f = fopencookie(s, "r", io);
    if (!f) {
        // Without a stream, close_stream will never run, so the state and its share of the archive
        // are freed here.
        delete s;
    }
    return FileHandle(f);
}

} // namespace tovrel
