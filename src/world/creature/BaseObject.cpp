// Construction, destruction and identity of a creature.
#include "world/creature/BaseObject.h"

#include <cstring>
#include <new>
#include <random>
#include <stdexcept>
#include <utility>

#include "engine/MsgManage.h"
#include "foundation/Log.h"
#include "foundation/globals/Counters.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "foundation/wire/SixBitCoding.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObjectOwned.h"
#include "world/creature/CreatureStore.h"
#include "world/maps/CretRunRec.h"
#include "world/maps/CretScanRec.h"
#include "world/maps/Envir.h"
#include "world/maps/EnvirThread.h"

namespace quarn {

void CretLiveAdd(const TBaseObject* obj);
void CretLiveRemove(const TBaseObject* obj);


namespace {
std::atomic<TCreatureBuffFactory> g_BuffFactory{nullptr};

// Gives 0 to n - 1, so n must not be 0. Each thread has its own generator, which needs no lock.
std::uint32_t RandomBelow(std::uint32_t n) {
  thread_local std::minstd_rand rng{std::random_device{}()};
  return static_cast<std::uint32_t>(rng() % n);
}
}  // namespace

// The header only forward-declares MyAbil, and a unique_ptr needs the complete type to delete it.
TCretParts::~TCretParts() = default;

void SetCreatureBuffFactory(TCreatureBuffFactory fn) { g_BuffFactory.store(fn); }

// The pointer is loaded once, so a change by another thread cannot fall between the test and the
// call. Without a factory the creature has no buff table, and users of m_Buff must allow for null.
std::unique_ptr<ICreatureBuff> MakeCreatureBuff(TBaseObject* owner) {
  TCreatureBuffFactory fn = g_BuffFactory.load();
  return fn ? fn(owner) : nullptr;
}

// The destructor is virtual, so a delete through a base pointer still passes the size of the
// concrete class, the same size that was allocated.
void* TBaseObject::operator new(std::size_t size) { return CreatureStoreAlloc(size); }
void TBaseObject::operator delete(void* p, std::size_t size) { CreatureStoreFree(p, size); }

TBaseObject::TBaseObject(std::int32_t /*nRace*/) {
  // Checked before anything is registered, so this throw leaves no record or link behind.
  if (static_cast<TCellCreature*>(this) != reinterpret_cast<TCellCreature*>(this))
    throw std::logic_error("TBaseObject: TCellCreature must be its first base");
  // The base leaves kind and race 0; subclasses set them.
  m_nType = 0;
  m_wRaceServer = 0;
  // Being its own root owner is the mark of a creature nobody owns.
  m_rootOwner = this;
  m_wRaceInner = 0;
  m_BaseObjectFlag = OBJ_BUILT_FLAG;
  if (G_CretIdent) G_CretIdent->Link(this, FStru);
  CretLiveAdd(this);
  // The record follows the fields from here on (uAbil and the target are
  // not there yet: zero PK points, no target).
  m_pScanRec = CretScanRecAlloc(this);
  FillScanRec(*m_pScanRec);
  m_pRunRec = CretRunRecAlloc(this);
  FillRunRec();
  // A constructor that throws never reaches its own destructor, so the handler below has to undo
  // the records, the live entry and the registry link by hand.
  try {
    m_dwCheckViewTick = static_cast<std::int64_t>(GetTickCount64());
    // Built in the creature's own storage; the matching deleter only runs the destructor and frees
    // no memory.
    m_TimesTask.reset(new (m_TaskStore) TTimesTask(this));
    std::memset(m_Icons.data(), 0xFF, sizeof(m_Icons));
    // The handler may keep a bare this because the creature owns the task list.
    m_TimesTask->OnTimeEvent = [this](const std::string& n, std::uint32_t t, std::int32_t i, const std::string& s,
                                      TOperationType ot) { TimesTaskEvent(n, t, i, s, ot); };
    // With id 57 the texts become "57" and {"UserID":"57"}; the encoded form is made once here and
    // handed out by MsgEnformatId.
    m_nIdx = GetUserID();
    m_sUserID = std::to_string(m_nIdx);
    m_formatId = "{\"UserID\":\"" + m_sUserID + "\"}";
    m_EnformatId = EncodeString(m_formatId);
    m_nLiveMarker = OBJ_LIVE_FLAG;
    m_dwDecHungerPointTick = GetTickCount64();
    uMsg.reset(new (m_MsgStore) TMsgManage(this));
    uAbil = std::make_unique<MyAbil>(this);
    m_Buff = MakeCreatureBuff(this);
    // The two indexes spread creatures at random over 16 and 5 values.
    m_btRefIndex = static_cast<std::uint8_t>(RandomBelow(16));
    m_btDelayIndex = static_cast<std::uint8_t>(RandomBelow(5));
  } catch (...) {
    // The exchange clears the field before the record is freed, so a later write through
    // FillRunRec or AbilPkPointChanged finds null and does nothing.
    CretScanRecFree(std::exchange(m_pScanRec, nullptr));
    CretRunRecFree(std::exchange(m_pRunRec, nullptr));
    CretLiveRemove(this);
    if (G_CretIdent) G_CretIdent->UnLink(this, FStru);
    m_nLiveMarker = 0;
    throw;
  }
}

void TBaseObject::finalize() {
  // The identity field keeps its value: other threads read it without a lock
  // (to post work to this object's thread, or to name it in a message) and
  // must not meet a write here. Once unlinked, the registry resolves it to
  // nothing, so a late reader finds the object gone.
  if (G_CretIdent && !FStru.IsZero()) {
    // UnLink gets a copy to work on, which leaves FStru untouched. A second finalize therefore
    // passes the same handle again.
    TObjNodeInfor gone = FStru;
    G_CretIdent->UnLink(this, gone);
  }
}

// May run more than once, as the destructor calls it again after an earlier end. The record fields
// are null by then, and both free functions are handed nullptr.
void TBaseObject::EndLife() {
  finalize();
  // The record goes first: one that names this creature always names a
  // live one.
  CretScanRecFree(std::exchange(m_pScanRec, nullptr));
  CretRunRecFree(std::exchange(m_pRunRec, nullptr));
  CretLiveRemove(this);
}

void TBaseObject::FillRunRec() {
  TCretRunRec* rec = m_pRunRec;
  // Null before the constructor has allocated the record and after EndLife; field writes at those
  // times are simply not mirrored.
  if (rec == nullptr) return;
  rec->dwRunTick = m_dwRunTick;
  rec->nRunTime = m_nRunTime;
  // The flags are collected in a local and stored in one write, so the record never holds a
  // half-built set.
  std::uint8_t flags = 0;
  if (m_boGhost) flags |= TCretRunRec::kGhost;
  if (m_Master != nullptr) flags |= TCretRunRec::kHasMaster;
  if (CheckGuild()) flags |= TCretRunRec::kGuard;
  rec->btFlags = flags;
}

// The cast is valid only because the holder is the TCretRunFields base of a TBaseObject; one
// standing alone must not be passed here.
void CretRunFieldsChanged(TCretRunFields* holder) { static_cast<TBaseObject*>(holder)->FillRunRec(); }

void TBaseObject::AbilPkPointChanged(const MyAbil& abil) {
  // Ignores calls made while MyAbil is still being built, since uAbil is not assigned until its
  // constructor has returned.
  if (m_pScanRec && uAbil.get() == &abil) m_pScanRec->nPkPoint = abil.m_nPkPoint;
}

TBaseObject::~TBaseObject() {
  // Inside a destructor virtual calls stop at this class, so EndLife reaches the finalize of
  // TBaseObject here, not that of a subclass.
  EndLife();
  // Only an object still placed looks at its map: one never placed (a
  // script's drop stand-in) may outlive the map it names.
  if (!g_boExitServer && m_AddtoEnvirFlag > 0 && m_PEnvir && !m_PEnvir->m_boEnd)
    OutErrorLogF(">>释放时未移除坐标,%s,%s:%d-%d,flag:%d", m_sCharName.c_str(), m_sMapName.c_str(), m_nCurrX.Get(),
                 m_nCurrY.Get(), static_cast<int>(m_AddtoEnvirFlag));
  // Tested before the flag is set below, so the line is logged only for an object whose
  // destruction had already begun.
  if (m_BaseObjectFlag == OBJ_FREEING_FLAG)
    OutErrorLogF("<<<chk>>>%s, %s, %d, %d, %s, %s", m_sUserID.c_str(), m_sMapName.c_str(), m_nCurrX.Get(),
                 m_nCurrY.Get(), m_sCharName.c_str(), m_sShowName.c_str());
  m_BaseObjectFlag = OBJ_FREEING_FLAG;
  m_nLiveMarker = 0;
  // The parts were given a pointer to this creature. Ending them here lets their destructors run
  // while all its fields still exist; left to the base TCretParts, they would end after the field
  // bases declared behind it are gone.
  uMsg.reset();
  uAbil.reset();
  m_VisibleActors.Clear();
  if (m_Owned) m_Owned->m_ItemList.clear();
  m_SlaveList.clear();
  m_Buff.reset();
  m_TimesTask.reset();
  m_MiHunMonList.clear();
  if (m_Owned && m_Owned->m_CMBuff) m_Owned->m_CMBuff.reset();
  if (m_Owned && m_Owned->m_CMFlowList) {
    // The list is moved out first, so the walk does not depend on m_Owned while DelTargetCreat
    // runs on other creatures.
    auto flow = std::move(m_Owned->m_CMFlowList);
    for (const std::string& id : *flow) {
      // Followers are kept as id texts, not pointers: one that has gone resolves to nothing and is
      // skipped.
      TBaseObject* holder = G_CretIdent ? G_CretIdent->GetObj(id) : nullptr;
      if (holder && ValidCret(holder)) holder->DelTargetCreat(this);
    }
  }
  m_Owned.reset();
}

// Creates the block on first use; OwnedIfAny looks without creating it.
TCretOwned& TBaseObject::Owned() {
  if (!m_Owned) m_Owned = std::make_unique<TCretOwned>();
  return *m_Owned;
}

void TBaseObject::SetBuff(std::unique_ptr<ICreatureBuff> buff) { m_Buff = std::move(buff); }

// A creature without a map counts as valid; only a map that fails ValidEnvir gives false.
bool TBaseObject::MsgEnvirValid() const { return m_PEnvir == nullptr || m_PEnvir->ValidEnvir(); }
std::string TBaseObject::MsgEnvirFreeLog() const { return EnvirFreeLogLookup(m_PEnvir); }

IEnvirThread* TBaseObject::WorldThread() const { return m_PEnvir ? m_PEnvir->m_ehr : nullptr; }

IEnvirThread* TBaseObject::OwnerThread() const {
  // The atomic mark lets any thread ask. The fallback reads the map field, and is reached only
  // while no owner has been set.
  if (IEnvirThread* t = m_OwnerThread.load(std::memory_order_acquire)) return t;
  return WorldThread();
}

TThreadPool* TBaseObject::MsgEnvirThread() const {
  IEnvirThread* t = HomeThread();
  return t ? t->WorkerPool() : nullptr;
}

// GetViews is not const, so this const call may still change the creature's viewer list.
TViewListPtr TBaseObject::MsgViews() const { return const_cast<TBaseObject*>(this)->GetViews(); }

void TBaseObject::MsgGetLook(TMsgLook& look) const {
  // The ability block is missing early in construction and late in destruction; the look then
  // shows zeros.
  look.HP = uAbil ? uAbil->GetHP() : 0;
  look.MaxHP = uAbil ? uAbil->GetMaxHP() : 0;
  look.MP = uAbil ? uAbil->GetMP() : 0;
  look.MaxMP = uAbil ? uAbil->GetMaxMP() : 0;
  look.Level = uAbil ? uAbil->GetLevel() : 0;
  look.boMagicShield = MagicShieldShown();
  look.btDirection = m_btDirection;
  look.nCurrX = m_nCurrX;
  look.nCurrY = m_nCurrY;
  look.ClothID = CheckPlayer() && m_Player ? m_Player->ShownClothID() : 0;
  // The registry answers for the last hitter: a freed one is never read.
  look.sLastHiterUserID = ValidCret(m_LastHiter) ? m_LastHiter->m_sUserID : std::string{};
}

bool TBaseObject::TaskOwnerIsPlayer() const { return IsPlayerCharacter() && ValidCret(this); }

// Creatures without a player side have no saved variables to wait for, so they count as loaded.
bool TBaseObject::TaskSavedVarsLoaded() { return m_Player == nullptr || m_Player->SavedVarsLoaded(); }

std::string TBaseObject::TaskGetSaveVar(const std::string& sName) {
  return m_Player ? m_Player->GetSaveVar(sName) : std::string{};
}

// Without a player side the value is dropped silently, and TaskGetSaveVar gives an empty text.
void TBaseObject::TaskSetSaveVar(const std::string& sName, const std::string& sValue) {
  if (m_Player) m_Player->SetSaveVar(sName, sValue);
}

}  // namespace quarn
