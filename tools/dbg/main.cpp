// tovrel-dbg: a command-line debugger for tovrel over its local socket link.
// It listens at a socket path, optionally starts the game with "/DEBUG:PATH",
// and reads commands from standard input (docs/debugger.md).
#include "base/command_line.h"
#include "base/cp932.h"
#include "storage/name_hash.h"
#include "vm/debugger_wire.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

// POSIX leaves this declaration to the program; start_program passes it on so that the game
// inherits the debugger's environment.
extern char** environ;

using namespace tovrel;
using namespace tovrel::dbgwire;

namespace {

constexpr ProgramHelp kHelp = {
    "tovrel-dbg",
    "debugs a running game",
    "usage: tovrel-dbg [options] SOCKET [PROGRAM [ARGS...]]\n",
    "  Listens at the socket path SOCKET, starts PROGRAM with ARGS and \"/DEBUG:SOCKET\"\n"
    "  when given, and reads debugger commands from standard input:\n"
    "  break FILE LINE, delete [FILE LINE], continue, next, step, finish, pause,\n"
    "  print NAME, quit, help (docs/debugger.md).\n",
    {},
    "tovrel-dbg /tmp/game.sock tovrel --allow-tools game",
    "Options are read only before SOCKET: what follows belongs to PROGRAM. The exit\n"
    "status is 0 after a session, 1 when nothing attached, 2 for wrong arguments.\n",
    true,
};
constexpr int kAcceptTimeoutMs = 30000;

// Attaching and Stopped both accept commands, but they are kept apart because continue sends
// kResume in the first and kResumeStopped in the second.
enum class Phase { Attaching, Running, Stopped, Ended };

// State of the one connection. The phase is the debugger's own view of the program, worked out
// from the messages it has read, so it changes only when receive, take_event or run handles
// something.
struct Session {
    int fd = -1;
    Phase phase = Phase::Attaching;
    bool echo = false;    // commands read from a file are echoed into the transcript
    std::string function; // of the stop that follows, when the runtime knows it
};

// Flushes each line because the next step is often a blocking read; a transcript sent to a pipe or
// file would otherwise lag behind the session.
void say(const std::string& text) {
    std::cout << text << '\n' << std::flush;
}

std::string upper(std::string s) {
    for (char& c : s) {
        // The cast matters: bytes of Shift-JIS text above 0x7F are negative where char is signed,
        // and toupper is undefined for those.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return s;
}

// The script object's name as the runtime normalises it: base name, ".TVO".
std::string object_name(const std::string& file) {
    std::string base = file;
    // Splitting happens before the conversion to Shift-JIS, where the byte of a backslash can also
    // be the second half of a character. With "scripts/title.txt" this leaves "title.txt".
    if (size_t slash = base.find_last_of("/\\:"); slash != std::string::npos) {
        base = base.substr(slash + 1);
    }
    // Only the last extension goes: "title.txt" ends as "TITLE.TVO" and "a.b.txt" as "A.B.TVO".
    if (size_t dot = base.rfind('.'); dot != std::string::npos) {
        base = base.substr(0, dot);
    }
    return upper(to_cp932_or_raw(base)) + ".TVO";
}

// Gives a name the scope suffix it needs before hashing. The search for '@' starts at index 1
// because a leading '@' is part of the variable's own name: "@score" becomes "@score@GLOBAL",
// while "@score@MAIN" stays as it is.
std::string qualified_variable(const std::string& name) {
    std::string q = to_cp932_or_raw(name);
    if (q.size() < 2 || q.find('@', 1) == std::string::npos) {
        q += "@GLOBAL";
    }
    return q;
}

// Handles what the runtime sends on its own; true for a stop or the end.
bool take_event(Session& s, const Message& m) {
    // The function name comes in a record of its own ahead of the stop, so it is kept in the
    // session until the stop record uses it.
    if (m.code == kCopyData && m.a == kFunctionRecord) {
        s.function.assign(m.data.begin(), m.data.end());
        return false;
    }
    if (m.code == kCopyData && m.a == kStopRecord) {
        StopRecord r;
        // A stop record that does not decode changes nothing and counts as no event, so
        // wait_for_stop goes on reading.
        if (decode_stop(m.data, r)) {
            std::string in = s.function.empty() ? "" : " in " + to_utf8_or_raw(s.function);
            // Cleared once used; otherwise a later stop without a function record would be
            // reported under the old name.
            s.function.clear();
            say("stopped at " + to_utf8_or_raw(r.object) + "(" + std::to_string(r.line) + ")" + in +
                " thread " + std::to_string(r.thread));
            s.phase = Phase::Stopped;
            return true;
        }
    }
    if (m.code == kExit) {
        say("program ended");
        s.phase = Phase::Ended;
        return true;
    }
    return false;
}

// Reads one message. Any failed read, a closed socket included, ends the session, and the end is
// announced here only if a kExit message has not already done so.
bool receive(Session& s, Message& m) {
    if (read_message(s.fd, m) != ReadStatus::Ok) {
        if (s.phase != Phase::Ended) {
            say("program ended");
        }
        s.phase = Phase::Ended;
        return false;
    }
    return true;
}

// Sends a command and gives its result; records that arrive first go to records.
bool command(Session& s, uint32_t code, int32_t a, int32_t b, int32_t& result,
             std::vector<Message>* records = nullptr) {
    // A failed write is reported like an ended session but leaves the phase alone; the next
    // failing read is what sets Ended.
    if (s.phase == Phase::Ended || !write_message(s.fd, {code, a, b, {}})) {
        say("not attached");
        return false;
    }
    Message m;
    // Replies are matched by order alone: the first kReply read is taken as the answer. A command
    // must therefore have its reply read before another one is sent.
    while (receive(s, m)) {
        if (m.code == kReply) {
            result = m.a;
            return true;
        }
        // Stop and function records are never handed to the caller, even when it collects records,
        // because the session state depends on them. Without a records list, other data goes to
        // take_event, which ignores it.
        if (m.code == kCopyData && m.a != kStopRecord && m.a != kFunctionRecord && records) {
            records->push_back(m);
        } else {
            take_event(s, m);
        }
    }
    // Reached only when reading failed; receive has already told the user and set the phase to
    // Ended.
    return false;
}

// Blocks until a stop or the end changes the phase, so the prompt comes back only when the program
// can be inspected or is gone.
void wait_for_stop(Session& s) {
    Message m;
    while (s.phase == Phase::Running && receive(s, m)) {
        take_event(s, m);
    }
}

// Sends one of the resuming commands and then waits for the next stop. A nonzero result means the
// runtime declined, which is reported as not being stopped.
void run(Session& s, uint32_t code) {
    int32_t result = 0;
    // The phase is tested again after the reply because a kExit may have been handled while
    // waiting for it, and Ended must not be overwritten with Running.
    if (command(s, code, 0, 0, result) && result == 0 && s.phase != Phase::Ended) {
        s.phase = Phase::Running;
        wait_for_stop(s);
    } else if (s.phase != Phase::Ended) {
        say("the program is not stopped");
    }
}

// Turns a value record into the text shown to the user. The text argument counts only for kind 2,
// whose payload is not the string itself; arrays show just their type.
std::string describe(const ValueRecord& v, const std::string& text) {
    switch (v.kind) {
    case 0:
        return std::to_string(v.payload);
    case 1: {
        float f;
        // The payload holds the float's bits, so they are copied rather than converted: a payload
        // of 1065353216 (0x3F800000) prints as 1.
        std::memcpy(&f, &v.payload, sizeof f);
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(f));
        return buffer;
    }
    case 2:
        return "\"" + to_utf8_or_raw(text) + "\"";
    case 3:
        return "[INT_ARRAY]";
    case 4:
        return "[FIXED_ARRAY]";
    default:
        return "[STRING_ARRAY]";
    }
}

void print(Session& s, const std::string& name) {
    // An underscore followed by a digit or a minus sign is a local's number: "_0" sends 0 and
    // "_-1" sends -1. Anything else, such as "_foo", is looked up as a variable by the hash of its
    // qualified name.
    bool local = name.size() > 1 && name[0] == '_' &&
                 (std::isdigit(static_cast<unsigned char>(name[1])) || name[1] == '-');
    int32_t result = 0;
    std::vector<Message> records;
    bool ok =
        local ? command(s, kSendLocal, std::atoi(name.c_str() + 1), 0, result, &records)
              : command(s, kSendVariable, static_cast<int32_t>(name_hash(qualified_variable(name))),
                        0, result, &records);
    if (!ok) {
        return;
    }
    ValueRecord v;
    // All three ways of having no usable value give one message. When several records came before
    // the reply, the last one is used.
    if (result != 0 || records.empty() || !decode_value(records.back().data, v)) {
        say(name + ": not found");
        return;
    }
    std::string text;
    // A string takes a second exchange: the first record's payload is sent back with kSendString
    // to fetch the bytes. If that brings nothing, the value prints as empty quotes.
    if (v.kind == 2) {
        std::vector<Message> strings;
        if (command(s, kSendString, v.payload, 0, result, &strings) && result == 0 &&
            !strings.empty()) {
            text.assign(strings.back().data.begin(), strings.back().data.end());
        }
    }
    say(name + " = " + describe(v, text));
}

// Adds or removes one break point, depending on code. Only the hash of the object name is sent, so
// "a/title.txt 12" and "b/title.txt 12" mean the same line of TITLE.TVO.
void breakpoint(Session& s, uint32_t code, const std::string& file, int32_t line) {
    std::string object = object_name(file);
    int32_t result = 0;
    if (!command(s, code, static_cast<int32_t>(name_hash(object)), line, result)) {
        return;
    }
    std::string where = to_utf8_or_raw(object) + "(" + std::to_string(line) + ")";
    if (code == kAddBreak) {
        say(result == 0 ? "breakpoint " + where : "breakpoint " + where + " not added");
    } else {
        say(result == 0 ? "deleted " + where : "no breakpoint " + where);
    }
}

constexpr const char* kCommands = "commands:\n"
                                  "  break FILE LINE     stop at a line of a script\n"
                                  "  delete [FILE LINE]  remove one break point, or all\n"
                                  "  continue            run (from attaching or a stop)\n"
                                  "  next | step | finish  step over, into, out\n"
                                  "  pause               stop at the next line\n"
                                  "  print NAME          a variable (@g, #e, %t) or a local (_0)\n"
                                  "  quit                end the program";

// False when the session is over.
bool execute(Session& s, const std::string& line) {
    std::istringstream words(line);
    std::string verb;
    // Blank lines are skipped before the echo, so they leave no trace in the transcript.
    if (!(words >> verb)) {
        return true;
    }
    if (s.echo) {
        say("(dbg) " + line);
    }
    std::string file;
    int32_t number = 0;
    int32_t result = 0;
    if (verb == "break" || verb == "b") {
        // Extraction fails when the line number is missing, is not a number or does not fit 32
        // bits; a file name with spaces is split and fails as well.
        if (words >> file >> number) {
            breakpoint(s, kAddBreak, file, number);
        } else {
            say("usage: break FILE LINE");
        }
    } else if (verb == "delete" || verb == "d") {
        if (words >> file >> number) {
            breakpoint(s, kRemoveBreak, file, number);
        } else if (command(s, kClearBreaks, 0, 0, result)) {
            say("all breakpoints deleted");
        }
    } else if (verb == "continue" || verb == "c") {
        run(s, s.phase == Phase::Attaching ? kResume : kResumeStopped);
    } else if (verb == "next" || verb == "n") {
        run(s, kStepOver);
    } else if (verb == "step" || verb == "s") {
        run(s, kStepInto);
    } else if (verb == "finish" || verb == "out") {
        run(s, kStepOut);
    } else if (verb == "pause") {
        command(s, kPause, 0, 0, result);
    } else if (verb == "print" || verb == "p") {
        std::string name;
        if (words >> name) {
            print(s, name);
        } else {
            say("usage: print NAME");
        }
    } else if (verb == "quit" || verb == "q") {
        // After kQuit the socket is read until it closes, so events still under way are shown and
        // receive marks the end. A session that has already ended has nothing to wait for.
        if (s.phase != Phase::Ended) {
            write_message(s.fd, {kQuit, 0, 0, {}});
            Message m;
            while (receive(s, m)) {
                take_event(s, m);
            }
        }
        return false;
    } else if (verb == "help") {
        say(kCommands);
    } else {
        say("unknown command: " + verb + " (try help)");
    }
    // Any command can find the program gone while waiting for its reply, so the phase decides
    // whether reading goes on.
    return s.phase != Phase::Ended;
}

// Takes args by value because it appends to them and needs writable strings for the argument
// array.
bool start_program(std::vector<std::string> args, const std::string& socket_path) {
    args.push_back("/DEBUG:" + socket_path);
    std::vector<char*> raw;
    // The pointers refer into args, which must not grow or change from here until the spawn call;
    // the null pointer ends the array as the call requires.
    for (std::string& a : args) {
        raw.push_back(a.data());
    }
    raw.push_back(nullptr);
    pid_t pid;
    // Looks the program up in PATH when its name has no slash. Success means only that the process
    // was created; whether it attaches is found out by accept_runtime.
    return posix_spawnp(&pid, raw[0], nullptr, nullptr, raw.data(), environ) == 0;
}

// Only a process of this user may attach: another user's is turned away.
int accept_runtime(int listener) {
    pollfd p{listener, POLLIN, 0};
    // Bounds the wait to 30 seconds, so a program that never connects cannot hang the debugger. A
    // timeout (0) and an error (-1) are treated alike.
    if (poll(&p, 1, kAcceptTimeoutMs) <= 0) {
        return -1;
    }
    int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0 && !peer_is_this_user(fd)) {
        std::fprintf(stderr, "tovrel-dbg: refused a connection from another user\n");
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

int main(int argc, char** argv) {
    ParsedCommandLine parsed = parse_command_line(kHelp, argc, argv);
    if (parsed.outcome != ParseOutcome::Run) {
        return finish_without_running(kHelp, parsed);
    }
    const std::vector<std::string>& words = parsed.line.operands;
    if (words.empty()) {
        return usage_error(kHelp, "a socket path is needed");
    }
    // A mistyped option must not become a socket file of that name.
    if (words[0].starts_with("-")) {
        return usage_error(kHelp, "the socket path " + words[0] + " looks like an option");
    }
    std::string socket_path = words[0];
    // The socket must be listening before the program starts, since the program may connect at
    // once.
    int listener = listen_at(socket_path);
    if (listener < 0) {
        std::fprintf(stderr, "tovrel-dbg: cannot listen at %s: %s\n", socket_path.c_str(),
                     errno == EEXIST ? "a file that is not a socket is there"
                                     : std::strerror(errno));
        return 1;
    }
    say("listening at " + socket_path);
    if (words.size() > 1 && !start_program({words.begin() + 1, words.end()}, socket_path)) {
        std::fprintf(stderr, "tovrel-dbg: cannot start %s\n", words[1].c_str());
        return 1;
    }
    Session s;
    // Input that is not a terminal gets no prompt; execute prints each command after "(dbg) "
    // instead, so a scripted transcript reads like a typed session.
    s.echo = !isatty(STDIN_FILENO);
    s.fd = accept_runtime(listener);
    // One connection is all a session uses, so the listener and its path go as soon as accepting
    // is over, whether or not it succeeded.
    close(listener);
    unlink(socket_path.c_str());
    if (s.fd < 0) {
        std::fprintf(stderr, "tovrel-dbg: nothing attached\n");
        return 1;
    }
    Message m;
    // Commands wait until the runtime reports kReady; other messages before it, apart from kHello,
    // are dropped. If the link closes first, the phase is Ended and the command loop is never
    // entered.
    while (receive(s, m) && m.code != kReady) {
        if (m.code == kHello) {
            say("attached (process " + std::to_string(m.a) + ")");
        }
    }
    std::string line;
    while (s.phase != Phase::Ended) {
        if (!s.echo) {
            std::cout << "(dbg) " << std::flush;
        }
        // End of input leaves the loop without sending kQuit; only the socket is closed.
        if (!std::getline(std::cin, line)) {
            break;
        }
        if (!execute(s, line)) {
            break;
        }
    }
    close(s.fd);
    return 0;
}
