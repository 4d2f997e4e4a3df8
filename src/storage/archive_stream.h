// Streams over an archive kept open since its registration: each resource
// read from it is a stream of its own (its own position, read with pread), so
// the archive file is opened once however many resources are read, and the
// audio thread and the main thread never share a position.
#pragma once

#include "storage/host_files.h"

#include <cstdint>
#include <cstdio>
#include <memory>

namespace tovrel {

using SharedFile = std::shared_ptr<std::FILE>;

SharedFile share_file(FileHandle file);

// A read stream at offset in the archive; it keeps the archive open until it
// is closed. Such a stream has no descriptor of its own (fileno gives -1).
FileHandle open_archive_stream(const SharedFile& archive, uint64_t offset);

} // namespace tovrel
