#pragma once
// TDummyObject: a player character without a client, a connection or a
// saved record, driven by the server itself so that maps look populated.
// A script logs it on (the user engine makes and places it), profiles it
// from an INI file and starts it; it then roams, fights by its job and
// picks up what lies in its view. Every operation runs on the world thread
// of its map (the player manager runs it like any player).
//
// Units: DummyObject.cpp (creation, the engine's view, log-on, labels,
// run, crowd check, targets), DummyConfig.cpp (the profile and the items
// it makes), DummyWalk.cpp (the automatic walk, roaming and running),
// DummyCombat.cpp (the job routines, amulets and the pick-up).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/user/Companions.h"
#include "player/PlayObject.h"

namespace quarn {

class TUserItem;
class TCellItem;

// The profile's skills carry this key (the routines that test a key see
// them as switched off).
inline constexpr std::uint8_t kDummySkillKey = 112;
inline constexpr std::uint8_t kDummyDefaultSkillLevel = 3;
inline constexpr std::int32_t kDummyMaxAttackMode = 6;
inline constexpr int kDummyUseItemsLast = 150;  // [UseItems] keys UseItems0 .. UseItems150
// Box expansion in TempMake stops here (a box that holds itself would expand forever).
inline constexpr int kDummyBoxDepthMax = 8;
inline constexpr std::size_t kDummyBoxEntriesMax = 1000;
// Automatic walk: failed steps in a row before it is given up.
inline constexpr std::int32_t kDummyAutoMoveFailMax = 6;
// Running through creatures needs this permission (with boGMRunAll).
inline constexpr std::uint8_t kDummyAdminRunLevel = 10;
inline constexpr std::int32_t kDummyKickCode = 42;
inline constexpr std::int32_t kDummyHeroNameRoom = 50;

// What a dummy asks of the rest of the process (installed at start-up;
// tests install their own).
struct TDummyWorld {
  // The engine's new hero record for the dummy (TUserEngine.NewHeroRcd).
  std::function<void(TPlayObject& dummy, const std::string& sHeroName, std::int32_t nJob, std::int32_t nSex)>
      NewHeroRcd;
  // The player's hero recall (ReCallHero(false)).
  std::function<void(TPlayObject& dummy)> ReCallHero;
  // The environment directory a profile must lie under (empty: refused).
  std::function<std::string()> EnvirDir;
};
TDummyWorld& DummyWorld();

class TDummyObject : public TPlayObject, public IEngineCompanion {
 public:
  TDummyObject();
  ~TDummyObject() override;

  // ---- the engine's view (IEngineCompanion) ----
  bool ValidObject() const override;
  TCompanionState& State() override { return m_State; }
  TPlayObject* AsPlayObject() override { return this; }
  void CopyWorkAbil() override;
  // The engine's starter items (straight into the bag); the player's own
  // AddItemToBag with its checks stays callable on a dummy.
  void AddItemToBag(std::unique_ptr<TUserItem> item) override;
  using TPlayObject::AddItemToBag;
  void RecalcAbilitys() override { TPlayObject::RecalcAbilitys(true); }
  using TPlayObject::RecalcAbilitys;
  void LoadVarList() override { TPlayObject::LoadVarList(); }
  // On the main loop the dummy is not put on its map: that happens on the
  // map's own thread when it logs on. This only tells whether its cell is free.
  void Initialize() override;
  bool MakeSaveRcd(THumDataInfo&) override { return false; }  // never saved
  // The companion state's fields into the object (the engine set them).
  void PullState();

  // ---- life ----
  void UserLogon() override;
  void Run() override;
  bool IsProperTarget(TBaseObject* target) override;
  void DummyStart();
  void DummyStop();
  void DummyGotoLable(const std::string& sLabel);
  void LoadConfig(const std::string& sFileName);
  // A made item for the dummy (wear: for a worn slot, else it goes into the
  // bag); the result is the item when it was made for wearing.
  std::unique_ptr<TUserItem> TempMake(const std::string& sItemName, bool boWear);
  bool Think();
  void Ask() {}
  void OnCancelTarget();
  // The walk and hit intervals of its job (at creation, log-on and profile).
  void SetJobSpeeds();

  // ---- walking (DummyWalk.cpp) ----
  void AutoGoToXY(std::int32_t nX, std::int32_t nY);
  void StatrAutoGoToXY();
  bool GetPointXY(std::int32_t& nX, std::int32_t& nY, bool& boRun);
  bool CanMove(std::int32_t nX, std::int32_t nY, bool boPass);
  using TBaseObject::CanRun;
  bool CanRun(std::int32_t nX, std::int32_t nY, bool boPass);
  bool RunTo(std::uint8_t btDir, bool boFlag, std::int32_t nX, std::int32_t nY);
  void GetCanAutoRunXYEX(std::int32_t& nX, std::int32_t& nY);
  void NewGotoTargetXY(std::int32_t nX, std::int32_t nY);
  static std::uint8_t NextDirClockwise(std::int32_t btDir);
  static std::uint8_t NextDirAntiClockwise(std::int32_t btDir);

