// Item records on one thread from the entry point to the packet: the
// record built from the owner's and the NPC's values (about 200 bytes of
// item details), written as JSON with the long player details, turned to
// GBK and packed five to a packet (compressed: each batch is above 512
// bytes). Target: 50,000 entries a second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "links/gamelog/ClientLogger.h"
#include "links/gamelog/LogPacket.h"

namespace quarn {
namespace {

// The entry points without the worker thread's hand-over.
class GameLogBenchLogger final : public TClientLogger {
 public:
  GameLogBenchLogger() {
    SetEntrySink([](std::string&&) {});
    Start();
  }
  ~GameLogBenchLogger() override { Shutdown(); }
  std::unique_ptr<TLogRecord> last;

 protected:
  void PostRecord(std::unique_ptr<TLogRecord> rec) override { last = std::move(rec); }
};

void BM_ItemRecordsToPackets(benchmark::State& state) {
  GameLogBenchLogger log;
  TLogObj owner;
  owner.boLive = owner.boPlayer = owner.boOnMap = true;
  owner.sName = "勇敢的战士";
  owner.sUserID = "{A1B2C3D4-0000-4000-8000-000000000001}";
  owner.sAccount = "account001";
  owner.sIPaddr = "10.0.0.1";
  owner.sMapName = "3";
  owner.sMapDesc = "盟重土城";
  owner.sDevice = "phone";
  owner.sChannel = "store";
  owner.nLevel = 55;
  owner.nRoleAtt = 300;
  TLogObj npc;
  npc.boLive = npc.boNpc = true;
  npc.sName = "武器商";
  npc.sMemo = "购买屠龙刀，一次付清";
  npc.sFirstLabel = "@buy";
  // About 200 bytes of item details: reason and make index texts.
  const std::string reserve = "商店购买,屠龙刀(攻击5-35,准确+2,幸运+1),绑定,限时30天,来自盟重土城武器商,批次A-0001";
  const std::string makeIndex = "{F0E1D2C3-B4A5-4697-8899-AABBCCDDEEFF}";
  TLogJsonCtx ctx;
  ctx.nLogCustBury = 1;
  ctx.sLogAppid = "app-0001";
  ctx.sRegionServerName = "一区";
  ctx.nServerId = 1;
  ctx.boOnline = true;
  TLogPacker packer;
  std::vector<std::string> batch(kLogMergeCount);
  std::string packet;
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (std::string& e : batch) {
      log.ItemUse(3122, owner, 123456, 88, 1, 1, reserve, makeIndex, npc, "");
      e = LogEntryBytes(log.last->nIdent, LogRecordJson(*log.last, ctx));
    }
    packer.Pack(batch, packet);
    bytes += packet.size();
  }
  state.counters["entries/s"] = benchmark::Counter(static_cast<double>(state.iterations() * kLogMergeCount),
                                                   benchmark::Counter::kIsRate);
  state.counters["bytes/entry"] =
      static_cast<double>(bytes) / static_cast<double>(std::max<std::int64_t>(1, state.iterations() * 5));
}
BENCHMARK(BM_ItemRecordsToPackets);

}  // namespace
}  // namespace quarn
