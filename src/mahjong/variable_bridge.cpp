/*
 * Copies values between script variables and the engine's fields, driven by the layout list. Both
 * directions use the same lookup by name hash, with hints kept in the Mahjong object from call to
 * call. Scalars are converted on import and overwritten on export, while arrays are copied entry
 * by entry.
 */
#include "mahjong/variable_bridge.h"

#include "base/text_format.h"
#include "platform/message_boxes.h"
#include "storage/name_hash.h"
#include "vm/vm.h"

#include <algorithm>

namespace tovrel::mahjong {
namespace {

Value* lookup(Vm& vm, Mahjong& mj, size_t index, const TableVarLayout& layout) {
    // Each variable has two hint bytes, so entry 5 starts at byte 10. The buffer is created zeroed
    // on first use.
    if (mj.hints.size() != 2 * table_var_layouts().size()) {
        mj.hints.assign(2 * table_var_layouts().size(), 0);
    }
    HintSlot hint{&mj.hints[2 * index]};
    VariableTable& table = layout.name[0] == '#' ? vm.eternals : vm.globals;
    return table.find(name_hash(layout.name), hint);
}

bool holds_numbers(const Value& v) {
    return v.kind == ValueKind::IntArray || v.kind == ValueKind::FixedArray;
}

} // namespace

void import_table(Vm& vm, Mahjong& mj) {
    std::span<const TableVarLayout> layouts = table_var_layouts();
    for (size_t i = 0; i < layouts.size(); ++i) {
        const TableVarLayout& layout = layouts[i];
        if (layout.result) {
            continue;
        }
        Value* v = lookup(vm, mj, i, layout);
        if (!v) {
            show_error(vm.boxes, sjis_format("item[%s]が発見できませんでした", layout.name));
            continue;
        }
        int32_t* data = table_var_data(mj.vars, layout);
        if (layout.capacity == 0) {
            data[0] = int_operand(*v);
        } else if (holds_numbers(*v)) {
            // The shorter side sets the limit: a script array of 10 against a capacity of 14
            // leaves the last four engine entries unchanged.
            int64_t n = std::min<int64_t>(v->a->count(), layout.capacity);
            ArrayElement* e = v->a->elements();
            for (int64_t k = 0; k < n; ++k) {
                data[k] = e[k].i;
            }
        }
    }
}

void export_table(Vm& vm, Mahjong& mj) {
    std::span<const TableVarLayout> layouts = table_var_layouts();
    for (size_t i = 0; i < layouts.size(); ++i) {
        const TableVarLayout& layout = layouts[i];
        Value* v = lookup(vm, mj, i, layout);
        if (!v) {
            continue;
        }
        const int32_t* data = table_var_data(mj.vars, layout);
        if (layout.capacity == 0) {
            // The old record must be released before its kind is overwritten, because afterwards
            // nothing shows that one was held.
            if (is_record_kind(v->kind)) {
                release(*v);
            }
            v->kind = ValueKind::Int;
            v->i = data[0];
        } else if (holds_numbers(*v)) {
            int64_t n = std::min<int64_t>(v->a->count(), layout.capacity);
            ArrayElement* e = v->a->elements();
            for (int64_t k = 0; k < n; ++k) {
                e[k].i = data[k];
            }
        }
    }
}

} // namespace tovrel::mahjong
