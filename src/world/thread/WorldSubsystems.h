#pragma once
// The subsystems a world thread calls that live above the engine (monsters,
// NPC scripts, guilds and castle, chat, trading, the database-server link
// ...), gathered in one interface. Every method has a placeholder body here
// that does the least: it accepts the call, frees what it was handed and
// reports nothing done. The start-up installs the real implementation; each
// subsystem overrides its own methods as it arrives.
//
// Threads: every method is called on a world thread, except where noted.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quarn {

class TEnvirnoment;
class TCellCreature;
class TCellItem;
class TBaseObject;
class TPaimai;
class IWorldPlayer;
class IWorldNpc;
class TEnvirThread;
class TRunDue;
struct TSendMessage;
struct TSaveRcd;
struct TMapRefMsg;
struct TAddAbilInfo;
struct TQuestActionInfo;
struct TTongVarMsg;
struct TThreadWendrixMsg;

// What a created script NPC is made of (CreateNpc).
struct TNpcSpec {
  std::string sCharName;
  std::string sMapName;
  std::int32_t nX = 0, nY = 0;
  std::uint16_t wAppr = 0;
  bool boIsSys = false;
  std::string sScript;
  std::int32_t nIdx = 0;            // 0: keep the NPC's own number
  std::uint8_t btScriptMode = 0;    // passed to LoadNpcScript
};

// The side of a guild in the castle's war (none while no war is on).
enum class TCastleWarSide { None, Attack, Defense, AttackAlly, DefenseAlly };

// The castle whose palace a map is, as the map run's capture hook sees it
// (the castle subsystem implements it on TUserCastle).
class IPalaceCastle {
 public:
  virtual ~IPalaceCastle() = default;
  virtual bool UnderWar() const = 0;                     // m_boUnderWar
  virtual bool NewMasterPending() const = 0;             // m_NewMasterGuild set
  virtual std::uint64_t StartCastleWarTick() const = 0;  // m_dwStartCastleWarTick
  virtual bool IsCasual() const = 0;                     // m_IsCasual
  virtual void SetCasual(bool v) = 0;
  virtual void SetEndTick(std::uint64_t tick) = 0;       // m_EndTick
  // guild: an IWorldPlayer::Guild identity.
  virtual bool IsAttackGuild(const void* guild) const = 0;
  virtual std::string GuildID(const void* guild) const = 0;
  // m_NewMasterGuild := guild, m_boMasterGuildChange := true.
  virtual void SetNewMasterGuild(const void* guild) = 0;
  std::string m_CaptureGuildID;
  std::int32_t m_CaptureDuration = 0;
};

class IWorldSubsystems {
 public:
  virtual ~IWorldSubsystems() = default;

  // ---- tick stages ----
  virtual void RobotRun() {}                           // RobotManage.Run (thread 0)
  virtual void GuildManagerRun() {}                    // g_GuildManager.Run (thread 0)
  virtual TEnvirnoment* CastleEnvir() { return nullptr; }  // g_Castle's map, nullptr: none
  virtual void CastleRun() {}
  // The side of a guild (an IWorldPlayer::Guild identity) in the castle's war.
  virtual TCastleWarSide CastleWarSide(const void* /*guild*/) { return TCastleWarSide::None; }
  // The castle is at war and the cell lies in its war area.
  virtual bool InCastleWarArea(TEnvirnoment* envir, std::int32_t x, std::int32_t y);
  // The castle whose palace the map is; nullptr: none.
  virtual IPalaceCastle* PalaceCastle(TEnvirnoment* envir);

