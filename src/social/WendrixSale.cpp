#include "social/WendrixSale.h"

#include <mutex>

#include "config/ConfigStore.h"
#include "database/worker/DbCharRequests.h"
#include "foundation/Log.h"
#include "foundation/records/ItemViews.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/bag/Bagt.h"
#include "items/defs/Item.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"
#include "player/items/PlayItemUtil.h"

namespace quarn {

namespace {

constexpr char kWendrixForbidMsg[] = " 此物品禁止上架交易行!";
constexpr std::int32_t kPropNoTrade = 9;
constexpr std::int32_t kBoundBit = 256;
constexpr std::int32_t kSellableFromValue = 15;  // added value: Unix time from which it may be sold

std::mutex g_PreOrderMu;
std::function<bool(std::unique_ptr<TPreOrderMsg>)> g_PreOrderPost;

bool OpPreOrder(TPlayObject& p, TProcessMessage& m) {
  ClientPreOrder(p, ClientBodyText(m.sMsg));
  return false;
}
bool OpCheckWendrix(TPlayObject& p, TProcessMessage& m) {
  ClientCheckWendrixSellItem(p, BodyMakeIndex(ClientBodyText(m.sMsg)));
  return false;
}

}  // namespace

void SetPreOrderPost(std::function<bool(std::unique_ptr<TPreOrderMsg>)> post) {
  std::lock_guard<std::mutex> g(g_PreOrderMu);
  g_PreOrderPost = std::move(post);
}

void ClientPreOrder(TPlayObject& p, const std::string& sText) {
  const TGameConfig* cfg = g_DataConfig.Get();
  if (cfg && cfg->nKuafuServer == 1) return;
  std::function<bool(std::unique_ptr<TPreOrderMsg>)> post;
  {
    std::lock_guard<std::mutex> g(g_PreOrderMu);
    post = g_PreOrderPost;
  }
  auto r = std::make_unique<TPreOrderMsg>();
  r->sUserID = p.m_sUserID;
  r->sAccount = p.m_sAccount;
  r->sChrName = p.m_sCharName;
  r->sMsg = sText;
  if (!post || !post(std::move(r))) OutErrorLog("pre-order of " + p.m_sCharName + " dropped: no game database");
}

void ClientCheckWendrixSellItem(TPlayObject& p, const std::string& sMakeIndex) {
  const Tick now = GetTickCount64();
  if (now < p.m_dwAddWendrixSellItemTick) return;
  p.m_dwAddWendrixSellItemTick = now + kWendrixCheckMs;
  const TUserItem* item = sMakeIndex.empty() ? nullptr : p.Bagt().GetItems(sMakeIndex);
  if (!item) {
    p.SendDefMessage(SM_CHECKWENDRIXSELLITEM, -1, 0, 0, 0, {});
    return;
  }
  const TItem* std = StdItemOf(item->GetwIndex());
  if (!std) return;
  if (std->IsContainProp(kPropNoTrade) || (item->GetAddValue(1) & kBoundBit) != 0) {
    p.SysMsg(std->Name + kWendrixForbidMsg, c_Red, t_Hint);
    return;
  }
  if (item->GetAddValue(kSellableFromValue) > GetUnixTime()) return;
  p.m_qfTempBoolean = true;
  p.FuncNpcCall("@CanWendrixSellItem", std::vector<std::string>{std::to_string(std->nIdx), sMakeIndex});
  p.SendDefMessage(SM_CHECKWENDRIXSELLITEM, p.m_qfTempBoolean ? 1 : -3, 0, 0, 0, {});
}

std::string CheckWendrixSellItem(TPlayObject& p, const std::string& sMakeIndex) {
  const TUserItem* item = sMakeIndex.empty() ? nullptr : p.Bagt().GetItems(sMakeIndex);
  if (!item) return {};
  const std::string text = UserItemToClientEx(*item, p.m_sUserID);
  std::unique_ptr<TUserItem> taken = p.Bagt().DelItem1(sMakeIndex, "11唯一ID删除");
  if (!taken) return {};
  const TItem* std = StdItemOf(taken->GetwIndex());
  if (std && std->btRecordLog == 1) {
    const std::int64_t n = taken->GetnOverLap() > 0 ? taken->GetnOverLap() : 1;
    ItemLog(p, LOG_Npc_HuiShou, *taken, taken->GetMakeIndex(), n, 0, "交易行上架");
  }
  return text;
}

void InstallWendrixSaleRows() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterPlayOperate(CM_PREORDER, "CM_PREORDER", &OpPreOrder);
    RegisterPlayOperate(CM_CHECKWENDRIXSELLITEM, "CM_CHECKWENDRIXSELLITEM", &OpCheckWendrix);
  });
}

}  // namespace quarn
