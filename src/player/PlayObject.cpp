// The player object's life: creation, the engine's view of it, its run
// step with the one-shot requests of other threads, logout, and the
// dispatch of the messages this part of the player handles.
#include "player/PlayObject.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "config/ConfigStore.h"
#include "engine/startup/Placeholders.h"
#include "foundation/Log.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/CrossIdents.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "player/PlayPets.h"
#include "player/PlayTimedScript.h"
#include "player/PlayVar.h"
#include "player/items/MoneyCells.h"
#include "player/items/PlayItemUtil.h"
#include "world/abil/MyAbil.h"
#include "world/creature/CreatureConsts.h"
#include "world/creature/CreatureStore.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/WorldMsgRecords.h"
#include "world/thread/WorldNpc.h"

namespace quarn {

TPlayItemFields::TPlayItemFields() = default;
TPlayItemFields::~TPlayItemFields() = default;
TPlayItemFields::TPlayItemFields(TPlayItemFields&&) noexcept = default;
TPlayItemFields& TPlayItemFields::operator=(TPlayItemFields&&) noexcept = default;

TPlayObject::TPlayObject(bool boNone) : TAnimalObject(0), m_boNonePlay(boNone) {
  m_nType = CRET_PLAYER;
  m_wRaceServer = 0;
  m_Player = this;
  m_nRunPhaseMs = RunPhaseOf(m_nIdx);
  // The variables (37 KB, larger than the player) come from the creature
  // store too: fresh pages of the global heap cost a fault each.
  m_Vart = std::allocate_shared<TPlayVar>(TCreatureStoreAllocator<TPlayVar>());
  m_Vart->SetWatch(&m_kuafuManager);
  m_VarActor = std::make_unique<TPlayVarActor>([this]() -> IPlayerVarStore* {
    if (CheckHero()) {
      TPlayObject* m = HeroMaster();
      return m ? m->m_Vart.get() : nullptr;
    }
    return m_boGhost ? nullptr : m_Vart.get();
  }, [this]() -> IGuildVarStore* {
    // The guild's variables belong to a live player of the guild.
    if (CheckHero() || m_boGhost) return nullptr;
    return dynamic_cast<IGuildVarStore*>(m_MyGuild);
  });
  // The manager's pace: a player runs on every pass of its map.
  IWorldPlayer::m_nRunTime = -1;
  // The recall and search waits start with the object.
  m_dwDearRecallTick = m_dwMasterRecallTick = m_dwProbeTick = static_cast<std::int64_t>(GetTickCount64());
  // What the warehouse countdown holds is written before the list changes.
  m_StorageItemList.SetBeforeChange(
      [](void* self) { static_cast<TPlayObject*>(self)->SettleStorageCountDown(true); }, this);
  if (!m_boNonePlay)
    if (TPlayerPetsMaker make = PlayerPetsMaker()) m_Pets = make(*this);
}

TPlayObject::~TPlayObject() {
  UnLinkDirectory();
  // Held object messages may own records (RM_THR_REFMSG and the idents
  // registered with SetQueuedParamFreer): give them back.
  for (TProcessMessage& m : m_HeldMsgs) {
    auto* q = new TSendMessage;
    q->wIdent = m.wIdent;
    q->wParam = m.wParam;
    q->nParam1 = m.nParam1;
    q->nParam2 = m.nParam2;
    q->nParam3 = m.nParam3;
    q->nParam4 = m.nParam4;
    FreeQueuedMessage(q);
  }
}

IVarActor* TPlayObject::VarActor() { return m_VarActor.get(); }

TPlayObject* TPlayObject::HeroMaster() {
  if (!m_Master || !ValidCret(m_Master)) return nullptr;
  return dynamic_cast<TPlayObject*>(m_Master.Get());
}

// ---- variables that live on the object ---------------------------------------

std::int32_t TPlayObject::GetQuestFalgStatus(std::int32_t nFlag) {
  if (nFlag < 1 || nFlag > kQuestFlagMax) return 0;
  const int n = nFlag - 1;
  return (m_QuestFlag[n / 8] & (0x80 >> (n % 8))) ? 1 : 0;
}

void TPlayObject::SetQuestFlagStatus(std::int32_t nFlag, std::int32_t nValue) {
  if (nFlag < 1 || nFlag > kQuestFlagMax) {
    OutScriptLog("[TPlayObject] quest flag " + std::to_string(nFlag) + " out of range for " + m_sCharName);
    return;
  }
  const int n = nFlag - 1;
  const std::uint8_t bit = static_cast<std::uint8_t>(0x80 >> (n % 8));
  if (nValue == 0)
    m_QuestFlag[n / 8] &= static_cast<std::uint8_t>(~bit);
  else
    m_QuestFlag[n / 8] |= bit;
  // On the cross server a visitor's changed byte goes home (50029); while
  // away on the cross server the changed byte goes there too.
  if (const TGameConfig* cross = g_DataConfig.Get(); cross && cross->nKuafuServer == 1) {
    SendDefMessage(MG_KUAFU_FLAG, n / 8, m_QuestFlag[n / 8], 0, 0, {});
    return;
  }
  if (m_boKuafu) {
    const TGameConfig* cfg = g_DataConfig.Get();
    if (cfg && cfg->nKuafuServer == 0 && cfg->boBFFlagToKF) m_kuafuManager.SendVarFlag(n / 8, m_QuestFlag[n / 8]);
  }
}

namespace {

std::int32_t QuestBit(const std::uint8_t* bits, std::int32_t nFlag) {
  if (nFlag < 1 || nFlag > kQuestFlagMax) return 0;
  const int n = nFlag - 1;
  return (bits[n / 8] & (0x80 >> (n % 8))) ? 1 : 0;
}

void SetQuestBit(std::uint8_t* bits, std::int32_t nFlag, std::int32_t nValue) {
  if (nFlag < 1 || nFlag > kQuestFlagMax) return;
  const int n = nFlag - 1;
  const std::uint8_t bit = static_cast<std::uint8_t>(0x80 >> (n % 8));
  if (nValue == 0)
    bits[n / 8] &= static_cast<std::uint8_t>(~bit);
  else
    bits[n / 8] |= bit;
}

}  // namespace

std::int32_t TPlayObject::GetQuestUnitOpenStatus(std::int32_t nFlag) const { return QuestBit(m_QuestUnitOpen, nFlag); }
void TPlayObject::SetQuestUnitOpenStatus(std::int32_t nFlag, std::int32_t nValue) {
  SetQuestBit(m_QuestUnitOpen, nFlag, nValue);
}
std::int32_t TPlayObject::GetQuestUnitStatus(std::int32_t nFlag) const { return QuestBit(m_QuestUnit, nFlag); }
void TPlayObject::SetQuestUnitStatus(std::int32_t nFlag, std::int32_t nValue) {
  SetQuestBit(m_QuestUnit, nFlag, nValue);
}

void TPlayObject::SetPkPointAndColor(std::int32_t n) {
  Abil().m_nPkPoint = n;
  RefNameColor();
}

void TPlayObject::SetTempAbil(int idx, std::int64_t nValue, std::uint32_t untilUnix) {
  if (idx < 0 || idx >= kTempAbilCount) return;
  m_tempAbilArr[static_cast<std::size_t>(idx)] = nValue;
  // 0 marks an unused entry; an entry set to end at 0 ends at once.
  m_tempAbilArrTick[static_cast<std::size_t>(idx)] = untilUnix == 0 ? 1 : untilUnix;
  m_boRecal = true;
}

void TPlayObject::ForEachTempAbilArr(const TAbilPairSink& sink) const {
  for (int i = 0; i < kTempAbilCount; ++i)
    if (const std::int64_t v = m_tempAbilArr[static_cast<std::size_t>(i)]; v != 0) sink(i, v);
}

void TPlayObject::ExpireTempAbils(std::int64_t nowUnix) {
  for (int i = 0; i < kTempAbilCount; ++i) {
    std::uint32_t& t = m_tempAbilArrTick[static_cast<std::size_t>(i)];
    if (t == 0 || static_cast<std::int64_t>(t) >= nowUnix) continue;
    t = 0;
    m_tempAbilArr[static_cast<std::size_t>(i)] = 0;
    m_boRecal = true;
  }
}

std::uint64_t TPlayObject::GetMoneyList(std::int32_t nIdx) const {
  if (nIdx < 1 || nIdx > kMoneyCount) return 0;
  return LoadMoneyCell(m_MoneyArr[static_cast<std::size_t>(nIdx - 1)]);
}

std::int32_t TPlayObject::BagSize() const {
  const std::uint32_t v = m_SysVal[kSysValBagSize];
  if (v != 0) return static_cast<std::int32_t>(v);
  const TGameConfig* cfg = g_DataConfig.Get();
  return cfg ? cfg->nBagOrgSize : kBagSizeMin;
}

void TPlayObject::SetBagSize(std::int32_t nSize) {
  m_SysVal[kSysValBagSize] = static_cast<std::uint32_t>(std::clamp(nSize, kBagSizeMin, kBagSizeMax));
}

void TPlayObject::SetCustParam(int n, const std::string& s) {
  if (n < 0 || n >= kCustParamCount) return;
  m_sCustParam[static_cast<std::size_t>(n)] = s;
}

std::string TPlayObject::GetSaveVar(const std::string& sName) {
  auto row = m_Vart->GetSaveVar(sName);
  return row ? row->sValue : std::string();
}

void TPlayObject::SetSaveVar(const std::string& sName, const std::string& sValue) {
  m_Vart->SetSaveVar(sName, sValue, true, VString, false);
}

void TPlayObject::LoadVarList() {
  m_Vart->SetOwner(m_sUserID, m_sCharName);
  IPlayerVarDb* db = PlayerVarDb();
  if (!db || m_boNonePlay) {
    if (!m_boNonePlay) NotPresent("game database workers", "TM_DB_LOADPLAYERVAR (saved variables start empty)");
    m_boLoadVarFinish = true;
    m_Vart->SetLoadFinished();
    return;
  }
  // The worker answers on its own thread, maybe after the player has gone
  // (a load waits through a database outage): the rows go into the store
  // under its lock and the finish is marked on the store, never on the
  // player, while the store lives.
  m_boVarLoadAsked = true;
  std::weak_ptr<TPlayVar> store = m_Vart;
  db->LoadPlayerVar(
      m_sUserID,
      [store](const TVarInfo& row) {
        if (std::shared_ptr<TPlayVar> s = store.lock()) s->AddVar(row);
      },
      [store]() {
        if (std::shared_ptr<TPlayVar> s = store.lock()) s->SetLoadFinished();
      });
}

bool TPlayObject::VarsReady() {
  if (!m_boLoadVarFinish && m_boVarLoadAsked && m_Vart->LoadFinished()) m_boLoadVarFinish = true;
  return !m_boVarLoadAsked || m_boLoadVarFinish;
}

// ---- IDropKiller ------------------------------------------------------------------

std::int32_t TPlayObject::MonDropRate() const { return uAbil->m_nMonDropRate; }
std::int32_t TPlayObject::DropPoint() const { return uAbil->m_DropPoint; }
std::int32_t TPlayObject::Level() const { return uAbil->GetLevel(); }

bool TPlayObject::FuncNpcCall(const std::string& sLabel, const std::string& sName, void* /*pMonster*/) {
  return FuncNpcCallEx(sLabel, {sName}).Truth();
}

// ---- the engine's view ------------------------------------------------------------

void TPlayObject::QueueMsg(std::int32_t wIdent, std::int64_t wParam, std::int64_t nParam1, std::int64_t nParam2,
                           std::int64_t nParam3, std::string_view sMsg, std::int32_t nIndex) {
  uMsg->SendMsg(this, wIdent, wParam, nParam1, nParam2, nParam3, sMsg, nIndex);
}

void TPlayObject::QueueKuafuLinkMsg(std::int32_t wIdent, std::int64_t wParam, std::int64_t nParam1,
                                    std::int64_t nParam2, std::int64_t nParam3, std::string_view sMsg) {
  uMsg->SendKuafuLinkMsg(wIdent, wParam, nParam1, nParam2, nParam3, sMsg);
}

void TPlayObject::SetConnection(std::int32_t nSocket, std::int32_t nGateIdx, std::int32_t nGSocketIdx) {
  IEnginePlayer::SetConnection(nSocket, nGateIdx, nGSocketIdx);
  uMsg->m_nSocket = nSocket;
  uMsg->m_nGateIdx = nGateIdx;
  uMsg->m_nGSocketIdx = nGSocketIdx;
}

// Both are called by other threads' scripts and broadcasts: they only
// queue; the player runs the label on its own thread at its next run.
void TPlayObject::SetQuest(std::string_view sQuestName) {
  {
    std::lock_guard<std::mutex> g(m_DelayLock);
    m_sQuestName = std::string(sQuestName);
    m_boQuest = true;
  }
  WakeRun();
}

void TPlayObject::GotoLabel(std::string_view sLabel, bool boEx) {
  if (sLabel.empty()) return;
  {
    std::lock_guard<std::mutex> g(m_DelayLock);
    if (boEx) {
      m_lstMyLabel.emplace_back(sLabel);
    } else {
      m_sMyLabel = std::string(sLabel);
      m_boMyGoto = true;
    }
  }
  WakeRun();
}

void TPlayObject::Finalize() {
  EndLife();
  UnLinkDirectory();
}

// ---- life on the map ---------------------------------------------------------------

bool TPlayObject::SendsAllowed() const { return !m_boNonePlay && !m_boDummyObject && !OffLine(); }

void TPlayObject::Initialize() {
  TBaseObject::Initialize();
  if (m_boAddtoMapSuccess)
    OutErrorLogF("[TPlayObject] %s could not be placed on %s (%d:%d)", m_sCharName.c_str(), m_sMapName.c_str(),
                 m_nCurrX.Get(), m_nCurrY.Get());
}

void TPlayObject::OnInitialize() {
  ResetRevivals(m_PEnvir);
  // A stored bag size below the server's base size grows to it (0 already
  // reads as the base size); none exceeds the largest bag.
  const std::uint32_t stored = m_SysVal[kSysValBagSize];
  if (stored == 0) return;
  const TGameConfig* cfg = g_DataConfig.Get();
  const std::int64_t org = cfg ? cfg->nBagOrgSize : kBagSizeMin;
  m_SysVal[kSysValBagSize] =
      static_cast<std::uint32_t>(std::min<std::int64_t>(std::max<std::int64_t>(stored, org), kBagSizeMax));
}

void TPlayObject::RefShowName() {
  // A traveller's viewers are on the cross server: it refreshes the name there.
  if (m_boKuafu) {
    SendKuafuRefMsg(RM_USERNAME, {});
    return;
  }
  uMsg->SendRefMsg(RM_USERNAME, 0, 0, 0, 0, GetShowName());
}

// ---- game masters' commands carried out by the target ---------------------------------


void TPlayObject::CmdChangeLevel(std::int64_t nLevel) {
  const TGameConfig* cfg = g_DataConfig.Get();
  const std::int64_t maxLevel = cfg ? cfg->nMaxLevel : nLevel;
  const std::int64_t level = std::clamp<std::int64_t>(std::min(nLevel, maxLevel), 0, 65535);
  const std::uint16_t before = uAbil->GetLevel();
  uAbil->SetLevel(static_cast<std::uint16_t>(level));
  uAbil->RecalcLevelAbilitys();
  HasLevelUp(before);
  HealthSpellChanged(0, 0, 0);
}

void TPlayObject::CmdRealive(std::int64_t nHP, std::int64_t /*nFlag*/, std::int64_t nMP) {
  ReAlive();
  uAbil->SetHp(nHP > 0 ? nHP : uAbil->GetMaxHP());
  if (nMP > 0) uAbil->SetMp(nMP);
  SendAbility(false);
}

void TPlayObject::PlayMoveMsg(std::string_view sMsg) {
  if (!SendsAllowed() || sMsg.empty()) return;
  const TGameConfig* cfg = g_DataConfig.Get();
  SendDefMessage(SM_SYSMESSAGE, 0, 0, 0, 0,
                 MoveMsgBody(cfg ? cfg->nLineNoticeColor : 0, kLineNoticeMoveBColor, kLineNoticeMoveRow,
                             kLineNoticeMoveCount, std::string(sMsg)));
}

void TPlayObject::SendRefMsg(std::int32_t wIdent, std::int64_t wParam, std::int64_t nParam1, std::int64_t nParam2,
                             std::int64_t nParam3, std::string_view sMsg) {
  uMsg->SendRefMsg(wIdent, wParam, nParam1, nParam2, nParam3, sMsg);
}

}  // namespace quarn
