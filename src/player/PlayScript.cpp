// The player's script bridge: labels of the function NPC (text or Lua),
// their results and stop flag, and the delayed jumps.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <system_error>

#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "player/PlayObject.h"
#include "player/items/PlayItemUtil.h"
#include "world/maps/Envir.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/WorldNpc.h"

namespace quarn {

namespace {

// Before the script interpreter installs its host no NPC runs Lua
// (IsLuaNpc is false), so no Lua call reaches this one.
class TDefaultScriptHost final : public IPlayerScriptHost {
 public:
  TScriptValue CallLua(IWorldNpc*, TPlayObject*, const std::string&, const std::vector<std::string>&) override {
    return {};
  }
};

TDefaultScriptHost g_DefaultScriptHost;
// Null until SetPlayerScriptHost stores a host; until then PlayerScriptHost hands out the default
// one, so callers need no null check.
std::atomic<IPlayerScriptHost*> g_ScriptHost{nullptr};

// Milliseconds between two "too many delayed jumps" lines of one player.
constexpr Tick kDelayOverLogMs = 3000;

}  // namespace

// Text is compared exactly: "0", "false" and "FALSE" count as false, while "False" or "00" counts
// as true.
bool TScriptValue::Truth() const {
  switch (kind) {
    case Kind::None: return false;
    case Kind::Bool: return b;
    case Kind::Int: return n != 0;
    case Kind::Double: return d != 0;
    case Kind::Text: return !s.empty() && s != "0" && s != "false" && s != "FALSE";
  }
  return false;
}

void IPlayerScriptHost::GotoLable(IWorldNpc* npc, TPlayObject* player, const std::string& sLabel) {
  if (npc) npc->GotoLable(player, sLabel);
}

void IPlayerScriptHost::Click(IWorldNpc* npc, TPlayObject* player) {
  // The page of a click is the NPC's "@main".
  if (npc) npc->GotoLable(player, "@main");
}

void IPlayerScriptHost::UserSelect(IWorldNpc* npc, TPlayObject* player, const std::string& sData) {
  if (!npc) return;
  // Only the part before the first carriage return is the label: "@buy\r12" jumps to "@buy", and
  // the rest is not passed on here.
  const std::size_t cr = sData.find('\r');
  npc->GotoLable(player, cr == std::string::npos ? sData : sData.substr(0, cr));
}

IPlayerScriptHost& PlayerScriptHost() {
  // The acquire pairs with the release in SetPlayerScriptHost, so a thread that sees the new
  // pointer also sees the host fully set up.
  IPlayerScriptHost* h = g_ScriptHost.load(std::memory_order_acquire);
  return h ? *h : g_DefaultScriptHost;
}

// Stores the pointer without taking ownership: the host must outlive every caller that may still
// hold the reference. Null brings the default host back.
void SetPlayerScriptHost(IPlayerScriptHost* host) { g_ScriptHost.store(host, std::memory_order_release); }

TScriptValue IPlayerScriptHost::CallLuaNumbers(IWorldNpc* npc, TPlayObject* player, const std::string& sFunc,
                                               const std::vector<std::int64_t>& nums,
                                               const std::vector<std::string>& texts) {
  // Numbers come first as decimal text, then the texts: {5, -2} with {"a"} gives "5", "-2", "a".
  std::vector<std::string> args;
  args.reserve(nums.size() + texts.size());
  for (const std::int64_t n : nums) args.push_back(std::to_string(n));
  args.insert(args.end(), texts.begin(), texts.end());
  return CallLua(npc, player, sFunc, args);
}

IWorldNpc* IPlayerScriptHost::FunctionNpcOf(TEnvirnoment* envir) {
  // The NPC belongs to the map's thread, not to the map, so maps of one thread share it. No map or
  // no thread gives null.
  TEnvirThread* t = envir ? EnvirThreadOf(envir) : nullptr;
  return t ? t->FunctionNPC : nullptr;
}

IWorldNpc* IPlayerScriptHost::ManageNpcOf(TEnvirnoment* envir) {
  TEnvirThread* t = envir ? EnvirThreadOf(envir) : nullptr;
  return t ? t->ManageNPC : nullptr;
}

// Looked up through the current map on each call, so the answer can change once a label has moved
// the player. Don't keep it across a jump.
IWorldNpc* TPlayObject::FunctionNpc() const { return m_PEnvir ? PlayerScriptHost().FunctionNpcOf(m_PEnvir) : nullptr; }

IWorldNpc* TPlayObject::ManageNpc() const { return m_PEnvir ? PlayerScriptHost().ManageNpcOf(m_PEnvir) : nullptr; }

TScriptValue TPlayObject::FuncNpcCallEx(const std::string& sLabel, const std::vector<std::string>& args) {
  // A hero runs no label himself: the call goes to his master, whose fields then take the
  // arguments and the result. Without a master the result is empty.
  if (CheckHero()) {
    TPlayObject* master = HeroMaster();
    return master ? master->FuncNpcCallEx(sLabel, args) : TScriptValue{};
  }
  // The check for an empty label also protects the substr(1) below, which throws on an empty
  // string.
  if (m_boGhost || sLabel.empty()) return {};
  m_nScriptGotoCount = 0;
  IWorldNpc* npc = FunctionNpc();
  if (!ValidNpc(npc)) return {};
  IPlayerScriptHost& host = PlayerScriptHost();
  try {
    if (host.IsLuaNpc(npc)) {
      // A Lua function is named by the label without its first character, in lower case:
      // "@OnLogin" calls "onlogin".
      std::string fn = sLabel.substr(1);
      std::transform(fn.begin(), fn.end(), fn.begin(), [](unsigned char c) { return std::tolower(c); });
      return host.CallLua(npc, this, fn, args);
    }
    // The text path's jump takes no argument list, so the arguments are laid by position into
    // m_sCustParam first; those beyond its size are left out.
    for (std::size_t i = 0; i < args.size() && i < m_sCustParam.size(); ++i) m_sCustParam[i] = args[i];
    // A listed label the function script does not define runs nothing.
    if (host.ProbeFuncLable(UpperAscii(sLabel)) == 1) return {};
    // Cleared before the jump, so that a label that sets no result returns an empty value and not
    // the result of an earlier call.
    m_nLuaResult = {};
    host.GotoLable(npc, this, sLabel);
    return m_nLuaResult;
  } catch (const std::exception& e) {
    // A failing label ends here: the caller gets the empty value, which FuncNpcCall reads as false
    // and FuncNpcCallResult as its default.
    OutErrorLog("FuncNpcCall Err " + m_sCharName + ":" + sLabel, e);
  } catch (...) {
    OutErrorLog("FuncNpcCall Err " + m_sCharName + ":" + sLabel);
  }
  return {};
}

std::int64_t TPlayObject::FuncNpcCallResult(const std::string& sLabel, const std::vector<std::string>& args,
                                             std::int64_t nDefault) {
  const TScriptValue v = FuncNpcCallEx(sLabel, args);
  switch (v.kind) {
    case TScriptValue::Kind::Int:
      return v.n;
    // The bounds lie just inside the 64-bit range, so the cast is always defined; NaN fails both
    // comparisons and gives the default. 2.9 becomes 2 and -2.9 becomes -2.
    case TScriptValue::Kind::Double:
      // The whole part of a fraction; one out of range keeps the default.
      return v.d > -9.2e18 && v.d < 9.2e18 ? static_cast<std::int64_t>(v.d) : nDefault;
    case TScriptValue::Kind::Text: {
      std::int64_t n = 0;
      const char* b = v.s.data();
      const char* e = b + v.s.size();
      const auto r = std::from_chars(b, e, n);
      // The whole text must be a number in range: "12" gives 12, but "12a", " 12", "+12" and empty
      // text give the default.
      return r.ec == std::errc() && r.ptr == e && b != e ? n : nDefault;
    }
    default:
      return nDefault;
  }
}

bool TPlayObject::FuncNpcCallStop(const std::string& sLabel, const std::vector<std::string>& args) {
  // The stop flag must be cleared and read on the player that runs the label, which for a hero is
  // the master, as in FuncNpcCallEx.
  TPlayObject* self = this;
  if (CheckHero()) {
    self = HeroMaster();
    if (!self) return false;
  }
  if (!self->m_PEnvir) {
    OutScriptLogF(">>>地图为空[%d],该脚本无法执行,请检查(%s-%s)", self->m_nIdx, self->m_sCharName.c_str(),
                  sLabel.c_str());
    return false;
  }
  IWorldNpc* npc = self->FunctionNpc();
  // Settled before the call, because the label may move the player to a map with another function
  // NPC.
  const bool boLua = ValidNpc(npc) && PlayerScriptHost().IsLuaNpc(npc);
  self->m_StopFlag = false;
  TScriptValue v = self->FuncNpcCallEx(sLabel, args);
  if (self->m_StopFlag) return true;
  // Without the flag, only a Lua function that returns a real false stops the caller; 0, text, no
  // result or a failed call lets it go on.
  return boLua && v.kind == TScriptValue::Kind::Bool && !v.b;
}

bool TPlayObject::FuncNpcCall(const std::string& sLabel, const std::vector<std::string>& args) {
  return FuncNpcCallEx(sLabel, args).Truth();
}

bool TPlayObject::FuncNpcCallByStop(const std::string& sLabel, const std::vector<std::string>& args) {
  return FuncNpcCallStop(sLabel, args);
}

// ---- delayed jumps ----------------------------------------------------------------

bool TPlayObject::AddDelayGoto(TDelayTime dt) {
  std::lock_guard<std::mutex> g(m_DelayLock);
  if (m_DelayTimeList.size() >= kMaxDelayGoto) {
    // Refused; the lines are spaced out, but each counts the refusals it
    // stands for, so that none goes unrecorded.
    ++m_nDelayGotoRefused;
    const Tick now = GetTickCount64();
    // Zero means no line was written yet. If five refusals follow a line within three seconds, the
    // next refusal after that writes a line that counts six.
    if (m_dwDelayOverLogTick == 0 || now - m_dwDelayOverLogTick > kDelayOverLogMs) {
      m_dwDelayOverLogTick = now;
      OutScriptLogF("DelayGoto 过多[%zu]...%s: refused (%llu refused since the last line)", m_DelayTimeList.size(),
                    dt.sTimeGotoLable.c_str(), static_cast<unsigned long long>(m_nDelayGotoRefused));
      m_nDelayGotoRefused = 0;
    }
    return false;
  }
  if (m_nDelayGotoRefused > 0) {
    OutScriptLogF("DelayGoto: %llu more refused before room came back",
                  static_cast<unsigned long long>(m_nDelayGotoRefused));
    m_nDelayGotoRefused = 0;
  }
  // Keeps the list sorted by tick, which RunDelayGoto and NextRunDue rely on when they read from
  // the front. upper_bound puts a new jump behind those of the same tick, so equal ticks run in
  // the order they were added.
  auto at = std::upper_bound(m_DelayTimeList.begin(), m_DelayTimeList.end(), dt.dwTimeGotoTick,
                             [](Tick t, const TDelayTime& e) { return t < e.dwTimeGotoTick; });
  m_DelayTimeList.insert(at, std::move(dt));
  WakeRun();  // the pass may have left the player out until a later tick
  return true;
}

void TPlayObject::ClearDelayTime(const std::string& sLabel) {
  std::lock_guard<std::mutex> g(m_DelayLock);
  if (sLabel.empty()) {
    m_DelayTimeList.clear();
    return;
  }
  // Searches from the back and removes one entry only: of several jumps to the same label, the one
  // due last goes and the others stay.
  for (std::size_t i = m_DelayTimeList.size(); i-- > 0;) {
    if (m_DelayTimeList[i].sTimeGotoLable == sLabel) {
      // Erased in place; swapping in the last entry, as SetOffTimer does, would break the order by
      // tick.
      m_DelayTimeList.erase(m_DelayTimeList.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
}

void TPlayObject::DelDelayGotoByMap() {
  std::lock_guard<std::mutex> g(m_DelayLock);
  m_DelayTimeList.erase(std::remove_if(m_DelayTimeList.begin(), m_DelayTimeList.end(),
                                       [](const TDelayTime& e) { return e.btChangeMapClear; }),
                        m_DelayTimeList.end());
}

void TPlayObject::OnSpaceMoveLeave(TEnvirnoment* /*oldEnvir*/, TEnvirnoment* newEnvir, bool changed) {
  if (changed) {
    DelDelayGotoByMap();
    // A timed message bound to its map ends with the map: no label, and the
    // client drops the notice.
    if (m_boTimeMsg && m_boChangeMapClaer) {
      m_sTimeMsgLabel.clear();
      m_nTimeTick = 1;
      SendDefMessage(SM_CLEARSYSMESSAGE, 0, kTimedNoticeType, 0, 0, "");
    }
    // Still on the old map's thread, where the partner stands.
    if (m_boDealing) PlayDealCancel(*this);
  }
  // Every jump, also within one map, takes the revivals of the map it lands on.
  ResetRevivals(newEnvir);
}

void TPlayObject::ResetRevivals(const TEnvirnoment* envir) {
  // The count is replaced, not added to, so nothing left from the map before carries over; without
  // a map it is 0.
  m_nAliveCount = envir ? envir->Flag.nREVIVALXVALUE : 0;
  m_dwREVIVALDecTick = 0;
}

std::size_t TPlayObject::DelayGotoCount() {
  // m_DelayLock is not recursive, so code that already holds it must not call this.
  std::lock_guard<std::mutex> g(m_DelayLock);
  return m_DelayTimeList.size();
}

void TPlayObject::RunDelayGoto(Tick now) {
  // The jumps stay listed while the player is offline; overdue ones run on the first run after
  // that.
  if (OffLine()) return;
  std::vector<TDelayTime> due;
  {
    std::lock_guard<std::mutex> g(m_DelayLock);
    std::size_t n = 0;
    while (n < m_DelayTimeList.size() && m_DelayTimeList[n].dwTimeGotoTick <= now) ++n;
    if (n == 0) return;
    // Due jumps are moved out under the lock and run after it is released: a label may add or
    // clear delayed jumps, which takes the same lock and would deadlock. A jump added by one of
    // these labels waits for a later run, even if its tick has passed.
    due.assign(std::make_move_iterator(m_DelayTimeList.begin()),
               std::make_move_iterator(m_DelayTimeList.begin() + static_cast<std::ptrdiff_t>(n)));
    m_DelayTimeList.erase(m_DelayTimeList.begin(), m_DelayTimeList.begin() + static_cast<std::ptrdiff_t>(n));
  }
  for (TDelayTime& e : due) {
    // The entry has already left the list, so a jump whose NPC is no longer valid is dropped, not
    // tried again.
    if (!e.boTimeGoto || !ValidNpc(e.TimeGotoNPC)) continue;
    try {
      PlayerScriptHost().GotoLable(e.TimeGotoNPC, this, e.sTimeGotoLable);
    } catch (const std::exception& ex) {
      // Caught for each entry, so that one failing label does not cost the player the remaining
      // due jumps.
      OutErrorLog("[TPlayObject] DelayGoto " + e.sTimeGotoLable + " of " + m_sCharName, ex);
    }
  }
}

}  // namespace quarn
