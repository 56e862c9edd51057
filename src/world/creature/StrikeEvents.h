#pragma once
// Map events that act on the creatures standing on their cell: burning
// ground (and the wind cross), custom-skill ground effects, death-eye fire
// and ice walls. They derive from the maps' TEvent and are owned by the
// map's event manager once added; the owner (the caster) is checked with
// ValidCret before every use (the custom-skill ground holds the owner's
// registry handle).
//
// What the spells subsystem decides for them (skill settings, per-skill
// effects, custom damage handlers, script hooks, pushes) comes through
// IEventStrikeHooks, installed at start-up.
#include <cstdint>
#include <memory>

#include "world/maps/Event.h"

namespace quarn {

class TBaseObject;

class IEventStrikeHooks {
 public:
  virtual ~IEventStrikeHooks() = default;
  // A skill setting (TSkillCfgManager.GetValue(skill, key, level)).
  virtual std::int32_t SkillValue(std::int32_t nSkill, std::int32_t nKey, std::int32_t nLevel) = 0;
  // The caster's own effect for a skill (m_MagicArrEffect); 0: none.
  virtual std::int32_t CasterSkillEffect(TBaseObject* caster, std::int32_t nSkill) = 0;
  // The owner's custom damage handler (FCustomEvent); false: it has none.
  virtual bool CustomDamage(TBaseObject* owner, TBaseObject* target, std::int32_t attackId, std::int64_t damage,
                            std::int32_t nSkill) = 0;
  virtual void SetLastHiter(TBaseObject* target, TBaseObject* hitter) = 0;
  virtual void MagTagFuncCall(TBaseObject* target, TBaseObject* owner, std::int32_t nMagicId, std::int32_t nMode) = 0;
  virtual void MapEventEffect(TBaseObject* owner, std::int32_t nMagicId, TBaseObject* target) = 0;
  // The wind-cross push of target away from its facing at the skill level.
  virtual void WindPush(TBaseObject* owner, TBaseObject* target, std::int32_t nSkillLevel) = 0;
};
void SetEventStrikeHooks(IEventStrikeHooks* hooks);  // nullptr: none
IEventStrikeHooks* EventStrikeHooks();

class TFireBurnEvent : public TEvent {
 public:
  static constexpr Tick kStrikeMs = 3000;
  static constexpr std::uint8_t kFireSkill = 22;
  static constexpr std::uint8_t kWindCrossSkill = 114;

  // nullptr when the cell lies inside the map's no-fire circle: such a fire
  // is never placed, run or kept.
  static std::unique_ptr<TFireBurnEvent> Make(TBaseObject* Creat, std::int32_t nX, std::int32_t nY,
                                              std::int32_t nType, std::uint32_t nTime, std::int64_t nDamage,
                                              std::uint8_t nSkillId, std::int32_t avattackID);
  // The same on a given map (a script's fire on another map than the
  // owner's; the owner's map is not touched).
  static std::unique_ptr<TFireBurnEvent> MakeOn(TEnvirnoment* envir, TBaseObject* Creat, std::int32_t nX,
                                                std::int32_t nY, std::int32_t nType, std::uint32_t nTime,
                                                std::int64_t nDamage, std::uint8_t nSkillId, std::int32_t avattackID);
  static bool InNoFireCircle(const TEnvirnoment* envir, std::int32_t nX, std::int32_t nY);
  void Run() override;

  Tick m_dwStrikeTick = 0;  // its own strike tick (0: the first run strikes)
  std::uint8_t m_SkillId = 0;
  std::int32_t m_SkillLevel = -1;
  std::int32_t m_attackID = 0;
  bool m_ChangeMapEnd = false;

 private:
  TFireBurnEvent(TEnvirnoment* envir, std::int32_t nX, std::int32_t nY, std::int32_t nType, std::uint32_t nTime);
};

class TCustomMagicEvent : public TEvent {
 public:
  static constexpr std::uint32_t kMinLifeMs = 1000;
  static constexpr std::int32_t kMinDamageTick = 500;
  static constexpr std::int32_t kHostile = 1;
  static constexpr std::int32_t kFriendly = 2;
  static constexpr std::int32_t kScriptedSkillFrom = 1200;  // ids above have a map-event effect

  TCustomMagicEvent(TBaseObject* Creat, std::int32_t nX, std::int32_t nY, std::int32_t nTime, std::int64_t nDamage,
                    std::int32_t nDamageTick, std::int32_t nEffectID, bool boClearOnLeaveMap, std::int32_t nMagicId,
                    std::int32_t nCMType);
  // New owner, lifetime (still counted from the opening), damage, interval, skill.
  void RefreshData(TBaseObject* Creat, std::int32_t nTime, std::int64_t nDamage, std::int32_t nDamageTick,
                   std::int32_t nMagicId);
  void Run() override;
  std::int32_t CustomMagicId() const override { return m_nMagicId; }

  // The owner's registry handle: a freed owner resolves to none.
  TObjNodeInfor m_OwnerIdent;
  bool m_boClearOnLeaveMap = false;
  std::int32_t m_nMagicId = 0;
  std::int32_t m_nCMType = 0;
  Tick m_dwStrikeTick = 0;
  std::int32_t m_nDamageTick = kMinDamageTick;
};

class TDeathEyeFireEvent : public TEvent {
 public:
  static constexpr std::int32_t kDeathEyeSkill = 1086;
  TDeathEyeFireEvent(TBaseObject* Creat, std::int32_t nX, std::int32_t nY, std::int32_t nType, std::uint32_t nTime,
                     std::int64_t nDamage, std::int32_t nCenterX, std::int32_t nCenterY, std::int32_t nRange);
  void Run() override;
  Tick m_dwStrikeTick = 0;
};

class TIceWallEvent : public TEvent {
 public:
  TIceWallEvent(TBaseObject* Creat, std::int32_t nX, std::int32_t nY, std::int32_t nType, std::uint32_t nTime,
                std::int64_t nDamage, std::int32_t avEffectId);
  void Run() override;
};

}  // namespace quarn
