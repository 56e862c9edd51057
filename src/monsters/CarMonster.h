#pragma once
// The escort cart (races 128 and 299, kind 87): follows its master or
// drives a path to a goal cell, halts when the master falls too far behind,
// waits for a master who left (or vanishes, by its switch), and reports
// every turn to the master's scripts ("@CarFindMaster", "@LeaveDart",
// "@CarStop", "@CarPathEnd", "@DartCarAttacked", "@LoserCar"). Its own tick
// replaces the monster base's: messages, cart logic, a few status timers.
#include <cstdint>
#include <vector>

#include "foundation/Locks.h"
#include "monsters/Monster.h"

namespace quarn {

class TEnvirThread;

class TCarMonster : public TMonster {
 public:
  static constexpr std::int32_t kDartCarKind = 87;  // OBJ_DARTCAR
  static constexpr std::int64_t kFightNoticeMs = 3000;
  static constexpr std::int64_t kLostCheckMs = 1000;
  static constexpr std::int64_t kLostMsgMs = 8000;
  static constexpr std::int64_t kGhostAfterDeathMs = 2000;
  // The world thread's debug stages of the tick: 40 (messages) to 45.
  static constexpr std::int32_t kCarFirstDebugStage = 40;

  explicit TCarMonster(std::int32_t nRace = 128);
  ~TCarMonster() override;

  void Run() override;
  void MakeGhost() override;
  std::int32_t CarLostRange() const override { return m_nLostRange; }

  // Setters of whatever starts a journey (script actions, Lua).
  // A path goal: the cart asks its world thread's path finder for a route;
  // boRunPathing owes "@CarPathEnd" when the route's end is reached.
  void SetPathGoal(std::int32_t nX, std::int32_t nY, bool boRunPathing);
  // Unix time after which the cart is lost (0 or less: never).
  void SetAliveTime(std::int32_t nUnixSec) { m_nAliveTime = nUnixSec; }

  bool m_boStop = false;
  std::vector<std::int32_t> m_nVal;
  TTimeDef m_FightToMaster, m_LostToMaster, m_LostToSendMsg;
  std::int32_t m_nLostRange = 11;
  bool m_boRunPathing = false;
  bool m_boCarLiveAtMasterOffLine = true;

 private:
  // The tick's debug stages on the cart's world thread (none: not counted).
  struct TCarStages {
    TEnvirThread* thread;
    std::int64_t begin;
    void Mark(int n);  // stage 40 + n ends
  };
  void CarLogic(TRunTickState& st, TCarStages& stages);
  // The master's label (nothing without a live player master).
  void MasterLabel(TBaseObject* master, const char* sLabel);
  // Clears the master's cart mark when it still names this cart (on his thread).
  void LetGoOfMaster(TBaseObject* master);
  TBaseObject* MasterByAccount() const;
  void Movement(Tick now);
  void StatusTimers(Tick now);
};

}  // namespace quarn
