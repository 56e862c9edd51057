// The player's own gift claim (the client's gift button, CM_GETWENDRIXGIFTBYTYPE)
// and the answer's row (RM_THR_HTTPGIFT), both on the player's own world
// thread, and the player's record per gift type that both keep.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

#include <nlohmann/json.hpp>

#include "config/ConfigStore.h"
#include "engine/MsgManage.h"
#include "foundation/Log.h"
#include "foundation/globals/ParentConfig.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/MsgQueueRecords.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "database/worker/DbMoves.h"
#include "foundation/records/UserItem.h"
#include "items/bag/Bagt.h"
#include "player/PlayGiftForm.h"
#include "player/PlayMoves.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"
#include "player/items/PlayItemUtil.h"
#include "services/gift/GiftServices.h"
#include "services/web/WendrixApi.h"

namespace quarn {

namespace {

// The gift types whose outcome the player keeps, each in its own slot.
constexpr std::array<std::int32_t, 3> kGiftClaimTypes = {1, 3, 4};
// A code the platform hands out is short: a longer one is garbage.
constexpr std::size_t kGiftClaimCodeMaxBytes = 64;
// The answers that leave a gift type granted: done now, or done before.
constexpr std::int64_t kGiftClaimCodeOk = 200;
constexpr std::int64_t kGiftClaimCodeHadIt = 40002;
// The claim that was not queued gets the answer of a claim that could not
// be sent.
constexpr std::int64_t kGiftClaimResultFailed = 4;
constexpr std::uint8_t kGiftClaimStateFailed = 101;

// The money kinds a gift's script may change (ids 1..99 are stored).
constexpr std::int32_t kGiftMoneyKinds = 100;
// The reason a gift given again (its record lost) shows in the money log.
constexpr const char* kGiftReason = "礼包";

// The gift state of a player whose claim is under way.
constexpr std::uint8_t kGiftStateWaiting = 1;
// What the player's record says of one gift type.
constexpr std::uint8_t kGiftTypeNone = 0;
constexpr std::uint8_t kGiftTypeClaimed = 1;
constexpr std::uint8_t kGiftTypeGranted = 2;

struct TGiftClaimRecord {
  std::int32_t nClaimType = 0;  // the own claim waiting for its answer; 0 none
  std::string sClaimCode;       // its code
  std::array<std::uint8_t, kGiftClaimTypes.size()> btTypes{};
};

// The records by the character's user id. Each is written only on its
// player's thread; the lock guards the map that all world threads share.
std::mutex g_giftClaimMu;
std::unordered_map<std::string, TGiftClaimRecord> g_giftClaimBook;

int GiftClaimSlot(std::int64_t nType) {
  for (std::size_t i = 0; i < kGiftClaimTypes.size(); ++i)
    if (kGiftClaimTypes[i] == nType) return static_cast<int>(i);
  return -1;
}

// {"1":s,"3":s,"4":s}: the record the client shows its gift buttons by.
std::string GiftClaimTypesJson(const TGiftClaimRecord& r) {
  std::string s = "{";
  for (std::size_t i = 0; i < kGiftClaimTypes.size(); ++i) {
    if (i) s += ',';
    s += '"' + std::to_string(kGiftClaimTypes[i]) + "\":" + std::to_string(r.btTypes[i]);
  }
  return s + "}";
}

// Records the own claim of a type; the record's text for the client.
std::string GiftClaimNoteClaim(const TPlayObject& p, std::int32_t nType, const std::string& sCode) {
  std::lock_guard<std::mutex> g(g_giftClaimMu);
  TGiftClaimRecord& r = g_giftClaimBook[p.m_sUserID];
  r.nClaimType = nType;
  r.sClaimCode = sCode;
  const int slot = GiftClaimSlot(nType);
  if (slot >= 0 && r.btTypes[slot] != kGiftTypeGranted) r.btTypes[slot] = kGiftTypeClaimed;
  return GiftClaimTypesJson(r);
}

// Records an answer: the type claimed (or, for the script's claims, the one
// the answer names) is granted on success, else no longer claimed; the own
// claim's type and code go to `claimed`.
std::string GiftClaimNoteAnswer(const TPlayObject& p, std::int64_t nCode, std::int64_t nAnswerType,
                                std::pair<std::int32_t, std::string>* claimed = nullptr) {
  std::lock_guard<std::mutex> g(g_giftClaimMu);
  auto it = g_giftClaimBook.find(p.m_sUserID);
  if (it == g_giftClaimBook.end()) {
    if (GiftClaimSlot(nAnswerType) < 0) return GiftClaimTypesJson(TGiftClaimRecord{});
    it = g_giftClaimBook.emplace(p.m_sUserID, TGiftClaimRecord{}).first;
  }
  TGiftClaimRecord& r = it->second;
  const int slot = GiftClaimSlot(r.nClaimType > 0 ? r.nClaimType : nAnswerType);
  if (claimed) *claimed = {r.nClaimType, r.sClaimCode};
  r.nClaimType = 0;
  r.sClaimCode.clear();
  if (slot >= 0) {
    if (nCode == kGiftClaimCodeOk || nCode == kGiftClaimCodeHadIt)
      r.btTypes[slot] = kGiftTypeGranted;
    else if (r.btTypes[slot] == kGiftTypeClaimed)
      r.btTypes[slot] = kGiftTypeNone;
  }
  return GiftClaimTypesJson(r);
}

// The client's gift button: Recog the gift type, the body the code typed.
bool GiftClaimOpClient(TPlayObject& p, TProcessMessage& m) {
  GetWendrixGiftByType(p, static_cast<std::int32_t>(m.nParam1), ClientBodyText(m.sMsg));
  return true;
}

// What of the player a gift's script can give: the bag's items (their
// texts by make index) and the stored balances.
struct TGiftHolding {
  std::map<std::string, std::string> items;
  std::array<std::int64_t, kGiftMoneyKinds> money{};
};

TGiftHolding GiftHolding(TPlayObject& p) {
  TGiftHolding h;
  TBagt& bag = p.Bagt();
  for (std::int32_t i = 0, n = bag.Count(); i < n; ++i)
    if (const TUserItem* it = bag.GetItemByIndex(i)) h.items[it->MakeIndexEx()] = MoveItemText(*it);
  for (std::int32_t id = 1; id < kGiftMoneyKinds; ++id) h.money[static_cast<std::size_t>(id)] = p.QueryMoney(id);
  return h;
}

// The side of what the script gave (or took): the money changes, the
// items that came and those that went (a stack changed: its old text out,
// its new one in).
TMoveSide GiftGiven(const TGiftHolding& before, const TGiftHolding& after) {
  TMoveSide side;
  for (std::int32_t id = 1; id < kGiftMoneyKinds; ++id) {
    const auto i = static_cast<std::size_t>(id);
    if (after.money[i] != before.money[i]) side.money.emplace_back(id, after.money[i] - before.money[i]);
  }
  for (const auto& [key, text] : after.items) {
    const auto was = before.items.find(key);
    if (was != before.items.end() && was->second == text) continue;
    if (was != before.items.end()) side.out.push_back(was->second);
    side.in.push_back(text);
  }
  for (const auto& [key, text] : before.items)
    if (!after.items.count(key)) side.out.push_back(text);
  side.sWhy = kGiftReason;
  return side;
}

// The grant's key: the character, the type and the code (FNV-1a, 64 bits):
// the same claim granted again finds it; a claim without a code (the
// script's) gets a new one.
std::string GiftMoveKey(const std::string& sUserID, std::int32_t nType, const std::string& sCode) {
  if (sCode.empty()) return NewMoveId();
  std::uint64_t h = 14695981039346656037ull;
  const std::string text = sUserID + '\0' + std::to_string(nType) + '\0' + sCode;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return std::string("gift.") + hex;
}

void GiftSendState(TPlayObject& p, std::int64_t nCode, std::int64_t nType, std::int64_t nState,
                   const std::string& types) {
  p.SendDefMessage(SM_SENDWENDRIXGIFTSTATE, static_cast<std::int32_t>(nCode), static_cast<std::int32_t>(nType),
                   static_cast<std::int32_t>(nState), 0, types);
}

// RM_THR_HTTPGIFT: wParam the code, nParam1 the gift type the answer
// names, nParam2 the gift state.
bool GiftClaimOpAnswer(TPlayObject& p, TProcessMessage& m) {
  p.m_boWaitGiftRequest = false;
  p.m_btLocalSoleGift = static_cast<std::uint8_t>(m.nParam2);
  std::pair<std::int32_t, std::string> claimed;
  const std::string types = GiftClaimNoteAnswer(p, m.wParam, m.nParam1, &claimed);
  if (m.wParam != kGiftClaimCodeOk || !CanNoteMove(p, kMoveGift)) {
    p.FuncNpcCall(m.wParam == kGiftClaimCodeOk ? "@GiftStatusOk" : "@GiftStatusFail");
    p.SendDefMessage(SM_SENDWENDRIXGIFTSTATE, m.wParam, m.nParam1, m.nParam2, 0, types);
    return false;
  }
  // The grant: what the script gives is the move's whole side; the client
  // hears of it once the move has committed.
  const TGiftHolding before = GiftHolding(p);
  p.FuncNpcCall("@GiftStatusOk");
  const TMoveSide side = GiftGiven(before, GiftHolding(p));
  const std::int32_t type = claimed.first > 0 ? claimed.first : static_cast<std::int32_t>(m.nParam1);
  TRecordMove move;
  move.sId = GiftMoveKey(p.m_sUserID, type, claimed.second);
  move.sKind = kMoveGift;
  move.sBody = nlohmann::json{{"code", m.wParam}, {"type", m.nParam1}, {"state", m.nParam2}, {"types", types}}.dump(
      -1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (BeginMove(p, std::move(move), side, true)) return false;
  OutErrorLogF("gift claim of %s: its grant cannot be noted as a move; a lost record loses it", p.m_sUserID.c_str());
  p.SendDefMessage(SM_SENDWENDRIXGIFTSTATE, m.wParam, m.nParam1, m.nParam2, 0, types);
  return false;
}

// On the player's thread once the grant's move has ended: the client is
// told (a grant found before, or one that did not commit, was given back).
void GiftAnswered(TPlayObject& p, const TRecordMove& note, TMoveOutcome o) {
  const nlohmann::json b = nlohmann::json::parse(note.sBody, nullptr, false);
  if (!b.is_object()) return;
  const std::int64_t code = o == TMoveOutcome::Committed ? b.value("code", std::int64_t{0}) : kGiftClaimResultFailed;
  if (o != TMoveOutcome::Committed)
    OutErrorLogF("gift claim of %s: its grant did not commit (or was granted before); what it gave went back",
                 p.m_sUserID.c_str());
  GiftSendState(p, code, b.value("type", std::int64_t{0}), b.value("state", std::int64_t{0}), b.value("types", ""));
}

void GiftClaimLogonOut(TPlayObject& p) {
  std::lock_guard<std::mutex> g(g_giftClaimMu);
  g_giftClaimBook.erase(p.m_sUserID);
}

}  // namespace

bool GetWendrixGiftByType(TPlayObject& p, std::int32_t nType, const std::string& sCode) {
  if (nType <= 0) {
    OutErrorLogF("gift claim of %s refused: %d is no gift type", p.m_sCharName.c_str(), nType);
    return false;
  }
  if (sCode.size() > kGiftClaimCodeMaxBytes) {
    OutErrorLogF("gift claim of %s refused: a code of %zu bytes (at most %zu)", p.m_sCharName.c_str(), sCode.size(),
                 kGiftClaimCodeMaxBytes);
    return false;
  }
  // One claim at a time, and none while the gift table is being fetched.
  if (p.m_boWaitGiftRequest || g_boGetGiftList.load()) return false;
  const auto cfg = g_DataConfig.Pin();
  TGiftClaimForm f;
  f.sDomain = GetSdkVerifyURL();
  f.boGameId = true;
  f.nGameId = g_GameId.load();
  f.sGiftCode = sCode;
  f.nGiftType = nType;
  f.sRoleName = p.m_sCharName;
  f.sServerId = cfg ? cfg->sServerName : std::string();
  f.sUid = p.m_sAccount;
  f.sKey = cfg ? cfg->Gift_Key : std::string();
  const TWendrixStamp st = NewWendrixStamp();
  f.nTime = st.nRqTime;
  f.sRandom = st.sRqRandom;
  p.m_boWaitGiftRequest = true;
  p.m_btLocalSoleGift = kGiftStateWaiting;
  const bool queued = GiftAddPost(GiftClaimQuery(f), p);
  const std::string types = GiftClaimNoteClaim(p, nType, sCode);
  p.SendDefMessage(SM_SENDWENDRIXGIFTSTATE, 0, nType, kGiftStateWaiting, 0, types);
  // Not queued (no key, no gift worker here; said in the error log): the
  // player is answered as for a claim that could not be sent.
  if (!queued)
    p.Msg().SendMsg(nullptr, RM_THR_HTTPGIFT, kGiftClaimResultFailed, nType, kGiftClaimStateFailed,
                    kGiftClaimResultFailed, "");
  return queued;
}

std::uint8_t GiftClaimTypeState(const TPlayObject& p, std::int32_t nType) {
  const int slot = GiftClaimSlot(nType);
  std::lock_guard<std::mutex> g(g_giftClaimMu);
  auto it = g_giftClaimBook.find(p.m_sUserID);
  if (slot < 0 || it == g_giftClaimBook.end()) return kGiftTypeNone;
  return it->second.btTypes[slot];
}

void InstallGiftMoves(std::function<bool(std::unique_ptr<TMoveStep>)> post) {
  auto shared = std::make_shared<std::function<bool(std::unique_ptr<TMoveStep>)>>(std::move(post));
  RegisterMoveKind(kMoveGift, TMoveKind{[shared](const std::string& sUserID, const TRecordMove& move) {
                                          return *shared && (*shared)(NewMoveStep(sUserID, move));
                                        },
                                        &GiftAnswered});
}

void RegisterGiftClaimRows() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterPlayOperate(CM_GETWENDRIXGIFTBYTYPE, "CM_GETWENDRIXGIFTBYTYPE", &GiftClaimOpClient);
    RegisterPlayOperate(RM_THR_HTTPGIFT, "RM_THR_HTTPGIFT", &GiftClaimOpAnswer);
    RegisterPlayStep(TPlayStepKind::LogonOut, "gift claims forgotten", &GiftClaimLogonOut);
  });
}

}  // namespace quarn
