// The exchange with the script variables on every call, and the box for a
// variable the game did not declare.
#include "base/cp932.h"
#include "mahjong/mahjong_calls.h"
#include "mahjong/variable_bridge.h"
#include "vm/vm_fixture.h"

namespace tovrel::test {
namespace {

using mahjong::TableVarLayout;

// Two engines are kept apart on purpose. The first tests hand mj straight to import_table and
// export_table, while engine is attached to the vm and is reached through syscalls in script text
// run by eval. declare_all fills the script's variable tables from the layout list, variable()
// looks entries up again by hash, and the tests then change one side and look for the value on the
// other. The observer on boxes records each message, so a test can count the boxes a call raised
// as well as check the copied values.
class VariableBridge : public VmTest {
  protected:
    void SetUp() override {
        VmTest::SetUp();
        register_mahjong_calls(vm.syscalls);
        vm.mahjong = &engine;
        // The text is converted to UTF-8 before it is kept, so a test can compare it with a
        // literal in this source. The lambda holds this, so it must not be called after the
        // fixture is gone.
        boxes.observe = [this](std::string_view, std::string_view text, BoxAnswer) {
            box_texts.push_back(to_utf8_or_raw(text));
        };
    }
    // Declares every variable of the exchange but the one named.
    void declare_all(std::string_view except = {}, int32_t array_size = 0) {
        for (const TableVarLayout& layout : mahjong::table_var_layouts()) {
            if (layout.name == except) {
                continue;
            }
            // A leading '#' puts the name in the eternals, any other start in the globals.
            // variable() repeats this rule, and the two must change together or lookups go to the
            // wrong table.
            VariableTable& table = layout.name[0] == '#' ? vm.eternals : vm.globals;
            Value* v = table.append(name_hash(layout.name), StorageClass::Global);
            if (layout.capacity > 0) {
                // A nonzero array_size replaces the capacity of every array, not just one. Scalars
                // stay as append made them.
                int32_t n = array_size > 0 ? array_size : layout.capacity;
                v->kind = ValueKind::IntArray;
                v->a = new_array(ValueKind::IntArray, n, 1, 1);
            }
        }
    }
    // The callers use the result without a check, so a test may only ask for names that
    // declare_all has declared.
    Value* variable(const char* name) {
        return (name[0] == '#' ? vm.eternals : vm.globals).find(name_hash(name));
    }
    mahjong::Mahjong mj;
    mahjong::Mahjong engine;
    std::vector<std::string> box_texts;
};

TEST_F(VariableBridge, EveryCallReadsAndWritesEveryVariable) {
    declare_all();
    variable("@M_maj_mode@GLOBAL")->i = 3;
    variable("#kuitan@CONFIG")->i = 1;
    // A far index shows that the copy runs well past the first elements.
    variable("@M_com_sute#@GLOBAL")->a->elements()[127].i = 55;
    mahjong::import_table(vm, mj);
    EXPECT_EQ(mj.vars.maj_mode, 3);
    EXPECT_EQ(mj.vars.kuitan, 1);
    EXPECT_EQ(mj.vars.com_sute[127], 55);
    mj.vars.yaku_score = 77;
    mj.vars.my_pre_te[13] = 600;
    mahjong::export_table(vm, mj);
    EXPECT_EQ(variable("@M_yaku_score@GLOBAL")->i, 77);
    EXPECT_EQ(variable("@M_my_pre_te#@GLOBAL")->a->elements()[13].i, 600);
    EXPECT_TRUE(box_texts.empty());
}

TEST_F(VariableBridge, ArraysAreCopiedUpToTheSmallerSize) {
    // Each script array now has elements 0 and 1 only. Index 1 is the last one both sides have, so
    // the import turns 5 into 7 there, while index 2 keeps its 9.
    declare_all({}, 2);
    mj.vars.my_pre_te[1] = 5;
    mj.vars.my_pre_te[2] = 9;
    variable("@M_my_pre_te#@GLOBAL")->a->elements()[1].i = 7;
    mahjong::import_table(vm, mj);
    EXPECT_EQ(mj.vars.my_pre_te[1], 7);
    EXPECT_EQ(mj.vars.my_pre_te[2], 9) << "beyond the script's array";
}

TEST_F(VariableBridge, AMissingVariableGetsItsBoxOnEveryCallAndKeepsTheCopy) {
    declare_all("@M_my_luck@GLOBAL");
    mj.vars.my_luck = 42;
    // Two rounds make two imports and two exports, yet two boxes are expected: one for each pair,
    // not one for each direction.
    for (int call = 0; call < 2; ++call) {
        mahjong::import_table(vm, mj);
        mahjong::export_table(vm, mj);
    }
    // This has to be an ASSERT, because the next check indexes box_texts.
    ASSERT_EQ(box_texts.size(), 2u);
    EXPECT_EQ(box_texts[0], "item[@M_my_luck@GLOBAL]が発見できませんでした");
    EXPECT_EQ(mj.vars.my_luck, 42);
}

TEST_F(VariableBridge, AModeChangeBetweenCallsTakesEffectOnTheNext) {
    declare_all();
    // The mode is set by the script alone, so the syscall must import it before building, and must
    // export the new count before the load reads it. Nothing in the test touches engine.vars.
    EXPECT_EQ(eval("push 3\nset.pop @M_maj_mode\nsys maj_build_wall 0\nload @M_pi_tumo_nokori").i,
              55);
    EXPECT_EQ(engine.wall.size, 108);
    EXPECT_EQ(eval("push 4\nset.pop @M_maj_mode\nsys maj_build_wall 0\nload @M_pi_tumo_nokori").i,
              70);
    EXPECT_EQ(engine.wall.size, 136);
    Seen tile = eval("sys maj_draw 0");
    EXPECT_TRUE(mahjong::is_tile_code(tile.i));
    EXPECT_EQ(engine.wall.draw_index, 1);
    EXPECT_TRUE(reports.empty());
}

} // namespace
} // namespace tovrel::test
