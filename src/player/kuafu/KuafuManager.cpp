// The player's trip to the cross server: its start, its end, and the
// messages that keep the cross server's copy of the player up to date.
#include "player/kuafu/KuafuManager.h"

#include <atomic>
#include <cctype>
#include <cstring>
#include <mutex>

#include "config/ConfigStore.h"
#include "engine/RefMsgBodies.h"
#include "engine/startup/Placeholders.h"
#include "foundation/Clock.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/globals/StringLists.h"
#include "foundation/records/SharedRecords.h"
#include "foundation/records/ItemExAbilRec.h"
#include "foundation/records/MagicRecords.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/CrossIdents.h"
#include "foundation/wire/idents/GateIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/exabil/ItemExAbil.h"
#include "player/PlayObject.h"
#include "player/PlaySocial.h"
#include "player/items/PlayMoney.h"
#include "world/abil/MyAbil.h"

namespace quarn {

namespace {

// Null until a builder is installed; atomic, so that installing and loading it need no lock.
std::atomic<TKuafuAdvAbilBuilder> g_KuafuAdvAbil{nullptr};

}  // namespace

void SetKuafuAdvAbilBuilder(TKuafuAdvAbilBuilder fn) { g_KuafuAdvAbil.store(fn); }

// The closing zero byte is not counted in nLength: a text of 5 bytes gives nLength 5 and a body of
// 36 + 5 + 1 = 42 bytes. The head is taken by value, so the caller's copy keeps its own nLength.
std::string KuafuMsgBody(TDefaultMessage head, std::string_view sGbk) {
  head.nLength = static_cast<std::int32_t>(sGbk.size());
  std::string body(sizeof(TDefaultMessage), '\0');
  std::memcpy(body.data(), &head, sizeof head);
  if (!sGbk.empty()) {
    body.append(sGbk);
    body.push_back('\0');
  }
  return body;
}

bool KuafuSendSystem(std::int32_t nKuafuID, std::uint16_t wIdent, std::int64_t nRecog, std::int64_t nParam,
                     std::int64_t nTag, std::int64_t nSeries, std::string_view sMsg) {
  IKuafuLink* link = KuafuLink();
  if (!link) return false;
  // The text is converted before the body is built, because nLength has to count GBK bytes and not
  // UTF-8 ones.
  return link->SendKuafuSys(nKuafuID,
                            KuafuMsgBody(MakeDefaultMsg(wIdent, nRecog, nParam, nTag, nSeries), Utf8ToGbk(sMsg)));
}

bool TKuafuManager::OwnerLive() const { return m_baseObj != nullptr && !m_baseObj->m_boGhost; }

// Begins the wait for the cross server and does not itself set m_boKuafu. Until that flag is set
// and the waiting flag is cleared, SendKuafu refuses the player's messages. A second call during
// the wait returns at once.
void TKuafuManager::Kuafu() {
  if (!OwnerLive() || m_baseObj->m_boWainKuafu) return;
  TPlayObject& p = *m_baseObj;
  IKuafuLink* link = KuafuLink();
  if (!link) return;
  p.m_boWainKuafu = true;
  // StepKuafuWait measures from this tick: a start at 10000 is given up on the first run at 13000
  // or later.
  p.m_nWainKuafuTick = GetTickCount64();
  // The pets stay behind: they vanish.
  while (!p.m_SlaveList.empty()) {
    // Each entry leaves the list before MakeGhost is called, so the loop also gets past null and
    // ghost entries and holds no reference into the list during the call.
    TBaseObject* pet = p.m_SlaveList.back();
    p.m_SlaveList.pop_back();
    if (pet && !pet->m_boGhost) pet->MakeGhost();
  }
  p.SendDefMessage(SM_KUAFU_START, 0, 0, 0, 0, {});
  if (p.InOwnedGroup())
    if (auto leave = PlaySocialHooks().LeaveGroup) leave(p);
  // The trip keeps its link: SendKuafu sends through this pointer, and KuafuEnd prefers it to the
  // current link.
  p.m_KuafuObj = link;
  fKuafuID = link->KuafuStart(&p);
  if (fKuafuID == 0) {
    // The link sent nothing: the player stays at home.
    p.m_boWainKuafu = false;
    OutDataLog(">>>>>KuafuStart refused: " + p.m_sCharName);
    return;
  }
  OutDataLog(">>>>>KuafuStart: " + p.m_sCharName);
}

void TKuafuManager::KuafuEnd() {
  if (!OwnerLive() || !m_baseObj->m_boKuafu) return;
  TPlayObject& p = *m_baseObj;
  // A player who died over there comes home alive with 9 HP; the death flags are cleared before
  // the HP is set.
  if (p.Abil().GetHP() < 1) {
    p.m_GuildWarDie = false;
    p.m_boDeath = false;
    p.Abil().SetHp(9);
    p.m_boRecal = true;
  }
  // Must come before m_boKuafu is cleared and before DelPlayer: the message passes through
  // SendKuafu, which drops everything for a player who is not travelling.
  SendCloseUser();
  if (const TGameConfig* cfg = g_DataConfig.Get()) p.m_nViewRange = cfg->HUMVIEWRANGE;
  // HoldLeaveForKuafu stores its own tick after this method returns, so the reset does not cancel
  // the logout delay it is about to start.
  p.m_dwDelayKuaFuEnd = 0;
  p.m_boKuafu = false;
  if (IKuafuLink* link = p.m_KuafuObj ? p.m_KuafuObj : KuafuLink()) link->DelPlayer(fKuafuID);
  p.SendMyGuild(0);
  p.SendDefMessage(SM_KUAFUEND, 0, 0, 0, 0, {});
  // Leaves the rest to StepKuafuReturn on a later run: the mirrored buffs end, the buff list and
  // speed are refreshed and the script's @KUAFUEND is called.
  p.m_boKuafuEnd = true;
  OutDataLog(">>>>>KuafuEnd: " + p.m_sCharName);
}

// The single gate for the player's messages. The senders below rely on it, so they may be called
// at home or during the wait and then simply send nothing.
bool TKuafuManager::SendKuafu(TDefaultMessage defMsg, std::string_view sMsg) {
  if (!OwnerLive()) return false;
  const TPlayObject& p = *m_baseObj;
  if (p.m_boWainKuafu || !p.m_boKuafu || p.m_KuafuObj == nullptr) return false;
  return p.m_KuafuObj->SendKuafuData(fKuafuID, KuafuMsgBody(defMsg, Utf8ToGbk(sMsg)));
}

bool TKuafuManager::SendKuafuEx(std::uint16_t wIdent, std::int64_t nRecog, std::int64_t nParam, std::int64_t nTag,
                                std::int64_t nSeries, std::string_view sMsg) {
  return SendKuafu(MakeDefaultMsg(wIdent, nRecog, nParam, nTag, nSeries), sMsg);
}

// Uses the current link and not the trip's m_KuafuObj, and never looks at the owner. The id is 0
// until a start has been accepted.
bool TKuafuManager::SendKuafuEx2(std::uint16_t wIdent, std::int64_t nRecog, std::int64_t nParam, std::int64_t nTag,
                                 std::int64_t nSeries, std::string_view sMsg) {
  return KuafuSendSystem(fKuafuID, wIdent, nRecog, nParam, nTag, nSeries, sMsg);
}

// The map name is quoted by JsonQuote and the numbers go bare: map 3 at 330, 268 becomes
// {"map":"3","x":330,"y":268}.
void TKuafuManager::KuafuSpaveMove(const std::string& sMap, std::int32_t nX, std::int32_t nY) {
  SendKuafuEx(GM_KUAFU_MAPMOVE, 0, 0, 0, 0,
              "{\"map\":" + JsonQuote(sMap) + ",\"x\":" + std::to_string(nX) + ",\"y\":" +
                  std::to_string(nY) + "}");
}

void TKuafuManager::SendKuafuPick(std::int32_t nX, std::int32_t nY) {
  SendKuafuEx(GM_KUAFU_CLIENTPICKUP, 0, 0, 0, 0,
              "{\"x\":" + std::to_string(nX) + ",\"y\":" + std::to_string(nY) + "}");
}

void TKuafuManager::SendKuaufHpMp() {
  if (!OwnerLive()) return;
  const MyAbil& a = m_baseObj->Abil();
  SendKuafuEx(GM_KUAUF_HPMP, 0, 0, 0, 0,
              "{\"Hp\":" + std::to_string(a.GetHP()) + ",\"Mp\":" + std::to_string(a.GetMP()) +
                  ",\"MaxHp\":" + std::to_string(a.GetMaxHP()) + ",\"MaxMp\":" + std::to_string(a.GetMaxMP()) +
                  "}");
}

void TKuafuManager::SendReAlive() { SendKuafuEx(GM_KUAFU_REALIVE, 0, 0, 0, 0, {}); }

void TKuafuManager::SendAbilToKuafu(bool boKuaFu) {
  if (!OwnerLive()) return;
  SendKuafuEx(GM_KUAFU_ABIL, 0, 0, 0, 0, m_baseObj->Abil().GetAbil(boKuaFu, m_baseObj->m_sUserID));
}

void TKuafuManager::SendCloseUser() { SendKuafuEx(GM_KUAFU_CLOSEUSER, 0, 0, 0, 0, {}); }

void TKuafuManager::SendKuafuTakeOnItem(const TUserItem& item) {
  // The record is binary and the message text goes through Utf8ToGbk, so it is first turned into
  // 6-bit text that the conversion leaves intact.
  const std::string bytes = item.ToBytes();
  SendKuafuEx(GM_KUAFU_TAKEON, 0, 0, 0, 0, EncodeBuffer(bytes.data(), bytes.size()));
  // An item the traveller came by during the trip has no extras there yet.
  SendKuafuItemExAbil(item);
}

void TKuafuManager::SendKuafuItemExAbil(const TUserItem& item) {
  // SendKuafu would refuse a player at home anyway; checking here saves the lookup and the coding
  // of the extras.
  if (!OwnerLive() || !m_baseObj->m_boKuafu) return;
  TItemExAbilRec rec;
  if (!g_ItemExAbil().GetItemExAbilRec(item, rec) || rec.nMakeIndex <= 0) return;
  const std::string bytes = ItemExAbilRecToBytes(rec);
  SendKuafuEx(GM_KUAFU_ADDITEMADVABIL, 0, 0, 0, 0, EncodeBuffer(bytes.data(), bytes.size()));
}

void TKuafuManager::SendKuafuTakeOffItem(std::int32_t nWhere) { SendKuafuEx(GM_KUAFU_TAKEOFF, nWhere, 0, 0, 0, {}); }

bool TKuafuManager::SendKuafuAdvAbil() {
  if (!OwnerLive()) return false;
  // Loaded once into a local, so the null check and the call below use the same pointer.
  const TKuafuAdvAbilBuilder build = g_KuafuAdvAbil.load();
  if (!build) {
    NotPresent("cross-server state record", "GetKuafuAbil (message 40015)");
    return false;
  }
  std::string sCoded;
  std::int32_t nZipLen = 0;
  if (!build(*m_baseObj, sCoded, nZipLen)) return false;
  // nRecog carries the compressed length, which cannot be taken from nLength, since that counts
  // the coded text.
  return SendKuafuEx(GM_KUAFU_ADVABIL, nZipLen, 0, 0, 0, sCoded);
}

void TKuafuManager::SendKuafuRefMsg(std::int32_t nMsgID, const std::string& sData) {
  SendKuafuEx(GM_KUAUF_REFMSG, 0, 0, 0, 0,
              "{\"id\":" + std::to_string(nMsgID) + ",\"data\":" + JsonQuote(sData) + "}");
}

void TKuafuManager::SendMagicTrain(const TSaveUserMagic& magic) {
  SendKuafuEx(GM_KUAFU_MAGICTRAIN, 0, 0, 0, 0,
              "{\"magicid\":" + std::to_string(magic.wMagIdx) + ",\"point\":" + std::to_string(magic.nTranPoint) +
                  ",\"lvl\":" + std::to_string(magic.btLevel) + ",\"lvlUP\":" + std::to_string(magic.btLevelUp) +
                  "}");
}

void TKuafuManager::SendAddMagic(std::int32_t nMagicId) { SendKuafuEx(GM_KUAFU_ADDMAGIC, nMagicId, 0, 0, 0, {}); }

void TKuafuManager::SendTuKuaFuMoney() {
  if (!OwnerLive()) return;
  SendKuafuEx(GM_KUAUF_TOMONEY, 0, 0, 0, 0, PlayMoneyListText(*m_baseObj));
}

void TKuafuManager::KuafuRandomMove() { SendKuafuEx(GM_KUAFU_RANDOMMAPMOVE, 0, 0, 0, 0, {}); }

void TKuafuManager::KuafuCheckPickup(std::int32_t nBagCount, const std::string& sText) {
  if (sText.empty()) return;
  SendKuafuEx(GM_KUAFU_CHECK_PICKUP_OK, nBagCount, 0, 0, 0, sText);
}

void TKuafuManager::SendVarHuman(std::int32_t nType, const std::string& sName, const std::string& sValue) {
  SendKuafuEx(GM_KUAFU_BFTOVARHUMAN, nType, 0, 0, 0, sName + "|" + sValue);
}

void TKuafuManager::SendVarU(std::int32_t nIndex, std::int32_t nValue) {
  SendKuafuEx(GM_KUAFU_BFTOVARU, nIndex, nValue, 0, 0, {});
}

void TKuafuManager::SendVarFlag(std::int32_t nByte, std::int32_t nValue) {
  SendKuafuEx(GM_KUAFU_BFTOVARFLAG, nByte, nValue, 0, 0, {});
}

// Without a loaded configuration both this and KuafuHomeSetting are false, so a changed variable
// is then sent in neither direction.
static bool KuafuOnCrossSide() {
  const TGameConfig* cfg = g_DataConfig.Get();
  return cfg && cfg->nKuafuServer == 1;
}

bool KFCheckVal(TPlayObject& p, const std::string& sVarName, const std::string& sValue, std::uint8_t btType) {
  if (!g_KuaFuVal || !g_KuaFuVal->Listed(sVarName)) return false;
  p.SendDiyVal(sVarName, sValue, btType);
  return true;
}

// True means that the name is listed, not that the message left: the result of SendKuafuEx is not
// passed on.
bool BFCheckVal(TPlayObject& p, const std::string& sVarName, const std::string& sValue, std::uint8_t btType) {
  if (!g_KuaFuVal || !g_KuaFuVal->Listed(sVarName)) return false;
  p.m_kuafuManager.SendKuafuEx(GM_KUAFU_BFTOVARHUMAN, btType, 0, 0, 0, sVarName + "|" + sValue);
  return true;
}

// Takes the setting as a member pointer, so the home server check and the null check stand in one
// place for whichever flag the caller names.
static bool KuafuHomeSetting(bool TGameConfig::*flag) {
  const TGameConfig* cfg = g_DataConfig.Get();
  return cfg && cfg->nKuafuServer == 0 && cfg->*flag;
}

void TKuafuManager::UValSet(int nID, std::int64_t nValue) {
  if (!OwnerLive()) return;
  // On the cross server a visitor's U-variable goes home (50028).
  if (KuafuOnCrossSide()) {
    m_baseObj->SendDefMessage(MS_KUAFU_UVAL, nID, static_cast<std::int32_t>(nValue), 0, 0, {});
    return;
  }
  if (!m_baseObj->m_boKuafu) return;
  if (!KuafuHomeSetting(&TGameConfig::boBFUToKF)) return;
  SendVarU(nID, static_cast<std::int32_t>(nValue));
}

// The order of the tests decides. The shared list comes before boBFHumanToKF and the first-letter
// rule, so a listed name beginning with T travels even with that setting off. The empty name is
// turned away first because front() below needs a character.
void TKuafuManager::SavedVarChanged(const TVarInfo& row) {
  if (!OwnerLive() || row.sName.empty()) return;
  // On the cross server a shared value goes home (KFCheckVal).
  if (KuafuOnCrossSide()) {
    KFCheckVal(*m_baseObj, row.sName, row.sValue, row.btType);
    return;
  }
  if (!m_baseObj->m_boKuafu) return;
  const TGameConfig* cfg = g_DataConfig.Get();
  if (!cfg || cfg->nKuafuServer != 0) return;
  // A shared value always travels, with its listed type.
  std::uint8_t btType = 0;
  // Listed fills btType, and that type is sent in place of the row's own.
  if (g_KuaFuVal && g_KuaFuVal->Listed(row.sName, &btType)) {
    BFCheckVal(*m_baseObj, row.sName, row.sValue, btType);
    return;
  }
  if (!cfg->boBFHumanToKF) return;
  static constexpr std::string_view kLocalFirst = "TASNUIMGP";
  // The cast to unsigned char is needed because toupper is undefined for negative values, which
  // the bytes of a non-ASCII name can be.
  const char first = static_cast<char>(std::toupper(static_cast<unsigned char>(row.sName.front())));
  // The letter is compared in upper case: "guild" begins with G and stays here, "level" begins
  // with L and is sent.
  if (kLocalFirst.find(first) != std::string_view::npos) return;
  SendVarHuman(row.btType, row.sName, row.sValue);
}

}  // namespace quarn
