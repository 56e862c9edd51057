#pragma once
// What a map's player manager and the world thread need of a player or a
// hero, on top of the user engine's view of it (identity, state, queue and
// client output): where it stands, the state the passes read and write, and
// the steps of its life on a map. The player layer implements it on its
// player and hero objects; the engine sees no more of them.
//
// The plain fields below are the manager's bookkeeping on the player; they
// are read and written only on the world thread of the player's map.
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/user/EnginePlayer.h"
#include "foundation/Clock.h"

namespace quarn {

class TEnvirnoment;
struct THumDataInfo;

class IWorldPlayer : public IEnginePlayer {
 public:
  static constexpr std::uint32_t kLiveMarker = 0xFF55FF55u;

  ~IWorldPlayer() override { m_dwObjFlag = 0; }

  // ---- identity and place ----
  virtual bool IsHero() const { return false; }     // a hero (m_nType 1)
  virtual TEnvirnoment* Envir() const = 0;          // m_PEnvir
  virtual void SetEnvir(TEnvirnoment* envir) = 0;

  // ---- state ----
  bool ReadyRun() const override { return m_boReadyRun; }
  bool OffLinePlay() const { return m_boOffLinePlay.load(std::memory_order_relaxed); }
  virtual std::uint8_t Permission() const { return 0; }  // m_btPermission
  virtual std::uint8_t EnvirState() const { return 0; }  // m_btEnvirState
  virtual bool ListensToShout() const { return true; }    // m_boBanShout
  virtual bool AuctionOpen() const { return false; }      // m_boOpenPaimai
  virtual std::string VipChatPrefix() const { return {}; }
  virtual std::int32_t VipChatPrefixColor() const { return 0; }
  // The guild: an identity for "same guild" tests (nullptr: none) and its name.
  virtual const void* Guild() const { return nullptr; }
  virtual std::string GuildName() const { return {}; }
  virtual bool HasPets() const { return false; }  // m_Pets
  // Its saved variables have come from the game database, or none were
  // asked for (world thread; may note the arrival on the player).
  virtual bool VarsReady() { return true; }

  // ---- steps of its life on a map (world thread) ----
  virtual void Init() {}                         // added to a map's player manager
  virtual void RunNotice() {}                    // RunNotice(true)
  virtual void UserLogon() {}                    // entry on a home server
  virtual void Initialize() {}                   // entry on the cross server
  virtual void UpdateVisibleSelf() {}            // UpdateVisibleGay(self)
  virtual void RefShowName() {}
  virtual void SearchViewRangeNew() {}           // players
  virtual void SearchViewRange() {}              // heroes
  virtual void Run() = 0;
  virtual void PetsRun() {}
  // Fills the character record; false when it cannot be built.
  virtual bool MakeSaveRcd(THumDataInfo& rcd) = 0;
  virtual void MakeGhost() = 0;
  virtual void SendServerconfig() {}
  virtual void SetExitServer(int /*reason*/) {}
  virtual void NotifyWeather() {}                // the map's weather to this player
  // The player manager took it off the map's list with its leaving save
  // queued (or, on the cross server, without one).
  virtual void LeftWorld() {}

  // ---- output besides the user engine's ----
  virtual void PlayMoveMsg(std::string_view /*sMsg*/) {}
  // Its area message to the players around it.
  virtual void SendRefMsg(std::int32_t /*wIdent*/, std::int64_t /*wParam*/, std::int64_t /*nParam1*/,
                          std::int64_t /*nParam2*/, std::int64_t /*nParam3*/, std::string_view /*sMsg*/) {}
  virtual void SpaceMove(const std::string& /*sMap*/, std::int32_t /*x*/, std::int32_t /*y*/) {}
  virtual void MapRandomMove(const std::string& /*sMap*/) {}
  // Script custom parameter n (m_sCustParam, entries 0 to 2 used here).
  virtual void SetCustParam(int /*n*/, const std::string& /*s*/) {}
  // Runs a script label of the function NPC for it (FuncNpcCall).
  virtual bool FuncNpcCall(const std::string& /*sLabel*/, const std::vector<std::string>& /*args*/) {
    return false;
  }
  // The same; true when the script asked to stop (FuncNpcCallByStop).
  virtual bool FuncNpcCallByStop(const std::string& /*sLabel*/, const std::vector<std::string>& /*args*/) {
    return false;
  }
  // The placeholder player as a label's actor: its name, map name and cell
  // (the map itself through SetEnvir), the script jump counter back to 0.
  // After the label the caller gives it "", "0", -1, -1.
  virtual void SetLabelActor(const std::string& /*sName*/, const std::string& /*sMapName*/, std::int32_t /*x*/,
                             std::int32_t /*y*/) {}

  // ---- the player pass's due gate (world thread) ----
  // After a run at `now`: the earliest tick at which the player's own timed
  // work falls due again; `now` or earlier: it runs on every pass.
  virtual Tick NextRunDue(Tick now) { return now; }
  // Work the due tick does not show asks for a run on this pass: queued
  // messages, a close, a move, changed health, a wake from another thread.
  virtual bool RunWanted() const { return true; }
  // Asks the cache for what the pass reads to decide whether the player
  // runs (its due tick, RunWanted's signs); the pass issues it a few
  // players ahead of the one it looks at. Reads nothing the pass needs and
  // changes nothing.
  virtual void PrefetchRunSigns() const {}
  // Before a run that follows passes the player was left out of: the stamps
  // an idle run writes on every pass, as of `lastPass` (the previous pass).
  virtual void CatchUpSkippedPasses(Tick /*lastPass*/) {}
  // Another thread handed the player work the pass cannot see otherwise.
  void WakeRun() { m_boRunWake.store(true, std::memory_order_release); }

  // ---- the manager's bookkeeping (world thread) ----
  std::int32_t m_nRunTime = 0;       // ms between runs; negative: every pass
  Tick m_dwRunTick = 0;
  Tick m_dwSearchTick = 0;
  std::uint32_t m_dwSearchTime = 0;  // heroes: ms between view searches
  // Written on the player's thread, read by other threads too (is a named
  // player online).
  std::atomic<bool> m_boLoginNoticeOK{false};
  bool m_boReadyRun = false;
  bool m_boGhostSave = false;
  Tick m_dwVarWaitTick = 0;  // first pass that found its saved variables missing
  Tick m_dwShowLineNoticeTick = 0;
  std::int32_t m_nShowLineNoticeIdx = 0;
  Tick m_dwSaveRcdTick = 0;
  Tick m_dwRunDueTick = 0;    // the pass leaves the player out before this tick
  Tick m_dwRunVisitTick = 0;  // the start of the pass that last ran it
  std::atomic<bool> m_boRunWake{false};

  // Live marker (cleared by the destructor); see ValidPlayer.
  std::uint32_t m_dwObjFlag = kLiveMarker;
};

// The tick a gate "more than `interval` ms since `last`" opens at (a
// negative interval: always open); the due ticks of the player pass.
inline Tick GateOpensAt(std::int64_t last, std::int64_t interval) {
  if (interval < 0) return 0;
  return static_cast<Tick>((last > 0 ? last : 0) + interval + 1);
}

// Valid for players: not null and still alive. The player layer installs a
// test that asks the identity registry; until then the live marker decides.
using TWorldPlayerLiveness = bool (*)(const IWorldPlayer*);
void SetWorldPlayerLiveness(TWorldPlayerLiveness fn);
bool ValidPlayer(const IWorldPlayer* p);

}  // namespace quarn
