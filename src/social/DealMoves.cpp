#include "social/DealMoves.h"

#include <algorithm>
#include <mutex>

#include <nlohmann/json.hpp>

#include "foundation/Log.h"
#include "foundation/records/UserItem.h"
#include "items/bag/Bagt.h"
#include "player/PlayMoves.h"
#include "player/PlayObject.h"

namespace quarn {

namespace {

using TDealJson = nlohmann::ordered_json;

std::mutex g_DealMoveMu;
std::shared_ptr<const TDealMoveLinks> g_DealMoveLinks = std::make_shared<TDealMoveLinks>();

std::shared_ptr<const TDealMoveLinks> DealMoveLinks() {
  std::lock_guard<std::mutex> g(g_DealMoveMu);
  return g_DealMoveLinks;
}

std::string DealDump(const TDealJson& j) { return j.dump(-1, ' ', false, TDealJson::error_handler_t::replace); }

TDealJson SideOf(const TDealSide& s) {
  TDealJson j;
  j["money"] = TDealJson::array();
  for (const auto& [c, d] : s.money)
    if (d != 0) j["money"].push_back({c, d});
  j["out"] = s.out;
  j["in"] = s.in;
  return j;
}

// The other record's note of the move: its side and this one's.
std::string Mirror(const std::string& sUserID, const std::string& sBody, std::string& sPartner) {
  const TDealJson j = TDealJson::parse(sBody, nullptr, false);
  if (!j.is_object()) return {};
  sPartner = j.value("with", std::string());
  TDealJson m;
  m["with"] = sUserID;
  m["mine"] = j.contains("theirs") ? j["theirs"] : TDealJson::object();
  m["theirs"] = j.contains("mine") ? j["mine"] : TDealJson::object();
  return DealDump(m);
}

void SettleDeal(const std::string& sUserID, const TRecordMove& move, bool /*atLoad*/) {
  auto step = std::make_unique<TMoveStep>();
  step->sId = move.sId;
  step->sUserID = sUserID;
  step->sKind = move.sKind;
  step->sBody = move.sBody;
  // This record holds the move (its key, Held, is written by the step):
  // the other's side waits for it unless it holds the move too.
  step->run = [](TDbThread& db, TMoveStep& s) {
    std::string partner;
    const std::string mirrored = Mirror(s.sUserID, s.sBody, partner);
    if (partner.empty() || mirrored.empty()) {
      OutErrorLog("deal move " + s.sId + " of " + s.sUserID + " names no partner: " + s.sBody.substr(0, 400));
      return TSqlStatus::Ok;
    }
    if (!MoveTableReady()) return TSqlStatus::Ok;
    std::optional<TMoveRow> have;
    const TSqlStatus st = MoveRowRead(db, s.sId, partner, have);
    if (st != TSqlStatus::Ok || have) return st;
    return MoveRowWrite(db, TMoveRow{s.sId, partner, kMoveDeal, mirrored, TMoveState::Open});
  };
  step->done = [](TMoveStep& s, bool, bool) { MoveSettled(s.sUserID, s.sId); };
  const auto links = DealMoveLinks();
  const std::string what = move.sId + " of " + sUserID;
  if (!links->post || !links->post(std::move(step)))
    OutErrorLog("deal move " + what + ": no game database worker; the record keeps its note");
}

void ApplyDeal(TPlayObject& p, const TRecordMove& move) {
  const TDealJson j = TDealJson::parse(move.sBody, nullptr, false);
  if (!j.is_object() || !j.contains("mine")) {
    OutErrorLog("deal move " + move.sId + " for " + p.m_sUserID + " carries no side: " + move.sBody.substr(0, 400));
    return;
  }
  ApplyDealSide(p, DealDump(j["mine"]), move.sId);
}

}  // namespace

void ApplyDealSide(TPlayObject& p, const std::string& sSideJson, const std::string& sMoveId) {
  const TDealJson j = TDealJson::parse(sSideJson, nullptr, false);
  if (!j.is_object()) return;
  const std::string reason = "交易补记";
  OutErrorLog("deal move " + sMoveId + ": " + p.m_sUserID +
              "'s record was not stored with its side of the move; the side is applied now: " +
              sSideJson.substr(0, 400));
  if (auto it = j.find("out"); it != j.end() && it->is_array())
    for (const TDealJson& k : *it) {
      if (!k.is_string()) continue;
      const std::string key = k.get<std::string>();
      if (std::unique_ptr<TUserItem> gone = p.Bagt().DelItem1(key, reason)) {
        p.SendDelItems(*gone, 0);
        continue;
      }
      OutErrorLog("deal move " + sMoveId + ": " + key + " that left " + p.m_sUserID + " is not in its bag");
    }
  if (auto it = j.find("in"); it != j.end() && it->is_array())
    for (const TDealJson& t : *it) {
      if (!t.is_string()) continue;
      auto item = std::make_unique<TUserItem>();
      if (item->Fromstring(t.get<std::string>(), true) == 0 || item->GetwIndex() <= 0) {
        OutErrorLog("deal move " + sMoveId + ": an item for " + p.m_sUserID + " cannot be read");
        continue;
      }
      item->btWhere = kBagWherePlain;
      const std::string key = item->MakeIndexEx();
      if (!p.AddItemToBag(item, true, 0, false) && item)
        OutErrorLog("deal move " + sMoveId + ": " + key + " for " + p.m_sUserID + " found no room nor mail");
    }
  if (auto it = j.find("money"); it != j.end() && it->is_array())
    for (const TDealJson& m : *it) {
      if (!m.is_array() || m.size() != 2 || !m[0].is_number_integer() || !m[1].is_number_integer()) continue;
      const auto currency = m[0].get<std::int32_t>();
      const auto change = m[1].get<std::int64_t>();
      if (change > 0) {
        p.ChangeMoney(currency, '+', static_cast<std::uint64_t>(change), 0, reason, true);
        continue;
      }
      // What the stored record no longer holds cannot be given (its later
      // gains went with the lost save): what there is goes.
      const std::int64_t have = std::max<std::int64_t>(p.QueryMoney(currency), 0);
      const std::int64_t take = std::min(have, -change);
      if (take < -change)
        OutErrorLog("deal move " + sMoveId + ": " + p.m_sUserID + " holds " + std::to_string(have) + " of money " +
                    std::to_string(currency) + ", " + std::to_string(-change) + " left with the move");
      if (take > 0) p.ChangeMoney(currency, '-', static_cast<std::uint64_t>(take), 0, reason, true);
    }
}

bool BeginDealMove(TPlayObject& a, const TDealSide& sideA, TPlayObject& b, const TDealSide& sideB) {
  const std::string id = NewMoveId();
  const TDealJson ja = SideOf(sideA), jb = SideOf(sideB);
  const std::string bodyA = DealDump(TDealJson{{"with", b.m_sUserID}, {"mine", ja}, {"theirs", jb}});
  const std::string bodyB = DealDump(TDealJson{{"with", a.m_sUserID}, {"mine", jb}, {"theirs", ja}});
  return BeginMovePair(a, TRecordMove{id, kMoveDeal, bodyA}, b, TRecordMove{id, kMoveDeal, bodyB});
}

void InstallDealMoves(TDealMoveLinks links) {
  {
    std::lock_guard<std::mutex> g(g_DealMoveMu);
    g_DealMoveLinks = std::make_shared<const TDealMoveLinks>(std::move(links));
  }
  RegisterMoveKind(kMoveDeal, TMoveKind{&SettleDeal, &ApplyDeal});
}

}  // namespace quarn
