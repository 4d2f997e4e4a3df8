/*
 * Compiles short script bodies, runs them on a machine and checks how variables behave: loads,
 * assignments, arrays, scopes and the calls that take a variable's name. eval wraps a body in a
 * new $f@GLOBAL and returns what it left on top of the stack, and the tests also look into the
 * variable tables directly. The machine lives for one whole test, so variables stored by one eval
 * are still there for the next, and reports keeps growing until it is cleared.
 */
#include "base/le.h"
#include "vm_fixture.h"

namespace tovrel::test {
namespace {

class VariablesTest : public VmTest {
  protected:
    // The lookup hashes the full stored name, so callers must add the scope, as in @x@GLOBAL. The
    // result is null when nothing is stored under that name.
    Value* global(const std::string& name) { return vm.globals.find(name_hash(name)); }
};

TEST_F(VariablesTest, LoadsWithIncrementsAndUnaryOperators) {
    struct Case {
        const char* body;
        int32_t result;
        int32_t after; // @x afterwards
    };
    const Case cases[] = {
        {"load @x++", 5, 6}, {"load ++@x", 6, 6}, {"load @x--", 5, 4}, {"load --@x", 4, 4},
        {"load -@x", -5, 5}, {"load !@x", 0, 5},  {"load ~@x", -6, 5}, {"load -++@x", -6, 6},
    };
    for (const Case& c : cases) {
        // @x is set back to 5 for each case, because the one before may have changed it. In -++@x
        // the increment is stored first and the minus touches only the loaded copy: 5 becomes 6,
        // the result is -6 and @x keeps 6.
        Seen r = eval(std::string("push 5\nset.pop @x\n") + c.body);
        EXPECT_EQ(r.i, c.result) << c.body;
        EXPECT_EQ(global("@x@GLOBAL")->i, c.after) << c.body;
    }
    EXPECT_EQ(eval("fpush 1.5\nfset.pop @g\nload ++@g:float").f, 2.5f);
    EXPECT_EQ(eval("fpush 1.5\nfset.pop @g\nload !@g:float").f, 1.5f) << "only negate applies";
}

TEST_F(VariablesTest, AssignmentsConvertAndLeaveTheirResult) {
    // The conversion to an integer cuts towards zero, so -2.7 gives -2 and not -3.
    EXPECT_EQ(eval("fpush -2.7\nset.pop @i\nload @i").i, -2);
    EXPECT_EQ(eval("push 3\nfset.pop @f\nload @f:float").f, 3.0f);
    // Without .pop the operand stays on the stack in its own type: 2.5 remains a float there while
    // @i receives 2.
    Seen kept = eval("fpush 2.5\nset @i");
    EXPECT_EQ(kept.kind, ValueKind::Float) << "the operand stays as the result";
    EXPECT_EQ(global("@i@GLOBAL")->i, 2);
    struct Case {
        const char* body;
        int32_t result;
    };
    // A zero divisor gives the dividend times 10000, so 7 becomes 70000, and a zero modulus gives
    // 0. The right shift keeps the sign. @fresh was never stored and counts as 0.
    const Case compound[] = {
        {"push 6\nset.pop @x\npush 7\nmulset @x", 42},
        {"push 7\nset.pop @x\npush 0\ndivset @x", 70000},
        {"push 7\nset.pop @x\npush 0\nmodset @x", 0},
        {"push 7\nset.pop @x\npush 2\naddset @x", 9},
        {"push 7\nset.pop @x\npush 2\nsubset @x", 5},
        {"push 1\nset.pop @x\npush 4\nshlset @x", 16},
        {"push -16\nset.pop @x\npush 2\nshrset @x", -4},
        {"push 12\nset.pop @x\npush 10\nandset @x", 8},
        {"push 12\nset.pop @x\npush 10\nxorset @x", 6},
        {"push 12\nset.pop @x\npush 10\norset @x", 14},
        {"push 3\naddset.pop @fresh\nload @fresh", 3},
    };
    for (const Case& c : compound) {
        EXPECT_EQ(eval(c.body).i, c.result) << c.body;
    }
    // A float variable treats a zero divisor as 0.00001. The expected value is the same float
    // division, so exact comparison works.
    EXPECT_EQ(eval("fpush 7\nfset.pop @f\nfpush 0\nfdivset @f").f, 7.0f / 0.00001f);
    Seen s = eval("spush \"ab\"\nsset.pop @s\nspush \"c\"\nsaddset.pop @s\nload @s:str");
    EXPECT_EQ(s.text, "abc");
    EXPECT_TRUE(reports.empty());
}

TEST_F(VariablesTest, GlobalHintIsWrittenBackIntoTheCode) {
    ScriptObject* object =
        load("hint", ".function $f@GLOBAL\npush 1\nset.pop @a\npush 2\nset.pop @b\nload @b\nret\n");
    // This run has to come before the bytes are read, since executing the load is what fills in
    // its hint.
    EXPECT_EQ(run("$f@GLOBAL").i, 2);
    // load @b is the last instruction before ret: opcode, flags, hash, then the hint.
    size_t load_at = object->code().size() - 2 - 10;
    // ret takes 2 bytes and load 10: two for the opcode, two for the flags, four for the hash and
    // two for the hint, which therefore starts at offset 8. The assertion stops the test if the
    // position is wrong, before the hint is read from it.
    ASSERT_EQ(load_u16le(object->code().data() + load_at), 0x802);
    EXPECT_EQ(load_u16le(object->code().data() + load_at + 8), 1) << "@b has index 1";
    EXPECT_EQ(run("$f@GLOBAL").i, 2) << "the hint is used again";
}

TEST_F(VariablesTest, ReadsCreateDefaultsAndReportMismatches) {
    Seen s = eval("load @never:str");
    EXPECT_EQ(s.kind, ValueKind::String);
    EXPECT_EQ(s.length, 1);
    EXPECT_TRUE(reports.empty());

    // Unlike the string above, an array read before it was stored is reported, yet the load still
    // gives an array value.
    Seen a = eval("load @noarray:int[]");
    EXPECT_EQ(a.kind, ValueKind::IntArray);
    EXPECT_EQ(reports,
              std::vector<std::string>{"Array : イニシャライズされていない配列を参照しました"});
    reports.clear();

    // A floating read of an integer variable takes its bits as they are.
    EXPECT_EQ(eval("push 0x3FC00000\nset.pop @bits\nload @bits:float").f, 1.5f);
    EXPECT_TRUE(reports.empty());

    Seen mismatch = eval("spush \"text\"\nsset.pop @s2\nload @s2");
    EXPECT_EQ(mismatch.text, "text") << "the stored value is used unchanged";
    EXPECT_EQ(reports,
              std::vector<std::string>{"発見した変数のタイプが違うエラー\n"
                                       "スタックに積まれて居ないのに参照したんではないか？"});
}

TEST_F(VariablesTest, StorageClassesUseTheirTables) {
    eval("push 1\nset.pop #e\npush 2\nset.pop @g\npush 3\nset.pop %t");
    EXPECT_EQ(vm.eternals.find(name_hash("#e@GLOBAL"))->i, 1);
    EXPECT_EQ(vm.globals.find(name_hash("@g@GLOBAL"))->i, 2);
    EXPECT_EQ(thread0().thread_globals.find(name_hash("%t@GLOBAL"))->i, 3);
    // The scope is part of the hashed name, so @g@GLOBAL and @g@GAME are two variables. This check
    // must precede the eval that creates the second one.
    EXPECT_EQ(vm.globals.find(name_hash("@g@GAME")), nullptr);
    eval("push 4\nset.pop @g@GAME");
    EXPECT_EQ(vm.globals.find(name_hash("@g@GAME"))->i, 4);
}

TEST_F(VariablesTest, ArraysWrapSubscriptsAndShareRecords) {
    // (2, 3, 4): 24 elements; [1][2][3] is element (1 * 3 + 2) * 4 + 3 = 23.
    eval("push 4\npush 3\npush 2\nsys int_array_create 3\niaset.pop @a:int[]\n"
         "push 77\npush 1\npush 2\npush 3\neset.pop @a:int[3]");
    ArrayRecord* a = global("@a@GLOBAL")->a;
    EXPECT_EQ(a->count(), 24);
    // The sizes are pushed last dimension first, while subscripts are pushed first to last. dim1
    // is the innermost size, 4, and dim3 the outermost, 2.
    EXPECT_EQ(a->dim1, 4);
    EXPECT_EQ(a->dim3, 2);
    EXPECT_EQ(a->elements()[23].i, 77);

    // Five elements: -1 is the last, 5 the first.
    std::string five =
        "push 5\nsys int_array_create 1\niaset.pop @v:int[]\n"
        "push 10\npush -1\neset.pop @v:int[1]\npush 20\npush 5\neset.pop @v:int[1]\n";
    eval(five);
    ArrayRecord* v = global("@v@GLOBAL")->a;
    EXPECT_EQ(v->elements()[4].i, 10);
    EXPECT_EQ(v->elements()[0].i, 20);
    // Subscripts wrap by the element count in both directions: -6 + 2 * 5 = 4, the element that
    // already holds 10.
    EXPECT_EQ(eval(five + "push -6\neload @v:int[1]").i, 10);

    Seen shared = eval("push 3\nsys int_array_create 1\niaset.pop @p:int[]\n"
                       "load @p:int[]\niaset.pop @q:int[]\n"
                       "push 9\npush 1\neset.pop @q:int[1]\npush 1\neload @p:int[1]");
    EXPECT_EQ(shared.i, 9);
    EXPECT_EQ(global("@p@GLOBAL")->a, global("@q@GLOBAL")->a);
    // One reference for each of the two variables; the stack holds none once the run is over.
    EXPECT_EQ(global("@p@GLOBAL")->a->refs, 2);
}

TEST_F(VariablesTest, ElementCompoundAssignmentsLeaveTheirDocumentedValue) {
    std::string setup = "push 2\nsys int_array_create 1\niaset.pop @e:int[]\n"
                        "push 6\npush 0\neset.pop @e:int[1]\n";
    // The setup is repeated for each operation so that element 0 starts from 6 again. The
    // multiplication leaves 6 * 7 = 42, but the addition leaves its operand 7 although the element
    // becomes 13.
    EXPECT_EQ(eval(setup + "push 7\npush 0\nemulset @e:int[1]").i, 42) << "the new element";
    EXPECT_EQ(eval(setup + "push 7\npush 0\neaddset @e:int[1]").i, 7) << "the right operand";
    EXPECT_EQ(global("@e@GLOBAL")->a->elements()[0].i, 13);
    eval(setup + "push 0\npush 0\nedivset.pop @e:int[1]");
    EXPECT_EQ(global("@e@GLOBAL")->a->elements()[0].i, 60000);

    eval("push 1\nsys fixed_array_create 1\nfaset.pop @fa:float[]\n"
         "fpush 1.5\npush 0\nefset.pop @fa:float[1]\n"
         "push 2\npush 0\nefmulset.pop @fa:float[1]\n"
         "fpush 0\npush 0\nefdivset.pop @fa:float[1]");
    // 1.5 * 2 = 3, and the zero divisor then multiplies by 10000. This differs from the plain
    // float variable, which divides by 0.00001.
    EXPECT_EQ(global("@fa@GLOBAL")->a->elements()[0].f, 3.0f * 10000.0f);

    Seen s = eval("push 2\nsys string_array_create 1\nsaset.pop @sa:str[]\n"
                  "spush \"x\"\npush 1\nesset.pop @sa:str[1]\n"
                  "spush \"y\"\npush 1\nesaddset.pop @sa:str[1]\n"
                  "push 1\neload @sa:str[1]");
    EXPECT_EQ(s.text, "xy");
    EXPECT_TRUE(reports.empty());
}

TEST_F(VariablesTest, VariableCallsByName) {
    // The value is pushed first and the name last. set_variable leaves a result of its own, which
    // the pop removes before the name for get_variable is pushed.
    Seen r = eval("push 5\nspush \"#flag\"\nsys set_variable 2\npop\n"
                  "spush \"#flag\"\nsys get_variable 1");
    EXPECT_EQ(r.i, 5);
    EXPECT_EQ(vm.eternals.find(name_hash("#flag@GLOBAL"))->i, 5);

    EXPECT_EQ(eval("fpush 1.5\nspush \"@f\"\nsys set_variable 2\npop\nload @f:float").f, 1.5f);
    EXPECT_EQ(eval("spush \"@missing\"\nsys variable_exists_value 1").i, 0);
    EXPECT_TRUE(reports.empty());

    // variable_exists_value only answers 0 for a missing variable, but get_variable also reports
    // it. The two refused set_variable calls return 0 as well, and the reports are compared in
    // call order.
    EXPECT_EQ(eval("spush \"@missing\"\nsys get_variable 1").i, 0);
    EXPECT_EQ(eval("push 1\nspush \"_local\"\nsys set_variable 2").i, 0);
    EXPECT_EQ(eval("push 1\nspush \"bad\"\nsys set_variable 2").i, 0);
    EXPECT_EQ(reports,
              (std::vector<std::string>{"get_variable : 変数[ @missing@GLOBAL ]は存在しません",
                                        "set_variable : [ _local ]ローカル変数は設定できません",
                                        "set_variable : [ bad ]変数名が間違っています"}));

    Seen upper = eval("spush \"ABC\"\nsys string_hash 1");
    EXPECT_EQ(static_cast<uint32_t>(upper.i), name_hash("abc"));
}

TEST_F(VariablesTest, ArrayDimensionsBelowOneAreReportedAndRaised) {
    // The last push is the first dimension, so this asks for 3 by 0. Only the inner size, dim1, is
    // raised to 1.
    eval("push 0\npush 3\nsys int_array_create 2\niaset.pop @z:int[]");
    EXPECT_EQ(reports, std::vector<std::string>{"配列数は1以上を指定してください。"});
    ArrayRecord* z = global("@z@GLOBAL")->a;
    EXPECT_EQ(z->dim1, 1);
    EXPECT_EQ(z->dim2, 3);
}

} // namespace
} // namespace tovrel::test