  // ---- the map run's monster and NPC stages (the monster subsystem) ----
  // A mirror's first run: copies the source map's monster generators.
  virtual void MonAssign(TEnvirnoment* envir, TEnvirnoment* source);
  virtual void MonManageRun(TEnvirnoment* envir);  // MonManage.Run
  virtual void NpcRefresh(TEnvirnoment* envir);    // NpcManage.RefreshNPC
  virtual void NpcUpdate(TEnvirnoment* envir);     // NpcManage.Update
  // Releases the monsters of every generator but the first that are no
  // boss and have no master (see ReleaseSurplusMonsters).
  virtual void FreeSurplusMonsters(TEnvirnoment* envir);
  // Objects other than players still on the map (monsters, NPCs, items);
  // a retired mirror map is freed only once this is 0.
  virtual std::int32_t EnvirObjectCount(TEnvirnoment* /*envir*/) { return 0; }
  // Objects on the map that want its ticks: while there are none (and no
  // players) the world thread rests. A posted monster that sleeps with
  // nobody near (a guard, a scripted spawn) wants none.
  virtual std::int32_t EnvirAwakeCount(TEnvirnoment* envir) { return EnvirObjectCount(envir); }
  // Live monsters of the map's spawn list (run statistics).
  virtual std::int32_t EnvirMonsterCount(TEnvirnoment* /*envir*/) { return 0; }
  // Sends an area message without a sender to the players of its list.
  virtual void SendRefMsgToGates(const TMapRefMsg& msg);
  virtual void AssistRun() {}                          // g_AssistThread.OnRun
  virtual bool HasMarrayMgr() { return false; }
  virtual void MarrayExecute(std::uint64_t /*tick*/) {}
  virtual void DivorceExecute(std::uint64_t /*tick*/) {}
  virtual void GroupExecute() {}
  virtual void NoticeListRun() {}                      // UserEngine.m_noticeList.Run
  virtual void PileStoneRun() {}                       // G_PileStoneMgr.Run
  // When the stages above next have work on `thread` while its maps hold
  // no players and no objects (the world thread rests meanwhile). A
  // subsystem that brings a timed stage overrides this with it.
  virtual void TickDue(const TEnvirThread& /*thread*/, TRunDue& /*due*/) {}

  // ---- players ----
  // Hands a character save to the database-server link's queue (owned there).
  virtual void AddToSaveRcdList(std::unique_ptr<TSaveRcd> rcd);
  virtual void SaveHeroRcd(IWorldPlayer* /*hero*/, std::unique_ptr<TSaveRcd> /*rcd*/) {}
  virtual void DelHeroObject(const std::string& /*sUserID*/) {}
  virtual IWorldPlayer* NonePlayObject() { return nullptr; }   // g_NonePlayObject
  virtual IWorldPlayer* OnlinePlayer(const std::string& /*sUserID*/) { return nullptr; }
  virtual IWorldPlayer* OnlinePlayerByAccount(const std::string& /*sAccount*/) { return nullptr; }
  // The online player of a character name (exact), or nullptr.
  virtual IWorldPlayer* OnlinePlayerByName(const std::string& /*sName*/) { return nullptr; }
  virtual std::vector<IWorldPlayer*> OnlinePlayers() { return {}; }
  virtual void SetViewRange(IWorldPlayer* /*player*/, std::int32_t /*range*/) {}
  virtual void SendWorldBaroadCast(std::int32_t /*wIdent*/) {}
  // The same with a recog and a param in the head (the screen shake).
  virtual void SendWorldBaroadCastNums(std::int32_t /*wIdent*/, std::int64_t /*recog*/, std::int64_t /*param*/) {}
  virtual void SendBroadCastMsg(const std::string& /*text*/) {}
  // A client message with a body to every ready player (the user engine's
  // SendWorldBaroadCast).
  virtual void SendWorldBaroadCastBody(std::int32_t /*wIdent*/, const std::string& /*body*/) {}
  // A positioned text for every ready player, or those of `map` when set
  // (the user engine's SendCustomMsg).
  virtual void SendWorldCustomMsg(const std::string& /*text*/, std::int32_t /*fColor*/, std::int32_t /*bColor*/,
                                  std::int32_t /*x*/, std::int32_t /*y*/, const std::string& /*map*/) {}
  virtual std::shared_ptr<const std::vector<std::string>> LineNotices();
  virtual IWorldNpc* RobotNPC() { return nullptr; }    // g_RobotNPC
  // A system line of message type nType (t_Mon, ...) to every player of the server.
  virtual void SendBroadCastMsgType(const std::string& text, std::int32_t /*nType*/) { SendBroadCastMsg(text); }
  // A line in the given colours and client type to the players of all
  // servers (the user engine's coloured SendBroadCastMsg).
  virtual void SendBroadCastMsgColor(const std::string& /*text*/, std::int32_t /*fColor*/, std::int32_t /*bColor*/,
                                     std::int32_t /*nType*/) {}
  // The same with type 0 and an optional sender (SendBroadCastMsgOfFilter).
  virtual void SendBroadCastMsgOfFilter(const std::string& /*text*/, std::int32_t /*fColor*/,
                                        std::int32_t /*bColor*/, std::int32_t /*nMsgType*/,
                                        const std::string& /*sSrcName*/, const std::string& /*sSrcID*/,
                                        std::int32_t /*nSendMsgType*/) {}

