#pragma once
// TBaseObject: the base of every acting object of the world (players,
// heroes, NPCs, guards, monsters, pets). It owns its message queue, its
// ability block, its buff table and its timed tasks; it is linked in the
// creature identity registry from construction to finalize; its tick (Run)
// drains its queue and walks the fixed stages of the creature's timers.
//
// Threads: a creature belongs to the world thread of its map. Its fields are
// used only there; other threads queue messages into uMsg. Construction and
// finalize touch only the shared id counter and the identity registry.
//
// The virtual operations below stand in the order subclasses rely on.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>
#include <string>

#include "engine/MsgManage.h"
#include "engine/MsgObject.h"
#include "foundation/FastDict.h"
#include "foundation/globals/GameHelpers.h"
#include "foundation/records/MsgQueueRecords.h"
#include "foundation/wire/idents/GameCodes.h"
#include "world/abil/AbilSources.h"
#include "world/creature/CreatureConsts.h"
#include "world/creature/CreatureDeathServices.h"
#include "world/creature/CreatureFields.h"
#include "world/creature/CreatureServices.h"
#include "world/creature/TimesTask.h"
#include "world/creature/ViewActors.h"
#include "world/maps/CellObject.h"

namespace quarn {

class MyAbil;
class TMsgManage;
class TMsgMagicFireObj;
struct TCretOwned;

// State of one tick, reset when the tick starts.
struct TRunTickState {
  bool boHealthChg = false;
  bool boCanAdd = false;
  bool boNeedRecalc = false;
  std::uint8_t nDamageType = 0;
  std::int64_t nHpAdds[5] = {};
  std::int64_t nMpAdds[1] = {};
  std::int64_t nDamageParam = 0;
  std::int64_t lvDamHP = 0;
  std::int64_t nMsgCount = 0;
  Tick now = 0;
};

// Effect types of the HP channels and of the MP channel.
inline constexpr std::uint8_t nHealthCfg[5] = {4, 21, 22, 23, 24};
inline constexpr std::uint8_t nManaCfg = 20;

// Ends the life of a part built in the creature's own storage.
template <class T>
struct TInPlaceDelete {
  void operator()(T* p) const noexcept { p->~T(); }
};

// The owned parts, kept beside the fields every tick reads. The queue and
// the task list live inside the creature (its tick reads both), so an idle
// tick stays within the creature's own memory.
struct TCretParts {
  std::unique_ptr<TMsgManage, TInPlaceDelete<TMsgManage>> uMsg;
  std::unique_ptr<MyAbil> uAbil;
  std::unique_ptr<ICreatureBuff> m_Buff;
  std::unique_ptr<TTimesTask, TInPlaceDelete<TTimesTask>> m_TimesTask;
  ~TCretParts();  // defined where the parts are complete

 protected:
  alignas(TMsgManage) unsigned char m_MsgStore[sizeof(TMsgManage)];
  alignas(TTimesTask) unsigned char m_TaskStore[sizeof(TTimesTask)];
};

class TBaseObject : public TCellCreature,
                    public TCretParts,
                    public TCretRunFields,
                    public IMsgObject,
                    public IAbilOwner,
                    public IKuafuMsgPlayer,
                    public ITimesTaskOwner,
                    public TCretIdentFields,
                    public TCretFlagFields,
                    public TCretPosFields,
                    public TCretLookFields,
                    public TCretRelationFields,
                    public TCretTickFields,
                    public TCretHealthFields,
                    public TCretTimedFields,
                    public TCretMiscFields {
 public:
  // Builds a creature with the defaults of its fields; the race number is
  // for the subclasses. A failure destroys the partly built creature and
  // passes the exception on.
  explicit TBaseObject(std::int32_t nRace = 0);
  ~TBaseObject() override;
  // Creatures live in the creature store (CreatureStore.h).
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size);
  TBaseObject(const TBaseObject&) = delete;
  TBaseObject& operator=(const TBaseObject&) = delete;

