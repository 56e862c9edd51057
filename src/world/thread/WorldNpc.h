#pragma once
// What the world thread needs of a script NPC (its manager NPC, function
// NPC and Lua NPCs, and merchants handed to it by messages). The NPC layer
// implements it; the thread owns the four NPCs it holds.
#include <cstdint>
#include <string>

namespace quarn {

class IWorldPlayer;
class TEnvirnoment;

class IWorldNpc {
 public:
  static constexpr std::uint32_t kLiveMarker = 0xFF55FF55u;
  virtual ~IWorldNpc() { m_dwObjFlag = 0; }

  virtual std::string CharName() const = 0;
  // The identity the client knows the NPC by (its m_sUserID: the "UserID"
  // of its pages and of the client's requests about it).
  virtual std::string NpcUserID() const { return {}; }
  virtual TEnvirnoment* Envir() const { return nullptr; }
  virtual void ClearScript() {}
  virtual void LoadNpcScript(std::uint8_t /*mode*/) {}
  // Runs a script label (GBK bytes) for the player (nullptr: nobody).
  virtual void GotoLable(IWorldPlayer* /*player*/, const std::string& /*sLabel*/) {}
  // Text with its variable tags expanded for the player.
  virtual std::string GetLineVariableText(IWorldPlayer* /*player*/, const std::string& sText) { return sText; }
  virtual void MakeGhost() {}

  std::uint32_t m_dwObjFlag = kLiveMarker;
};

bool ValidNpc(const IWorldNpc* npc);

}  // namespace quarn
