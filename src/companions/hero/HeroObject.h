#pragma once
// THeroObject: a player's hero. A player object with no client of its own:
// it follows its master, decides for itself whom to fight, and reports its
// items, skills, abilities and energy to its master's connection under the
// hero idents. It runs on the world thread of its map in the map's hero
// list (TPlayManager::RunHero); every operation here runs on that thread.
//
// Units: HeroObject.cpp (creation, companion view, record, energy, skills),
// HeroRun.cpp (the run and its stages), HeroThink.cpp (decisions, ranges,
// speed, amulets, healing), HeroSend.cpp (messages to the master).
#include <cstdint>
#include <memory>
#include <string>

#include "engine/user/Companions.h"
#include "player/PlayObject.h"

namespace quarn {

class TCellItem;
class TUserItem;
struct TMagic;

// Hero modes (the master's m_btHeroRelax).
inline constexpr std::uint8_t kHeroModeAttack = 0;
inline constexpr std::uint8_t kHeroModeFollow = 1;
inline constexpr std::uint8_t kHeroModeRest = 2;

// Timing of the hero's run.
inline constexpr std::int32_t kHeroRunTime = 120;          // ms between runs
inline constexpr std::uint32_t kHeroSearchTime = 1200;     // ms between view refreshes
inline constexpr Tick kHeroReadyDelay = 1000;              // silent start
inline constexpr Tick kHeroTargetFocusMs = 30000;          // a target is kept at most this long
inline constexpr std::int32_t kHeroTargetRange = 15;       // cells, per axis
inline constexpr Tick kHeroSearchEnemyMs = 1000;
inline constexpr Tick kHeroSpaceMoveMs = 1000;             // at most one teleport to the master a second
inline constexpr Tick kHeroWalkPauseMs = 300;
inline constexpr std::int32_t kHeroLeash = 20, kHeroGuardLeash = 30;
inline constexpr Tick kHeroThinkMs = 3000;
inline constexpr Tick kHeroHintMs = 30000;
inline constexpr std::int32_t kHeroSpaceMoveCode = 1001;
inline constexpr std::int32_t kHeroBagListMax = 60;
inline constexpr std::uint32_t kHeroLvExpDelayMs = 1000;
inline constexpr std::uint32_t kHeroRelaxDelayMs = 300;
inline constexpr std::int32_t kHeroSearchNone = 999;

// Worn slots and item kinds the hero's routines look at.
inline constexpr int kHeroSlotBujuk = 9;     // U_BUJUK
inline constexpr int kHeroSlotArmRingL = 6;  // U_ARMRINGL
inline constexpr int kHeroSlotMax = 150;
inline constexpr std::int32_t kAmuletStdMode = 25;
inline constexpr std::int32_t kAmuletShape = 5;
inline constexpr std::int32_t kDragonHeartShape = 9;

inline constexpr int kHeroShieldChangeMode = 19;  // change modes count from 1
inline constexpr std::int32_t kSkillHealling = 2;
inline constexpr std::int32_t kSkillZrjf = 1056;
inline constexpr std::int32_t kSkillKaiTian = 1066;

// Counts of the hero's healing.
inline constexpr std::int32_t kHeroHealOwnerPercent = 80;
inline constexpr std::int32_t kHeroHealSlavePercent = 60;

inline constexpr std::int32_t kHeroJointNone = -1;

// nearest(x): rounded to the nearest integer, halves to even.
std::int64_t HeroNearest(double x);

class THeroObject : public TPlayObject, public IEngineCompanion {
 public:
  THeroObject();
  ~THeroObject() override;

  // ---- the engine's view (IEngineCompanion) ----
  bool ValidObject() const override;
  TCompanionState& State() override { return m_State; }
  TPlayObject* AsPlayObject() override { return this; }
  void CopyWorkAbil() override;
  void AddItemToBag(std::unique_ptr<TUserItem> item) override;
  void RecalcAbilitys() override;
  void RecalcAbilitys(bool boFlag) override;
  // A new level: its abilities, then its master's level-up notice.
  void HasLevelUp(std::int32_t nOldLevel) override;
  void LoadVarList() override { TPlayObject::LoadVarList(); }
  void Initialize() override { TPlayObject::Initialize(); }
  bool MakeSaveRcd(THumDataInfo& rcd) override;
  // The companion state's fields into the object (after the engine set them).
  void PullState();
  // The level part of the abilities from the level table, as a player's
  // log-in takes it (hit and magic points kept); the state follows.
  void TakeLevelAbilities();
  // Fills the hero from a stored record; its own id is sHeroUID, else its
  // object number (never its master's).
  void LoadFromRecord(const THumDataInfo& rcd, const std::string& sHeroUID);

