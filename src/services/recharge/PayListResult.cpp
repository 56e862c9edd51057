/*
 * Turns a recharge list that reached its player into grants. The ticket is settled first, which
 * makes its claimed ids this code's to deal with; then each row of the JSON list is matched
 * against those ids, read and handed to the player's Grant. Claims left ungranted are posted back
 * to the worker, one message per order. An id enters payList before its grant is begun and stays
 * there while the grant is on its way. The journal functions at the end only read notes out of a
 * record's attribute JSON and touch neither the worker nor the list.
 */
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

// Keeps the low 32 bits, so 4294967301 comes out as 5. The order id travels whole in TPayGrant and
// is cut only for the game-log record.
std::int32_t PayResultCut32(std::int64_t v) { return static_cast<std::int32_t>(v); }

// Claimed orders of the list that were not granted go back to be offered
// again (the worker does the writing); an order of the whole account goes
// back to the account, not to the role that claimed it.
void GiveBackRest(TChargeThread& charge, IPayPlayer& player, std::int32_t nType, const std::vector<std::int64_t>& ids,
                  const TChargeThread::TSettled& s) {
  for (std::int64_t id : ids) {
    // The worker owns the record once it is posted and frees it even when it is dropped after the
    // stop, so nothing is deleted here.
    auto* m = new TThreadMsg;
    m->nPlayer = id;
    m->nParam = s.accountWide.count(id) != 0 ? 1 : 0;
    m->sParam = player.UserID();
    charge.PostMsg(kChargeGiveBackOrder, static_cast<std::uint64_t>(nType), m);
  }
}
}  // namespace

int OnPayListResult(IPayPlayer& player, const std::string& sMessage, std::int32_t nType, std::uint64_t nTicket,
                    TChargeThread& charge, TPayList& payList) {
  const std::string sName = player.CharName();
  OutDataLog(StrFormat("OnPayListResult，%s sMessage：%s", sName.c_str(), sMessage.c_str()));
  // Parsed without exceptions: malformed text yields a value that is no array, which is dealt with
  // only after the ticket is settled, when the claims are known and can go back.
  const nlohmann::json arr = nlohmann::json::parse(sMessage, nullptr, false);
  // Tested before the ticket is settled: once settled, it would hold no claims for the worker's
  // drop to give back.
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
  // The ids still to be dealt with. Each one leaves this list when its grant is tried, and what
  // remains at the end goes back, so no claim is forgotten on a path that grants nothing.
  std::vector<std::int64_t> claimed = settled.ids;
  if (!arr.is_array()) {
    OutErrorLog(StrFormat("Erro------>OnPayListResult，%s: the list is no JSON array", sName.c_str()));
    GiveBackRest(charge, player, nType, claimed, settled);
    return 0;
  }
  OutDataLog(StrFormat("OnPayListResult，%s Json：%s", sName.c_str(), sMessage.c_str()));
  int applied = 0;
  std::int64_t productId = 0, gold = 0, extId = 0;
  try {
    for (const nlohmann::json& row : arr) {
      if (!row.is_array()) continue;
      // Reset for each row, so that the log in the catch block never shows the values of the row
      // before.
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
      // The order number is optional: a row of six values, or one whose seventh is no string, is
      // granted with an empty number instead of throwing.
      const std::string orderNo = row.size() > 6 && row[6].is_string() ? row[6].get<std::string>() : std::string();
      // An order whose grant is on its way already is not granted again.
      if (!payList.Add(id)) continue;
      // From here the order belongs to its grant and not to the final give-back. It also stops
      // repeats: with claims 7 and 9 and rows 7, 7, 9, the second 7 is no longer found and is
      // skipped.
      claimed.erase(it);
      OutDataLog(StrFormat("OnPayListResult，%s, product_id:%lld, gold：%lld，nExt1：%lld", sName.c_str(),
                           static_cast<long long>(productId), static_cast<long long>(gold),
                           static_cast<long long>(extId)));
      TPayGrant g;
      g.nType = nType;
      g.nOrderId = id;
      g.nProductId = PayResultCut32(productId);
      g.nGold = PayResultCut32(gold);
      g.nExtId = PayResultCut32(extId);
      g.sOrderNo = orderNo;
      g.nRoleFlag = PayResultCut32(flag);
      g.bAccountWide = settled.accountWide.count(id) != 0;
      if (!player.Grant(g)) {
        // Nothing was credited: the order goes back to wait for settings
        // that grant it.
        OutErrorLog(StrFormat("Erro------>OnPayListResult，%s: order %lld (product_id:%lld, gold：%lld，nExt1：%lld) "
                              "credits nothing with the recharge settings loaded; given back",
                              sName.c_str(), static_cast<long long>(id), static_cast<long long>(productId),
                              static_cast<long long>(gold), static_cast<long long>(extId)));
        // No move was begun, so none will end and take the id out. It is removed before the
        // give-back is posted; otherwise a new list could meet the id still held and skip the
        // order.
        payList.Remove(id);
        GiveBackRest(charge, player, nType, {id}, settled);
        continue;
      }
      player.LogAct3(kPayActivityId, PayResultCut32(productId), PayResultCut32(gold), PayResultCut32(created),
                     PayResultCut32(extId), PayResultCut32(flag), PayResultCut32(id), orderNo);
      ++applied;
    }
  } catch (const std::exception& e) {
    // A short row or a value of the wrong type throws and ends the whole loop. Grants begun before
    // it stand and are counted; the bad row's order and those of later rows go back below.
    OutErrorLog(StrFormat("Erro------>OnPayListResult，%s, product_id:%lld, gold：%lld，nExt1：%lld", sName.c_str(),
                          static_cast<long long>(productId), static_cast<long long>(gold),
                          static_cast<long long>(extId)),
                e);
  }
  // Also covers claimed ids for which the list had no row at all.
  GiveBackRest(charge, player, nType, claimed, settled);
  return applied;
}

// The table number keeps equal ids of the two tables apart: order 42 is "0:42" in pay and "1:42"
// in diypay.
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

// Entries are compared as whole strings, so a note "0:12" does not answer for order 1. An empty or
// unreadable record, or one without the key, counts as holding no note.
bool PayJournalHas(const std::string& sAttrJson, std::int32_t nType, std::int64_t nOrderId) {
  if (sAttrJson.empty()) return false;
  const nlohmann::json j = nlohmann::json::parse(sAttrJson, nullptr, false);
  if (!j.is_object()) return false;
  const auto it = j.find(kPayJournalKey);
  if (it == j.end() || !it->is_array()) return false;
  const std::string e = PayJournalEntry(nType, nOrderId);
  return std::any_of(it->begin(), it->end(), [&e](const nlohmann::json& v) { return v.is_string() && v == e; });
}

// Only posts the request: the load runs on the worker's thread, so the caller goes on before the
// new settings are in.
void OnReChargeConfig(TChargeThread& charge) { charge.PostMsg(TM_LOADRECHAREGCONFIG, 1, nullptr); }

}  // namespace quarn