  // ---- virtual operations, in slot order --------------------------------
  virtual bool CanRun();
  virtual void Run();
  // Handles one queued message; true only for a stone strike that found a creature.
  virtual bool Operate(TProcessMessage& msg);
  virtual void SearchViewRangeNew(TSetViewOpts opts = 0);
  virtual void ReAlive();  // ReAliveEff(0)
  virtual void Die();
  virtual void MakeGhost();
  virtual void DoSaveSelf() {}
  virtual void SearchViewRange() {}
  bool UpdateVisibleGay(TCellCreature* other) override;
  virtual void RecalcAbilitys(bool boFlag = false);  // CreatureAbilitys.cpp
  virtual void Initialize();
  // The packed 1,818-byte description record (CharDescRcd.cpp); viewer may be null.
  std::string GetCharDesc(std::int32_t n = 0, TBaseObject* viewer = nullptr, bool AShowMasterName = true);
  virtual void ConvertColorMaskToInt(std::uint32_t& HelmetColorMask, std::uint32_t& WeaponColorMask,
                                     std::uint32_t& DressColorMask);
  void SetTargetCreat(TBaseObject* target);
  void DelTargetCreat(TBaseObject* target);
  virtual std::string GetHeadShow(bool AShowMasterName = true) { return GetShowName(AShowMasterName); }
  virtual void AddDieDropList(const std::string& /*sName*/) {}
  virtual std::string GetShowName(bool AShowMasterName = true);  // CreatureNames.cpp
  virtual std::string GetTitle() { return "{}"; }
  virtual std::int32_t GetTitleIdx() { return 0; }
  bool IsProtectTarget(TBaseObject* target);  // CreatureRelations.cpp
  virtual bool IsProperTarget(TBaseObject* target);
  virtual bool IsAttackTarget(TBaseObject* target);
  // Faces nDir and attacks target (or the creature in front); true when a
  // blow with damage landed.
  virtual bool AttackDir(TBaseObject* target, std::int32_t wHitMode, std::uint8_t nDir);
  // Seconds of paralysis (ice, web) this creature's hit puts on target; 0 none.
  std::int32_t TryStonePoison(TBaseObject* target, std::int32_t n = 0);
  virtual std::int32_t TryIcePoison(TBaseObject* /*target*/, std::int32_t /*n*/ = 0) { return 0; }
  virtual std::int32_t TrySpiderPoison(TBaseObject* /*target*/, std::int32_t /*n*/ = 0) { return 0; }
  // One melee attack; true when a blow with damage landed.
  virtual bool _Attack(std::int32_t& wHitMode, TBaseObject* target, std::int32_t nSkillID = 0);
  // The worn items that fall at death; true when one did (none here).
  virtual bool DropUseItems(TBaseObject* /*ItemOfCreat*/) { return false; }
  // Drops the bag; true when at least one item fell.
  virtual bool ScatterBagItems(TBaseObject* ItemOfCreat);
  virtual void SetActorLock(std::int32_t value);
  virtual void setm_boFixedHideMode(bool value) { m_RealboFixedHideMode = value; }
  // Shows an attack effect (TAttackEff) about the creature sUserID to the viewers.
  virtual void SendAttackEff(std::uint8_t btType, const std::string& sUserID, std::int64_t nPower);
  // The viewer side of RM_HEALTHSPELLCHANGED: SM_HEALTHSPELLCHANGED to this client.
  void RefHealthSpellChange(const TProcessMessage& msg, const TMsgLook* look) override;
  virtual void RefHealthSpellChange() {}
  virtual std::int64_t GetIntValue(TIntType /*type*/) { return 0; }
  std::string GetStrValue(TStrType /*type*/) { return {}; }
  // Unlinks the creature from the identity registry: its handles resolve to
  // nothing from here on, the object itself stays valid (MakeGhost, the
  // players' free list).
  virtual void finalize();
  // finalize, and from here on Valid is false too (the delayed free of
  // monsters and players, the destructor).
  void EndLife();
  virtual void Init() {}
  TBaseObject* RoleCret();

  // ---- kind tests --------------------------------------------------------
  bool CheckPlayer() const final { return m_nType == CRET_PLAYER; }
  bool CheckHero() const { return m_nType == CRET_HERO; }
  bool CheckGuild() const final { return m_nType == CRET_GUARD; }
  bool CheckNpc() const final { return m_nType == CRET_NPC; }
  bool CheckMerchant() const { return m_nType == CRET_NPC && m_wRaceInner == RACE_INNER_MERCHANT; }
  bool CheckMon() const final {
    return m_nType == CRET_MON || m_nType == CRET_CARMON || m_nType == CRET_PICKUPMON || m_nType == CRET_PLAYMON;
  }
  bool IsPickUpMon() const { return m_nType == CRET_PICKUPMON; }
  bool CheckPlayMon() const final { return m_nType == CRET_PLAYMON; }
  bool CheckFenShen() const { return m_nType == CRET_PLAYMON && m_Player && m_Player->IsFenShen(); }
  bool CheckPet() const { return m_nType == CRET_PET; }
  bool CheckDummy() const { return m_nType == CRET_PLAYER && m_Player && m_Player->IsDummyObject(); }
  bool CheckBoss() const { return m_boIsBoss != 0 && m_boIsBoss < 1000; }
  bool IsUndead() const { return m_nType != 0 && m_btLifeAttrib == 1; }
  // A player character: a player object of the player kind.
  bool IsPlayerCharacter() const { return m_Player != nullptr && m_nType == CRET_PLAYER; }

  // ---- relations, safe zones and name colours (CreatureRelations.cpp) -----
  bool IsFriendlyTo(TBaseObject* target);
  bool IsProperFriend(TBaseObject* target);
  // Slaughter mode makes target and this creature enemies.
  bool Iskiller(TBaseObject* target);
  // 0 none, 1 same guild, 2 at war, 3 allied; sets m_boGuildWarArea.
  std::int32_t GetGuildRelation(TBaseObject* cert1, TBaseObject* cert2);
  std::int32_t GetGuildFocusColor(TBaseObject* cert1, TBaseObject* cert2);
  std::int32_t GetNamecolor();
  // The colour of target's name as this creature sees it.
  std::int32_t GetCharColor(TBaseObject* target);
  bool InSafeZone() const override;
  static bool InSafeZone(TEnvirnoment* envir, std::int32_t nX, std::int32_t nY);
  bool InCastleWarArea() const override;
  // PK level 2 or more.
  bool IsRed() const;

