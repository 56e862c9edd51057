#pragma once
// What the creature core needs of the subsystems built on top of it. Each
// is a narrow interface: the player core, the buff table and the game's
// message texts implement them; tests use doubles.
#include <cstdint>
#include <memory>
#include <string>

namespace quarn {

class TBaseObject;

// Message colours and types of SysMsg.
enum TMsgColor : std::uint8_t { c_Red = 0, c_Green = 1, c_Blue = 2, c_White = 3 };
enum TMsgType : std::uint8_t { t_Hint = 2, t_Mon = 7 };

// The player side of a creature that is a player object (players, heroes,
// dummies, robots, player-shaped monsters).
class IPlayerCore {
 public:
  virtual ~IPlayerCore() = default;
  virtual bool IsDummyObject() const { return false; }  // m_boDummyObject
  virtual bool IsFenShen() const { return false; }      // a clone (TFS_Monster)
  // Saved text variables of the character.
  virtual std::string GetSaveVar(const std::string& sName) = 0;
  virtual void SetSaveVar(const std::string& sName, const std::string& sValue) = 0;
  // Runs a label of the global function script for the player.
  virtual void FuncNpcCall(const std::string& sLabel) = 0;
  virtual void SysMsg(const std::string& sMsg, TMsgColor color, TMsgType type) = 0;
  virtual void SendThroughHum() {}
  virtual void SetRecal() {}                             // m_boRecal := true
  virtual void SetEmergencyClose(std::uint8_t code) = 0; // m_boEmergencyClose
  // Start state when placed on a map (revival count, bag size).
  virtual void OnInitialize() {}
};

// The buff table of a creature (m_Buff).
class ICreatureBuff {
 public:
  virtual ~ICreatureBuff() = default;
  virtual void Run() = 0;
  virtual void DelBuff(std::int32_t id) = 0;
  virtual bool DelBuffEx(std::int32_t id, bool notify) = 0;
  virtual bool FindBuff(std::int32_t id) const = 0;
  std::uint64_t m_nDisAction = 0;  // actions the running buffs forbid
};

// The guild a creature belongs to (m_MyGuild), as the tick sees it.
class ICreatureGuild {
 public:
  virtual ~ICreatureGuild() = default;
  virtual bool IsClosed() const = 0;  // m_boClose
};

// Makes the buff table of a new creature; installed by the buff subsystem
// at start-up (none installed: creatures have no buff table).
using TCreatureBuffFactory = std::unique_ptr<ICreatureBuff> (*)(TBaseObject* owner);
void SetCreatureBuffFactory(TCreatureBuffFactory fn);
std::unique_ptr<ICreatureBuff> MakeCreatureBuff(TBaseObject* owner);

}  // namespace quarn
