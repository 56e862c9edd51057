#include "services/trading/WendrixSellList.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <span>
#include <utility>
#include <vector>


#include <nlohmann/json.hpp>

#include "database/worker/DbMoves.h"
#include "database/worker/DbThread.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "player/PlayJournal.h"
#include "player/PlayMoves.h"
#include "player/PlayObject.h"
#include "player/items/PlayMoney.h"
#include "services/trading/WendrixSellDbThread.h"
#include "world/thread/WorldMsgRecords.h"
#include "world/thread/PlayManager.h"

namespace quarn {

namespace {

std::string WendrixSellListId(const std::string& s) { return std::string(CutGbk(s, kWendrixSellIdBytes)); }

std::string WendrixSellBackReason(const std::string& sOrder) { return "WendrixSellBack:" + sOrder; }

// The player's record notes each settlement step that moved its money, in
// the same save as the money: a process that ended after that save and
// before the sale's row was updated finds the step done at the next log-on
// and moves nothing twice. Steps: 'R' refund, 'P' the seller paid, 'C' the
// buyer collected.
constexpr const char* kSaleJournalKey = "_wendrixSettled";
constexpr std::size_t kSaleJournalKept = 64;

std::string SaleJournalEntry(char step, const std::string& sOrder) { return std::string(1, step) + ":" + sOrder; }

bool SaleJournalHas(const std::string& sAttrJson, char step, const std::string& sOrder) {
  return RecordNoteHas(sAttrJson, kSaleJournalKey, SaleJournalEntry(step, sOrder));
}

bool SaleJournalAdd(std::string& sAttrJson, char step, const std::string& sOrder) {
  return RecordNoteAdd(sAttrJson, kSaleJournalKey, SaleJournalEntry(step, sOrder), kSaleJournalKept);
}

// A settlement step as a move of the game database's ledger: keyed by the
// order and the step, the player's money its side, the sale row's update
// in its transaction.
std::string SaleStepKey(const std::string& sOrder, char step) { return "wgold." + sOrder + "." + std::string(1, step); }

// The money a bound-gold payment may take in its place.
constexpr std::int32_t kSaleIngotId = 2;

struct TSaleMoves {
  TWendrixMovePost post;
  TWendrix_SellList* list = nullptr;
};
std::mutex g_SaleMovesMu;
TSaleMoves g_SaleMoves;

TSaleMoves SaleMoves() {
  std::lock_guard<std::mutex> g(g_SaleMovesMu);
  return g_SaleMoves;
}

bool SettleSaleStep(const std::string& sUserID, const TRecordMove& move) {
  const TSaleMoves links = SaleMoves();
  if (!links.post) return false;
  const nlohmann::json b = nlohmann::json::parse(move.sBody, nullptr, false);
  if (!b.is_object()) return false;
  const std::string seller = b.value("seller", ""), buyer = b.value("buyer", ""), order = b.value("order", "");
  const std::int32_t st = b.value("state", 0), dec = b.value("dec", 0), get = b.value("get", 0);
  std::unique_ptr<TMoveStep> step = NewMoveStep(sUserID, move);
  step->run = [seller, order, buyer, st, dec, get](TDbThread& db, TMoveStep&) {
    const TWendrixExec exec = [&db](std::string_view sql, std::span<const TSqlValue> params) {
      return db.Exec(sql, params);
    };
    return WendrixSellStateWrite(db.Dialect(), exec, seller, order, buyer, st, dec, get, "");
  };
  TWendrix_SellList* list = links.list;
  step->done = [list, seller, order, buyer, st, dec, get](TMoveStep& s, TMoveOutcome o) {
    if (o != TMoveOutcome::Committed && o != TMoveOutcome::Before) {
      OutErrorLogF("sale list: step %s of %s did not commit; its money goes back and the row stays", s.sId.c_str(),
                   s.sUserID.c_str());
      return;
    }
    if (list) list->RowWritten(seller, order, buyer, st, dec, get);
  };
  return links.post(std::move(step));
}

}  // namespace

void InstallWendrixSaleMoves(TWendrixMovePost post, TWendrix_SellList* list) {
  {
    std::lock_guard<std::mutex> g(g_SaleMovesMu);
    g_SaleMoves = TSaleMoves{std::move(post), list};
  }
  RegisterMoveKind(kMovePlatform, TMoveKind{&SettleSaleStep, {}});
}

void TWendrix_SellList::RowWritten(const std::string& sUserID, const std::string& sOrder, const std::string& sBuyID,
                                   std::int32_t nState, std::int32_t nDecState, std::int32_t nGetState) {
  TWendrix_SellInfo e;
  e.sUserID = sUserID;
  e.sOrder = sOrder;
  e.sBuyUserID = sBuyID;
  PostUpdate(e, nState, nDecState, nGetState, kWendrixRowWritten);
}

void TWendrix_SellList::SetPostUpdate(TPostUpdate post) {
  std::lock_guard<std::recursive_mutex> g(m_mu);
  m_post = std::move(post);
}

void TWendrix_SellList::InserSellInfoToList(const std::string& sUserID, const std::string& sOrder, std::int32_t nID,
                                            std::int32_t nMoney, std::int32_t nState, std::int32_t decState,
                                            std::int32_t getState) {
  TWendrix_SellInfo e;
  e.sUserID = WendrixSellListId(sUserID);
  e.sOrder = WendrixSellListId(sOrder);
  e.nMoneyID = static_cast<std::uint8_t>(nID & 0xFF);
  e.nMoney = nMoney;
  e.dtCreateDate = e.dtUpDateDate = GetUnixTime();
  e.nState = static_cast<std::uint8_t>(nState & 0xFF);
  e.nDecState = static_cast<std::uint8_t>(decState & 0xFF);
  e.nGetState = static_cast<std::uint8_t>(getState & 0xFF);
  std::lock_guard<std::recursive_mutex> g(m_mu);
  m_list.push_back(std::move(e));
}

void TWendrix_SellList::AddLoaded(TWendrix_SellInfo info) {
  info.sUserID = WendrixSellListId(info.sUserID);
  info.sBuyUserID = WendrixSellListId(info.sBuyUserID);
  info.sOrder = WendrixSellListId(info.sOrder);
  std::lock_guard<std::recursive_mutex> g(m_mu);
  m_list.push_back(std::move(info));
}

void TWendrix_SellList::UpDateWendrix_SellInfo(const std::string& sOrder, const std::string& sBuyID,
                                               std::int32_t nState, std::int32_t nDecState, std::int32_t nGetState) {
  std::lock_guard<std::recursive_mutex> g(m_mu);
  for (std::size_t i = m_list.size(); i-- > 0;) {
    TWendrix_SellInfo& e = m_list[i];
    if (e.sOrder != sOrder) continue;
    if (nState == 4) {
      m_list.erase(m_list.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
    if (nState > 0) e.nState = static_cast<std::uint8_t>(nState & 0xFF);
    if (nDecState > 0) e.nDecState = static_cast<std::uint8_t>(nDecState & 0xFF);
    if (nGetState > 0) e.nGetState = static_cast<std::uint8_t>(nGetState & 0xFF);
    if (!sBuyID.empty()) e.sBuyUserID = WendrixSellListId(sBuyID);
    return;
  }
}

std::uint64_t TWendrix_SellList::UnpaidOffers(const std::string& sUserID, std::int32_t nID) const {
  const std::string id = WendrixSellListId(sUserID);
  std::uint64_t sum = 0;
  std::lock_guard<std::recursive_mutex> g(m_mu);
  for (const TWendrix_SellInfo& e : m_list)
    if (e.sUserID == id && e.nMoneyID == nID && (e.nState == 1 || e.nState == 2) && e.nDecState == 0 && e.nMoney > 0)
      sum += static_cast<std::uint64_t>(e.nMoney);
  for (const TWendrix_SellInfo& e : m_reserved)
    if (e.sUserID == id && e.nMoneyID == nID && e.nMoney > 0) sum += static_cast<std::uint64_t>(e.nMoney);
  return sum;
}

void TWendrix_SellList::Reserve(const std::string& sOrder, const std::string& sUserID, std::int32_t nID,
                                std::int32_t nMoney) {
  TWendrix_SellInfo e;
  e.sUserID = WendrixSellListId(sUserID);
  e.sOrder = WendrixSellListId(sOrder);
  e.nMoneyID = static_cast<std::uint8_t>(nID & 0xFF);
  e.nMoney = nMoney;
  std::lock_guard<std::recursive_mutex> g(m_mu);
  m_reserved.push_back(std::move(e));
}

void TWendrix_SellList::Unreserve(const std::string& sOrder) {
  const std::string order = WendrixSellListId(sOrder);
  std::lock_guard<std::recursive_mutex> g(m_mu);
  const auto it = std::find_if(m_reserved.begin(), m_reserved.end(),
                               [&order](const TWendrix_SellInfo& e) { return e.sOrder == order; });
  if (it != m_reserved.end()) m_reserved.erase(it);
}

void TWendrix_SellList::DelWendrix_SellInfo(const std::string& sOrder) {
  std::lock_guard<std::recursive_mutex> g(m_mu);
  std::erase_if(m_list, [&](const TWendrix_SellInfo& e) { return e.sOrder == sOrder; });
}

bool TWendrix_SellList::CheckPlayerHaveOrder(const TPlayObject* player) const {
  if (!player) return false;
  std::lock_guard<std::recursive_mutex> g(m_mu);
  for (const TWendrix_SellInfo& e : m_list)
    if (e.sUserID == player->m_sUserID && (e.nState == 1 || e.nState == 2)) return true;
  return false;
}

void TWendrix_SellList::UnpaidWithdrawalRefused(const std::string& sOrder) {
  std::lock_guard<std::recursive_mutex> g(m_mu);
  for (std::size_t i = m_list.size(); i-- > 0;)
    if (m_list[i].sOrder == sOrder) {
      m_list[i].bUnpaidWithdrawal = false;
      return;
    }
}

void TWendrix_SellList::PostUpdate(const TWendrix_SellInfo& e, std::int32_t nState, std::int32_t nDecState,
                                   std::int32_t nGetState, std::int32_t nHow) {
  auto m = std::make_unique<TThreadWendrixMsg>();
  m->nParam3 = nHow;
  m->sParam = e.sUserID;
  m->sParam2 = e.sOrder;
  m->sParam3 = e.sBuyUserID;
  m->nParam = nState;
  m->nParam1 = nDecState;
  m->nParam2 = nGetState;
  if (m_post) {
    m_post(std::move(m));
    return;
  }
  OutErrorLogF("sale list: the row update of order %s (state %d) has no trading worker to go to", e.sOrder.c_str(),
               nState);
}

void TWendrix_SellList::SetPlayMoney(TPlayObject* player) {
  if (!player) return;
  const std::string& id = player->m_sUserID;
  std::lock_guard<std::recursive_mutex> g(m_mu);
  // Where the player's record notes moves, each step's money and its row's
  // update are one move of the game database's ledger (the row written in
  // the move's transaction). Elsewhere the rows' updates go to the trading
  // worker after the player's record that holds the money moved is queued:
  // a crash between them never leaves the row settled against an old
  // record.
  const bool ledger = CanNoteMove(*player, kMovePlatform);
  struct TUpdate {
    const TWendrix_SellInfo* e;
    std::int32_t nState, nDecState, nGetState, nHow;
  };
  std::vector<TUpdate> updates;
  bool moved = false;
  auto PostUpdate = [&updates](const TWendrix_SellInfo& e, std::int32_t nState, std::int32_t nDecState,
                               std::int32_t nGetState, std::int32_t nHow = 0) {
    updates.push_back({&e, nState, nDecState, nGetState, nHow});
  };
  // One step's money: not again when the record notes the step done; false
  // when the player's money refused it.
  auto Move = [&](const TWendrix_SellInfo& e, char step, char sign) {
    if (SaleJournalHas(player->m_sAttrJson, step, e.sOrder)) {
      OutDataLogF("sale list: step %c of order %s was settled with %s before; its money does not move again", step,
                  e.sOrder.c_str(), id.c_str());
      return true;
    }
    const std::uint64_t amount = static_cast<std::uint64_t>(e.nMoney < 0 ? 0 : e.nMoney);
    const std::int32_t kind = e.nMoneyID;
    if (!player->ChangeMoney(kind, sign, amount, kind, WendrixSellBackReason(e.sOrder), true)) return false;
    moved = true;
    if (!SaleJournalAdd(player->m_sAttrJson, step, e.sOrder))
      OutErrorLogF("sale list: step %c of order %s is not noted in the record of %s (its attribute text is no JSON "
                   "object): a restart before the row is updated cannot tell it was settled",
                   step, e.sOrder.c_str(), id.c_str());
    return true;
  };
  // The step as one move: what the player pays is taken now and given
  // back unless the move commits; what it gets comes when it commits.
  // false when the player's money refused it.
  auto BeginStep = [&](const TWendrix_SellInfo& e, char step, char sign, std::int32_t nState, std::int32_t nDecState,
                       std::int32_t nGetState) {
    const std::string key = SaleStepKey(e.sOrder, step);
    if (MoveNoted(*player, key)) return true;  // on its way
    const std::int64_t amount = e.nMoney < 0 ? 0 : e.nMoney;
    const std::int32_t kind = e.nMoneyID;
    const std::string why = WendrixSellBackReason(e.sOrder);
    TMoveSide side;
    side.sWhy = why;
    if (sign == '-') {
      std::vector<std::pair<std::int32_t, std::int64_t>> before{{kind, player->QueryMoney(kind)}};
      if (kind != kSaleIngotId) before.emplace_back(kSaleIngotId, player->QueryMoney(kSaleIngotId));
      if (!player->ChangeMoney(kind, '-', static_cast<std::uint64_t>(amount), kind, why, true)) return false;
      for (const auto& [c, was] : before)
        if (const std::int64_t d = player->QueryMoney(c) - was; d != 0) side.money.emplace_back(c, d);
    } else if (amount > 0) {
      if (!MoneyAddAccepted(kind, static_cast<std::uint64_t>(amount))) return false;
      side.money.emplace_back(kind, amount);
    }
    TRecordMove move;
    move.sId = key;
    move.sKind = kMovePlatform;
    move.sBody = nlohmann::json{{"order", e.sOrder}, {"seller", e.sUserID}, {"buyer", e.sBuyUserID},
                                {"state", nState},   {"dec", nDecState},    {"get", nGetState}}
                     .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (BeginMove(*player, std::move(move), side)) return true;
    OutErrorLogF("sale list: step %c of order %s cannot be begun for %s; settled at a later log-on", step,
                 e.sOrder.c_str(), id.c_str());
    TRecordMove held;
    held.sId = key;
    held.sKind = kMovePlatform;
    held.sSide = MoveSideText(side);
    UndoMove(*player, held);
    return true;
  };
  // A step with its row's update, either way.
  auto Step = [&](const TWendrix_SellInfo& e, char step, char sign, std::int32_t nState, std::int32_t nDecState,
                  std::int32_t nGetState) {
    if (ledger) return BeginStep(e, step, sign, nState, nDecState, nGetState);
    if (!Move(e, step, sign)) return false;
    PostUpdate(e, nState, nDecState, nGetState);
    return true;
  };
  for (TWendrix_SellInfo& e : m_list) {
    if (e.bUnpaidWithdrawal) continue;  // on its way off sale
    if (e.sUserID == id) {
      // Paid before a restart lost the row's mark, then withdrawn: refunded.
      if (e.nState == 3 && e.nDecState == 0 && SaleJournalHas(player->m_sAttrJson, 'P', e.sOrder)) e.nDecState = 1;
      if (e.nState == 3 && e.nDecState == 1) {
        // Withdrawn after the money was taken: it goes back.
        if (!Step(e, 'R', '+', 4, 0, 0)) PostUpdate(e, 4, 0, 0);
        e.nState = 4;
      } else if (e.nState == 3 && e.nDecState == 0 && e.nGetState == 0) {
        // Withdrawn before the money was taken: nothing moves, it ends.
        e.nState = 4;
        PostUpdate(e, 4, 0, 0);
      } else if ((e.nState == 1 || e.nState == 2) && e.nDecState == 0) {
        // On offer or sold, the seller's money not taken yet. A deduction
        // the player's money refuses (spent since the lock was checked)
        // takes an offer off sale, nothing moved: it is never sold unpaid.
        // One sold already stays unpaid, owed, for a later log-on.
        const bool finishes = e.nState == 2 && e.nGetState == 1;
        if (!Step(e, 'P', '-', finishes ? 4 : 0, 1, 0)) {
          if (e.nState == 1) {
            OutErrorLogF("sale list: %s cannot pay %d of money %d for order %s; the offer is taken off sale",
                         id.c_str(), e.nMoney, static_cast<int>(e.nMoneyID), e.sOrder.c_str());
            e.bUnpaidWithdrawal = true;
            PostUpdate(e, 4, 0, 0, kWendrixEndUnpaidOffer);
          } else {
            OutErrorLogF("sale list: %s cannot pay %d of money %d for order %s, sold already; it stays unpaid",
                         id.c_str(), e.nMoney, static_cast<int>(e.nMoneyID), e.sOrder.c_str());
          }
        } else {
          e.nDecState = 1;
          if (finishes) e.nState = 4;
        }
      }
    }
    if (e.sBuyUserID == id && !id.empty()) {
      if (e.nState == 2 && e.nGetState == 0) {
        const bool finishes = e.nDecState == 1;
        if (!Step(e, 'C', '+', finishes ? 4 : 0, 0, 1)) PostUpdate(e, finishes ? 4 : 0, 0, 1);
        e.nGetState = 1;
        if (finishes) e.nState = 4;
      }
      if (e.nState == 3 && e.nDecState == 1 && e.nGetState == 1) PostUpdate(e, 4, 0, 0);
    }
  }
  if (moved) TPlayManager::SaveAfterMove(player);
  for (const TUpdate& u : updates) this->PostUpdate(*u.e, u.nState, u.nDecState, u.nGetState, u.nHow);
}

void TWendrix_SellList::ClearWendrix_SellInfoList() {
  std::lock_guard<std::recursive_mutex> g(m_mu);
  m_list.clear();
  m_reserved.clear();
}

std::size_t TWendrix_SellList::Count() const {
  std::lock_guard<std::recursive_mutex> g(m_mu);
  return m_list.size();
}

std::vector<TWendrix_SellInfo> TWendrix_SellList::Snapshot() const {
  std::lock_guard<std::recursive_mutex> g(m_mu);
  return m_list;
}

}  // namespace quarn
