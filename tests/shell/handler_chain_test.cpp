/*
 * Tests how window messages reach their handlers: the chain of handler slots that a message runs
 * through, and the pump that turns posted messages and platform events into such runs. A handler
 * claims a message by its return value and sets the reply separately with set_handler_result; the
 * reply counts just when some handler claimed. Probes write each call to a shared log as name and
 * message number, and the tests compare that log. The chain holds the address of a probe, so a
 * registered probe must neither move nor end while messages still run.
 */
#include "platform/headless/headless_platform.h"
#include "shell/message_pump.h"
#include "shell/window_handler_chain.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tovrel::test {
namespace {

// A handler that records what it saw and claims (or not) with a result.
struct Probe {
    // Needed for the vector of probes in the first test, which is sized before its elements are
    // filled in.
    Probe() = default;
    Probe(std::string n, std::vector<std::string>* s, int c = 0, int64_t r = 0,
          WindowHandlerChain* ch = nullptr)
        : name(std::move(n)), seen(s), claim(c), result(r), chain(ch) {}

    std::string name;
    std::vector<std::string>* seen = nullptr;
    int claim = 0;
    int64_t result = 0;
    WindowHandlerChain* chain = nullptr;
    std::function<void(const WindowMessage&)> also;
};

// Logs before it runs also, so that messages sent from inside a handler appear after the one that
// caused them.
int probe_handler(void* context, const WindowMessage& m) {
    Probe& p = *static_cast<Probe*>(context);
    p.seen->push_back(p.name + ":" + std::to_string(m.message));
    // A result of 0 means the probe sets nothing, so it leaves a value set by an earlier handler
    // in place.
    if (p.chain && p.result != 0) {
        set_handler_result(*p.chain, p.result);
    }
    if (p.also) {
        p.also(m);
    }
    return p.claim;
}

// The function and the context together identify a handler: all probes share one function, yet
// each takes its own slot.
WindowHandler handler_of(Probe& p) {
    return {probe_handler, &p};
}

PlatformEvent event(EventKind kind, int32_t code = 0, int32_t x = 0, int32_t y = 0,
                    std::string text = {}) {
    PlatformEvent e;
    e.kind = kind;
    e.code = code;
    e.x = x;
    e.y = y;
    e.text = std::move(text);
    return e;
}

WindowMessage message(uint32_t code) {
    WindowMessage m;
    m.message = code;
    return m;
}

TEST(HandlerChain, FillsFromTheFrontWithoutDuplicatesAndShiftsOnRemoval) {
    WindowHandlerChain chain;
    std::vector<std::string> seen;
    // Created at full size because growing the vector later would move probes whose addresses are
    // registered. The one beyond the slot count is there to be refused.
    std::vector<Probe> probes(kWindowHandlerSlots + 1);
    for (size_t i = 0; i < probes.size(); ++i) {
        probes[i] = Probe{std::to_string(i), &seen};
    }
    EXPECT_EQ(register_window_handler(chain, handler_of(probes[0])), RegisterOutcome::Stored);
    EXPECT_EQ(register_window_handler(chain, handler_of(probes[0])), RegisterOutcome::Present);
    EXPECT_EQ(chain.count, 1u);
    for (size_t i = 1; i < kWindowHandlerSlots; ++i) {
        ASSERT_EQ(register_window_handler(chain, handler_of(probes[i])), RegisterOutcome::Stored);
    }
    EXPECT_EQ(register_window_handler(chain, handler_of(probes.back())), RegisterOutcome::Full);
    EXPECT_EQ(chain.count, kWindowHandlerSlots);

    // Returns 0 when the handler was found and removed, and 1 when it was not in the chain.
    EXPECT_EQ(unregister_window_handler(chain, handler_of(probes[1])), 0);
    EXPECT_EQ(unregister_window_handler(chain, handler_of(probes[1])), 1);
    EXPECT_EQ(chain.count, kWindowHandlerSlots - 1);
    EXPECT_EQ(chain.slots[1], handler_of(probes[2])) << "later slots move down";
    EXPECT_EQ(chain.slots[kWindowHandlerSlots - 1], WindowHandler{}) << "last slot cleared";
    // The handler refused above now fits, in the slot the removal freed at the end.
    EXPECT_EQ(register_window_handler(chain, handler_of(probes.back())), RegisterOutcome::Stored);
    EXPECT_EQ(chain.slots[kWindowHandlerSlots - 1], handler_of(probes.back()));
}

TEST(HandlerChain, EveryHandlerSeesTheMessageAndTheSetResultIsReturned) {
    WindowHandlerChain chain;
    std::vector<std::string> seen;
    // The claim and the value come from different handlers: a claims without setting a result,
    // while c sets 77 without claiming.
    Probe a{"a", &seen, 1, 0, &chain};
    Probe b{"b", &seen, 0, 0, &chain};
    Probe c{"c", &seen, 0, 77, &chain};
    for (Probe* p : {&a, &b, &c}) {
        register_window_handler(chain, handler_of(*p));
    }
    ClassProcedureResult r = run_window_handlers(chain, message(kMsgKeyDown));
    EXPECT_EQ(seen, (std::vector<std::string>{"a:256", "b:256", "c:256"}))
        << "all handlers, even after a claim";
    EXPECT_TRUE(r.claimed);
    EXPECT_EQ(r.value, 77);

    // c still sets 77 here, but with no claim left the caller gets 0.
    a.claim = 0;
    r = run_window_handlers(chain, message(kMsgKeyUp));
    EXPECT_FALSE(r.claimed);
    EXPECT_EQ(r.value, 0) << "an unclaimed message does not return the handlers' result";
}

TEST(HandlerChain, ANestedMessageKeepsTheOuterResult) {
    WindowHandlerChain chain;
    std::vector<std::string> seen;
    Probe inner{"inner", &seen, 1, 5, &chain};
    Probe outer{"outer", &seen, 1, 0, &chain};
    outer.also = [&](const WindowMessage& m) {
        // The nested message runs through this handler too; without the test for the close it
        // would send another one each time and never end.
        if (m.message == kMsgClose) {
            set_handler_result(chain, 42);
            run_window_handlers(chain, message(kMsgSetFocus));
        }
    };
    register_window_handler(chain, handler_of(outer));
    register_window_handler(chain, handler_of(inner));
    ClassProcedureResult r = run_window_handlers(chain, message(kMsgClose));
    // The inner handler ran for the close too and set 5 after the outer's 42.
    EXPECT_EQ(r.value, 5);
    // Now no handler sets a result in the nested run or after it, so the 42 set before has to come
    // through the nested run unchanged.
    inner.result = 0;
    r = run_window_handlers(chain, message(kMsgClose));
    EXPECT_EQ(r.value, 42) << "the nested message did not overwrite the outer one's result";
}

TEST(HandlerChain, AHandlerRemovedDuringAMessageStillSeesThatMessage) {
    WindowHandlerChain chain;
    std::vector<std::string> seen;
    Probe second{"second", &seen};
    Probe first{"first", &seen};
    first.also = [&](const WindowMessage&) {
        unregister_window_handler(chain, handler_of(second));
    };
    register_window_handler(chain, handler_of(first));
    register_window_handler(chain, handler_of(second));
    // The first run still reaches second although first has just removed it; the removal shows
    // from the next message on. In the second run the removal finds nothing and changes nothing.
    run_window_handlers(chain, message(kMsgKeyDown));
    run_window_handlers(chain, message(kMsgKeyDown));
    EXPECT_EQ(seen, (std::vector<std::string>{"first:256", "second:256", "first:256"}));
}

class PumpTest : public ::testing::Test {
  protected:
    PumpTest() {
        // Replaces the end of the process by a record of the code, so a quit can be tested without
        // ending the test program.
        pump.end_process = [this](int code) { quit_codes.push_back(code); };
        register_window_handler(pump.chain, handler_of(probe));
    }
    HeadlessPlatform platform{nullptr};
    MessagePump pump{platform};
    std::vector<std::string> seen;
    Probe probe{"h", &seen};
    std::vector<int> quit_codes;
};

TEST_F(PumpTest, DispatchesPostedMessagesThenEventsWhoseTimeHasCome) {
    platform.queue_event(0, event(EventKind::KeyDown, 13));
    platform.queue_event(0, event(EventKind::MouseDown, kMouseRight, 10, 20));
    platform.queue_event(50, event(EventKind::KeyUp, 13));
    // Posted after the events were queued, yet dispatched ahead of them: 40971 comes before 256
    // and 516.
    post_message(pump, kMsgDebuggerQuit);
    EXPECT_EQ(pump_messages(pump), 3);
    EXPECT_EQ(seen, (std::vector<std::string>{"h:40971", "h:256", "h:516"}));
    EXPECT_EQ(pump_messages(pump), 0) << "never waits for the later event";
    // Moves the platform's time on to 50, when the queued key release becomes due.
    platform.sleep_ms(50);
    EXPECT_EQ(pump_messages(pump), 1);
    EXPECT_TRUE(quit_codes.empty());
}

TEST_F(PumpTest, AQuitEndsTheProcessWithItsCodeBeforeAnythingAfterIt) {
    post_quit(pump, 3);
    post_message(pump, kMsgKeyDown);
    // The quit is neither counted nor shown to the handlers, and the key message posted after it
    // is not dispatched.
    EXPECT_EQ(pump_messages(pump), 0);
    EXPECT_EQ(quit_codes, std::vector<int>{3});
    EXPECT_TRUE(seen.empty());
}

TEST_F(PumpTest, AnUnclaimedCloseDestroysTheWindowAndQuitsWithZero) {
    platform.queue_event(0, event(EventKind::Close));
    pump_messages(pump);
    EXPECT_EQ(seen, (std::vector<std::string>{"h:16", "h:2"})) << "close, then destroy";
    EXPECT_EQ(quit_codes, std::vector<int>{0});
}

TEST_F(PumpTest, AClaimedCloseLeavesTheWindowOpen) {
    // The claim stops the default handling of the close, so neither the destroy message nor the
    // quit follows.
    probe.claim = 1;
    platform.queue_event(0, event(EventKind::Close));
    pump_messages(pump);
    EXPECT_EQ(seen, std::vector<std::string>{"h:16"});
    EXPECT_TRUE(quit_codes.empty());
}

TEST(WindowMessages, EventsBecomeTheirMessages) {
    // The coordinates share one value, x in the low 16 bits and y above them. x = -1 has to be cut
    // to 0xFFFF, or its sign bits would overwrite the 300 in the upper half.
    WindowMessage m = message_of_event(event(EventKind::MouseUp, kMouseMiddle, -1, 300));
    EXPECT_EQ(m.message, kMsgMButtonUp);
    EXPECT_EQ(m.lparam, 0xFFFF | (300 << 16));
    // The event counts wheel steps and the message carries them times kWheelDelta, with the sign
    // kept.
    m = message_of_event(event(EventKind::Wheel, -1));
    EXPECT_EQ(m.message, kMsgMouseWheel);
    EXPECT_EQ(m.wparam, -kWheelDelta);
    m = message_of_event(event(EventKind::TextInput, 0, 0, 0, "あ"));
    EXPECT_EQ(m.message, kMsgChar);
    EXPECT_EQ(m.event.text, "あ");
    // Just status 0 counts as compiled; a positive and a negative status both become the failure
    // message.
    for (auto [status, message] : {std::pair{0, kMsgCompiled}, std::pair{1, kMsgCompileFailed},
                                   std::pair{-1, kMsgCompileFailed}}) {
        EXPECT_EQ(message_of_event(event(EventKind::ProgramEnded, status)).message, message)
            << status;
    }
    EXPECT_EQ(message_of_event(event(EventKind::MouseLeave)).message, kMsgMouseLeave);
}

} // namespace
} // namespace tovrel::test
