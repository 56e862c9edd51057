#pragma once
// A player double for the user engine: keeps what is queued to it and sent
// to its client, turns into a ghost when its "own thread" (Step) sees a
// kick flag, and saves its record through the database-server link.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <mutex>
#include <string>
#include <vector>

#include "engine/db/FrontEngine.h"
#include "engine/user/EnginePlayer.h"
#include "foundation/records/DBRequests.h"

namespace quarn::test {

// Filled by position in braces, so the field order must match the push_back calls below. QueueMsg
// leaves the last field out and gets false.
struct QueuedMsg {
  std::int32_t wIdent;
  std::int64_t wParam, nParam1, nParam2, nParam3;
  std::string sMsg;
  std::int32_t nIndex;
  bool boKuafuLink = false;  // queued as the cross-server link's
};

// Sockets the gate double has been told the player of (all gate doubles).
inline std::atomic<int> g_GateAttaches{0};

class PlayerDouble : public IEnginePlayer {
 public:
  PlayerDouble(const TUserOpenInfo& info, TFrontEngine* front)
      : m_Rec(info.HumanRcd.Data),
        m_UserID(info.HumanRcd.Data.sUserID.Get()),
        m_CharName(info.HumanRcd.Data.sChrName.Get()),
        m_Account(info.LoadUser.sAccount),
        m_IPaddr(info.LoadUser.sIPaddr),
        m_nSessionID(info.LoadUser.nSessionID),
        m_Front(front) {}
  // Leaves m_Front null and the session at 0, so a player made this way saves nothing.
  PlayerDouble(std::string userId, std::string name, std::string account, std::string ip = "10.0.0.1")
      : m_UserID(std::move(userId)), m_CharName(std::move(name)), m_Account(std::move(account)), m_IPaddr(std::move(ip)) {}

  // The handle is this object's own address under another type. It serves only as a key here, and
  // the factory's FromPlayObject casts it back.
  TPlayObject* AsPlayObject() override { return reinterpret_cast<TPlayObject*>(this); }
  const std::string& UserID() const override { return m_UserID; }
  const std::string& CharName() const override { return m_CharName; }
  const std::string& Account() const override { return m_Account; }
  const std::string& IPaddr() const override { return m_IPaddr; }
  std::int32_t SessionID() const override { return m_nSessionID; }
  std::string Token() const override { return m_Token; }
  bool Ghost() const override { return m_Ghost; }
  bool Death() const override { return m_Dead; }
  bool FilterGlobalMsg() const override { return m_Filter; }
  std::int32_t OffLinePlayTime() const override { return 0; }

