/*
 * Runs exitAfterOverlongPath in a death-test child and expects status 255, the low eight bits of
 * -1.
 */
#include <gtest/gtest.h>

#include "cli/batch_front_end.h"

namespace rz {
namespace {

TEST(PathLimitExit, EndsTheProgramWithMinusOne) {
    EXPECT_EXIT(exitAfterOverlongPath(), ::testing::ExitedWithCode(255), "");
}

}  // namespace
}  // namespace rz