  // ---- small operations ----------------------------------------------------
  bool GetCanRun();
  std::int32_t GetSelfID() const { return static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(this)); }
  // Other threads ask MsgIsGhost() before queueing to this creature.
  void Setm_boGhost(bool value) { m_boGhost = value; }
  std::uint32_t m_dwObjFlag() const { return m_nLiveMarker; }
  // The target while it lives on this creature's world thread: one that
  // went to a map of another thread is no target (as one out of view).
  TBaseObject* Getm_TargetCret() const;
  void setm_TargetCret(TBaseObject* target);
  // True when `other` belongs to the world thread that owns this creature
  // (or either has not been placed by one yet); reads only owner marks.
  bool SameThreadAs(const TBaseObject* other) const;
  // The master while it lives on this creature's world thread, else
  // nullptr; MasterElsewhere: alive, owned by another world thread (reached
  // only by a posted call).
  TBaseObject* MasterHere() const;
  bool MasterElsewhere() const;
  // The scan record (CretScanRec.h) of a live creature; nullptr for none.
  const TCretScanRec* ScanRec() const { return m_pScanRec; }
  // The run record (CretRunRec.h) of a live creature; nullptr for none.
  // FillRunRec writes every field of it anew (the mirrored fields do it on
  // each write; a run list does it when the creature joins).
  const TCretRunRec* RunRec() const { return m_pRunRec; }
  void FillRunRec();
  void AbilPkPointChanged(const MyAbil& abil) override;
  // The level rows and job rates of the ability block follow the job.
  std::uint8_t GetAbilJob() const override { return m_btJob; }
  // What the ability record carries about the creature itself.
  void GetAbilNetInfo(TAbilNetOwnerInfo& info) const override {
    info.btJob = m_btJob;
    info.btGender = m_btGender;
    info.boMagicShield = m_boMagicShield;
  }
  // `other` while it lives on this creature's world thread, else nullptr:
  // a hitter, killer or master that went to another thread is not read here.
  TBaseObject* HereOrNull(TBaseObject* other) const;
  // Its name as a copy another thread may take: a player renamed on its own
  // thread guards the name (other creatures are renamed only by their own).
  virtual std::string NameCopy() const { return m_sCharName; }
  void OnIntValueChg(TIntType type, bool broadcast);
  void OnStrValueChg(TStrType type, bool broadcast);
  bool CheckStall(const std::string& sAction);
  void KickException();
  void TimesTaskEvent(const std::string& sTaskName, std::uint32_t iTime, std::int32_t iParam,
                      const std::string& sParam, TOperationType ot);

  // ---- view, movement, map change and geometry ------------------------------
  // Bodies in CreatureView.cpp, CreatureWalk.cpp, CreatureSpaceMove.cpp,
  // CreatureGeometry.cpp; the message table in CreatureOperate.cpp.
  std::int32_t QuestFlagStatus(std::int32_t nFlag) override {
    return m_Player ? m_Player->GetQuestFalgStatus(nFlag) : 0;
  }
  bool HasVisible(const std::string& account) const override;
  // A live player on this map is among the creatures in view (a guard with
  // none keeps nothing awake and looks for no target: it rests).
  bool SeesPlayerCharacter() const;
  void RemoveVisible(const std::string& account) override;
  void SMAppear(TCellCreature* other) override;
  void SMDispear(TCellCreature* other) override;
  // The viewer list of area messages (connected players that see this one).
  const TViewListPtr& GetViews();
  std::int32_t VisibleCount() const;
  bool IsVisible(const TBaseObject* other) const;
  void ClearVisibleObj();
  void SMAppearAll();
  // Creatures in view by identity text (m_sUserID).
  TViewActors m_VisibleActors;
  void DisappearA();

  bool WalkTo(std::uint8_t btDir, bool boFlag);
  bool Walk(std::int32_t nIdent);
  void TurnTo(std::uint8_t nDir);
  std::int32_t CharPushed(std::uint8_t nDir, std::int32_t nPushCount, std::uint8_t btSendMsg);
  // Action: 0 walk, 1 jump or map entry, 2 run, 3 push. True when an
  // expulsion from the map's walk-only area was queued.
  bool OnPosChange(std::int32_t nAction, std::int32_t nDir);
  void SetNextWalkTime(std::int32_t nTime);
  std::int32_t GetRePushRule(std::int32_t nSkill, TBaseObject* pusher, TBaseObject* pushed);
  bool GetCanPushHumByRule(std::int32_t nSkill, std::int32_t nRate, std::int32_t nSwitch, TBaseObject* pusher,
                           TBaseObject* pushed);
  bool GetCanPushMonByRule(std::int32_t nSkill, std::int32_t nRate, TBaseObject* pusher, TBaseObject* pushed);

  virtual void SpaceMove(const std::string& sMap, std::int32_t nX, std::int32_t nY, std::int32_t nInt,
                         bool boFlag = false, std::int32_t nParam = 0);
  void MapRandomMove(const std::string& sMapName, std::int32_t nInt);
  bool EnterAnotherMap(TEnvirnoment* Envir, std::int32_t nDMapX, std::int32_t nDMapY);
  void Enter_OK();
  void Enter_Fail();
  void SpaceMoveNpc(const std::string& sMap, std::int32_t nDMapX, std::int32_t nDMapY, std::int32_t nInt = 0);
  bool KillInTenStepMove(std::int32_t nTargetX, std::int32_t nTargetY, std::int32_t nDirect);
  bool AddMoveMap(std::int32_t nInt);
  // Arrival of a gate hand-over from another world thread.
  void EnterMapArrived();

  bool GetNearPosition(std::uint8_t& nDirect, std::int32_t& X, std::int32_t& Y, bool avFlag);
  TBaseObject* GetNearObject(TBaseObject* AvoidPlayer, TBaseObject* AvoidObject, std::int32_t nRange,
                             bool bNearest, bool boTarget);
  bool GetFrontPosition(std::int32_t& nX, std::int32_t& nY, std::uint16_t avDis = 1);
  bool GetBackPosition(std::int32_t& nX, std::int32_t& nY);
  bool GetPositionEx(std::int32_t avDir, std::int32_t& nX, std::int32_t& nY);
  std::int32_t GetDropPosition(std::int32_t nOrgX, std::int32_t nOrgY, std::int32_t nRange, std::int32_t& nDX,
                               std::int32_t& nDY);
  bool InBack5PostionOf(TBaseObject* avTarget);
  void GetBack5Position2(std::int32_t& lvX, std::int32_t& lvY);
  void GetEdgePosition(std::int32_t& avX, std::int32_t& avY, std::int32_t nBaseX, std::int32_t nBaseY,
                       std::int32_t nRange);
  void GetDirectPosition(std::int32_t& avX, std::int32_t& avY, std::int32_t nBaseX, std::int32_t nBaseY,
                         std::int32_t nRange, std::int32_t nDirect, std::int32_t nReverse);
  TBaseObject* GetDirectTarget(std::int32_t nRange, std::int32_t nDirect, std::int32_t nReverse);
  static std::uint8_t GetBackDir(std::int32_t nDir);
  static void GetheadDirectXY(std::int32_t avDir, std::int32_t avsX, std::int32_t avsY, std::int32_t& avdx,
                              std::int32_t& avdy);
  static void GetBackDirectXY(std::int32_t avDir, std::int32_t avsX, std::int32_t avsY, std::int32_t& avdx,
                              std::int32_t& avdy);
  void GetRandomPosition(std::int32_t nOrgX, std::int32_t nOrgY, std::int32_t& nDX, std::int32_t& nDY);
  static bool GetMapBaseObjects(TEnvirnoment* Envir, std::int32_t nX, std::int32_t nY, std::int32_t nRage,
                                std::vector<TBaseObject*>* rList);
  static bool GetMapXYPoints(TEnvirnoment* Envir, std::int32_t nX, std::int32_t nY, std::int32_t nRage,
                             std::vector<TCretPoint>* rList);
  bool InPtRange(std::int32_t x, std::int32_t y);
  std::int32_t GetBlockedNearCount();
  bool GetEmptyPosition(std::int32_t nX, std::int32_t nY, std::int32_t nRange, std::int32_t& nDX,
                        std::int32_t& nDY);

  // ---- delayed hits and moves the message table reaches --------------------
  void MagStruckHit(TProcessMessage& msg);        // RM_MAGSTRUCK, RM_MAGSTRUCK_MINE
  void DelayMagicLand(TProcessMessage& msg);      // RM_DELAYMAGIC
  bool KillInTenStepStrike(TProcessMessage& msg); // RM_KILLINTENSTEP
  void DelaySeizeDragon(TProcessMessage& msg);    // RM_DELAYSEIZEDRAGON
  void DelayMakeSkyMove(TProcessMessage& msg);    // RM_DELAYMAKESKYMOVE
  void RelayedSpellHit(TProcessMessage& msg);     // RM_HSQJ
  void OtherMagStruck(TProcessMessage& msg);      // RM_OtherMAGSTRUCK
  void BeginPushed(TProcessMessage& msg);         // RM_BEGIN_PUSH
  void SplitAmuletRebound(TBaseObject* caster, TBaseObject* cur, std::int64_t wParam, std::int64_t n1,
                                  std::int64_t n3, std::int64_t n4);
  // Puts poison or status nType on for nTime seconds; true when applied.
  bool MakePoison(std::int32_t nType, std::int64_t nTime, std::int64_t nPoint, bool boFlag,
                          TBaseObject* caster, std::int64_t nSpell);
  // The same at tick now, read by the caller: an attack that puts several
  // effects on many creatures reads the clock once for all of them.
  bool MakePoisonAt(Tick now, std::int32_t nType, std::int64_t nTime, std::int64_t nPoint, bool boFlag,
                    TBaseObject* caster, std::int64_t nSpell);
  virtual void SetLastHiter(TBaseObject* hiter);
  virtual void SetPKFlag(TBaseObject* target);
  virtual void AttackFuncNpcCall(std::int64_t nDamage, TBaseObject* target, std::int64_t nSpell);
  virtual void StruckFuncNpcCall(std::int64_t nDamage, TBaseObject* attacker, std::int64_t nSpell);
  virtual void SendHealthChange(TBaseObject* target, std::int32_t nType, std::int64_t nValue, std::int32_t nFlag);
  bool HaveDebuff(std::int32_t nBits);
  virtual void RefNameColor();  // CreatureRelations.cpp
  // A configurable monster's delayed drill-out (RM_DelayAddEvent with word
  // parameter 1): the map event at (avX, avY) facing avDir; nothing here.
  virtual void MakeDelayDrillOut(std::int64_t /*avX*/, std::int64_t /*avY*/, std::int64_t /*avDir*/) {}
  // A follower's jump next to its target; true when it moved (none here).
  virtual bool FlashMove() { return false; }
  // A player-shaped monster (kind 150) takes its job, skills and worn items.
  virtual void MonGetAbility() {}
  // The custom damage handler (FCustomEvent) for a creature an atom of this
  // creature reached; false when it has none.
  bool CallCustomEvent(TBaseObject* target, std::int32_t nAttackId, std::int64_t nPower, std::int32_t nMagicId);
  // The identity texts of the configurable monsters following this creature
  // (m_CMFlowList); nullptr when there is none and create is false.
  std::vector<std::string>* FlowList(bool create);
  // Placed on a map cell: the followers listed in m_CMFlowList jump after it.
  void AfterAddToMap(TEnvirnoment* envir) override;
  // The map's record of this creature's presence (entering > 0, leaving
  // <= 0): a second enter or leave in a row is logged with the stack.
  void ModBaseEnvirFlag(std::int8_t nFlag) override;
  // Its master is a live player.
  bool IsPlayerPet() const override;
  // A pick-up monster's target list: RM_MON_PICKITEM adds the master's list
  // text, RM_MON_ClearPICKITEM (boClear) empties it. Nothing here.
  virtual void PickUpMonItems(const std::string& /*sList*/, bool /*boClear*/) {}
  // An escort cart's lost range (its master must stay closer); 0 otherwise.
  virtual std::int32_t CarLostRange() const { return 0; }

  // ---- the damage pipeline (CreatureHealth.cpp, CreatureHooks.cpp,
  // CreatureHitDamage.cpp, CreatureMagDamage.cpp, CreatureStruck.cpp,
  // CreatureAttack.cpp, CreaturePoison.cpp, CreatureExp.cpp) ---------------------
  void IncHealthSpell(std::int64_t nHP, std::int64_t nMP, std::uint8_t nType);
  void RefBuff();
  void OpenCrazyMode(std::int32_t nTime);
  void BreakCrazyMode();
  bool OpenHolySeizeMode(std::int64_t dwInterval);
  void BreakHolySeizeMode();
  void StatusChanged() {}
  void BreakOpenHealth() {}

  std::int64_t AttackDamageFuncNpcCall(std::int64_t nDamage, TBaseObject* Hiter, std::int32_t nMagicId);
  std::int64_t StruckDamageFuncNpcCall(std::int64_t nDamage, TBaseObject* Hiter, std::int32_t nMagicId);
  TBaseObject* SetNpcCallTypeInfo(TBaseObject* Target, TBaseObject* Hiter, std::int32_t nMagicId);
  static void ClearOtherbject(TBaseObject* Target);

  std::int64_t GetAttackPower(std::int64_t nBasePower, std::int64_t nPower, double AddRate, std::uint8_t nMcType);
  bool IsMaxLuck(TBaseObject* avTargetObj);
  // On the struck creature; Target is the attacker.
  std::int64_t GetHitStruckDamage(TBaseObject* Target, std::int64_t nDamage, std::int64_t& Attack,
                                  std::int64_t& nGeDang, std::int32_t nSkillID);
  std::int64_t GetMagStruckDamage(TBaseObject* BaseObject, std::int64_t nDamage, std::int64_t& Attack,
                                  std::int64_t& nGeDang, std::int32_t nSkillID, std::int32_t avPush,
                                  std::int32_t nMacParam);
  static std::int64_t GetMacAckAbilDamage(TBaseObject* PlayObject, std::uint8_t nMcType);
  // A spell hit landing on this creature (RM_MAGSTRUCK and its kin).
  void OpeMAGSTRUCK(std::int32_t avwIdent, std::int64_t avwParam, std::int64_t avParam1, std::int64_t avParam2,
                    TBaseObject* avParam3, std::int64_t avParam4, TBaseObject* avBaseObject,
                    const std::string& avMsg);
  // False (logged) when a hit's caster is owned by another world thread by
  // the time the hit lands here: the hit is dropped, the caster untouched.
  bool CasterOnThisThread(TBaseObject* caster, std::int64_t skill) const;
  void StruckDamage(std::int64_t& nDamage, TBaseObject* Hiter, bool AChange, std::int32_t nSkillID);
  void DamageHealth(std::int64_t& nDamage, TBaseObject* Hiter);

  bool GetAttackDir(TBaseObject* BaseObject, std::uint8_t& btDir);
  bool GetLongAttackDir(TBaseObject* BaseObject, std::uint8_t& btDir);
  bool GetLongAttackDirEx(TBaseObject* BaseObject, std::int32_t iCell, std::uint8_t& btDir);
  bool TargetInSpitRange(TBaseObject* BaseObject, std::uint8_t& btDir);
  bool MagCanHitTarget(std::int32_t nX, std::int32_t nY, TBaseObject* TargeTBaseObject);
  void SetNextHitTime(std::int32_t nTime);
  void SendHitMsg(std::int32_t nSkillID, const std::string& sTargetID);
  void SendAttackMsg(std::int32_t wIdent, std::uint8_t btDir, std::int32_t nX, std::int32_t nY,
                     std::int32_t nSkillID, std::uint8_t btReleaseMagic, std::int32_t nHitType);

  std::int32_t GetNewPosionSpell(std::int32_t avID);
  std::int64_t GetNewPosionTime(std::int32_t avID);
  std::int64_t GetNewPosionVal(std::int32_t avID);
  void DelNewPosionTime(std::int32_t avID);
  // The cures: status kinds to end (longer lists than the limits are refused).
  bool DetoxificationInterface(const std::vector<std::int64_t>& ArrValue);
  bool DetoxificationInterfaceEX(const std::vector<std::int64_t>& ArrValue);

  void RefExpHitter();
  std::int64_t CalcGetExp(std::int32_t nLevel, std::int64_t nExp, bool bBoss);
  void GainSlaveExp(std::int32_t nLevel);

  // Runs f on this creature's world thread (at once when already there;
  // else posted and run only if it still lives).
  void RunOnOwnerThread(std::function<void(TBaseObject*)> f) { PostToOwner(std::move(f)); }
  bool IsOnOwnerThread() const { return OnOwnerThread(); }

  // ---- owned parts -----------------------------------------------------------
  TMsgManage& Msg() { return *uMsg; }
  MyAbil& Abil() { return *uAbil; }
  TTimesTask& TimesTask() { return *m_TimesTask; }
  ICreatureBuff* Buff() const { return m_Buff.get(); }
  void RecalBuffAbil(int nPass) override {
    if (m_Buff) m_Buff->RecalBuffAbil(nPass);
  }
  void SetBuff(std::unique_ptr<ICreatureBuff> buff);
  // The player side; null for creatures that are no player objects.
  IPlayerCore* PlayerCore() const { return m_Player; }
  TCretOwned& Owned();  // lists and dictionaries, created on first use
  const TCretOwned* OwnedIfAny() const { return m_Owned.get(); }  // nullptr: none made yet
  // Custom magic buffs are running (their ends are checked on every tick).
  bool HasCustomMagicBuffs() const;
  // After a due recalculation: expired boosts get end 0, m_dwRecalTick the
  // next end; with none left running the dictionary is emptied.
  void SweepTempAbils(Tick now);


  // ---- IMsgObject ------------------------------------------------------------
  TBaseObject* MsgBaseObject() override { return this; }
  TMsgManage& MsgQueue() override { return *uMsg; }
  bool MsgIsGhost() const override { return m_boGhost.LoadRelaxed(); }
  bool MsgIsPlayer() const override { return CheckPlayer(); }
  bool MsgIsDummy() const override { return CheckDummy(); }
  bool MsgOffLinePlay() const override { return m_boOffLinePlay; }
  bool MsgFixedHideMode() const override { return m_RealboFixedHideMode; }
  const void* MsgEnvir() const override { return m_PEnvir; }
  bool MsgEnvirValid() const override;
  std::string MsgEnvirFreeLog() const override;

  // ---- IKuafuMsgPlayer: a walk on the cross server ends hidden transparency ----
  bool IsTransparentAndHidden() const override { return m_boTransparent && m_boHideMode; }
  void ExpireTransparency() override { m_wStatusTimeArr[STATE_TRANSPARENT] = 1; }
  TThreadPool* MsgEnvirThread() const override;
  TViewListPtr MsgViews() const override;
  std::uint8_t MsgRefIndex() const override { return m_btRefIndex; }
  std::uint8_t MsgDelayIndex() const override { return m_btDelayIndex; }
  std::int32_t MsgCreatureId() const override { return m_nIdx; }
  std::string MsgUserID() const override { return m_sUserID; }
  std::string MsgCharName() const override { return m_sCharName; }
  std::string MsgEnformatId() const override { return m_EnformatId; }
  void MsgGetLook(TMsgLook& look) const override;
  TObjNodeInfor MsgIdentity() const override { return FStru; }
  // Its own mana shield shows (the shield flag or the shield mode).
  bool MagicShieldShown() const;

  // ---- death, revival and ghosts (CreatureDeath.cpp) ---------------------------
  // Revives with the effect nUserEfft shown to viewers.
  void ReAliveEff(std::int32_t nUserEfft);
  // Moves a revived player out of the map's no-revival circle.
  void OnReAlive();

  // ---- item and gold drops (CreatureDrops.cpp) -----------------------------------
  // Puts a copy of UserItem on the ground; true when it lies on the map.
  // btPos: the worn slot it came from, -1 for the bag.
  bool DropItemDown(TUserItem& UserItem, std::int32_t nScatterRange, bool boDieDrop, TBaseObject* ItemOfCreat,
                    TBaseObject* DropCreat, std::uint8_t btMapEvent = 0, std::int32_t btPos = -1);
  bool DropGoldDown(std::int64_t nGold, bool boFalg, TBaseObject* GoldOfCreat, TBaseObject* DropGoldCreat,
                    bool BoSendLog);
  void ScatterGolds(TBaseObject* GoldOfCreat);
  // Rolls the monster's drops into its bag and gold with `receiver` as the
  // one they are for (null: nobody).
  void RollMonDrops(TBaseObject* receiver);
  // name*count lines of the death drop list (the count adds up per name).
  virtual void AddDieDropList(const std::string& sName, std::int32_t nCount);
  void SetItemLoginfo(TBaseObject* ItemOfCreat, TBaseObject* droCreate, std::int32_t x, std::int32_t y,
                      std::int32_t itemId, std::int64_t nNum, std::int64_t iMakeIndex, bool boDieDrop,
                      const std::string& sMakeIndex, const std::string& sItemText);
  std::string RandomColorMask();
  // The last steps of DropItemDown: the map item goes on the map at (x, y)
  // (count: the items already there), then the announcement, the map event
  // and the game log; false when the map refused it.
  bool PlaceDropItem(std::unique_ptr<TCellItem> map, const TDropStdItem& def, std::int32_t x, std::int32_t y,
                     std::int32_t count, bool boDieDrop, TBaseObject* ItemOfCreat, std::uint8_t btMapEvent);

  // ---- slaves and masters (CreatureSlaves.cpp) -------------------------------------
  TBaseObject* MakeSlave(const std::string& sMonName, std::int32_t nMakeLevel, std::int32_t nExpLevel,
                         std::int32_t nMaxMob, std::int64_t dwRoyaltySec, bool bDCEx, std::int32_t nSKillID);
  TBaseObject* MakeMon(const std::string& sMonName, std::int64_t dwRoyaltySec, std::int32_t nUnused,
                       std::int64_t avSetHP, bool avNoAttack);
  void CheckMiHunMonList();
  void RecallSlave(const std::string& sSlaveName);
  void RecallAllSlave();
  std::int32_t GetRealSlaveCount(std::int32_t nSkillID);
  std::int32_t GetRealSlaveCountBySkillID(std::int32_t nSkillID);
  std::int32_t GetFightSlaveCount();
  std::int32_t CheckSkillLvCount(std::int32_t& nCheckedCnt, std::int32_t nSkillID);
  std::int64_t SetSlavepropAdd(std::int32_t nSKillID, std::int32_t avAddtype, TBaseObject* Master);
  void MonPanBian();
  // 0 not owned, -1 made a ghost with its owner, 1 unchanged, 2 given
  // target, 3 takes the owner's target, 4 or 7 kept idle.
  std::int32_t SetTargetByMaster(bool flag, TBaseObject* targetObj);
  bool IsOwnedByPlayer();
  bool IsPetWithRelax3();
  TBaseObject* RootOwnerOrSelf();
  TBaseObject* GetTopMaster();
  static TBaseObject* GetMasterPlayer(TBaseObject* BaseObject);
  // The player side of death and drops (nullptr for other creatures).
  IPlayerDeathSide* DeathSide() const { return m_Player ? m_Player->DeathSide() : nullptr; }

  // ---- names, icons, people effects and small services (CreatureNames.cpp) ----
  void RefShowName();
  void SetIcon(std::int32_t iIndex, const std::string& sEffSrc, std::int8_t iEffType, std::int16_t iX,
               std::int16_t iY, std::uint8_t iDrop, std::uint8_t iSelfSee, std::uint8_t iFrontorBack);
  // The 11 slots as sent: empty or hidden slots all 0xFF bytes.
  void GetIconsStruct(TIcon (&Icons)[kIconSlots], bool boSelf) const;
  void AddPeopleEffect(const std::string& sEffId, std::int32_t ioffsetX, std::int32_t ioffsetY, std::int32_t iCount,
                       std::int32_t iBehind, bool aboSelfShow);
  void DelPeopleEffect(const std::string& sEffId);
  // JSON array of one entry (p) or of every entry (p null).
  std::string GetPeopleEffect(const TPeopleEffect* p) const;
  void GetEffectList(TPeopleEffect (&EffectList)[10]) const;
  void SetFullBodyColor(std::int32_t nValueColor, std::int32_t nValueTime);
  void SendSayMsg(std::int32_t nChannel, const std::string& sMsg, const std::string& sSrcName,
                  const std::string& sSrcID);
  TBaseObject* GetPoseCreate(bool bContainNPC);
  std::int64_t AddPoserFrmMon(std::int64_t APower, TBaseObject* ATarget);
  std::string GeTBaseObjectInfo();
  // Drops the people effects whose end has passed (the run calls it).
  void ClearTimeOverEffect();

  // ---- monster abilities and speech (CreatureAbilitys.cpp) --------------------
  void MonsterResetAbil();
  void MonsterRecalcAbilitys();
  void MonsterSayMsg(TBaseObject* AttackBaseObject, TMonStatus MonStatus);
  // The speech lines of this creature's name (Initialize calls it for non-players).
  void LoadSayMsg();

  // ---- spell effects on creatures (CreatureSpellEffects.cpp) -----------------
  // Line walks of a bolt from (sX, sY) towards (tx, ty), at most 13 cells;
  // the number of creatures hit (or, for the check, that would be hit).
  std::int32_t MagPassThroughMagic(std::int32_t sX, std::int32_t sY, std::int32_t tx, std::int32_t ty,
                                   std::int32_t nDir, std::int64_t magpwr, bool undeadattack, std::int32_t nMagicID,
                                   std::int32_t nMacParam);
  using TPassThroughHit =
      std::function<void(TBaseObject* target, std::int32_t avAttackId, std::int64_t power, std::int32_t nMagicID)>;
  std::int32_t MagPassThroughMagicEx(std::int32_t sX, std::int32_t sY, std::int32_t tx, std::int32_t ty,
                                     std::int32_t nDir, std::int64_t magpwr, bool undeadattack, std::int32_t nMagicID,
                                     std::int32_t avAttackId, const TPassThroughHit& avEvent, std::int32_t nMacParam);
  std::int32_t CheckMagPassThrough(std::int32_t sX, std::int32_t sY, std::int32_t tX, std::int32_t tY,
                                   std::int32_t nDir);
  std::int32_t MagMakeAbilityArea(std::int32_t nX, std::int32_t nY, std::int32_t nRange, std::int32_t nSec,
                                  std::uint8_t btState);
  std::int32_t MagMakeDefenceArea(std::int32_t nX, std::int32_t nY, std::int32_t nRange, std::int32_t nSec,
                                  std::uint8_t btState, std::int32_t nAddType, std::int32_t nAddValue,
                                  std::int32_t npower);
  bool DefenceUp(std::int32_t nSec, std::int64_t avPower);
  bool MagDefenceUp(std::int32_t nSec, std::int64_t avPower);
  bool PowerUp(std::int32_t nSec, std::int32_t nType, std::int32_t PowerValue);
  bool AttPowerUp(std::int64_t nPower, std::int32_t nTime);
  bool SetVertigo(std::int32_t nSec);
  bool AddCustomMagicBuff(TBaseObject* ActObj, std::int32_t nMagicID, std::int32_t nAttrIdx, std::int64_t nAttrValue,
                          std::int32_t nTime);
  bool HasCustomMagicBuff(std::int32_t nMagicID, std::int32_t nAttrIdx, TBaseObject* ActObj);
  // Level tests of a push or seize spell, on the caster.
  bool HighLevelForMagic(TBaseObject* TargetObject, bool boCanDoInSameLevel, bool boCanDoInSameZs);
  std::int32_t SameLevelForMagic(TBaseObject* TargetObject, bool boCanDoInSameLevel, bool boCanDoInSameZs,
                                 bool bCalculateRelevel);
  bool SameOptForMagic(TBaseObject* TargetObject, std::int32_t opt);
  bool HighReLevelForMagic(TBaseObject* TargetObject, bool boCanDoInSameLevel);
  std::string GetMagicFireTargs(const std::string& avUser);
  // The cast shown to the viewers (RM_MAGICFIRE): at a creature, at a cell
  // with a given target text, or a message the caller filled and keeps.
  void SendMagicFire(const TMagic& Magic, TBaseObject* TargetObj);
  void SendMagicFire(const TMagic& Magic, std::int32_t nX, std::int32_t nY, const std::string& sTargets);
  void SendMsgMagicFire(const TMsgMagicFireObj& MsgMagicFire);

  // ---- area harm (CreatureAreaHarm.cpp) -------------------------------------------
  void RangeHarmObject(const TRangeHarmData& data);
  // On a creature a player's spell damaged: the slowing of the ice spells
  // and the push-back of the wind and fist spells. Returns nDamage.
  std::int64_t AttachMagEffect(std::int64_t nDamage, TBaseObject* Hiter, std::int32_t nMagicId, std::uint8_t nMcType,
                               std::int32_t avPush);

  // ---- ITimesTaskOwner -------------------------------------------------------
  bool TaskOwnerIsPlayer() const override;
  bool TaskSavedVarsLoaded() override;
  std::string TaskGetSaveVar(const std::string& sName) override;
  void TaskSetSaveVar(const std::string& sName, const std::string& sValue) override;

 protected:
  friend class TBuff;  // the buff step reports HP changes (HealthSpellChanged)
  // Set by player-object constructors.
  IPlayerCore* m_Player = nullptr;

  // ---- stages of the tick ------------------------------------------------------
  // Each runs in its place in Run; the stages other units specify are hooks
  // that do nothing here. Throwing from a guarded stage skips the rest of
  // its guarded block only.
  bool RunMessagePump(TRunTickState& st);  // false: called from a foreign thread
  bool RunMirrorEnd();                      // true: the tick ends here
  void RunTasksBuffsHome(TRunTickState& st);
  void RunGoHome(TRunTickState& st);
  void RunChecks500(TRunTickState& st);
  void RunChecks1000(TRunTickState& st);
  void RunTempStateEnd(int i);
  void RunSuperMan(TRunTickState& st);
  void RunNameColorEnd(TRunTickState& st);
  void RunIcons(TRunTickState& st);
  void RunBodyColorEnd(TRunTickState& st);
  void RunHpMpNotify(TRunTickState& st);

  // Bodies in CreatureRecovery.cpp and CreatureTimedStates.cpp.
  virtual void RunRecoveryGate(TRunTickState& st);     // recovery gate, kill flag
  virtual void RunDeathRecovery(TRunTickState& st);    // ghosts, natural recovery, death and revival
  virtual void RunGradualHealing(TRunTickState& st);
  virtual void RunHealthLoss(TRunTickState& st);       // slow loss, clamping, fight flag
  virtual void RunStatusTimers(TRunTickState& st);
  virtual void RunAbilityBonuses(TRunTickState& st);
  virtual void RunTimedValues(TRunTickState& st);      // second timed values, custom buffs, recalc
  virtual void RunMasterChecks(TRunTickState& st);     // master checks and mutiny
  void RunMasterGone(TRunTickState& st);
  void RunSlaveList(TRunTickState& st);        // slave list, holy seize
  void RunCrazyMode(TRunTickState& st);
  void RunShowHP(TRunTickState& st);
  void RunTargetFocus(TRunTickState& st);
  void RunSlaveRoyalty(TRunTickState& st);
  virtual void RunSharedCell(TRunTickState& st);       // shared-cell pushing, home point, trade partner
  virtual void RunPoison(TRunTickState& st);
  // Death hook and revival of a player character whose HP ran out.
  void RunNextDieRevival(TRunTickState& st);
  // What the target-focus stage reads of a monster: a custom monster's walk
  // mode (m_nWalkType; 0 for others), and the reset of its walk state when
  // it drops its target (m_nWalkState := 0).
  virtual std::int32_t CustomWalkType() const { return 0; }
  virtual void ResetWalkState() {}

  // Operations of other units the stages call.
  virtual void SetTargetXY(std::int32_t /*nX*/, std::int32_t /*nY*/) {}
  virtual void SetGoingHome() {}  // m_boGoingHome of a monster
  void CheckPKStatus();
  void ClearLastHiter();
  // The slave skill bonus of a recalculation (max HP, DC, AC, MAC by the
  // summoning skill); the monster classes supply it.
  virtual void MonsterSlaveSkillBonus() {}
 public:
  // Announces HP and MP to the viewers (and the cross-server link).
  virtual void HealthSpellChanged(std::uint8_t nType, std::int64_t nValue, std::int32_t nFlag);
 protected:
  virtual void ProcSkillAddHP(Tick now);
  bool AddToMap();  // places the creature on its cell; true on success

  // The world thread of the creature's map (nullptr: none). Reads the
  // creature's map: only its owner thread calls it.
  class IEnvirThread* WorldThread() const;
  // The world thread that owns the creature now, readable from any thread:
  // the thread of its last placement or of its last hand-over; before its
  // first placement, its map's thread.
  class IEnvirThread* OwnerThread() const;
  IEnvirThread* CellOwnerThread() const override { return m_OwnerThread.load(std::memory_order_acquire); }
  // Where calls for the creature go: its owner, or on the owner thread in
  // the middle of a hand-over, the thread of the map it is going to.
  class IEnvirThread* HomeThread() const;
  // True on the world thread of the creature's map (or when it has none).
  bool OnOwnerThread() const;
  // Runs f on the creature's world thread once the creature is still alive
  // there (posted; run at once when already on it).
  void PostToOwner(std::function<void(TBaseObject*)> f);
  // Message-table handlers.
  void OpStruckShow(TProcessMessage& msg);
  void OpStruck2(TProcessMessage& msg);
  void OpDuranceZone(TProcessMessage& msg);
  void OpMagicShield(TProcessMessage& msg);
  void OpDelayHP(TProcessMessage& msg);
  void OpPoison(TProcessMessage& msg);
  // Map change helpers.
  void SpaceMoveLeave(TEnvirnoment* oldEnvir, TEnvirnoment* newEnvir, std::int32_t nX, std::int32_t nY,
                      std::int32_t nInt);
  void HandOverTo(TEnvirnoment* newEnvir, std::int32_t nIdent, std::int32_t nInt);
  void MapListLeave(TEnvirnoment* envir);
  void MapListJoin(TEnvirnoment* envir, bool otherThread);
  void SetRunMark(std::int32_t nMark);

 private:
  std::unique_ptr<TCretOwned> m_Owned;
  // Set on the owner thread when the creature is placed on a map and when
  // it is handed to another world thread, read by any thread (OwnerThread).
  std::atomic<class IEnvirThread*> m_OwnerThread{nullptr};
};


// Liveness of creature references: the identity registry answers, never the
// object's memory. Install once at start-up (tests install and remove).
bool ValidCret(const TBaseObject* obj);
void InstallCreatureLiveness();
void RemoveCreatureLiveness();
// True once (and clears the mark) when this thread has just handed `obj`
// over to another world thread: its tick must not touch it any more.
bool CretHandedOver(const TBaseObject* obj);
void CretHandOverReset();
// The creature a registry handle names, or nullptr.
TBaseObject* CretFromIdent(const TObjNodeInfor& ident);
// The identity field of a creature, for the creature registry.
TObjNodeInfor* BaseObjectStruP(TBaseObject* obj);

}  // namespace quarn