  // ---- combat (DummyCombat.cpp) ----
  bool AttackTarget();
  bool HeroDoSpell(std::int32_t nSkill, TBaseObject* target, bool& boTrained);
  TSaveUserMagic* GetMagicInfo(std::int32_t nMagicId);
  bool TargetInSwordLongAttackRange(TBaseObject* target);
  bool TargetInSwordWideAttackRange();
  bool GetLongAttackDirX(TBaseObject* target, std::uint8_t& btDir);
  bool WarrAttackTarget();
  bool WizaAttackTarget();
  bool TaosAttackTarget();
  std::int32_t GetTagXYRangeCount(std::int32_t nCenter, std::int32_t nRange, std::uint8_t btCheck);
  std::int32_t CheckMagPassThrough(std::int32_t sX, std::int32_t sY, std::int32_t tX, std::int32_t tY);
  bool GetBackPosition2(std::int32_t& nX, std::int32_t& nY);
  bool CheckAmulet(std::int32_t nCount, std::int32_t nKind, std::int32_t& nSlot, std::int32_t& nShape);
  void UseAmulet(std::int32_t nCount, std::int32_t nSlot, std::int32_t nKind);
  bool AutoTakeOnItem(std::int32_t nSlot, std::int32_t nShape);
  bool AutoChagnePoison(std::int32_t nShape);
  bool MonPickItem();
  bool PickUpItem(std::int32_t nX, std::int32_t nY, TCellItem* item);
  bool IsSelf(const TCellItem* item) const;

  // ---- fields ----
  bool m_boStart = false;
  Tick m_dwThinkTick = 0;
  bool m_boDupMode = false;
  bool m_boNextDir = false;
  std::int8_t m_btDirection2 = -1, m_btDirection3 = -1;
  bool m_boLAT = false;
  std::int32_t m_nAutoRun = 0;
  std::int32_t m_btMagPassTh = 0;
  std::int32_t m_nCurMagId = 0;
  Tick m_dwSpellTick = 0;
  bool m_boWalkWaitLocked = false;
  std::int32_t m_nWalkCount = 0;
  bool m_boCreateHero = false;
  Tick m_boRecallTime = 0;
  bool FboAutGoToXY = false;
  std::int32_t FAutoGoX = 0, FAutoGoY = 0;
  bool m_boDropUseItem = false;
  std::int32_t m_nDieDropUseItemRate = 0;
  bool m_boLockTarget = false;
  bool m_boDropBagItem = false;
  std::int32_t m_nSayRate = 0;
  std::int32_t m_nAutoMoveFailCount = 0;
  Tick m_dwMoveAutoTimeTick = 0;
  std::vector<std::string> m_SayList;
  // Strike state the player strike does not keep for a dummy: the long
  // slash's kind and the armed blows of skills 34 and 35 (only armed).
  std::uint8_t m_btKaiTianHit = 0;
  bool m_boLianWolArmed = false;
  Tick m_dwLatestLianWolTick = 0;
  // The extra walk time one dummy in ten draws at creation.
  std::int32_t m_nWalkExtra = 0;

 private:
  void RunBody(Tick now);
  bool ChaseStep(Tick now);
  void ApproachTarget(TBaseObject* target);
  bool RetreatFrom(TBaseObject* target, int nTurns, std::int32_t& nX, std::int32_t& nY);
  // The wizard's area choice and bolt choice; boCast: a skill of the choice
  // was known and cast.
  bool WizaArea(TBaseObject* target, bool& boCast);
  bool WizaBolt(TBaseObject* target, bool& boCast);
  // The fire wind's push-back when the crowd n reaches what the target
  // needs (1 for a player or hero, 2 or 3 otherwise).
  bool WizaFireWind(TBaseObject* target, std::int32_t n, bool& boCast);
  bool TaosSpellAttack(TBaseObject* target);
  bool CastKnown(std::int32_t nSkill, TBaseObject* target);
  bool HitIntervalPassed();
  bool EnsureAmulet(std::int32_t nKind, std::int32_t nShape, std::int32_t& nSlot);
  void RunOrWalk(std::uint8_t btDir);
  // On the map's thread at log-on: a free cell near the chosen one.
  void FindFreeCell();

  TCompanionState m_State;
  bool m_boLoggingOn = false;  // the map's thread logs it on: Initialize places it
};

// The dummy of a creature, when it is one.
TDummyObject* AsDummy(TBaseObject* obj);

}  // namespace quarn