  // ---- run and messages ----
  void Run() override;
  bool Operate(TProcessMessage& msg) override;
  void MakeGhost() override;
  // A hero never takes its master, itself or its master's other followers
  // for a target, and fights others by its master's rules.
  bool IsProperTarget(TBaseObject* target) override;
  bool IsAttackTarget(TBaseObject* target) override;
  // The hero loop's view refresh: what the hero sees (its targets come
  // from it) and who sees it.
  void SearchViewRange() override { TBaseObject::SearchViewRangeNew(0); }

  // ---- energy ----
  void CheckDrangonHeart();
  void InitEnergy();
  void SendEnergyValue();
  void EnergyStep(Tick now);

  // ---- skills ----
  void TrainingSkill(TUserMagic& skill);
  bool HeroDoSpell(TUserMagic* skill, TBaseObject* target);
  void ClientSetMagicOff(std::int32_t nMagIdx, std::int32_t nKey);
  void ClientUnLockTarget();
  // The learned skill of that id, usable: learned and key 0.
  TSaveUserMagic* UsableSkill(std::int32_t nMagicId);

  // ---- messages to the master's client ----
  // The master when it is a player; nullptr otherwise.
  TPlayObject* MasterPlayer() const;
  void SendHeroDefMessage(std::int32_t wIdent, std::int64_t nRecog, std::int64_t nParam, std::int64_t nTag,
                          std::int64_t nSeries, std::string_view sMsg);
  void SendHeroUseitems();
  void SendHeroBagItems(bool boRefresh);
  void SendHeroUseMagic();
  void SendHeroAbility();
  void SendHeroAddMagic(const TSaveUserMagic& skill);
  void SendHeroDelMagic(std::int32_t nMagIdx);
  // A skill the hero learns or loses goes to its master's client.
  void SendAddMagic(const TSaveUserMagic& skill) override { SendHeroAddMagic(skill); }
  void SendDelMagic(std::int32_t nMagIdx) override { SendHeroDelMagic(nMagIdx); }
  void SendHeroUpdateItem(const TUserItem* item);
  void SendHeroRelax();
  // The level-up message and effect (HeroHasLevelUp's part on the hero).
  void ShowHeroLevelUp();
  // One skill object of the skill lists (with "Name" for SM_HEROADDMAGIC).
  static std::string SkillJson(const TSaveUserMagic& m, const TMagic* def, bool boName);

  // ---- items (HeroItems.cpp, HeroItemUse.cpp, HeroPickUp.cpp) ----
  // Into the hero's bag (stacking); a full bag passes the item to the
  // master's bag with a line and answers false.
  bool AddItemToHeroBag(std::unique_ptr<TUserItem>& item, bool boCanMail);
  bool AddItemToBag(std::unique_ptr<TUserItem>& item, bool boCanMail, std::int32_t nType, bool boFlag) override;
  void SendAddItem(const TUserItem& item, std::int32_t nParam, std::int32_t nType) override;
  void SendUpdateItem(const TUserItem& item, std::int32_t nType) override;
  void SendDelItems(const TUserItem& item, std::int32_t nType, std::int32_t reflash = 0) override;
  void SendHeroAddItem(const TUserItem& item, std::int32_t nPos);
  void SendHeroDelItems(const TUserItem& item);
  bool ClientTakeOnItems(std::int32_t btWhere, std::string avMakeIndex) override;
  bool ClientTakeOffItems(std::int32_t btWhere, std::string avMakeIndex) override;
  void Client_HumBagItemToHeroBag(const std::string& sMakeIndex);
  void Client_HeroBagItemToHumBag(const std::string& sMakeIndex);
  void Client_HumBagToHeroBody(std::int32_t btWhere, const std::string& sMakeIndex, const std::string& sItemName);
  void Client_HeroBodyToHumBag(std::int32_t btWhere, const std::string& sMakeIndex);
  void ClientHeroUseItems(const std::string& sMakeIndex, std::int32_t nCount);
  bool ClientDropHeroItem(const std::string& sItemName, const std::string& sMakeIndex, std::int32_t nCount);
  bool MonPickItem();
  bool HeroPickUpItem(std::int32_t nX, std::int32_t nY, TCellItem* item);

  // ---- decisions and movement (HeroThink.cpp) ----
  bool IThink(std::uint8_t nTag);
  void SearchTargetHero();
  bool GetBackPosition2(std::int32_t& nX, std::int32_t& nY);
  std::int32_t GetSelfRangeCount(std::int32_t nRange);
  bool TargetInSwordWideAttackRange();
  bool TargetInSwordLongAttackRange(TBaseObject* target);
  std::int32_t GetTagXYRangeCount(std::int32_t nType, std::int32_t nRange, std::uint8_t btCheck);
  void CalcSpeed();
  bool CheckAmulet(std::int32_t nCount, std::int32_t nType, std::int32_t& idx, std::int32_t& nShape);
  void CheckAmulet();
  void UseAmulet(std::int32_t nCount, std::int32_t nPos, std::int32_t nType);
  void OnCancelTarget();
  bool AutoTakeOnItem(std::uint8_t btWhere, std::int32_t nShape);
  bool UseSkill_66();
  bool UseSkill_56();
  bool DoHealling();

