/*
 * Stands in for the player and world interfaces that the chat processor talks to, and records what
 * it is told so that tests can compare it. A test sets the public fields to arrange an answer,
 * runs a line, then reads the recorded lists. A player may be given a home thread pool; the world
 * double then reports when the caller is on the wrong thread and hands work over to that pool.
 * Each double has its own mutex for the records that may be written from there, and the accessors
 * return copies taken under it.
 */
#pragma once
// Player and world doubles for the chat processor's tests.
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "chat/ChatServices.h"
#include "foundation/ThreadPool.h"
#include "world/thread/ChatPlayer.h"
#include "world/thread/WorldPlayer.h"

namespace quarn::test {

struct SentFrame {
  std::int32_t ident;
  std::string body;
};
struct SysLine {
  std::string text;
  int color;
  int type;
};
// Of the numeric parameters only nParam2 is kept, so a check on the others would need a new field
// here.
struct QueuedMsg {
  std::int32_t ident;
  std::int64_t nParam2;
  std::string text;
};

// One object plays both player interfaces, so state set for a test is seen through either. User id
// and account are the same string, "id-" plus the name: "Alice" gives "id-Alice", the value to use
// for bans and black lists.
class ChatPlayerDouble final : public IWorldPlayer, public IChatPlayer {
 public:
  explicit ChatPlayerDouble(std::string name, std::int32_t level = 50) : m_name(std::move(name)), m_level(level) {
    m_id = "id-" + m_name;
    m_boReadyRun = true;
  }
  // ---- IEnginePlayer / IWorldPlayer ----
  TPlayObject* AsPlayObject() override { return nullptr; }
  const std::string& UserID() const override { return m_id; }
  const std::string& CharName() const override { return m_name; }
  const std::string& Account() const override { return m_id; }
  const std::string& IPaddr() const override { return m_ip; }
  bool Ghost() const override { return false; }
  void QueueMsg(std::int32_t wIdent, std::int64_t, std::int64_t, std::int64_t nParam2, std::int64_t,
                std::string_view sMsg, std::int32_t) override {
    std::lock_guard<std::mutex> g(mu);
    queued.push_back({wIdent, nParam2, std::string(sMsg)});
  }
  void SendDefMessage(std::int32_t wIdent, std::int64_t, std::int64_t, std::int64_t, std::int64_t,
                      std::string_view sMsg) override {
    std::lock_guard<std::mutex> g(mu);
    sent.push_back({wIdent, std::string(sMsg)});
  }
  void SysMsg(std::string_view sMsg, int color, int type) override {
    std::lock_guard<std::mutex> g(mu);
    sys.push_back({std::string(sMsg), color, type});
  }
  void DoSaveSelf() override {}
  TEnvirnoment* Envir() const override { return envir; }
  void SetEnvir(TEnvirnoment* e) override { envir = e; }
  void Run() override {}
  bool MakeSaveRcd(THumDataInfo&) override { return false; }
  void MakeGhost() override {}
  std::uint8_t Permission() const override { return permission; }
  std::string VipChatPrefix() const override { return vip; }
  std::int32_t VipChatPrefixColor() const override { return 7; }
  // Any non-null pointer means "has a guild" here. It points at the player itself and must not be
  // cast to a guild type.
  const void* Guild() const override { return hasGuild ? this : nullptr; }
  bool FuncNpcCall(const std::string& l, const std::vector<std::string>& args) override {
    std::lock_guard<std::mutex> g(mu);
    labels.push_back(l + (args.empty() ? "" : ":" + args[0]));
    // Remembers the pool the call ran on, which lets a test prove that a script was started on the
    // player's own thread.
    labelPool = TThreadPool::CurrentPool();
    return true;
  }
  bool FuncNpcCallByStop(const std::string& l, const std::vector<std::string>&) override {
    std::lock_guard<std::mutex> g(mu);
    labels.push_back(l);
    // True asks the caller to stop. The label is recorded either way.
    return l == stopLabel;
  }
  // ---- IChatPlayer ----
  std::int32_t Level() const override { return m_level; }
  void SetPermission(std::uint8_t b) override { permission = b; }
  bool FilterSendMsg() const override { return filter; }
  bool HearWhisper() const override { return hearWhisper; }
  bool BlocksWhisperFrom(const std::string& s) const override { return s == blocked; }
  bool BlackListHas(const std::string& id) const override { return id == blackId; }
  std::int32_t BuffDisAction() const override { return disAction; }
  std::int32_t HearMsgColorTime() const override { return colorTime; }
  std::uint8_t HearMsgColor() const override { return 77; }
  // Hands out the slot itself, so the caller can read the last time and write the new one through
  // the same reference.
  Tick& ChatTick(TChatTick w) override { return ticks[static_cast<int>(w)]; }
  void SetLastChat(std::int32_t ch, const std::string& s) override {
    lastChannel = ch;
    lastChat = s;
  }
  void SetCmdParams(const std::vector<std::string>& p) override { cmdParams = p; }
  bool QfHasOutValue() const override { return qfHas; }
  std::int32_t QfOutValue() const override { return qfValue; }
  bool SendGuildMsg(const std::string& t, const std::string&) override {
    // Recorded even when the player has no guild; the return value alone tells the two apart.
    guildLines.push_back(t);
    return hasGuild;
  }
  void SendGroupText(const std::string& t, const std::string&) override { groupLines.push_back(t); }
  TVoiceItem VoiceItem() const override { return voice; }
  void UseVoiceItem(std::uint64_t mi, std::int32_t points) override {
    // A make index that no longer matches means the slot holds another item by now, so nothing is
    // charged.
    if (!voice.boPresent || voice.nMakeIndex != mi) return;
    // An item that can't outlast the cost is cleared, never left at zero or below: with 1000
    // points, 500 left empties the slot and 1500 leaves 500.
    if (voice.nDura <= points) voice = TVoiceItem{};
    else voice.nDura -= points;
  }

