// Any bytes as what arrives on the debugger socket, at both ends: the runtime
// reads messages and carries out their commands; the debugger decodes the
// records in their payloads. Nothing may read past a message or its payload.
#include "platform/headless/headless_platform.h"
#include "storage/name_hash.h"
#include "vm/debugger_link.h"
#include "vm/debugger_wire.h"
#include "vm/vm.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

using namespace tovrel;

namespace {

// The bytes behind a descriptor that reads them and then reports the end.
int descriptor_of(const uint8_t* data, size_t size) {
    int fd = memfd_create("fuzz-debugger", 0);
    if (fd < 0) {
        return -1;
    }
    size_t done = 0;
    while (done < size) {
        ssize_t n = write(fd, data + done, size - done);
        if (n <= 0) {
            close(fd);
            return -1;
        }
        done += size_t(n);
    }
    lseek(fd, 0, SEEK_SET);
    return fd;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int fd = descriptor_of(data, size);
    if (fd < 0) {
        return 0;
    }
    static HeadlessPlatform platform(nullptr);
    static MessageBoxes boxes(platform);
    static Storage storage(boxes, "/nonexistent");
    Vm vm(storage, boxes);
    vm.debug.hooks.quit = [] {};
    vm.hooks.report = [](Vm&, std::string_view) {};
    vm.globals.append(name_hash("@probe:int"), StorageClass::Global)->i = 7;

    dbgwire::Message m;
    for (int i = 0; i < 64 && dbgwire::read_message(fd, m) == dbgwire::ReadStatus::Ok; ++i) {
        if (m.data.size() > dbgwire::kMaxPayload) {
            __builtin_trap();
        }
        debugger_command(vm, m);
        dbgwire::StopRecord stop;
        dbgwire::decode_stop(m.data, stop);
        dbgwire::ValueRecord value;
        dbgwire::decode_value(m.data, value);
    }
    close(fd);
    return 0;
}
