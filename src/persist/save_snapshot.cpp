/*
 * Copies thread 0 and the globals into a snapshot at a save point, and puts a loaded save back in
 * two stages. take_snapshot turns code positions into object names and offsets; resolve_save turns
 * them back and rejects a save that does not fit its scripts; apply_save then writes to the
 * machine and has no way to report failure, so resolve_save must come first. Values are reference
 * counted, and the copies made here take references of their own.
 */
#include "persist/save_snapshot.h"

#include "vm/script_loader.h"
#include "vm/thread_list.h"

#include <unordered_map>

namespace tovrel {

namespace {

using ArrayCopies = std::unordered_map<const ArrayRecord*, ArrayRecord*>;

// Strings are shared; arrays are copied, each shared array once.
Value copy_value(const Value& v, StorageClass storage, ArrayCopies& copies) {
    Value out = v;
    out.storage = storage;
    if (!is_array_kind(v.kind)) {
        retain(out);
        return out;
    }
    // Maps a source array to its copy. A second value holding the same array gets that copy with
    // one more reference, so both still share one array in the snapshot, even when one is a global
    // and the other lies on the stack.
    auto [it, fresh] = copies.try_emplace(v.a, nullptr);
    if (!fresh) {
        ++it->second->refs;
        out.a = it->second;
        return out;
    }
    ArrayRecord* a = new_array(v.a->kind, v.a->dim1, v.a->dim2, v.a->dim3);
    ArrayElement* from = v.a->elements();
    ArrayElement* to = a->elements();
    for (int64_t i = 0; i < a->count(); ++i) {
        // The new array's elements already hold strings, which are released before being
        // overwritten; the source string gains a reference because both arrays now point at it.
        if (a->kind == ValueKind::StringArray) {
            release_string(to[i].s);
            ++from[i].s->refs;
        }
        to[i] = from[i];
    }
    it->second = a;
    out.a = a;
    return out;
}

int32_t target_offset(const CodePos& pos) {
    return pos.empty() ? 0 : static_cast<int32_t>(pos.offset);
}

SavedFrame save_frame(const Frame& f) {
    SavedFrame s;
    s.object = f.pos.object ? f.pos.object->name : std::string();
    s.pos = static_cast<int32_t>(f.pos.offset);
    s.local_base = static_cast<int32_t>(f.local_base);
    s.stack_top = static_cast<int32_t>(f.stack_top);
    s.result_mode = static_cast<int32_t>(f.result_mode);
    s.line = f.line;
    const FrameExtras& x = f.seen();
    for (size_t i = 0; i < 3; ++i) {
        s.event_targets[i] = target_offset(x.event_targets[i]);
    }
    s.skip_target = target_offset(x.skip_target);
    s.cleanup_target = target_offset(x.cleanup_target);
    return s;
}

bool fits(const ScriptObject& object, int32_t offset) {
    return offset >= 0 && static_cast<size_t>(offset) < object.code().size();
}

} // namespace

void take_snapshot(Vm& vm, Persist& p, const ScriptThread* caller) {
    SaveSnapshot& snap = p.snapshot;
    // Cleared before the check below, so without a running thread 0 the snapshot has no frames and
    // a save made from it is not resumable.
    snap.clear_lists();
    ScriptThread* t0 = find_thread(vm, 0);
    if (!t0 || t0->frames.empty()) {
        return;
    }
    ArrayCopies copies;
    for (size_t i = 0; i < vm.globals.size(); ++i) {
        snap.globals.push(copy_value(vm.globals.at(i), StorageClass::Global, copies));
    }
    for (size_t i = 0; i < t0->thread_globals.size(); ++i) {
        snap.thread_globals.push(
            copy_value(t0->thread_globals.at(i), StorageClass::ThreadGlobal, copies));
    }
    // Values above the innermost frame's stack_top are left out; resolve_save expects the saved
    // stack to be exactly that long.
    uint32_t top = t0->frames.back().stack_top;
    for (uint32_t i = 0; i < top && i < t0->stack.size(); ++i) {
        snap.stack.push(copy_value(t0->stack[i], StorageClass::Local, copies));
    }
    for (const Frame& f : t0->frames) {
        snap.frames.push_back(save_frame(f));
    }
    // A frame at offset 120 is saved as 112, so the save point call runs again after a load. When
    // another thread asks, thread 0 is not inside that call and its position stays.
    if (caller == t0 && snap.frames.back().pos >= int32_t{kSavePointInstructionBytes}) {
        snap.frames.back().pos -= int32_t{kSavePointInstructionBytes};
    }
    snap.sound = p.hooks.save_sound_state ? p.hooks.save_sound_state() : SavedSoundState{};
    snap.log = p.hooks.save_message_log ? p.hooks.save_message_log() : SavedMessageLog{};
}

std::optional<ResolvedSave> resolve_save(Vm& vm, LoadedSave save) {
    ResolvedSave r;
    const std::vector<SavedFrame>& frames = save.state.frames;
    // A save without frames, or whose first frame names no object, is still accepted; apply_save
    // then restores just its globals and makes thread 0 current.
    r.resumable = !frames.empty() && !frames[0].object.empty();
    if (r.resumable) {
        int32_t below = 0;
        for (const SavedFrame& f : frames) {
            // Stack tops must not fall from one frame to the next: 10, 25, 18 is refused at the
            // third. As local_base is at least 0 and at most stack_top, stack_top cannot be
            // negative either, which the unsigned casts later rely on.
            if (f.object.empty() || f.local_base < 0 || f.local_base > f.stack_top ||
                f.stack_top < below || (f.result_mode != 0 && f.result_mode != 1)) {
                return std::nullopt;
            }
            below = f.stack_top;
        }
        if (static_cast<size_t>(frames.back().stack_top) != save.state.stack.size()) {
            return std::nullopt;
        }
        for (const SavedFrame& f : frames) {
            ScriptObject* object = load_script_object(vm, f.object);
            if (!object || !fits(*object, f.pos)) {
                return std::nullopt;
            }
            const int32_t offsets[] = {f.event_targets[0], f.event_targets[1], f.event_targets[2],
                                       f.skip_target, f.cleanup_target};
            std::array<CodePos, 5> targets{};
            for (size_t i = 0; i < 5; ++i) {
                if (offsets[i] != 0) {
                    if (!fits(*object, offsets[i])) {
                        return std::nullopt;
                    }
                    targets[i] = {object, static_cast<uint32_t>(offsets[i])};
                }
            }
            r.positions.push_back({object, static_cast<uint32_t>(f.pos)});
            r.targets.push_back(targets);
        }
    }
    // frames refers into save, so the move has to wait until the loops are done.
    r.save = std::move(save);
    return r;
}

void apply_save(Vm& vm, const ResolvedSave& r) {
    const SaveSnapshot& s = r.save.state;
    for (const Value& v : s.globals.values()) {
        Value* slot = vm.globals.append(v.hash, StorageClass::Global);
        *slot = v;
        retain(*slot);
    }
    ScriptThread* t0 = find_thread(vm, 0);
    if (!t0) {
        return;
    }
    vm.current = t0;
    if (!r.resumable) {
        return;
    }
    for (const Value& v : s.thread_globals.values()) {
        Value* slot = t0->thread_globals.append(v.hash, StorageClass::ThreadGlobal);
        *slot = v;
        retain(*slot);
    }
    for (Value& v : t0->stack) {
        release(v);
    }
    // The stack is not shrunk and gets at least 256 entries above the saved ones: 40 saved values
    // on a stack of 128 make it 296.
    t0->stack.resize(std::max(t0->stack.size(), s.stack.size() + 256));
    for (size_t i = 0; i < s.stack.size(); ++i) {
        t0->stack[i] = s.stack[i];
        retain(t0->stack[i]);
    }
    t0->frames.clear();
    for (size_t i = 0; i < s.frames.size(); ++i) {
        const SavedFrame& f = s.frames[i];
        Frame& frame = t0->frames.emplace_back();
        frame.pos = r.positions[i];
        frame.local_base = static_cast<uint32_t>(f.local_base);
        frame.stack_top = static_cast<uint32_t>(f.stack_top);
        frame.result_mode = f.result_mode == 0 ? ResultMode::Keep : ResultMode::Drop;
        frame.line = static_cast<int16_t>(f.line);
        const std::array<CodePos, 5>& t = r.targets[i];
        // extras() is called just for frames that have a target; the others keep what a new frame
        // starts with.
        if (std::any_of(t.begin(), t.end(), [](const CodePos& c) { return !c.empty(); })) {
            FrameExtras& x = frame.extras();
            x.event_targets = {t[0], t[1], t[2]};
            x.skip_target = t[3];
            x.cleanup_target = t[4];
        }
    }
}

} // namespace tovrel
