// Replays the fuzz seed corpus (and any crash files added to it) through
// the fuzz targets' entry points, so every sanitizer build checks them.
#include <gtest/gtest.h>

#include "../../../fuzz/targets/WireTargets.h"
#include "support/FuzzReplay.h"

namespace quarn {
namespace {

using test::ReplayFuzzCorpus;

TEST(FuzzCorpus, SeedsReplayCleanly) {
  EXPECT_GT(ReplayFuzzCorpus("frame_splitter", &fuzz::FrameSplitterTarget), 0);
  EXPECT_GT(ReplayFuzzCorpus("sixbit_decode", &fuzz::SixBitDecodeTarget), 0);
  EXPECT_GT(ReplayFuzzCorpus("msgobj_reader", &fuzz::MsgObjReaderTarget), 0);
}

}  // namespace
}  // namespace quarn
