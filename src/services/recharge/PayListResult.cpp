#include "services/recharge/PayListResult.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <vector>

#include "foundation/Log.h"
#include "foundation/records/SharedRecords.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "services/recharge/ChargeThread.h"

namespace quarn {

namespace {
constexpr std::int32_t kPayActivityId = 4;  // the game-log activity of a recharge grant

std::int32_t PayResultCut32(std::int64_t v) { return static_cast<std::int32_t>(v); }

// Claimed orders of the list that were not granted go back to be offered
// again (the worker does the writing); an order of the whole account goes
// back to the account, not to the role that claimed it. A claim from
// before whose record has not answered here stays claimed for its role.
void GiveBackRest(TChargeThread& charge, IPayPlayer& player, std::int32_t nType, const std::vector<std::int64_t>& ids,
                  const TChargeThread::TSettled& s) {
  for (std::int64_t id : ids) {
    auto* m = new TThreadMsg;
    m->nPlayer = id;
    m->nParam = s.unanswered.count(id) != 0 ? kGiveBackToRole : s.accountWide.count(id) != 0 ? 1 : 0;
    m->sParam = player.UserID();
    charge.PostMsg(kChargeGiveBackOrder, static_cast<std::uint64_t>(nType), m);
  }
}
struct TPayMark {
  std::int64_t nOrderId = 0;
  std::int64_t nFlag = 0;
};

// The save of the record that notes the grants first, then, once the
// database server has stored it, one drawn mark per order: a crash or a
// failed save before that leaves the orders claimed, not drawn, and the
// stored record decides when they are offered again (never lost, never
// granted twice). Orders only marked (granted before) go the same way: the
// note may be in this session's record only. The order id goes whole in
// the 64-bit field (the level fits the 32-bit one): a cut id would mark
// another order drawn.
void PostMarks(IPayPlayer& player, std::int32_t nType, const std::vector<TPayMark>& marks) {
  if (marks.empty()) return;
  player.SaveNow([nType, marks, level = player.Level(), user = player.UserID()](TChargeThread& charge) {
    for (const TPayMark& k : marks) {
      auto* m = new TThreadMsg;
      m->nPlayer = k.nOrderId;
      m->nParam = level;
      m->sParam = user;
      charge.PostMsg(nType == 1 ? TM_DIYPAYUPDATE_ID : TM_PAYUPDATE_ID, static_cast<std::uint64_t>(k.nFlag), m);
    }
  });
}
}  // namespace

int OnPayListResult(IPayPlayer& player, const std::string& sMessage, std::int32_t nType, std::uint64_t nTicket,
                    TChargeThread& charge, TPayList& payList) {
  const std::string sName = player.CharName();
  OutDataLog(StrFormat("OnPayListResult，%s sMessage：%s", sName.c_str(), sMessage.c_str()));
  const nlohmann::json arr = nlohmann::json::parse(sMessage, nullptr, false);
  if (!player.Alive()) {
    charge.PostMsg(kChargeDropTicket, nTicket, nullptr);  // its claims go back: offered again later
    return 0;
  }
  TChargeThread::TSettled settled;
  if (!charge.SettleTicket(nTicket, settled)) {
    OutDataLog(StrFormat("OnPayListResult，%s: the list was given back before it arrived; nothing granted",
                         sName.c_str()));
    return 0;
  }
  std::vector<std::int64_t> claimed = settled.ids;
  if (!arr.is_array()) {
    OutErrorLog(StrFormat("Erro------>OnPayListResult，%s: the list is no JSON array", sName.c_str()));
    GiveBackRest(charge, player, nType, claimed, settled);
    return 0;
  }
  OutDataLog(StrFormat("OnPayListResult，%s Json：%s", sName.c_str(), sMessage.c_str()));
  int applied = 0;
  std::int64_t productId = 0, gold = 0, extId = 0;
  // The drawn marks wait until the record that notes the grants has been
  // stored: an order marked drawn is never offered again, so its credit
  // must not live in memory only.
  std::vector<TPayMark> marks;
  try {
    for (const nlohmann::json& row : arr) {
      if (!row.is_array()) continue;
      productId = gold = extId = 0;
      const std::int64_t id = row.at(0).get<std::int64_t>();
      // Only an order this list claimed is granted, and each once.
      auto it = std::find(claimed.begin(), claimed.end(), id);
      if (it == claimed.end()) continue;
      // Read whole before anything is taken: a bad row leaves the order
      // among the claims that go back.
      productId = row.at(1).get<std::int64_t>();
      gold = row.at(2).get<std::int64_t>();
      const std::int64_t created = row.at(3).get<std::int64_t>();
      extId = row.at(4).get<std::int64_t>();
      const std::int64_t flag = row.at(5).get<std::int64_t>();
      const std::string orderNo = row.size() > 6 && row[6].is_string() ? row[6].get<std::string>() : std::string();
      // A claim from before may still wait for its mark from an earlier
      // grant (the record decides below); a new claim being settled
      // already is not granted again.
      if (!payList.Add(id) && settled.recovered.count(id) == 0) continue;
      claimed.erase(it);
      OutDataLog(StrFormat("OnPayListResult，%s, product_id:%lld, gold：%lld，nExt1：%lld", sName.c_str(),
                           static_cast<long long>(productId), static_cast<long long>(gold),
                           static_cast<long long>(extId)));
      auto mark = [&] { marks.push_back({id, flag}); };
      if (player.GrantedBefore(nType, id)) {
        // Claimed before a stop, granted and saved with the record, not
        // marked: marked now, not granted again.
        OutErrorLog(StrFormat("OnPayListResult，%s: order %lld was granted before (the record holds it); only marked "
                              "drawn now",
                              sName.c_str(), static_cast<long long>(id)));
        mark();
        continue;
      }
      // The record said it does not hold the order.
      settled.unanswered.erase(id);
      if (!player.Charge(id, PayResultCut32(productId), PayResultCut32(gold), PayResultCut32(extId), orderNo)) {
        // Nothing was credited: the order goes back to wait for settings
        // that grant it.
        OutErrorLog(StrFormat("Erro------>OnPayListResult，%s: order %lld (product_id:%lld, gold：%lld，nExt1：%lld) "
                              "credits nothing with the recharge settings loaded; given back",
                              sName.c_str(), static_cast<long long>(id), static_cast<long long>(productId),
                              static_cast<long long>(gold), static_cast<long long>(extId)));
        payList.Remove(id);
        GiveBackRest(charge, player, nType, {id}, settled);
        continue;
      }
      player.NoteGranted(nType, id);
      player.LogAct3(kPayActivityId, PayResultCut32(productId), PayResultCut32(gold), PayResultCut32(created),
                     PayResultCut32(extId), PayResultCut32(flag), PayResultCut32(id), orderNo);
      mark();
      ++applied;
    }
  } catch (const std::exception& e) {
    OutErrorLog(StrFormat("Erro------>OnPayListResult，%s, product_id:%lld, gold：%lld，nExt1：%lld", sName.c_str(),
                          static_cast<long long>(productId), static_cast<long long>(gold),
                          static_cast<long long>(extId)),
                e);
    PostMarks(player, nType, marks);
    GiveBackRest(charge, player, nType, claimed, settled);
    return applied;
  }
  PostMarks(player, nType, marks);
  GiveBackRest(charge, player, nType, claimed, settled);
  if (applied > 0) player.SendPayResult();
  return applied;
}

std::string PayJournalEntry(std::int32_t nType, std::int64_t nOrderId) {
  return std::to_string(nType) + ":" + std::to_string(nOrderId);
}

std::vector<std::string> PayJournalEntries(const std::string& sAttrJson) {
  std::vector<std::string> out;
  if (sAttrJson.empty()) return out;
  const nlohmann::json j = nlohmann::json::parse(sAttrJson, nullptr, false);
  if (!j.is_object()) return out;
  const auto it = j.find(kPayJournalKey);
  if (it == j.end() || !it->is_array()) return out;
  for (const nlohmann::json& v : *it)
    if (v.is_string()) out.push_back(v.get<std::string>());
  return out;
}

bool PayJournalHas(const std::string& sAttrJson, std::int32_t nType, std::int64_t nOrderId) {
  if (sAttrJson.empty()) return false;
  const nlohmann::json j = nlohmann::json::parse(sAttrJson, nullptr, false);
  if (!j.is_object()) return false;
  const auto it = j.find(kPayJournalKey);
  if (it == j.end() || !it->is_array()) return false;
  const std::string e = PayJournalEntry(nType, nOrderId);
  return std::any_of(it->begin(), it->end(), [&e](const nlohmann::json& v) { return v.is_string() && v == e; });
}

bool PayJournalAdd(std::string& sAttrJson, std::int32_t nType, std::int64_t nOrderId,
                   const std::function<bool(std::int32_t, std::int64_t)>& stillOpen) {
  // Ordered: the record's other keys keep their order.
  nlohmann::ordered_json j =
      sAttrJson.empty() ? nlohmann::ordered_json::object() : nlohmann::ordered_json::parse(sAttrJson, nullptr, false);
  if (!j.is_object()) return false;
  nlohmann::ordered_json& list = j[kPayJournalKey];
  if (!list.is_array()) list = nlohmann::ordered_json::array();
  list.push_back(PayJournalEntry(nType, nOrderId));
  // The oldest go beyond the bound, but never one whose order still waits
  // for its mark: the next log-on decides by it.
  const auto isOpen = [&stillOpen](const nlohmann::ordered_json& e) {
    std::int32_t t = 0;
    long long id = 0;
    return stillOpen && e.is_string() && std::sscanf(e.get_ref<const std::string&>().c_str(), "%d:%lld", &t, &id) == 2 &&
           stillOpen(t, static_cast<std::int64_t>(id));
  };
  std::size_t settled = 0;
  for (const auto& e : list) settled += isOpen(e) ? 0 : 1;
  for (auto it = list.begin(); settled > kPayJournalKept && it != list.end();) {
    if (isOpen(*it)) {
      ++it;
      continue;
    }
    it = list.erase(it);
    --settled;
  }
  sAttrJson = j.dump();
  return true;
}

void OnReChargeConfig(TChargeThread& charge) { charge.PostMsg(TM_LOADRECHAREGCONFIG, 1, nullptr); }

}  // namespace quarn