  // ---- attacks (HeroAttack.cpp: the dispatch, joint attacks and shared
  // pieces; HeroWarrior.cpp; HeroWizard.cpp; HeroTaoist.cpp) ----
  // Hands the decision to the routine of the hero's job; a true result
  // drops the walk target.
  virtual bool AttackTarget();
  bool __Warr__HeroAttackTarget();
  bool __Wiza__HeroAttackTarget();
  bool __Taos__HeroAttackTarget();
  // A joint attack with the master: kHeroJointNone when none was made (the
  // routine goes on), else the routine's result (0 or 1).
  std::int32_t HeroJointAttack(bool boWarrior);
  // Wears a fresh amulet or powder of that shape (1, 2 or 5) in U_ARMRINGL;
  // else hints the master at most every 30 s.
  bool AutoChagnePoison(std::int32_t nType);
  // What the routines do to the world, kept apart so the tests see it: a
  // learned skill cast on a creature (HeroDoSpell) or on a cell; a joint
  // skill (60 to 65) released by a caster; a script label run on a player
  // (by-stop: true when the script stopped what follows); the joint-attack
  // show.
  virtual bool HeroCast(std::int32_t nMagicId, TBaseObject* target);
  virtual bool HeroCastAt(std::int32_t nMagicId, std::int32_t nX, std::int32_t nY);
  virtual bool JointCast(std::int32_t nMagicId, TBaseObject* caster, TUserMagic& um, TBaseObject* target);
  virtual bool HeroScriptCall(TPlayObject& on, const std::string& sLabel, bool boByStop);
  // RM_JOINTATTACK from a creature to those who see it.
  virtual void JointShow(TBaseObject& from, std::int32_t nEffect, const std::string& sText);

  // ---- fields ----
  bool m_boNextDir = false;
  std::int8_t m_btDirection2 = -1, m_btDirection3 = -1;
  bool m_boLAT = false, m_boNorAttack = false, m_boDupMode = false;
  bool m_boRunReady = false;
  std::uint8_t m_btMagPassTh = 0;
  Tick m_dwThinkTick = 0, m_dwSpellTick = 0, m_dwJointHitTick = 0, m_dwStartWalkTick = 0;
  std::int32_t m_nLongAttackCount = 0;
  Tick m_dwSpaceMoveTick = 0;
  TBaseObject* m_LockTarget = nullptr;
  std::int32_t m_nCurMagId = 0;
  Tick m_dwHintMsgTick = 0;
  std::uint8_t m_btUseAmulet = 1;
  bool m_boDrangonHeart = false;
  Tick m_boDrangonHeartTime = 0;
  std::int32_t m_nMaxEnergyPower = 200, m_nMinEnergyPower = 0;
  bool m_boEnergyMax = false, m_boJointAttackReady = false;
  Tick m_dwTickSkill39 = 0, m_dwTickSkill41 = 0;
  std::int32_t m_nHeroLuck = 0;
  std::uint32_t m_nHeroLuckPoint = 0;  // luck points 0..1000 (scripts' SETHEROLUCK)
  std::int32_t m_nWalkCount = 0;
  // The walk pause's tick and the hit interval are the creature's own
  // (`m_dwWalkWaitTick`, `m_nNextHitTime`): curses, the walk's hit
  // compensation and the scripts read them there.
  bool m_boWalkWaitLocked = false;
  std::int32_t m_nTargetX2 = 0, m_nTargetY2 = 0;
  std::uint8_t m_btKaiTianHit = 0;
  Tick m_dwHeroSaveTick = 0;  // the last periodic save
  // The attacks: the hero may cast (scripts may switch it off), the last
  // skill-50 buff, the pending blow of skill 34.
  bool m_boHaveMag = true;
  Tick m_dwUenhancerTick = 0;
  bool m_boLianWolHitSkill = false;

 private:
  // The stages of the run; each true when the run ends after the player run.
  void RunStages(Tick now);
  bool StageTargets(Tick now);
  bool StageFollowMap(Tick now);
  // A master run by another world thread (it has just gone to a map of
  // that thread): its thread reads where it stands, the hero jumps on its own.
  void FollowMasterOnItsThread(TPlayObject& master, Tick now);
  void JoinMasterAt(TPlayObject& master, const std::string& sMap, std::int32_t nX, std::int32_t nY,
                    std::uint8_t mode, bool boSearchTag);
  void StageWalk(Tick now);
  void StepToTarget();
  bool TargetStillValid();
  TUserItem* WornItem(int slot);
  const TItem* StdOfItem(const TUserItem* item) const;

  TCompanionState m_State;
};

// The hero of a creature, when it is one.
THeroObject* AsHero(TBaseObject* obj);

}  // namespace quarn
