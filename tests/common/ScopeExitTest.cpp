// The scope-exit action: runs on every path, and the first error is the one the caller sees.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "common/ScopeExit.h"

namespace pb {
namespace {

std::string Outcome(bool bodyFails, bool actionFails, int& runs) {
    try {
        const TScopeExit exit([&] {
            ++runs;
            if (actionFails)
                throw std::runtime_error("action");
        });
        if (bodyFails)
            throw std::runtime_error("body");
    } catch (const std::exception& e) {
        return e.what();
    }
    return "none";
}

TEST(ScopeExit, RunsOnEveryPathAndTheFirstErrorWins) {
    struct Case {
        bool bodyFails, actionFails;
        const char* seen;
    } cases[] = {
        {false, false, "none"},
        {true, false, "body"},
        {false, true, "action"},
        {true, true, "body"},  // the action's error is dropped while the body's is on its way
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.seen) + (c.actionFails ? " action fails" : ""));
        int runs = 0;
        EXPECT_EQ(Outcome(c.bodyFails, c.actionFails, runs), c.seen);
        EXPECT_EQ(runs, 1);
    }
}

}  // namespace
}  // namespace pb
