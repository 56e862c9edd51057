#pragma once
// What the creature core's message handling, movement and map change need
// of subsystems above the world (skills, spells, message hints, monsters,
// the cross-server link, map events). Those subsystems install one object
// at start-up; until then each call does the least and logs once that its
// subsystem is not present.
#include <cstdint>
#include <string>

namespace quarn {

class TBaseObject;
class TEnvirnoment;
class TCellCreature;

// What a hit needs of a skill definition.
struct TCombatMagic {
  std::string sMagicName;
  std::uint8_t btMcType = 0;  // element 1..7, 0 none
  std::uint8_t btEffect = 0;
  std::uint8_t btEffectType = 0;
};

// A skill's shield-break rule (percentages).
struct TSkillDecACDunInfo {
  std::string sName;
  bool bUse = false;
  std::int32_t nPlayAcRate = 0, nMonAcRate = 0, nHeroAcRate = 0;
  std::int32_t nPlayDunRate = 0, nMonDunRate = 0, nHeroDunRate = 0;
};

class ICreatureWorld {
 public:
  virtual ~ICreatureWorld() = default;

  // TSkillCfgManager.GetValue(skill, setting, level, false); 0 when absent.
  virtual std::int32_t SkillCfgValue(std::int32_t nSkill, std::int32_t nSetting, std::int32_t nLevel);
  // TMsgHintMgr.GetMsgHint, through the text source the start-up installs
  // (SetCreatureHintText).
  std::string MsgHint(std::int32_t nId);
  // The cross-server link: connected, and the moves of a player there.
  bool KuafuConnected();
  void KuafuSpaceMove(TBaseObject* player, const std::string& sMap, std::int32_t nX, std::int32_t nY);
  virtual void KuafuEnd(TBaseObject* player);
  void KuafuBegin(TBaseObject* player);
  // Spell engine.
  virtual void MagMakePrivateTransparent(TBaseObject* obj, std::int64_t nTime);
  virtual void DelaySkill(TBaseObject* obj, const std::string& sMsg);
  // Map events: a timed safe-zone border around a confinement point.
  void NewSafeZoneEX(TEnvirnoment* envir, std::int32_t nX, std::int32_t nY, std::int32_t nRange,
                             std::int64_t nTimeMs);
  // The owner of a burning-ground event, its damage and skill; nullptr
  // when the event is no fire (the map events answer once they exist).
  TBaseObject* FireBurnOwner(class TCellEvent* ev, std::int32_t& nDamage, std::int32_t& nSkillId);

  // ---- the spell engine's part of a hit (TMagicManager, g_SpRingMagic) -----------
  // The skill definition (TUserEngine.FindMagic); false when there is none.
  virtual bool FindMagic(std::int32_t nSkillID, TCombatMagic& magic);
  // The shield-break rule of a skill (g_SkillDecAcDunList); false: none in use.
  virtual bool SkillDecAcDun(const std::string& sSkillName, TSkillDecACDunInfo& rule);
  // The part of a hit the magic shield lets through; shortens the shield.
  virtual std::int64_t DamageBubbleDefence(TBaseObject* defender, std::int64_t nDamage);
  // The protection ring's answer to a hit.
  virtual std::int64_t RingMagicProtect(TBaseObject* defender, TBaseObject* attacker, std::int64_t nDamage);
  virtual void ClacThrunderThornsDmg(TBaseObject* defender, TBaseObject* attacker);
  virtual std::int64_t ClacFlowerTranWoodDmg(TBaseObject* defender, TBaseObject* attacker, std::int64_t nDamage);
  virtual void MakePosionVal(TBaseObject* hiter, TBaseObject* struck, std::int64_t nDamage, std::int32_t nSkillID);
  virtual void ClacCurseDoll(TBaseObject* struck, TBaseObject* hiter, std::int64_t nDamage);
  // Extra healing of a caster in percent.
  virtual std::int32_t ExtraHeal(TBaseObject* obj);
  // TMagicManager.MagPushFuncCall: whether the scripts let `pusher`'s
  // skill push `pushed`; boFlag is the level rule's answer, kept when no script decides.
  virtual bool MagPushFuncCall(TBaseObject* pushed, TBaseObject* pusher, std::int32_t nMagicId, bool boFlag,
                               std::int32_t nType);
};

// The player's trips to the cross server, as the player layer installs
// them (the default ICreatureWorld answers through these; without them no
// trip starts and the link counts as down).
struct TCreatureKuafu {
  bool (*Connected)() = nullptr;
  void (*SpaceMove)(TBaseObject* player, const std::string& sMap, std::int32_t nX, std::int32_t nY) = nullptr;
  void (*End)(TBaseObject* player) = nullptr;
  void (*Begin)(TBaseObject* player) = nullptr;
};
// Set before world threads run.
void SetCreatureKuafu(const TCreatureKuafu& kuafu);

// The installed object (a default one that logs until one is installed).
ICreatureWorld& CreatureWorld();
// nullptr puts the default back. Set before world threads run.
void SetCreatureWorld(ICreatureWorld* world);
// The message hints' texts (TMsgHintMgr.GetMsgHint) as the creatures read
// them; nullptr: none.
using TCreatureHintText = std::string (*)(std::int32_t nId);
void SetCreatureHintText(TCreatureHintText fn);

// Logs that the subsystem is not present for what, once per pair.
void LogNotPresentOnce(const char* subsystem, const char* what);

}  // namespace quarn
