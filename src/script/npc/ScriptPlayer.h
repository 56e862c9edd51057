#pragma once
// The player of a label run as the NPC script interpreter sees it: its
// talk state with the NPCs, its variables, its page output and its queue.
// The player object is reached through an adapter (PlayScriptPlayer.cpp);
// tests implement it with a double.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace quarn {

class IWorldNpc;
class TBaseObject;
class IWorldPlayer;
class TEnvirnoment;
struct IPlayerVarStore;
struct IVarActor;
struct TScriptValue;
class TUserItem;

class IScriptPlayer {
 public:
  virtual ~IScriptPlayer() = default;

  // Valid(PlayObject): still a live object.
  virtual bool IsValid() = 0;
  virtual std::string Name() = 0;
  // The player as the world thread knows it (messages, liveness).
  virtual IWorldPlayer* WorldPlayer() = 0;
  virtual TEnvirnoment* Envir() = 0;  // m_PEnvir (nullptr: on no map)
  // The identity text Lua scripts name the player by.
  virtual std::string IdentText() = 0;

  // ---- talk state ----
  virtual IWorldNpc*& NPC() = 0;             // m_NPC
  virtual const void*& Script() = 0;         // m_Script
  virtual std::int32_t& ScriptGotoCount() = 0;  // m_nScriptGotoCount
  virtual std::string& ScriptCurrLable() = 0;
  virtual std::string& ScriptGoBackLable() = 0;
  // GetQuestFalgStatus: 1 when quest flag n (1..1024) is set.
  virtual std::int32_t QuestFlag(std::int32_t n) = 0;

  // ---- variables ----
  virtual IPlayerVarStore* Vars() = 0;  // m_Vart (nullptr: none)
  // The object scoped names ("HUMAN(...)" ...) are read for.
  virtual IVarActor* VarActor() = 0;
  // TPlayVar.ClearSysVar: every saved variable reset (integer ones to "0",
  // the others empty), each saved when boSave is set.
  virtual void ClearSysVar(bool boSave) = 0;

  // ---- pages ----
  virtual bool OffLinePlay() = 0;
  // The page: its text kept as the last page (GetScriptLabel), the JSON
  // body sent as SM_MERCHANTSAY (MerchantSay), the red point marked.
  virtual void SendPage(IWorldNpc* npc, std::int32_t nNpcIdx, const std::string& sText, const std::string& sJson) = 0;
  // A player event with its JSON (ProcessDiyMsg).
  virtual void ProcessDiyMsg(const std::string& sEvent, const std::string& sJson) = 0;
  // m_nLuaResult.
  virtual void SetLuaResult(const TScriptValue& v) = 0;

  // ---- worn items and visibility ----
  // m_boChangeItemNameFlag: lets the next worn-item rename through.
  virtual bool& ChangeItemNameFlag() = 0;
  // The item in a worn slot (0..150) of the page shown; nullptr for none.
  virtual TUserItem* UseItem(int slot) = 0;
  // Sends the item's update to the client.
  virtual void SendUpdateItem(const TUserItem& item) = 0;
  // When the temporary status `n` is running: ends it now, clears the
  // observer and both hide modes and shows the player to everyone around.
  virtual void EndTempStatusAndAppear(int n) = 0;

  // ---- other objects (the target words of script lines) ----
  // m_Otherbject when it is a live monster ("M").
  virtual TBaseObject* OtherMonster() { return nullptr; }
  // m_Otherbject when it is a live player ("PEX").
  virtual IWorldPlayer* OtherPlayer() { return nullptr; }
  // The live player standing in front of this one ("P").
  virtual IWorldPlayer* PosePlayer() { return nullptr; }
  // m_HeroObject while it is out ("H").
  virtual IWorldPlayer* HeroPlayer() { return nullptr; }
  // When this is a hero: its live master ("O").
  virtual IWorldPlayer* MasterPlayer() { return nullptr; }
  // m_Otherbject := that player.
  virtual void SetOtherObject(IScriptPlayer* /*other*/) {}

