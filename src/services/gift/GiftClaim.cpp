// The player's own gift claim (the client's gift button, CM_GETWENDRIXGIFTBYTYPE)
// and the answer's row (RM_THR_HTTPGIFT), both on the player's own world
// thread, and the player's record per gift type that both keep.
#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "config/ConfigStore.h"
#include "engine/MsgManage.h"
#include "foundation/Log.h"
#include "foundation/globals/ParentConfig.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/MsgQueueRecords.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "player/PlayGiftForm.h"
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

// The gift state of a player whose claim is under way.
constexpr std::uint8_t kGiftStateWaiting = 1;
// What the player's record says of one gift type.
constexpr std::uint8_t kGiftTypeNone = 0;
constexpr std::uint8_t kGiftTypeClaimed = 1;
constexpr std::uint8_t kGiftTypeGranted = 2;

struct TGiftClaimRecord {
  std::int32_t nClaimType = 0;  // the own claim waiting for its answer; 0 none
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
std::string GiftClaimNoteClaim(const TPlayObject& p, std::int32_t nType) {
  std::lock_guard<std::mutex> g(g_giftClaimMu);
  TGiftClaimRecord& r = g_giftClaimBook[p.m_sUserID];
  r.nClaimType = nType;
  const int slot = GiftClaimSlot(nType);
  if (slot >= 0 && r.btTypes[slot] != kGiftTypeGranted) r.btTypes[slot] = kGiftTypeClaimed;
  return GiftClaimTypesJson(r);
}

// Records an answer: the type claimed (or, for the script's claims, the one
// the answer names) is granted on success, else no longer claimed.
std::string GiftClaimNoteAnswer(const TPlayObject& p, std::int64_t nCode, std::int64_t nAnswerType) {
  std::lock_guard<std::mutex> g(g_giftClaimMu);
  auto it = g_giftClaimBook.find(p.m_sUserID);
  if (it == g_giftClaimBook.end()) {
    if (GiftClaimSlot(nAnswerType) < 0) return GiftClaimTypesJson(TGiftClaimRecord{});
    it = g_giftClaimBook.emplace(p.m_sUserID, TGiftClaimRecord{}).first;
  }
  TGiftClaimRecord& r = it->second;
  const int slot = GiftClaimSlot(r.nClaimType > 0 ? r.nClaimType : nAnswerType);
  r.nClaimType = 0;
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

// RM_THR_HTTPGIFT: wParam the code, nParam1 the gift type the answer
// names, nParam2 the gift state.
bool GiftClaimOpAnswer(TPlayObject& p, TProcessMessage& m) {
  p.m_boWaitGiftRequest = false;
  p.m_btLocalSoleGift = static_cast<std::uint8_t>(m.nParam2);
  const std::string types = GiftClaimNoteAnswer(p, m.wParam, m.nParam1);
  p.FuncNpcCall(m.wParam == kGiftClaimCodeOk ? "@GiftStatusOk" : "@GiftStatusFail");
  p.SendDefMessage(SM_SENDWENDRIXGIFTSTATE, m.wParam, m.nParam1, m.nParam2, 0, types);
  return false;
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
  const std::string types = GiftClaimNoteClaim(p, nType);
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

void RegisterGiftClaimRows() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterPlayOperate(CM_GETWENDRIXGIFTBYTYPE, "CM_GETWENDRIXGIFTBYTYPE", &GiftClaimOpClient);
    RegisterPlayOperate(RM_THR_HTTPGIFT, "RM_THR_HTTPGIFT", &GiftClaimOpAnswer);
    RegisterPlayStep(TPlayStepKind::LogonOut, "gift claims forgotten", &GiftClaimLogonOut);
  });
}

}  // namespace quarn
