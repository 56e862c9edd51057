// The back office's lists in memory: the auction pass over 20,000 running
// listings (target: under 5 ms); a page query over them (target: 100 a
// second, so well under 10 ms each); 3,000 chat checks against 20,000
// chat bans (target: under 1 ms for the 3,000, a second's worth of lines).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "foundation/Clock.h"
#include "foundation/records/Paimai.h"
#include "foundation/records/UserItem.h"
#include "items/defs/Item.h"
#include "services/bans/NewBlackList.h"
#include "services/market/AuctionList.h"

namespace quarn {
namespace {

constexpr int kBackOfficeBenchLots = 20'000;
constexpr int kBackOfficeBenchBans = 20'000;

TPaimaiHooks BackOfficeBenchHooks(const TItem* def) {
  TPaimaiHooks h;
  h.rules = [] { return TPaimaiRules{}; };
  h.itemDef = [def](std::int32_t) { return def; };
  h.itemJson = [](const TUserItem& item, const std::string&) {
    return std::string(R"({"MakeIndex":")") + item.MakeIndexEx() + "\"}";
  };
  return h;
}

std::unique_ptr<TPaimaiList> BackOfficeBenchList(const TItem* def) {
  auto list = std::make_unique<TPaimaiList>(BackOfficeBenchHooks(def));
  const std::int64_t now = GetUnixTime();
  for (int i = 0; i < kBackOfficeBenchLots; ++i) {
    auto p = std::make_unique<TPaimai>();
    p->UserID = "seller" + std::to_string(i % 500);
    p->SellItemObj = std::make_unique<TUserItem>();
    p->SellItemObj->SetwIndex(1);
    p->SellItemObj->SetsMakeIndex("lot" + std::to_string(i));
    p->nCurrPrice = 100;
    p->nAddTime = static_cast<std::int32_t>(now);
    p->nExtendTime = static_cast<std::int32_t>(now + 3600);
    if (i % 3 == 0) p->joinList = {"bidder" + std::to_string(i % 100)};
    list->AdoptLoaded(std::move(p));
  }
  return list;
}

// The pass keeps its one-second spacing: the benchmark moves the tick.
struct TBackOfficeBenchClock final : TClockSource {
  Tick ms = 1'000'000;
  Tick MonotonicMs() override { return ms; }
  std::int64_t MonotonicNs() override { return static_cast<std::int64_t>(ms) * 1'000'000; }
  std::int64_t UnixMs() override { return 1'700'000'000'000LL; }
};

// One pass over 20,000 listings none of which ends.
void BM_AuctionPass20k(benchmark::State& state) {
  TBackOfficeBenchClock clock;
  SetClockSource(&clock);
  TItem def;
  def.nIdx = 1;
  auto list = BackOfficeBenchList(&def);
  for (auto _ : state) {
    clock.ms += kPaimaiPassMs;
    list->Run();
  }
  list.reset();
  SetClockSource(nullptr);
}
BENCHMARK(BM_AuctionPass20k)->Unit(benchmark::kMillisecond);

// A page query (page 2: the asker's bids) over 20,000 listings.
void BM_AuctionPageQuery20k(benchmark::State& state) {
  TItem def;
  def.nIdx = 1;
  auto list = BackOfficeBenchList(&def);
  const TPaimaiAsker asker{"bidder7", "b", ""};
  std::int32_t own = 0;
  for (auto _ : state) benchmark::DoNotOptimize(list->GetPageItem(static_cast<std::int32_t>(state.range(0)), asker, own));
}
BENCHMARK(BM_AuctionPageQuery20k)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

// 3,000 chat checks against 20,000 chat bans (one check per line said).
void BM_ChatBanCheck3000Against20k(benchmark::State& state) {
  TNewBlackList bans(TBanPosts{});
  for (int i = 0; i < kBackOfficeBenchBans; ++i) {
    TChatBlack c;
    c.sUserID = "user" + std::to_string(i);
    c.nTime = -1;
    bans.AddChatBan(c);
  }
  for (auto _ : state) {
    std::int32_t left = 0;
    for (int i = 0; i < 3000; ++i)
      benchmark::DoNotOptimize(bans.IsChatBlack(0, "user" + std::to_string((i * 7) % (2 * kBackOfficeBenchBans)), left));
  }
}
BENCHMARK(BM_ChatBanCheck3000Against20k)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quarn