  void QueueMsg(std::int32_t wIdent, std::int64_t wParam, std::int64_t p1, std::int64_t p2, std::int64_t p3,
                std::string_view sMsg, std::int32_t nIndex) override {
    std::lock_guard<std::mutex> g(m_Mu);
    m_Queued.push_back({wIdent, wParam, p1, p2, p3, std::string(sMsg), nIndex});
  }
  void QueueKuafuLinkMsg(std::int32_t wIdent, std::int64_t wParam, std::int64_t p1, std::int64_t p2,
                         std::int64_t p3, std::string_view sMsg) override {
    std::lock_guard<std::mutex> g(m_Mu);
    m_Queued.push_back({wIdent, wParam, p1, p2, p3, std::string(sMsg), 0, true});
  }
  // Keeps the ident, nParam and text, and drops the other numbers. The three pushes share one
  // lock, so entry i of each list belongs to the same message.
  void SendDefMessage(std::int32_t wIdent, std::int64_t, std::int64_t nParam, std::int64_t, std::int64_t,
                      std::string_view sMsg) override {
    std::lock_guard<std::mutex> g(m_Mu);
    m_Sent.push_back(wIdent);
    m_SentParam.push_back(nParam);
    m_SentText.emplace_back(sMsg);
  }
  // The middle argument is dropped; type 1 with text "hi" is kept as "1:hi".
  void SysMsg(std::string_view sMsg, int, int nType) override {
    std::lock_guard<std::mutex> g(m_Mu);
    ++m_SysMsgs;
    m_SysMsgText.push_back(std::to_string(nType) + ":" + std::string(sMsg));
  }
  // How many sockets the gate knew a player of when this one got its own.
  void SetConnection(std::int32_t nSocket, std::int32_t nGateIdx, std::int32_t nGSocketIdx) override {
    m_nAttachesAtConnect = g_GateAttaches.load();
    IEnginePlayer::SetConnection(nSocket, nGateIdx, nGSocketIdx);
  }
  // Stays -1 until SetConnection runs. The count it copies is never lowered between tests, so
  // compare it with a value taken earlier in the same test.
  std::atomic<int> m_nAttachesAtConnect{-1};
  void DoSaveSelf() override {
    if (!m_Front) return;
    // Raised before the record is copied, and kept in m_Rec: starting from version 4, two saves
    // carry 5 and 6. Without the flag, repeated saves carry the same version.
    if (m_BumpDataVer) ++m_Rec.DataVer;
    auto r = std::make_unique<TSaveRcd>();
    r->sAccount = m_Account;
    r->sUserID = m_UserID;
    r->nSessionID = m_nSessionID;
    r->HumanRcd.Data = m_Rec;
    // Every save from this double is marked as a quit, whatever led to it.
    r->Quit = true;
    m_Front->AddToSaveRcdList(std::move(r));
  }
  std::string MapName() const override { return m_Map; }
  std::int32_t CurrX() const override { return m_X; }
  std::int32_t CurrY() const override { return m_Y; }
  void SendCustomMsg(std::string_view, int, int, int, int) override { ++m_Custom; }
  void SetQuest(std::string_view q) override { m_Quest = q; }
  void GotoLabel(std::string_view l, bool) override { m_Label = l; }
  // The player's own run step: leaves the game when a kick flag is set.
  void Step() {
    // One-way: clearing the flags later does not bring the player back.
    if (m_boKickFlag || m_boEmergencyClose || m_boSoftClose) m_Ghost = true;
  }

  std::vector<QueuedMsg> Queued() {
    std::lock_guard<std::mutex> g(m_Mu);
    return m_Queued;
  }
  std::vector<std::int32_t> Sent() {
    std::lock_guard<std::mutex> g(m_Mu);
    return m_Sent;
  }
  std::vector<std::string> SentText() {
    std::lock_guard<std::mutex> g(m_Mu);
    return m_SentText;
  }
  std::vector<std::int64_t> SentParam() {
    std::lock_guard<std::mutex> g(m_Mu);
    return m_SentParam;
  }
  int SysMsgs() {
    std::lock_guard<std::mutex> g(m_Mu);
    return m_SysMsgs;
  }
  // The system messages as "<type>:<text>".
  std::vector<std::string> SysMsgText() {
    std::lock_guard<std::mutex> g(m_Mu);
    return m_SysMsgText;
  }

  // m_Mu does not cover these public fields. The atomic ones may be touched while other threads
  // run; set the plain ones before another thread can read them.
  THumData m_Rec;
  std::string m_UserID, m_CharName, m_Account, m_IPaddr, m_Token;
  std::int32_t m_nSessionID = 0;
  std::atomic<bool> m_Ghost{false};
  bool m_Dead = false;
  bool m_Filter = false;
  std::string m_Map = "3", m_Quest, m_Label;
  int m_X = 0, m_Y = 0;
  std::atomic<int> m_Custom{0};
  TFrontEngine* m_Front = nullptr;
  bool m_BumpDataVer = false;  // each save carries the next version