  std::vector<SentFrame> Sent() {
    std::lock_guard<std::mutex> g(mu);
    return sent;
  }
  std::vector<SysLine> Sys() {
    std::lock_guard<std::mutex> g(mu);
    return sys;
  }
  std::vector<std::string> Labels() {
    std::lock_guard<std::mutex> g(mu);
    return labels;
  }

  // Guards sent, sys, queued and labels when they are written. guildLines, groupLines and lastChat
  // are written without it, so they suit lines handled on the test's own thread.
  std::mutex mu;
  std::vector<SentFrame> sent;
  std::vector<SysLine> sys;
  std::vector<QueuedMsg> queued;
  std::vector<std::string> labels, guildLines, groupLines, cmdParams;
  TEnvirnoment* envir = nullptr;
  std::atomic<std::uint8_t> permission{0};
  bool filter = false, hearWhisper = true, hasGuild = false, qfHas = false;
  std::string blocked, blackId, vip, stopLabel, lastChat;
  std::int32_t disAction = 0, colorTime = 0, qfValue = 0, lastChannel = 0;
  Tick ticks[5] = {};
  TVoiceItem voice;
  TThreadPool* home = nullptr;  // its world thread (nullptr: the test's)
  TThreadPool* labelPool = nullptr;

 private:
  std::string m_name, m_id, m_ip = "127.0.0.1";
  std::int32_t m_level;
};

class ChatWorldDouble final : public IChatWorld {
 public:
  // Keeps the bare pointer under the exact, case-sensitive name. The player must outlive its use
  // here, and a second player of the same name replaces the first.
  void Add(ChatPlayerDouble* p) {
    std::lock_guard<std::mutex> g(mu);
    players[p->CharName()] = p;
  }
  IWorldPlayer* PlayerByName(const std::string& s) override {
    std::lock_guard<std::mutex> g(mu);
    auto it = players.find(s);
    return it == players.end() ? nullptr : it->second;
  }
  std::int32_t UserCount() override { return 12; }
  std::int32_t FreeListCount() override { return 3; }
  void SendWorldMsg(const std::string& s) override {
    std::lock_guard<std::mutex> g(mu);
    world.push_back(s);
  }
  void CryCry(IWorldPlayer* speaker, std::uint8_t f, std::uint8_t b, const std::string& m,
              const std::string& mt) override {
    std::lock_guard<std::mutex> g(mu);
    cries.push_back(speaker->CharName() + "|" + std::to_string(f) + "|" + std::to_string(b) + "|" + m + "|" + mt);
  }
  bool OnPlayerThread(IWorldPlayer* p) override {
    auto* d = dynamic_cast<ChatPlayerDouble*>(p);
    // A player without a home counts as being on the right thread, so the ordinary tests run
    // everything inline.
    return !d || !d->home || TThreadPool::CurrentPool() == d->home;
  }
  bool PostToPlayerThread(IWorldPlayer* p, std::function<void()> fn) override {
    auto* d = dynamic_cast<ChatPlayerDouble*>(p);
    // False means that `fn` was not taken and will not run.
    if (!d || !d->home) return false;
    // Counted before the hand-over, so the number already includes a task by the time it runs.
    ++posted;
    d->home->Async(std::move(fn));
    return true;
  }
  std::vector<std::string> World() {
    std::lock_guard<std::mutex> g(mu);
    return world;
  }
  std::mutex mu;
  std::map<std::string, ChatPlayerDouble*> players;
  std::vector<std::string> world, cries;
  std::atomic<int> posted{0};
};

}  // namespace quarn::test
