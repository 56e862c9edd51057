// Replays the text variable fuzz corpus (and any crash files added to it):
// unclosed and deeply nested tags, NUL bytes, invalid UTF-8, a 1 MB page
// and a 64 KB name never read past the text or throw.
#include <gtest/gtest.h>

#include "../../../fuzz/targets/TextVarTargets.h"
#include "support/CaptureLog.h"
#include "support/FuzzReplay.h"

namespace quarn {
namespace {

TEST(FuzzCorpus, TextVariableSeedsReplayCleanly) {
  test::CaptureLog log;  // the seeds' script-log lines stay out of the output
  EXPECT_GE(test::ReplayFuzzCorpus("text_vars", &fuzz::TextVarTarget), 7);
}

}  // namespace
}  // namespace quarn