 private:
  std::mutex m_Mu;
  std::vector<QueuedMsg> m_Queued;
  std::vector<std::int32_t> m_Sent;
  std::vector<std::string> m_SentText;
  std::vector<std::int64_t> m_SentParam;
  int m_SysMsgs = 0;
  std::vector<std::string> m_SysMsgText;
};

class PlayerFactoryDouble : public IPlayObjectFactory {
 public:
  // Both settings are read when a player is made, so set them first; a later change reaches only
  // players made after it. With Front null, saves do nothing.
  TFrontEngine* Front = nullptr;
  bool BumpDataVer = false;
  IEnginePlayer* MakeNewHuman(const TUserOpenInfo& info) override {
    auto* p = new PlayerDouble(info, Front);
    // Set before the player is listed, so whoever finds it through Made() sees the flag in place.
    p->m_BumpDataVer = BumpDataVer;
    std::lock_guard<std::mutex> g(m_Mu);
    m_Made.push_back(p);
    ++m_Live;
    return p;
  }
  // Called when the engine lets a player run (a test looks at what holds then).
  std::function<void(IEnginePlayer*)> OnStart;
  void StartHuman(IEnginePlayer* player) override {
    // Calling an empty std::function would throw, hence the test. m_Mu is not held, so the hook
    // may call Made() or Live().
    if (OnStart) OnStart(player);
  }
  void FreePlayer(IEnginePlayer* player) override {
    {
      // The player leaves the list before it is deleted, so FromPlayObject cannot hand out a
      // deleted one. The inner block releases the lock before the destructor runs.
      std::lock_guard<std::mutex> g(m_Mu);
      --m_Live;
      std::erase(m_Made, static_cast<PlayerDouble*>(player));
    }
    delete player;
  }
  // Only players that are still alive are given out.
  IEnginePlayer* FromPlayObject(TPlayObject* p) override {
    // Only the address is compared, never followed, so the handle of a freed player can be looked
    // up and gives null.
    auto* d = reinterpret_cast<PlayerDouble*>(p);
    std::lock_guard<std::mutex> g(m_Mu);
    return std::find(m_Made.begin(), m_Made.end(), d) != m_Made.end() ? d : nullptr;
  }
  std::vector<PlayerDouble*> Made() {
    std::lock_guard<std::mutex> g(m_Mu);
    return m_Made;
  }
  int Live() {
    std::lock_guard<std::mutex> g(m_Mu);
    return m_Live;
  }

 private:
  std::mutex m_Mu;
  std::vector<PlayerDouble*> m_Made;
  int m_Live = 0;
};

// The gate as the user engine sees it: records attachments and closes.
class UserGateDouble : public IUserGate {
 public:
  void SetGateUserList(int nGateIdx, std::int32_t nSocket, TPlayObject* p) override {
    std::lock_guard<std::mutex> g(m_Mu);
    Attached.push_back({nGateIdx, nSocket, p});
    // Counted after the entry is stored, so a test that sees the count rise will find the
    // attachment in AttachedCopy().
    ++g_GateAttaches;
  }
  // Only adds to the log: the matching entry in Attached stays, and repeated closes are all kept.
  void CloseUser(int nGateIdx, std::int32_t nSocket) override {
    std::lock_guard<std::mutex> g(m_Mu);
    Closed.push_back({nGateIdx, nSocket});
  }
  void SendWorldMsg(const TDefaultMessage& h, std::string_view sMsg) override {
    std::lock_guard<std::mutex> g(m_Mu);
    World.push_back({h, std::string(sMsg)});
  }
  struct WorldMsg {
    TDefaultMessage head;
    std::string text;
  };
  std::vector<WorldMsg> WorldCopy() {
    std::lock_guard<std::mutex> g(m_Mu);
    return World;
  }
  struct Attach {
    int gate;
    std::int32_t sock;
    TPlayObject* p;
  };
  std::vector<Attach> AttachedCopy() {
    std::lock_guard<std::mutex> g(m_Mu);
    return Attached;
  }
  std::vector<std::pair<int, std::int32_t>> ClosedCopy() {
    std::lock_guard<std::mutex> g(m_Mu);
    return Closed;
  }

 private:
  std::mutex m_Mu;
  std::vector<Attach> Attached;
  std::vector<std::pair<int, std::int32_t>> Closed;
  std::vector<WorldMsg> World;
};

// Waits for a condition (no timing is asserted; the bound only keeps a
// broken build from hanging).
template <class F>
bool WaitFor(F cond, int maxMs = 30000) {
  // The steady clock keeps the bound unaffected by changes to the system time.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
  while (std::chrono::steady_clock::now() < until) {
    if (cond()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // A last look after the deadline catches a condition that came true during the final sleep, and
  // means cond runs at least once even with maxMs 0. Since cond is polled repeatedly, it must bear
  // being called many times.
  return cond();
}

}  // namespace quarn::test
