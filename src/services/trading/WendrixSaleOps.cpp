#include "services/trading/WendrixSaleOps.h"

#include <utility>

#include "foundation/records/SharedRecords.h"
#include "foundation/wire/HUtil32.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "services/trading/WendrixSaleOpsImpl.h"
#include "services/trading/WendrixSellDbThread.h"
#include "world/thread/WorldMsgRecords.h"

namespace quarn {

std::shared_ptr<TWendrixSaleOps> InstallWendrixSaleOps(TWendrixSellDbThread& w, TWendrixSaleHooks hooks) {
  auto ops = std::make_shared<TWendrixSaleOps>(w, std::move(hooks));
  using M = TThreadWendrixMsg;
  auto rec = [&w, ops](std::int32_t ident, void (*fn)(TWendrixSaleOps&, const M&)) {
    w.Register(static_cast<std::uint32_t>(ident), [ops, fn](TWendrixSellDbThread&, const M& m) { fn(*ops, m); });
  };
  rec(TM_WENDRIX_LOCKHUM, [](TWendrixSaleOps& o, const M& m) {
    o.LockHum(m.sParam, m.sParam2, m.sParam3, m.nParam == 1, m.bAddSellList || m.nParam1 == 1, m.sParam6, m.nParam4);
  });
  rec(TM_WENDRIX_CHANGEHUM, [](TWendrixSaleOps& o, const M& m) {
    o.ChangHum(m.sParam, m.sParam2, m.sParam1, m.sParam3, m.sParam4, m.sParam5, m.nParam, m.sParam6, m.nParam4,
               m.sParam7);
  });
  rec(TM_WENDRIX_CHECKSELLSATE, [](TWendrixSaleOps& o, const M& m) {
    o.CheckOrderForHT(m.sParam, m.sParam1, m.sParam7, m.sParam3, m.sParam4, m.sParam5, m.sParam6, m.sParam2, m.nParam,
                      m.nParam1);
  });
  rec(TM_WENDRIX_GETUSERPASSWORD,
      [](TWendrixSaleOps& o, const M& m) { o.GetUserPassWordForHT(m.sParam, m.sParam6, m.sParam7); });
  rec(TM_WENDRIX_SELLWENDRIXITEMS, [](TWendrixSaleOps& o, const M& m) { o.SellItems(m); });
  w.RegisterNotRun(static_cast<std::uint32_t>(TM_WENDRIX_SELLWENDRIXITEMS),
                   [ops](TWendrixSellDbThread&, const M& m) { ops->GiveItemBack(m, "its request is not carried out"); });
  rec(TM_WENDRIX_CHECKWENDRIXITEMS, [](TWendrixSaleOps& o, const M& m) { o.CheckItems(m); });
  rec(TM_WENDRIX_LOADQUESTID, [](TWendrixSaleOps& o, const M&) { o.LoadWendrixSellItems(); });

  auto player = [&w, ops](std::int32_t ident, void (*fn)(TWendrixSaleOps&, std::uint64_t, const TThreadMsg&)) {
    w.RegisterPlayer(static_cast<std::uint32_t>(ident),
                     [ops, fn](TWendrixSellDbThread&, std::uint64_t lParam, const TThreadMsg& m) {
                       fn(*ops, lParam ? lParam : static_cast<std::uint64_t>(m.nPlayer), m);
                     });
  };
  player(TM_CHECKCANVISIT,
         [](TWendrixSaleOps& o, std::uint64_t p, const TThreadMsg& m) { o.CheckCanVisit(p, m.sParam); });
  player(TM_QUERYUSERAllInfo,
         [](TWendrixSaleOps& o, std::uint64_t p, const TThreadMsg& m) { o.QueryOffLineUserAllInfo(p, m.sParam); });
  player(TM_WENDRIX_QUERYWENDRIXITEMS, [](TWendrixSaleOps& o, std::uint64_t p, const TThreadMsg& m) {
    o.QuerySellItemInfo(p, Str_ToInt(m.sParam, 0), m.nParam);
  });
  return ops;
}

}  // namespace quarn
