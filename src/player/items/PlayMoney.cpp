// The player's currencies: checking and changing one currency, paying with
// a list of currencies or a bound-money group, the gold shortcuts, reading
// a balance, the recharge grant, the system values and the balances sent
// to the client and mirrored to the cross server.
//
// Every payment checks first and changes after: a payment that cannot be
// covered changes nothing.
#include <algorithm>
#include <exception>
#include <limits>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/ConfigStore.h"
#include "foundation/Log.h"
#include "foundation/globals/NumberText.h"
#include "foundation/wire/GameMsgObjs.h"
#include "foundation/wire/idents/CrossIdents.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/bag/BagOwner.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "player/PlayObject.h"
#include "player/PlayVar.h"
#include "player/items/MoneyCells.h"
#include "player/items/PlayItemUtil.h"
#include "player/items/PlayMoney.h"
#include "world/abil/MyAbil.h"

namespace quarn {

namespace {

// Holds the player's balances and the ways to change them. They live in m_MoneyArr, with id 1 in
// slot 0, and the player's code here reads them through Balance and writes them through
// SetBalance, which applies the cap and keeps m_nGold equal to the gold slot. A change of one
// currency goes through ChangeMoney; a payment from several is tested by ListCovers and then
// drained by PayFromList. Both ways write a gold log record and then call the script label of the
// currency. Charge turns a recharge into such credits, or hands them to its caller, following the
// JSON kept behind g_RechargeMu.
constexpr std::int32_t kGoldId = 1;      // g_GoldIndex
constexpr std::int32_t kIngotId = 2;     // g_YBIndex
constexpr std::int32_t kBindGoldId = 4;  // g_BindGoldIndex
constexpr std::int32_t kExpId = 6;       // experience, never stored
constexpr std::int32_t kStoredLast = 99;  // ids 1..99 are stored
constexpr std::int32_t kShopPayCode = 14;
// A chain of linked currencies is followed at most this far.
constexpr int kMaxMoneyLinks = kStoredLast;
constexpr std::size_t kMaxSentMoney = 100;

// Guards g_RechargeConfig, which the setter replaces as a whole and the getter copies out, so no
// caller works on the text while it is being changed.
std::mutex g_RechargeMu;
std::string g_RechargeConfig;

bool Stored(std::int32_t id) { return id >= 1 && id <= kStoredLast; }

std::uint64_t GoldMax() {
  const TGameConfig* cfg = g_DataConfig.Get();
  // Without a configuration the cap is 2100000000. It limits a single balance as well as the count
  // of a single change.
  return cfg ? cfg->nGoldNumMax : 2'100'000'000ull;
}

bool BindGoldOn() {
  const TGameConfig* cfg = g_DataConfig.Get();
  return cfg && cfg->boBindGold;
}

std::uint64_t Balance(const TPlayObject& p, std::int32_t id) {
  // An id outside 1 to 99 reads as 0, so sums over lists may contain such ids without a test of
  // their own.
  return Stored(id) ? LoadMoneyCell(p.m_MoneyArr[static_cast<std::size_t>(id - 1)]) : 0;
}

void SetBalance(TPlayObject& p, std::int32_t id, std::uint64_t v) {
  if (!Stored(id)) return;
  // The cap is applied at the write, so callers read the balance back to learn what was really
  // kept.
  const std::uint64_t kept = std::min(v, GoldMax());
  StoreMoneyCell(p.m_MoneyArr[static_cast<std::size_t>(id - 1)], kept);
  // m_nGold is a second copy of the gold balance, read by IncGold and DecGold; a write to the slot
  // that went around this function would let the two drift apart.
  if (id == kGoldId) p.m_nGold = kept;
}

std::uint64_t SatAdd(std::uint64_t a, std::uint64_t b) {
  // The comparison subtracts instead of adding, so the test itself cannot overflow.
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

TBaseObject* LogOwner(TPlayObject& p) {
  if (p.CheckHero() && p.m_Master && ValidCret(p.m_Master)) return p.m_Master;
  return &p;
}

void GoldLog(TPlayObject& p, std::int32_t id, std::int32_t code, std::uint64_t amount, std::uint64_t balance,
             const std::string& sign, const std::string& reason) {
  // Nothing is computed here: the callers pass the balance after the change, so SetBalance has to
  // run first.
  TGoldLogRec r;
  r.nMoneyId = id;
  r.Owner = LogOwner(p);
  r.nCode = code;
  r.nAmount = amount;
  r.nBalance = balance;
  r.sSign = sign;
  r.sReason = reason;
  WriteGoldLog(r);
}

// After a balance changed: markers, the label, the cross-server mirror.
void AfterChange(TPlayObject& p, std::int32_t id) {
  // Set before the label runs, so a script finds the new balance beside m_OldMoney, which the
  // caller must have filled by then.
  p.m_CurrMoney = Balance(p, id);
  p.FuncNpcCallEx("@MoneyChange" + std::to_string(id), {});
}

void MirrorToCross(TPlayObject& p) {
  const TGameConfig* cfg = g_DataConfig.Get();
  if (!cfg) return;
  // Where nKuafuServer is 0, the player's m_kuafuManager sends the money, and just for a player
  // with m_boKuafu. Where it is 1, the complete list goes out as one message. Other values mirror
  // nothing.
  if (cfg->nKuafuServer == 0 && p.m_boKuafu) {
    p.m_kuafuManager.SendTuKuaFuMoney();
    return;
  }
  if (cfg->nKuafuServer != 1) return;
  const std::string text = PlayMoneyListText(p);
  if (!text.empty()) p.SendDefMessage(MG_KUAFU_MONEYTOSERVER, 0, 0, 0, 0, text);
}

// The members of a bound-money group in their order (nullptr: no group).
std::vector<std::int32_t> BindGroupMembers(std::int32_t nGroupId, bool& found) {
  // found tells a group that does not exist from one without members, since both return an empty
  // list.
  found = false;
  std::vector<std::int32_t> ids;
  TItemMagange* m = ItemManager();
  const TItemTables* t = m ? m->Tables() : nullptr;
  if (!t) return ids;
  for (const TBindMoney& b : t->m_BindMoneyList) {
    if (b.btGroupId != nGroupId) continue;
    found = true;
    // The currency id is the low 16 bits of the entry: 0x00010004 gives 4.
    for (std::uint32_t e : b.ArrBindItem) ids.push_back(static_cast<std::int32_t>(e & 0xFFFF));
    // The first entry with the group id decides; a later one with the same id is not read.
    break;
  }
  return ids;
}

// Whether the distinct stored currencies of the list cover the amount.
bool ListCovers(const TPlayObject& p, const std::vector<std::int32_t>& ids, std::uint64_t amount) {
  std::set<std::int32_t> seen;
  std::uint64_t total = 0;
  for (std::int32_t id : ids) {
    // A repeated id counts once. With 60 in currency 2, the list {2, 2} would otherwise seem to
    // cover 100.
    if (!Stored(id) || !seen.insert(id).second) continue;
    total = SatAdd(total, Balance(p, id));
    if (total >= amount) return true;
  }
  return total >= amount;
}

// Drains the list in order until the amount is paid (the caller checked).
void PayFromList(TPlayObject& p, const std::vector<std::int32_t>& ids, std::uint64_t amount, std::int32_t code,
                 const std::string& sign, const std::string& reason, bool skipEmpty) {
  // For 100 against balances of 30, 0 and 200 it takes 30, 0 and 70. Repeated ids do no harm,
  // because the second visit reads the balance already drained. If ListCovers had not agreed
  // before, part of the amount could stay unpaid.
  std::uint64_t left = amount;
  for (std::int32_t id : ids) {
    if (left == 0) break;
    if (!Stored(id)) continue;
    const std::uint64_t bal = Balance(p, id);
    // Decides whether an empty currency on the way still gets a log record over 0 and its script
    // label.
    if (skipEmpty && bal == 0) continue;
    p.m_OldMoney = bal;
    const std::uint64_t take = std::min(bal, left);
    left -= take;
    SetBalance(p, id, bal - take);
    GoldLog(p, id, code, take, Balance(p, id), sign, reason);
    AfterChange(p, id);
  }
}

}  // namespace

bool TPlayObject::SetMoneyList(std::int32_t nIdx, std::uint64_t nCount) {
  if (!Stored(nIdx)) return false;
  const std::uint64_t v = std::min(nCount, GoldMax());
  // Compared after the cap, so a count above the cap reports no change when the balance already
  // stands at the cap.
  if (Balance(*this, nIdx) == v) return false;
  SetBalance(*this, nIdx, v);
  return true;
}

// Returns -1 for an empty or unreadable text, otherwise how many balances changed; 0 means
// everything already matched. The balances are set without a gold log record or script label.
int ApplyMoneyListText(TPlayObject& p, std::string_view sText) {
  TMoneyList list;
  if (sText.empty() || !list.ReadString(sText, true).Ok()) return -1;
  int changed = 0;
  const int n = std::min(list.List.Count(), kMoneyListMirrorMax);
  for (int i = 0; i < n; ++i) {
    const TMoneyObj* o = list.List.At<TMoneyObj>(i);
    if (o && p.SetMoneyList(o->MoneyID, o->Count)) ++changed;
  }
  // The client is told once, after the whole list, and not at all when nothing changed.
  if (changed > 0) p.SendMoney();
  return changed;
}

std::string PlayMoneyListText(const TPlayObject& p) {
  TMoneyList list;
  // Zero balances are listed too; a reader such as ApplyMoneyListText can then bring a currency
  // down to 0, which a missing entry would leave untouched.
  for (std::int32_t id = 1; id <= kStoredLast; ++id) {
    const std::uint64_t v = Balance(p, id);
    auto o = std::make_unique<TMoneyObj>();
    o->MoneyID = id;
    o->Count = v;
    list.List.Add(std::move(o));
  }
  return list.asstring(true);
}

void SetRechargeConfig(std::string sJson) {
  std::lock_guard<std::mutex> g(g_RechargeMu);
  g_RechargeConfig = std::move(sJson);
}

std::string RechargeConfig() {
  std::lock_guard<std::mutex> g(g_RechargeMu);
  return g_RechargeConfig;
}

// Answers whether an amount is covered and takes nothing. A count of 0 is covered for a stored id,
// a negative one is refused.
bool TPlayObject::CheckMoney(std::int32_t nIdx, std::int64_t nCount) {
  if (nCount < 0 || !Stored(nIdx)) return false;
  const auto want = static_cast<std::uint64_t>(nCount);
  // Bound gold and ingots count together, as in the '-' case of ChangeMoney: 30 bound and 80
  // ingots cover 100.
  if (nIdx == kBindGoldId && BindGoldOn()) return SatAdd(Balance(*this, kBindGoldId), Balance(*this, kIngotId)) >= want;
  // Along the links, each currency at most once (a loop in the table ends the walk).
  std::set<std::int32_t> seen;
  std::int32_t id = nIdx;
  std::uint64_t need = want;
  for (int step = 0; step <= kMaxMoneyLinks; ++step) {
    // An id met a second time ends the walk with false, so two currencies linked to each other
    // neither loop nor count twice.
    if (!Stored(id) || !seen.insert(id).second) return false;
    const std::uint64_t bal = Balance(*this, id);
    if (bal >= need) return true;
    const TItem* std = StdItemOf(id);
    if (!std || std->nBindIdx <= 0) return false;
    // What this currency holds is taken off the need before the next link. For 100 with 40 here,
    // the linked currency has to cover 60.
    need -= bal;
    id = std->nBindIdx;
  }
  return false;
}

bool TPlayObject::ChangeMoney(std::int32_t nIdx, char op, std::uint64_t nCount, std::int32_t nCode,
                              const std::string& sReason, bool boSend) {
  // The cap is tested against the count itself, for all three operations, before the balance is
  // looked at.
  if (!StdItemOf(nIdx) || nCount > GoldMax()) return false;
  if (nIdx < 1 || nIdx > kMoneyCount) {
    OutErrorLog("!!!!货币ID溢出  " + m_sCharName + " By " + sReason);
    return false;
  }
  // Experience is handed to GetExp whatever the operation character is. The answer is false
  // because no balance changed, so a caller cannot read it as a refusal.
  if (nIdx == kExpId) {
    GetExp(static_cast<std::int64_t>(nCount), 0, 0, false, false, sReason, 0);
    return false;
  }
  if (!Stored(nIdx)) return false;  // id 100: never stored
  const std::uint64_t bal = Balance(*this, nIdx);
  switch (op) {
    // SatAdd comes before the cap, so the sum cannot wrap round to a small number. With a cap of
    // 2100000000, adding 200000000 to 2000000000 leaves 2100000000.
    case '+': SetBalance(*this, nIdx, std::min(SatAdd(bal, nCount), GoldMax())); break;
    case '=': SetBalance(*this, nIdx, nCount); break;
    case '-':
      if (bal >= nCount) {
        SetBalance(*this, nIdx, bal - nCount);
      } else if (nIdx == kBindGoldId && BindGoldOn()) {
        // For a cost of 50 with 30 bound gold and 100 ingots, the shortfall is 20: the ingots fall
        // to 80 and the bound gold to 0.
        const std::uint64_t shortfall = nCount - bal;
        const std::uint64_t ingots = Balance(*this, kIngotId);
        // Tested before the first write, so a refusal leaves both currencies as they were.
        if (ingots < shortfall) return false;
        m_OldMoney = ingots;
        SetBalance(*this, kIngotId, ingots - shortfall);
        // The ingots get a record of their own over the shortfall; the record at the end covers
        // the bound gold.
        GoldLog(*this, kIngotId, nCode, shortfall, Balance(*this, kIngotId), "-", sReason + "[元宝抵扣绑元]");
        SetBalance(*this, kBindGoldId, 0);
      } else {
        return false;
      }
      break;
    default:
      OutDebugLog(StrFormat("[TPlayObject] ChangeMoney: unknown operation '%c' for %s", op, m_sCharName.c_str()));
      return false;
  }
  // Set after the switch, because the ingot branch uses the same field, and before AfterChange,
  // whose script label may read it.
  m_OldMoney = bal;
  // With boSend false the client is not told here, which lets a caller make several changes and
  // send once.
  if (boSend) SendMoney();
  GoldLog(*this, nIdx, nCode, nCount, Balance(*this, nIdx), std::string(1, op), sReason);
  AfterChange(*this, nIdx);
  MirrorToCross(*this);
  return true;
}

bool MoneyAddAccepted(std::int32_t nIdx, std::uint64_t nCount) {
  // Repeats the refusals that ChangeMoney has for '+', so a credit can be tested before it is
  // booked elsewhere. A balance near the cap is no reason to refuse, as the sum is then trimmed.
  return StdItemOf(nIdx) && nCount <= GoldMax() && Stored(nIdx) && nIdx != kExpId;
}

// Works on a bare array with the same layout, id 1 in slot 0, and so writes no log and calls no
// script or client. The caller has to store the array.
bool AddOfflineMoney(std::uint64_t (&MoneyArr)[100], std::int32_t nIdx, std::uint64_t nCount) {
  if (!MoneyAddAccepted(nIdx, nCount)) return false;
  std::uint64_t& bal = MoneyArr[static_cast<std::size_t>(nIdx - 1)];
  bal = std::min(SatAdd(bal, nCount), GoldMax());
  return true;
}

bool TPlayObject::CheckMoneyShopEx(const std::vector<std::uint8_t>& ids, std::int64_t nPrice) {
  // A price of 0 or less is covered even by an empty list.
  if (nPrice <= 0) return true;
  std::uint64_t total = 0;
  for (std::uint8_t id : ids) {
    if (id < 1 || id > kMoneyCount) continue;
    total = SatAdd(total, Balance(*this, id));
    if (total >= static_cast<std::uint64_t>(nPrice)) return true;
  }
  return false;
}

// Pays from the currencies in the order of ids. With a price of 100 paid as 30 and 70, both log
// records carry the sign "-|100", which shows the whole price beside the part.
bool TPlayObject::ChangeMoneyShopEx(const std::vector<std::uint8_t>& ids, std::int32_t nPrice,
                                    const std::string& sReason, bool boSend) {
  const std::vector<std::int32_t> list(ids.begin(), ids.end());
  bool ok = nPrice <= 0;
  if (!ok && ListCovers(*this, list, static_cast<std::uint64_t>(nPrice))) {
    PayFromList(*this, list, static_cast<std::uint64_t>(nPrice), kShopPayCode, "-|" + std::to_string(nPrice), sReason,
                false);
    ok = true;
  }
  // Sent after a failed payment too, so the client shows the balances as they stand.
  if (boSend) SendMoney();
  return ok;
}

bool TPlayObject::ChangeBindMoney(std::int32_t nGroupId, std::int64_t nCount, std::int32_t nCode,
                                  const std::string& sReason, bool boSend) {
  bool found = false;
  const std::vector<std::int32_t> list = BindGroupMembers(nGroupId, found);
  // An unknown group or a negative count leaves before SendMoney; a count of 0 succeeds without
  // touching a balance.
  if (!found || nCount < 0) return false;
  bool ok = nCount == 0;
  if (!ok && ListCovers(*this, list, static_cast<std::uint64_t>(nCount))) {
    PayFromList(*this, list, static_cast<std::uint64_t>(nCount), nCode, "-|" + std::to_string(nCount), sReason, true);
    ok = true;
  }
  if (boSend) SendMoney();
  return ok;
}

// Sums the distinct members of the group. An unknown group gives 0, and a sum beyond the signed
// 64-bit range is held at its maximum.
std::int64_t GetBindMoneyCount(const TPlayObject& p, std::int32_t nGroupId) {
  bool found = false;
  const std::vector<std::int32_t> list = BindGroupMembers(nGroupId, found);
  std::vector<std::int32_t> seen;
  std::uint64_t sum = 0;
  for (std::int32_t id : list) {
    if (std::find(seen.begin(), seen.end(), id) != seen.end()) continue;
    seen.push_back(id);
    sum = SatAdd(sum, Balance(p, id));
  }
  return static_cast<std::int64_t>(std::min<std::uint64_t>(sum, INT64_MAX));
}

bool TPlayObject::IncGold(std::uint64_t nGold, const std::string& sReason) {
  // Refuses gold that would pass the cap, where ChangeMoney alone would trim it. The caller can
  // then keep the whole pile instead of losing the rest.
  if (SatAdd(m_nGold, nGold) > GoldMax()) return false;
  // A balance that did not change (no gold definition) is no success: the
  // death scatter would otherwise drop gold the player still holds.
  if (!ChangeMoney(kGoldId, '+', nGold, 0, sReason, true)) return false;
  // The label depends on the reason text: rewording the pickup reason at a caller would silence
  // the script.
  if (sReason.find("拾取金币") != std::string::npos) FuncNpcCallEx("@pickupcoin", {std::to_string(nGold)});
  return true;
}

bool TPlayObject::DecGold(std::uint64_t nGold, const std::string& sReason) {
  if (m_nGold < nGold) return false;
  return ChangeMoney(kGoldId, '-', nGold, 0, sReason, true);
}

std::uint64_t TPlayObject::GetGoldNum() const { return Balance(*this, kGoldId); }

std::int64_t TPlayObject::QueryMoney(std::int32_t nIdx) {
  // Experience lives with the abilities, so it is read there and not from the money slots.
  if (nIdx == kExpId) return uAbil->m_WAbil.Exp;
  if (!Stored(nIdx)) return 0;
  return static_cast<std::int64_t>(std::min<std::uint64_t>(Balance(*this, nIdx), std::numeric_limits<std::int64_t>::max()));
}

std::int64_t TPlayObject::GetSysVal(std::int32_t nIdx) const {
  // An index outside the array reads as 0, while ChangeSysVar refuses it.
  return nIdx >= 0 && nIdx < kSysValCount ? m_SysVal[static_cast<std::size_t>(nIdx)] : 0;
}

bool TPlayObject::ChangeSysVar(std::int32_t nIdx, std::int32_t nValue) {
  if (nIdx < 0 || nIdx >= kSysValCount) return false;
  // The value is stored as unsigned, so -1 goes in as 4294967295.
  m_SysVal[static_cast<std::size_t>(nIdx)] = static_cast<std::uint32_t>(nValue);
  return true;
}

void TPlayObject::SendMoney() {
  nlohmann::ordered_json arr = nlohmann::ordered_json::array();
  TItemMagange* m = ItemManager();
  const TItemTables* t = m ? m->Tables() : nullptr;
  if (t) {
    // The item tables decide which currencies the client sees and in what order. An id that is not
    // stored is sent with 0, and without tables the client gets an empty array.
    for (std::size_t i = 0; i < t->SysMoneyList.size() && i < kMaxSentMoney; ++i) {
      const std::int32_t id = t->SysMoneyList[i].nID;
      arr.push_back({{"ID", id}, {"Value", Balance(*this, id)}});
    }
  }
  SendDefMessage(SM_GOLDCHANGED, 0, 0, 0, 0, arr.dump());
}

namespace {

std::int64_t JInt(const nlohmann::json& j, const char* key) {
  // A missing key and a value of another type both give 0, so a caller cannot tell them from a
  // real 0. Fractions are cut: 2.9 becomes 2.
  if (!j.is_object() || !j.contains(key)) return 0;
  const nlohmann::json& v = j[key];
  if (v.is_number_integer()) return v.get<std::int64_t>();
  if (v.is_number()) return static_cast<std::int64_t>(v.get<double>());
  if (v.is_string()) return StrToIntDef(v.get<std::string>(), 0);
  return 0;
}

std::string JText(const nlohmann::json& j, const char* key) {
  if (!j.is_object() || !j.contains(key)) return {};
  const nlohmann::json& v = j[key];
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number_integer()) return std::to_string(v.get<std::int64_t>());
  // Anything but a string or an integer gives an empty text, which SafeVarName then refuses as a
  // name.
  return {};
}

// A variable name a recharge may raise: letters, digits, "_" and the
// characters of GBK names; no separators, spaces or control characters.
bool SafeVarName(const std::string& s) {
  if (s.empty() || s.size() > kMaxVarNameBytes) return false;
  // Reading the bytes as unsigned matters twice: the test for 0x80 needs it, and std::isalnum is
  // undefined for negative values other than EOF.
  for (unsigned char c : s) {
    if (c >= 0x80) continue;
    if (!(std::isalnum(c) || c == '_')) return false;
  }
  return true;
}

}  // namespace

// Applies the recharge rules to a payment: the currency itself, gifts in other currencies, points
// in saved variables and one cash-back step. Afterwards the script is told. Returns false when
// there is no usable configuration or an exception ends the work.
bool TPlayObject::Charge(const std::string& sPayId, std::int32_t nProductId, std::int32_t nPaid,
                         std::int32_t nCurrency, const std::string& sOrderNo,
                         std::vector<std::pair<std::int32_t, std::int64_t>>* pCredits) {
  (void)sPayId;
  // The money of the grant: credited now, or (pCredits) handed to the
  // caller, whose move credits it (what ChangeMoney would refuse is left
  // out, logged).
  const auto credit = [&](std::int64_t id, std::int64_t n, const char* why) {
    if (!pCredits) {
      ChangeMoney(static_cast<std::int32_t>(id), '+', static_cast<std::uint64_t>(n), 0, why, true);
      return;
    }
    // The range is tested on the 64-bit id, before the cast; 4294967298 would otherwise turn into
    // currency 2.
    if (id < 1 || id > kStoredLast || !MoneyAddAccepted(static_cast<std::int32_t>(id), static_cast<std::uint64_t>(n))) {
      OutErrorLog(StrFormat("[TPlayObject] Charge: %lld of money %lld for %s is refused by the currencies",
                            static_cast<long long>(n), static_cast<long long>(id), m_sUserID.c_str()));
      return;
    }
    pCredits->emplace_back(static_cast<std::int32_t>(id), n);
  };
  const std::string cfgText = RechargeConfig();
  if (cfgText.empty()) return false;
  // Parsing without exceptions yields a discarded value for bad text, which the array test below
  // turns away.
  const nlohmann::json arr = nlohmann::json::parse(cfgText, nullptr, false);
  if (!arr.is_array() || arr.empty()) return false;
  const std::int64_t paid = nPaid;
  try {
    for (const nlohmann::json& e : arr) {
      const std::int64_t itemId = JInt(e, "currency_itemid");
      // The loop goes on after a match, so several entries for the same currency are applied one
      // after another.
      if (itemId != nCurrency) continue;
      const std::int64_t ratio = JInt(e, "currency_ratio");
      const std::int64_t bonus = JInt(e, "present_ratio");
      OutDataLog(StrFormat("%s Charge，currency_itemid:%lld currency_ratio：%lld，present_ratio：%lld", m_sCharName.c_str(),
                           static_cast<long long>(itemId), static_cast<long long>(ratio), static_cast<long long>(bonus)));
      const std::int64_t base = paid * ratio;
      // The bonus is a percentage of the base: paying 10 at ratio 100 with a bonus of 50 gives
      // 1000 + 500 = 1500. The fraction of the bonus is cut off.
      const std::int64_t granted = base + static_cast<std::int64_t>(static_cast<double>(bonus) / 100.0 * static_cast<double>(base));
      if (granted > 0) {
        credit(itemId, granted, "充值");
        SysMsgEx("充值 " + std::to_string(granted), c_Green, t_Hint, 0);
      }
      OutDataLog(StrFormat("%s Charge，充值 gold1：%lld，", m_sCharName.c_str(), static_cast<long long>(granted)));
      if (e.contains("present_deploy") && e["present_deploy"].is_array()) {
        for (const nlohmann::json& d : e["present_deploy"]) {
          const std::int64_t id = JInt(d, "itemid"), r = JInt(d, "ratio");
          // Gifts are reckoned from the amount paid, not from the sum granted above. A result of 0
          // or less is logged but not credited.
          const std::int64_t n = paid * r;
          if (n > 0) credit(id, n, "充值赠送");
          OutDataLog(StrFormat("%s Charge，充值赠送 itemid=%lld ratio=%lld tem：%lld，", m_sCharName.c_str(),
                               static_cast<long long>(id), static_cast<long long>(r), static_cast<long long>(n)));
        }
      }
      if (e.contains("point_deploy") && e["point_deploy"].is_array()) {
        for (const nlohmann::json& d : e["point_deploy"]) {
          const std::string var = JText(d, "var_name");
          const std::int64_t r = JInt(d, "ratio");
          // A refused name skips that one point entry; the others and the rest of the grant go on.
          if (!SafeVarName(var)) {
            OutErrorLog("[TPlayObject] Charge: the variable name of a point entry is refused: " + var);
            continue;
          }
          const auto row = Vart().GetSaveVar(var);
          const std::int64_t before = row ? StrToInt64Def(row->sValue, 0) : 0;
          // A variable that does not exist yet starts at 0. With 50 stored, a payment of 10 at
          // ratio 2 writes 70.
          const std::int64_t after = before + paid * r;
          Vart().SetSaveVar(var, std::to_string(after), true, VInteger, false);
          OutDataLog(StrFormat("%s Charge，写入变量 var_name=%s ratio=%lld before：%lld，after:%lld ", m_sCharName.c_str(),
                               var.c_str(), static_cast<long long>(r), static_cast<long long>(before),
                               static_cast<long long>(after)));
        }
      }
      if (e.contains("per_pay_present") && e["per_pay_present"].is_array() && !e["per_pay_present"].empty()) {
        std::vector<std::pair<std::int64_t, std::int64_t>> tiers;
        for (const nlohmann::json& d : e["per_pay_present"]) tiers.emplace_back(JInt(d, "pay"), JInt(d, "present"));
        // The walk below starts at the highest step, and since the sort is stable, the later of
        // two entries with the same pay wins.
        std::stable_sort(tiers.begin(), tiers.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::int64_t back = 0;
        if (paid >= tiers.front().first) {
          for (auto it = tiers.rbegin(); it != tiers.rend(); ++it)
            if (it->first <= paid) {
              // One step applies, the highest not above the payment. With steps 10, 50 and 100
              // that present 1, 8 and 20, paying 60 at ratio 100 gives back 8 * 100 = 800.
              back = it->second * ratio;
              OutDataLog(StrFormat("%s Charge，充值返现 present:%lld ", m_sCharName.c_str(), static_cast<long long>(it->second)));
              break;
            }
        }
        if (back > 0) {
          credit(itemId, back, "充值返现");
          SysMsgEx("充值返现 " + std::to_string(back), c_Green, t_Hint, 0);
          OutDataLog(StrFormat("%s Charge，充值返现 currency_itemid=%lld gold2:%lld ", m_sCharName.c_str(),
                               static_cast<long long>(itemId), static_cast<long long>(back)));
        }
      }
    }
    // Both variables are set before the label below, so the script can read the payment from them.
    // This part runs even when no entry matched the currency.
    Vart().SetVar(500, nCurrency, "");  // N0
    Vart().SetVar(300, nPaid, "");  // M0
    FuncNpcCallEx("@ReCharge", {std::to_string(nPaid), std::to_string(nProductId), std::to_string(nCurrency)});
    // The client's finish message needs a positive payment and an order number; without them the
    // script has still run and the result is still true.
    if (nPaid > 0 && !sOrderNo.empty()) {
      nlohmann::ordered_json j;
      j["orderId"] = sOrderNo;
      j["currencyID"] = nCurrency;
      j["productName"] = nProductId;
      j["productPrice"] = nPaid;
      SendDefMessage(SM_ChargeFinish, 0, 0, 0, 0, j.dump());
    }
    OutDataLog(StrFormat("%s Charge，充值脚本调用 ProductId：%d", m_sCharName.c_str(), nProductId));
    return true;
  } catch (const std::exception& e) {
    OutErrorLog(std::string("TPlayObject.Charge Err ") + e.what());
  }
  return false;
}

}  // namespace quarn
