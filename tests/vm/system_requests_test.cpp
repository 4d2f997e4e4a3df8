/*
 * Checks the single pending slot for system requests, filled by a post and emptied by a take.
 * While locked, save and next choice are dropped but full screen and close get through. A post
 * equal to the running request is dropped too; a different one is kept and marks the running one
 * as interrupted.
 */
#include "vm/system_requests.h"

#include <gtest/gtest.h>

namespace tovrel {
namespace {

TEST(SystemRequests, PostsAreKeptUnlessLockedOrAlreadyRunning) {
    struct Case {
        int32_t in_progress;
        bool locked;
        int32_t code;
        int32_t pending_after;
        bool interrupted;
    };
    const Case cases[] = {
        {0, false, kRequestSave, kRequestSave, false},
        {0, true, kRequestSave, 0, false},
        {0, true, kRequestFullScreen, kRequestFullScreen, false},
        {0, true, kRequestClose, kRequestClose, false},
        {0, true, kRequestNextChoice, 0, false},
        {kRequestLoad, false, kRequestLoad, 0, false},
        {kRequestLoad, false, kRequestQuickSave, kRequestQuickSave, true},
    };
    for (const Case& c : cases) {
        SystemRequests r;
        r.in_progress = c.in_progress;
        post_system_request(r, c.code, c.locked);
        EXPECT_EQ(r.pending, c.pending_after) << c.code;
        EXPECT_EQ(r.interrupted, c.interrupted) << c.code;
    }
}

TEST(SystemRequests, TakingClearsThePendingCodeAndWaitsForTheRunningOne) {
    SystemRequests r;
    post_system_request(r, kRequestQuickLoad, false);
    r.in_progress = kRequestSave;
    // A take during a running request gives 0 but leaves the pending code, so the take after it
    // still finds the quick load.
    EXPECT_EQ(take_system_request(r), 0);
    r.in_progress = 0;
    EXPECT_EQ(take_system_request(r), kRequestQuickLoad);
    EXPECT_EQ(r.just_handled, kRequestQuickLoad);
    EXPECT_EQ(take_system_request(r), 0);
}

} // namespace
} // namespace tovrel
