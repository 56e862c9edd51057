// Replays the back-office console request fuzz corpus (and any crash files
// added to it).
#include <gtest/gtest.h>

#include "../../../fuzz/targets/ConsoleTargets.h"
#include "support/FuzzReplay.h"

namespace quarn {
namespace {

TEST(ConsoleFuzzCorpus, RequestSeedsReplayCleanly) {
  EXPECT_GT(test::ReplayFuzzCorpus("console_request", &fuzz::ConsoleRequestTarget), 0);
}

}  // namespace
}  // namespace quarn
