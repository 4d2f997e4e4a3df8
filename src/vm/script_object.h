// Loaded compiled scripts, their read-mark records, and positions in their code.
#pragma once

#include "vm/symbol_file.h"
#include "vm/tvo_format.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tovrel {

// Which text positions of one script have been read; saved with the read marks.
struct ReadMarkRecord {
    std::string name; // the normalised script name
    uint32_t count = 0;
    std::vector<uint8_t> bitmap; // ceil(count / 8) + 16 bytes; bit i = mark i read
};

struct ScriptObject {
    std::string name; // normalised: base name, ".TVO", upper case
    uint32_t name_hash = 0;
    uint64_t file_time = 0; // of the loose file, 0 when archived
    std::vector<TvoFunction> functions;
    uint32_t entry = kNoEntry;
    uint32_t read_mark_count = 0;
    ReadMarkRecord* read_marks = nullptr;
    // The names of its symbol file, read when a message first needs them.
    std::optional<FunctionNames> function_names;

    const std::vector<uint8_t>& code() const { return code_; }
    // New code: what the dispatch loop learnt of the old code is forgotten.
    void set_code(std::vector<uint8_t> bytes) {
        code_ = std::move(bytes);
        handlers_.clear();
        syscall_sites_.clear();
    }
    // The code as the loop runs it: call-site caches and variable hints are
    // written into it in place.
    uint8_t* code_bytes() { return code_.data(); }
    // Per code offset (and one past the end) the loop's handler for the
    // instruction there; 0 until an instruction first runs at that offset.
    uint8_t* handlers() {
        if (handlers_.size() != code_.size() + 1) {
            handlers_.assign(code_.size() + 1, 0);
        }
        return handlers_.data();
    }

    // Per code offset the system call that the instruction there names, as
    // syscall_slot gives it; 0 until the instruction first runs.
    uint16_t* syscall_sites() {
        if (syscall_sites_.size() != code_.size() + 1) {
            syscall_sites_.assign(code_.size() + 1, 0);
        }
        return syscall_sites_.data();
    }
    // The same table once a system call ran here; null before.
    uint16_t* syscall_sites_if_made() {
        return syscall_sites_.empty() ? nullptr : syscall_sites_.data();
    }

  private:
    std::vector<uint8_t> code_;
    std::vector<uint8_t> handlers_;
    std::vector<uint16_t> syscall_sites_;
};

// A position in an object's code block; empty when there is no object.
struct CodePos {
    ScriptObject* object = nullptr;
    uint32_t offset = 0;

    bool empty() const { return object == nullptr; }
    friend bool operator==(const CodePos&, const CodePos&) = default;
};

} // namespace tovrel
