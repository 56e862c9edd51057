#pragma once
// The world thread of a map as the map code sees it. The engine's world
// thread implements this; tests use a double.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quarn {

class TEnvirnoment;
class TCellCreature;
class TThreadPool;

// An area message for a list of receivers (sent by the world thread's loop).
struct TMapRefMsg {
  std::int32_t wIdent = 0;
  std::int32_t wParam = 0;
  std::uint64_t nParam1 = 0;
  std::uint64_t nParam2 = 0;
  std::uint64_t nParam3 = 0;
  std::int32_t nParam4 = 0;
  std::string sMsg;
  std::vector<TCellCreature*> RefList;
};

class IEnvirThread {
 public:
  virtual ~IEnvirThread() = default;
  // The thread's number (the map server number; 9999 for the default world).
  virtual std::int32_t Tid() const = 0;
  // True when the calling thread is this world thread.
  virtual bool IsCurrentThread() const = 0;
  // Takes a map into the thread's own set (key: upper-cased map name).
  // Throws std::runtime_error("Key重复") when the name is already there.
  virtual void AddMap(TEnvirnoment* envir) = 0;
  // Queues an area message (thread message 1129); never blocks.
  virtual void PostRefMsg(std::unique_ptr<TMapRefMsg> msg) = 0;

  // What a creature's tick needs of its world thread.
  // The worker that runs this thread (a message queue hands its messages
  // out only there); nullptr when there is none.
  virtual TThreadPool* WorkerPool() { return nullptr; }
  // Progress marker of the running tick, read by the stuck-thread watchdog.
  virtual void SetGrobalFlag(std::int32_t nFlag) { (void)nFlag; }
  // Adds a message's handling time (counter units) to its ident's total.
  virtual void AddMsgTime(std::int32_t wIdent, std::uint32_t nTime) { (void)wIdent, (void)nTime; }
  // Adds the counter time since Tick to stage nFlag of the run statistics
  // (0 to 200; the player's run uses 100 and up) and moves Tick to now.
  virtual void SetFlagRunTime(std::int32_t nFlag, std::int64_t& Tick) { (void)nFlag, (void)Tick; }
  // Marks the tick as running player timer nFlag (the progress marker
  // becomes 300000000 + nFlag) and adds the counter time since Tick to that
  // timer's total (0 to 256), moving Tick to now.
  virtual void SetFlagHumTime(std::int32_t nFlag, std::int64_t& Tick) { (void)nFlag, (void)Tick; }
};

// The list of world threads and the way to start a new one.
class IEnvirThreadList {
 public:
  virtual ~IEnvirThreadList() = default;
  virtual std::vector<IEnvirThread*> Threads() = 0;
  // Creates, starts and appends a world thread with that number.
  virtual IEnvirThread* CreateThread(std::int32_t nTid) = 0;
};

}  // namespace quarn