  // ---- quest state ----
  virtual void SetQuestFlag(std::int32_t /*n*/, std::int32_t /*value*/) {}
  virtual std::int32_t QuestUnitOpen(std::int32_t /*n*/) { return 0; }
  virtual void SetQuestUnitOpen(std::int32_t /*n*/, std::int32_t /*value*/) {}
  virtual std::int32_t QuestUnit(std::int32_t /*n*/) { return 0; }
  virtual void SetQuestUnit(std::int32_t /*n*/, std::int32_t /*value*/) {}

  // ---- abilities and standing ----
  virtual std::uint16_t Level() { return 0; }
  virtual void SetLevel(std::uint16_t /*v*/) {}
  // The level-up handling after a scripted level change (HasLevelUp).
  virtual void HasLevelUp(std::int32_t /*nOldLevel*/) {}
  virtual std::int64_t Exp() { return 0; }
  virtual void SetExp(std::int64_t /*v*/) {}
  virtual std::int64_t MaxExp() { return 0; }
  virtual std::int32_t PkPoint() { return 0; }
  // Sets the PK points and refreshes the name colour.
  virtual void SetPkPoint(std::int32_t /*v*/) {}
  virtual std::string Account() { return {}; }  // m_sUserID
  virtual std::string IPaddr() { return {}; }   // m_sIPaddr
  virtual std::string GuildName() { return {}; }  // empty: in no guild

  // ---- script results and switches ----
  virtual void SetRandomNo(std::int32_t /*v*/) {}  // m_nRandomNo
  virtual void SetStopFlag() {}                    // m_StopFlag := true
  // m_QfHasOutValue := true, m_QfOutValue := v.
  virtual void SetOutValue(std::int32_t /*v*/) {}
  // m_QfHasOutValue alone (a Lua call returned a value or not).
  virtual void SetHasOutValue(bool /*b*/) {}
  // Drops the delayed jumps to that label (all of them for an empty one).
  virtual void ClearDelayTime(const std::string& /*sLabel*/) {}
  // The close-dialog notice (644) for the NPC of that UserID.
  virtual void SendNpcClose(const std::string& /*sNpcUserID*/) {}
  virtual void SendDefMessage(std::int32_t /*wIdent*/, std::int64_t /*nRecog*/, std::int64_t /*nParam*/,
                              std::int64_t /*nTag*/, std::int64_t /*nSeries*/, const std::string& /*sText*/) {}
  // Entry idx (0..255) of the temporary abilities: the value until the
  // Unix time; the abilities are recalculated.
  virtual void SetTempAbil(int /*idx*/, std::int64_t /*value*/, std::uint32_t /*untilUnix*/) {}
  // A green hint line.
  virtual void SysMsg(const std::string& /*sMsg*/) {}
  // The player dies; boNoItem: drops nothing; hiter: the last attacker.
  virtual void ScriptDie(bool /*boNoItem*/, TBaseObject* /*hiter*/) {}
  virtual void SetKickFlag(std::uint8_t /*code*/) {}

  // ---- hand-off ----
  // Queues a message into the player's own queue (uMsg.SendMsg).
  virtual void QueueMsg(TBaseObject* sender, std::int32_t wIdent, std::int64_t nParam1, std::int64_t nParam2,
                        std::int64_t nParam3) = 0;
};

// Valid(PlayObject) for a player that may be absent.
inline bool LiveScriptPlayer(IScriptPlayer* p) { return p && p->IsValid(); }

// The script view of a world player for the length of one call: the
// object itself when it implements IScriptPlayer (tests), an adapter for a
// player object, nullptr for none.
class TScriptPlayerRef {
 public:
  explicit TScriptPlayerRef(IWorldPlayer* p);
  ~TScriptPlayerRef();
  TScriptPlayerRef(const TScriptPlayerRef&) = delete;
  TScriptPlayerRef& operator=(const TScriptPlayerRef&) = delete;
  IScriptPlayer* get() const { return m_p; }

 private:
  IScriptPlayer* m_p = nullptr;
  IScriptPlayer* m_own = nullptr;
};

}  // namespace quarn
