/*
 * Tests the script debugger from three sides: break point commands given straight to the Vm, the
 * byte layout and socket used to talk to the tool, and a whole session with the real tool. In the
 * session the tool runs as a child process that reads its commands from a file and writes its
 * transcript to another, while this process runs the script and attaches to it. The order matters
 * there: the tool must be listening before the Vm attaches, and the Vm must detach before the test
 * waits for the tool to exit. The finished transcript is compared as a whole.
 */
#include "general_fixture.h"
#include "vm/debugger_link.h"

#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX leaves it to the program to declare this; it passes the environment on to the spawned
// tool.
extern char** environ;

namespace tovrel::test {
namespace {

using namespace dbgwire;

// Stops are reported by the numbers in the line instructions, not by the position in this text. @x
// goes from 5 to 6 inside $sub, so printing it shows which side of that assignment the program has
// stopped on.
constexpr const char* kScript = R"(.readmarks 16
.function $main@GLOBAL
    line 1
    push 5
    set.pop @x
    line 2
    call $sub@GLOBAL 0
    line 3
    spush "字"
    sset.pop @s:str
    line 4
    ret
.function $sub@GLOBAL
    locals n:int
    line 10
    push 6
    set.pop @x
    push 42
    set.pop _n
    line 11
    ret
)";

class DebuggerTest : public GeneralCallsTest {
  protected:
    // Hands a command to the Vm without a socket. The answer is 0 when it was carried out and 1
    // when it was refused.
    int32_t command(uint32_t code, int32_t a = 0, int32_t b = 0) {
        return debugger_command(vm, {code, a, b, {}});
    }
};

TEST_F(DebuggerTest, BreakPointsAreUniqueAndAtMost64) {
    EXPECT_EQ(command(kAddBreak, 7, 1), 0);
    EXPECT_EQ(command(kAddBreak, 7, 1), 1) << "already there";
    EXPECT_EQ(vm.debug.debugger.breaks.size(), 1u);
    EXPECT_EQ(command(kRemoveBreak, 7, 1), 0);
    EXPECT_EQ(command(kRemoveBreak, 7, 1), 1) << "absent";
    for (int32_t line = 0; line < 64; ++line) {
        ASSERT_EQ(command(kAddBreak, 7, line), 0);
    }
    EXPECT_TRUE(platform.boxes().empty());
    EXPECT_EQ(command(kAddBreak, 7, 64), 1);
    ASSERT_EQ(platform.boxes().size(), 1u);
    EXPECT_EQ(platform.boxes()[0].kind, BoxKind::Error);
    EXPECT_EQ(platform.boxes()[0].text, "BreakPointが多すぎます。");
    EXPECT_EQ(vm.debug.debugger.breaks.size(), 64u);
    EXPECT_EQ(command(kClearBreaks), 0);
    EXPECT_TRUE(vm.debug.debugger.breaks.empty());
    // Steps need a stopped program.
    EXPECT_EQ(command(kStepOver), 1);
    EXPECT_EQ(command(kResumeStopped), 1);
}

TEST(DebuggerArgument, FoundAnywhereOnTheCommandLine) {
    // The path contains a space to show that everything after the colon is kept, and the flag
    // follows another argument so that its position cannot matter.
    char prog[] = "tovrel", game[] = "game", flag[] = "/DEBUG:/tmp/a b.sock";
    char* with[] = {prog, game, flag, nullptr};
    EXPECT_EQ(debugger_socket_argument(3, with), "/tmp/a b.sock");
    char* without[] = {prog, game, nullptr};
    EXPECT_EQ(debugger_socket_argument(2, without), "");
}

TEST_F(DebuggerTest, WireRecordsRoundTrip) {
    StopRecord stop{std::string(80, 'A'), 1234, 3};
    std::vector<uint8_t> bytes = encode_stop(stop);
    // The name field takes 64 bytes, which leaves 8 for the line and the thread.
    ASSERT_EQ(bytes.size(), 72u);
    EXPECT_EQ(bytes[63], 0) << "the name is cut to 63 bytes and a NUL";
    StopRecord back;
    ASSERT_TRUE(decode_stop(bytes, back));
    EXPECT_EQ(back.object, std::string(63, 'A'));
    EXPECT_EQ(back.line, 1234);
    EXPECT_EQ(back.thread, 3);
    ValueRecord v{0xDEADBEEF, 2, 1, -5};
    ValueRecord v2;
    ASSERT_TRUE(decode_value(encode_value(v), v2));
    EXPECT_EQ(encode_value(v).size(), 16u);
    EXPECT_EQ(v2.hash, v.hash);
    EXPECT_EQ(v2.kind, 2);
    EXPECT_EQ(v2.storage, 1);
    EXPECT_EQ(v2.payload, -5);
    // Three bytes are too few for a record, and decoding has to say so and not fill in a partial
    // one.
    EXPECT_FALSE(decode_stop({1, 2, 3}, back));
}

TEST(DebuggerSocket, OwnerOnlyAndNeverInPlaceOfAnotherFile) {
    TempDir dir;
    std::string path = (dir.path() / "dbg.sock").string();
    // With an empty mask the 0600 checked below can only come from listen_at itself, not from the
    // settings of whoever runs the tests. The old mask is put back at once because it belongs to
    // the whole process.
    mode_t old_mask = umask(0);
    int listener = dbgwire::listen_at(path);
    umask(old_mask);
    ASSERT_GE(listener, 0);
    struct stat st {};
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    int client = dbgwire::connect_to(path);
    ASSERT_GE(client, 0);
    // Does not block, because the finished connect has already put a connection in the listener's
    // queue.
    int server = accept(listener, nullptr, nullptr);
    ASSERT_GE(server, 0);
    EXPECT_TRUE(dbgwire::peer_is_this_user(server));
    close(server);
    close(client);
    close(listener);

    // The old socket file is replaced; a plain file is not.
    listener = dbgwire::listen_at(path);
    EXPECT_GE(listener, 0);
    close(listener);
    std::string plain = dir.write("notes.txt", "keep").string();
    EXPECT_EQ(dbgwire::listen_at(plain), -1);
    // errno tells the refusal to replace an existing file from other failures, and the content
    // check below shows the file was not emptied on the way.
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(read_file(plain), "keep");
}

// Gives an empty string when the file cannot be opened, so the loop that waits for the transcript
// can call this before there is anything to read.
std::string read_all(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(DebuggerTest, ToolDrivesAHeadlessRun) {
    load("dbg", kScript);
    // The second break has to be refused as a duplicate. The later commands use each way of moving
    // on: next stays in $main, step enters $sub and finish returns from it.
    std::filesystem::path commands = dir.write("commands.txt", "break dbg 3\n"
                                                               "break dbg 3\n"
                                                               "continue\n"
                                                               "next\n"
                                                               "step\n"
                                                               "print @x\n"
                                                               "print _0\n"
                                                               "finish\n"
                                                               "print @x\n"
                                                               "delete dbg 3\n"
                                                               "next\n"
                                                               "print @s\n"
                                                               "print @nothing\n"
                                                               "continue\n");
    std::filesystem::path transcript = dir.path() / "transcript.txt";
    std::string socket = (dir.path() / "dbg.sock").string();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptors 0 and 1 become the tool's input and output, so the session needs no terminal.
    posix_spawn_file_actions_addopen(&actions, 0, commands.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, transcript.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    std::string program = TOVREL_DBG;
    // posix_spawn takes non-const character pointers and finds the end of the list by the null
    // entry.
    char* args[] = {program.data(), socket.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, args, environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    // Bounds the wait below. If the tool never starts listening, the loop ends after ten seconds
    // and attaching fails the test.
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The tool says so once it listens; the socket file alone appears before that.
    while (read_all(transcript).find("listening at") == std::string::npos &&
           std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A debugger that never answers ends the test instead of hanging it.
    vm.debug.debugger.answer_timeout_ms = 10000;
    platform.queue_answer(BoxAnswer::No);
    ASSERT_TRUE(debugger_attach(vm, socket));
    run("$main@GLOBAL");
    // Has to come before waitpid, which has no time limit and would block for as long as the tool
    // stays in its session.
    debugger_detach(vm);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    std::string expected = "listening at " + socket + "\n" + "attached (process " +
                           std::to_string(getpid()) +
                           ")\n"
                           "(dbg) break dbg 3\n"
                           "breakpoint DBG.TVO(3)\n"
                           "(dbg) break dbg 3\n"
                           "breakpoint DBG.TVO(3) not added\n"
                           "(dbg) continue\n"
                           "stopped at DBG.TVO(1) thread 0\n"
                           "(dbg) next\n"
                           "stopped at DBG.TVO(2) thread 0\n"
                           "(dbg) step\n"
                           "stopped at DBG.TVO(10) thread 0\n"
                           "(dbg) print @x\n"
                           "@x = 5\n"
                           "(dbg) print _0\n"
                           "_0 = 0\n"
                           "(dbg) finish\n"
                           "stopped at DBG.TVO(3) thread 0\n"
                           "(dbg) print @x\n"
                           "@x = 6\n"
                           "(dbg) delete dbg 3\n"
                           "deleted DBG.TVO(3)\n"
                           "(dbg) next\n"
                           "stopped at DBG.TVO(4) thread 0\n"
                           "(dbg) print @s\n"
                           "@s = \"字\"\n"
                           "(dbg) print @nothing\n"
                           "@nothing: not found\n"
                           "(dbg) continue\n"
                           "program ended\n";
    EXPECT_EQ(read_all(transcript), expected);
    EXPECT_TRUE(platform.boxes().empty());
    EXPECT_TRUE(reports.empty());
}

} // namespace
} // namespace tovrel::test
