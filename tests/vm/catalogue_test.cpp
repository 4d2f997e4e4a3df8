/*
 * Checks the tables of system calls and events against rules that a wrong entry would break. Names
 * must be unique snake case, hashes must not collide, and a lookup must lead back to the entry it
 * started from. The hashes are recomputed with zlib's CRC-32, so the catalogue's own hash function
 * is not its only witness. Argument descriptions go through the arity parser, first on fixed
 * examples and then on the entries that have a description.
 */
#include "vm/event_names.h"
#include "vm/syscall_catalogue.h"

#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <zlib.h>

namespace tovrel {
namespace {

uint32_t zlib_crc(std::string_view s) {
    return static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}

// Digits may stand anywhere and underscores may be doubled; only an underscore at either end is
// refused, along with the empty string.
bool is_snake_case(std::string_view s) {
    if (s.empty() || s.front() == '_' || s.back() == '_') {
        return false;
    }
    for (char c : s) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) {
            return false;
        }
    }
    return true;
}

TEST(SyscallCatalogue, NamesAndHashesAreUnique) {
    std::set<std::string_view> names;
    std::map<uint32_t, std::string_view> by_hash;
    for (std::string_view name : kSyscallNames) {
        EXPECT_TRUE(is_snake_case(name)) << name;
        EXPECT_TRUE(names.insert(name).second) << "duplicate name " << name;
        // On a collision emplace keeps the earlier entry and returns it, so the message can name
        // both calls.
        auto [it, inserted] = by_hash.emplace(syscall_hash(name), name);
        EXPECT_TRUE(inserted) << name << " and " << it->second << " share a hash";
        EXPECT_EQ(syscall_name(syscall_hash(name)), name);
    }
}

TEST(SyscallCatalogue, HashIsCrcOfQualifiedName) {
    const char* const kNames[] = {"load_library", "page_create", "sound4_get_fn",
                                  "maj_deal_by_luck"};
    for (const char* name : kNames) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(is_catalogued_syscall(name));
        // The hash covers the name with its "$" in front and "@TOVREL" behind, while the catalogue
        // is searched by the bare name.
        EXPECT_EQ(syscall_hash(name), zlib_crc(std::string("$") + name + "@TOVREL"));
    }
    EXPECT_FALSE(is_catalogued_syscall("page_create@TOVREL"));
    EXPECT_EQ(syscall_name(0), std::string_view{});
}

TEST(SyscallCatalogue, ArgumentTextsGiveTheirCounts) {
    struct Case {
        std::string_view text;
        int32_t min, max;
        bool variadic;
    };
    // Items outside brackets count towards both min and max, bracketed ones towards max only, and
    // "..." sets variadic without being counted. The last case has one plain item, two in the
    // first bracket and one in the second, so 1 to 4. "-" means no arguments, unlike an empty
    // text, which has no arity at all.
    const Case cases[] = {
        {"-", 0, 0, false},
        {"name", 1, 1, false},
        {"width, height [, colour]", 2, 3, false},
        {"page, name [, x [, y]]", 2, 4, false},
        {"[ignored, mask]", 0, 2, false},
        {"file name, ...", 1, 1, true},
        {"...", 0, 0, true},
        {"sprite [, frame, duration, ...] [, final frame]", 1, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        std::optional<SyscallArity> a = syscall_arity(c.text);
        ASSERT_TRUE(a.has_value());
        EXPECT_EQ(a->min, c.min);
        EXPECT_EQ(a->max, c.max);
        EXPECT_EQ(a->variadic, c.variadic);
    }
    EXPECT_FALSE(syscall_arity("").has_value()) << "not described";
    EXPECT_FALSE(syscall_arity("a [, b").has_value()) << "an open bracket";
}

TEST(SyscallCatalogue, EveryDescribedCallHasReadableArgumentsAndASummary) {
    for (const SyscallInfo& call : kSyscalls) {
        SCOPED_TRACE(std::string(call.name));
        // An empty argument text marks a call that is not described yet, so its result and summary
        // are not required.
        if (call.arguments.empty()) {
            continue;
        }
        EXPECT_TRUE(syscall_arity(call.arguments).has_value()) << call.arguments;
        EXPECT_FALSE(call.result.empty());
        EXPECT_FALSE(call.summary.empty());
    }
    // The loop would also pass if no call were described; this one has to be.
    EXPECT_EQ(syscall_info("string_left")->arguments, "text, n");
}

TEST(EventNames, EveryStemFindsItsEntry) {
    std::set<std::string_view> stems;
    std::set<uint32_t> hashes;
    for (const EventName& e : kEventNames) {
        SCOPED_TRACE(std::string(e.stem));
        EXPECT_TRUE(stems.insert(e.stem).second) << "duplicate stem";
        EXPECT_TRUE(hashes.insert(e.hash).second) << "duplicate hash";
        EXPECT_TRUE(is_snake_case(e.stem));
        // A stem is the part of the full name before an underscore, and the hash is taken over the
        // full name.
        EXPECT_EQ(e.name.substr(0, e.stem.size() + 1), std::string(e.stem) + "_");
        EXPECT_EQ(zlib_crc(e.name), e.hash);
        const EventName* found = find_event(e.stem);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->hash, e.hash);
        EXPECT_EQ(found->name, e.name);
    }
    // The loop only shows that name and hash agree. A fixed value also notices when both change
    // together.
    EXPECT_EQ(find_event("start")->hash, 0x38579896u);
    EXPECT_EQ(find_event("no_such_event"), nullptr);
}

} // namespace
} // namespace tovrel
