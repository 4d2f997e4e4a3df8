#include "vm/script_loader.h"

#include "base/sjis.h"
#include "base/text_format.h"
#include "storage/name_hash.h"
#include "vm/function_names.h"

#include <algorithm>

namespace tovrel {
namespace {

constexpr size_t kMaxNameBytes = 127;

ScriptObject* find_object(Vm& vm, std::string_view name) {
    for (auto& object : vm.objects) {
        if (sjis::equals_nocase(object->name, name)) {
            return object.get();
        }
    }
    return nullptr;
}

std::string to_upper(std::string_view s) {
    std::string out(s);
    // Steps by whole characters, because the second byte of a Shift-JIS pair can lie between 'a'
    // and 'z' and changing it would turn the pair into another character.
    for (size_t i = 0; i < out.size(); i += sjis::char_length(out, i)) {
        if (sjis::char_length(out, i) == 1 && out[i] >= 'a' && out[i] <= 'z') {
            out[i] = static_cast<char>(out[i] - 'a' + 'A');
        }
    }
    return out;
}

// A short read counts as a failure, so a partly filled buffer is not decoded.
bool read_resource(Vm& vm, std::string_view name, std::string& bytes) {
    FileHandle file = open_resource(vm.storage, name, "rb");
    if (!file) {
        return false;
    }
    bytes.assign(resource_size(vm.storage, name), '\0');
    return std::fread(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
}

} // namespace

void link_read_marks(Vm& vm, ScriptObject& object) {
    object.read_marks = nullptr;
    auto it = std::find_if(vm.read_marks.begin(), vm.read_marks.end(), [&](const auto& r) {
        return sjis::equals_nocase(r->name, object.name);
    });
    if (it != vm.read_marks.end()) {
        if (object.read_mark_count != 0 && (*it)->count == object.read_mark_count) {
            object.read_marks = it->get();
            return;
        }
        // A record with another count describes other text positions, so it is dropped rather than
        // resized. An object without marks loses its old record here too.
        vm.read_marks.erase(it);
    }
    if (object.read_mark_count == 0) {
        return;
    }
    auto record = std::make_unique<ReadMarkRecord>();
    record->name = object.name;
    record->count = object.read_mark_count;
    // A count of 20 gives (20 + 7) / 8 + 16 = 19 bytes, all marks unread.
    record->bitmap.assign((object.read_mark_count + 7) / 8 + 16, 0);
    object.read_marks = record.get();
    vm.read_marks.push_back(std::move(record));
}

std::string normalize_script_name(Vm& vm, std::string_view name) {
    // The extension is added before upper-casing, so a stem of "Start" becomes "START.TVO".
    std::string normalized = to_upper(std::string(sjis::file_stem(name)) + ".tvo");
    if (normalized.size() > kMaxNameBytes) {
        report(vm, sjis_format("ファイル名[%s]が長すぎます%d文字以内にしてください。",
                               normalized.c_str(), static_cast<int>(kMaxNameBytes)));
        size_t cut = 0;
        // Stops at a character boundary: when a two-byte character starts at byte 126, 126 + 2
        // exceeds 127 and the cut stays at 126, leaving no lone lead byte.
        while (cut + sjis::char_length(normalized, cut) <= kMaxNameBytes) {
            cut += sjis::char_length(normalized, cut);
        }
        normalized.resize(cut);
    }
    return normalized;
}

ScriptObject* load_script_object(Vm& vm, std::string_view name) {
    std::string normalized = normalize_script_name(vm, name);
    ScriptObject* object = find_object(vm, normalized);
    if (object && resource_file_time(vm.storage, normalized) == object->file_time) {
        return object;
    }
    TvoImage image;
    for (;;) {
        if (!resource_exists(vm.storage, normalized)) {
            register_group(vm.storage, "scenario", false);
            for (int n = 9; n >= 1; --n) {
                register_group(vm.storage, "scenario" + std::to_string(n), false);
            }
        }
        std::string bytes;
        if (read_resource(vm, normalized, bytes) && decode_tvo(bytes, image) == TvoError::None) {
            break;
        }
        std::string given(name);
        show_retry(vm.boxes, sjis_format("TovrelObj : ファイル [%s] の読み込みで失敗しました",
                                         given.c_str()));
    }
    if (!object) {
        vm.objects.push_back(std::make_unique<ScriptObject>());
        object = vm.objects.back().get();
    } else {
        // Call sites that resolved a function of the old code look it up again.
        vm.resolved_calls.clear();
    }
    object->name = normalized;
    object->name_hash = name_hash(normalized);
    object->file_time = resource_file_time(vm.storage, normalized);
    object->functions = std::move(image.functions);
    object->set_code(std::move(image.code));
    object->entry = image.entry;
    object->read_mark_count = image.read_marks;
    object->function_names.reset();
    link_read_marks(vm, *object);
    return object;
}

void reload_changed_scripts(Vm& vm) {
    std::vector<std::string> names;
    for (const std::unique_ptr<ScriptObject>& object : vm.objects) {
        // A file that is gone (or only archived now) keeps its loaded code.
        uint64_t now = resource_file_time(vm.storage, object->name);
        if (now != 0 && now != object->file_time) {
            names.push_back(object->name);
        }
    }
    for (const std::string& name : names) {
        load_script_object(vm, name);
    }
}

CodePos find_function(Vm& vm, uint32_t hash) {
    auto search = [hash](ScriptObject& object) -> CodePos {
        for (const TvoFunction& f : object.functions) {
            if (f.hash == hash) {
                return {&object, f.offset};
            }
        }
        return {};
    };
    ScriptObject* here = nullptr;
    if (vm.current && !vm.current->frames.empty()) {
        here = vm.current->frames.back().pos.object;
        if (here) {
            if (CodePos pos = search(*here); !pos.empty()) {
                return pos;
            }
        }
    }
    // Newest first means that of two objects defining the same hash the later loaded one wins,
    // unless the running code's own object has it.
    for (auto it = vm.objects.rbegin(); it != vm.objects.rend(); ++it) {
        if (it->get() != here) {
            if (CodePos pos = search(**it); !pos.empty()) {
                return pos;
            }
        }
    }
    return {};
}

// Each round searches again from the start, so the loop ends as soon as a loaded object defines
// the hash.
CodePos require_function(Vm& vm, uint32_t hash) {
    for (;;) {
        if (CodePos pos = find_function(vm, hash); !pos.empty()) {
            return pos;
        }
        vm.forced_reporting = true;
        report(vm,
               sjis_format("関数 [%08X] がメモリ上に発見できませんでした。\n"
                           "関数が存在する場合には、$load_libraryを忘れていませんか？\n"
                           "グループ指定(@～～)は正しく行われていますか？",
                           hash),
               function_name_note(vm, hash));
    }
}

std::optional<CodePos> entry_of(Vm& vm, ScriptObject& object, std::string_view file_name) {
    if (object.entry == kNoEntry) {
        // The copy gives %s a terminated string, which a view does not guarantee.
        std::string name(file_name);
        report(vm, sjis_format("[%s]実行関数が設定されていません。", name.c_str()));
        return std::nullopt;
    }
    return CodePos{&object, object.entry};
}

} // namespace tovrel