  // ---- messages of other subsystems ----
  virtual void MonGen(TEnvirnoment* /*envir*/, const TAddAbilInfo& /*info*/) {}
  virtual void ClearMon(TEnvirnoment* /*envir*/, const std::string& /*sName*/, std::int32_t /*nCount*/,
                        bool /*boNoItem*/) {}
  // Creates, initialises and registers a merchant; nullptr when it cannot.
  virtual IWorldNpc* CreateMerchant(TEnvirnoment* /*envir*/, const TNpcSpec& /*spec*/) { return nullptr; }
  virtual void ReloadNpc(TEnvirnoment* /*envir*/) {}
  virtual void ReloadNpcByID(TEnvirnoment* /*envir*/, std::int32_t /*id*/) {}
  virtual void ReloadRobot() {}
  // 1049: the NPC's map's NPC manager drops it (the NPC is ghosted before
  // and freed 30 s after by the thread).
  virtual void DelNpc(IWorldNpc* /*npc*/) {}
  // 1068: initialises a reloaded merchant; true when it was placed and
  // registered (false: the thread frees it 30 s later).
  virtual bool NpcInit(IWorldNpc* /*npc*/) { return false; }
  virtual void AddMon(TEnvirnoment* envir, TCellCreature* mon);
  // A map's monster list and NPC registry (the monster and NPC subsystems).
  virtual void DelMon(TEnvirnoment* envir, TCellCreature* mon);
  // The monster leaves its spawn group (a lured servant is no longer the
  // group's to refill); nothing for one without a group.
  virtual void DelMonGen(TEnvirnoment* envir, TCellCreature* mon);
  virtual void AddMerchant(TEnvirnoment* envir, TCellCreature* npc);
  virtual void DelMerchant(TEnvirnoment* envir, TCellCreature* npc);
  virtual void ClearMonByObj(TCellCreature* /*mon*/, bool /*boNoItem*/) {}
  // 2007: the creature's own MakeGhost, on this (its) world thread.
  void MakeGhostObject(TEnvirnoment* envir, TCellCreature* obj);
  // 1113 / 1114: hires castle archers or guards for the player.
  virtual void CastleHire(bool /*boArcher*/, std::int32_t /*index*/, IWorldPlayer* /*player*/) {}
  // 4415 / 4416: the trading checks; the record is owned by the callee.
  virtual void WendrixCheckItems(std::unique_ptr<TThreadWendrixMsg> rec);
  virtual void WendrixCheckMoney(std::int32_t kind, std::unique_ptr<TThreadWendrixMsg> rec);
  // 1024: whether a dropped item is announced, and the announcement's parts.
  virtual bool DropAnnounced(TCellItem* /*item*/) { return false; }
  virtual std::string ThrowItemHint() { return {}; }
  virtual void AddChatItem(TCellItem* /*item*/) {}
  // 1120: the client view of an auction entry's item (JSON text; empty: none).
  virtual std::string AuctionItemView(const TPaimai& /*entry*/) { return {}; }
  virtual std::int32_t PaiMaiProtectTime() { return 0; }
};

// The installed implementation (the placeholders until one is set).
IWorldSubsystems& WorldSubsystems();
// nullptr puts the placeholders back. Set before world threads start.
void SetWorldSubsystems(IWorldSubsystems* impl);

}  // namespace quarn
