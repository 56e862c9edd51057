/*
 * Runs variable script lines on real players and lets a test look at what they left behind. A test
 * makes a player, passes lines to Do, then reads the result through Val, Saved or Errors, or
 * through the guild and database doubles. SetUp points process-wide hooks at members of the
 * fixture, and TearDown takes those links away again before the members go. A HeldVarDb is made by
 * the test itself, ahead of the load it is to hold back.
 */
#pragma once
// Real players on their own thread beside a text NPC whose folder lies in
// a temporary environment folder, the dispatcher with the variable
// actions, the process's INI access on that folder, guild doubles and the
// script log read back.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "../../support/CaptureLog.h"
#include "../../support/TempDir.h"
#include "../dispatch/DispatchTestKit.h"
#include "foundation/FileUtil.h"
#include "foundation/files/IniFileItem.h"
#include "foundation/globals/ScriptKeyValue.h"
#include "foundation/globals/SysVarList.h"
#include "player/PlayVar.h"
#include "script/actions/VarActions.h"

namespace quarn::test {

// A guild's variables in memory.
class VarTestGuild final : public IScriptGuildVars {
 public:
  explicit VarTestGuild(std::string name) : m_name(std::move(name)) {}
  std::string GuildName() override { return m_name; }
  // Looks the name up exactly, letter case included, and hands back a copy. An undefined name
  // gives nullopt and leaves no entry behind.
  std::optional<TVarInfo> Getvar(std::string_view sName) override {
    auto it = vars.find(std::string(sName));
    if (it == vars.end()) return std::nullopt;
    return it->second;
  }
  void SetVarValue(std::string_view sName, std::string_view sValue) override {
    SetSaveVar(sName, sValue, true);
  }
  IScriptKeyValueStore* ScripKeyValue() override { return &kv; }
  // Refuses a name already in use, whether it came from here or from a plain SetSaveVar. A new
  // number starts as "0" and a new text as empty.
  bool DefSysVarList(std::string_view sName, TVarType t) override {
    TVarInfo& v = vars[std::string(sName)];
    if (v.bUse) return false;
    v.sName = std::string(sName);
    v.btType = static_cast<std::uint8_t>(t);
    v.sValue = t == VInteger ? "0" : "";
    v.bUse = true;
    return true;
  }
  void SetSaveVar(std::string_view sName, std::string_view sValue, bool boSave) override {
    TVarInfo& v = vars[std::string(sName)];
    v.sName = std::string(sName);
    // A number is stored as atoi reads it, so "12x" becomes "12" and "abc" becomes "0". The type
    // is taken from the entry as it stands; this method does not set it.
    v.sValue = v.btType == VInteger ? std::to_string(std::atoi(std::string(sValue).c_str())) : std::string(sValue);
    v.bUse = true;
    if (boSave) ++saves;
  }
  void ClearSysVar(bool boSave) override {
    // Names, types and the in-use mark stay, so defining a cleared name again is still refused.
    for (auto& [k, v] : vars) v.sValue = v.btType == VInteger ? "0" : "";
    if (boSave) ++saves;
  }
  std::map<std::string, TVarInfo> vars;
  TScriptKeyValueStore kv;
  int saves = 0;

 private:
  std::string m_name;
};

// The game database's variable worker holding a player's saved rows until
// the test hands them over.
class HeldVarDb final : public IPlayerVarDb {
 public:
  // Registers itself for the whole process, and the destructor sets the link to null instead of an
  // earlier worker, so keep one alive at a time.
  HeldVarDb() { SetPlayerVarDb(this); }
  ~HeldVarDb() override { SetPlayerVarDb(nullptr); }
  void UpdateVar(const TVarInfo& row) override {
    std::lock_guard<std::mutex> g(mu);
    saved.push_back(row);
  }
  void LoadPlayerVar(const std::string&, std::function<void(const TVarInfo&)> deliver,
                     std::function<void()> done) override {
    std::lock_guard<std::mutex> g(mu);
    // Keeps only the callbacks of the latest load and answers nothing yet, which leaves the player
    // in the state before his rows arrive.
    m_deliver = std::move(deliver);
    m_done = std::move(done);
  }
  // The stored rows arrive, then the load's end.
  void Arrive(const std::vector<std::pair<std::string, std::string>>& rows) {
    // Needs a LoadPlayerVar first: calling an empty std::function throws. The callbacks run on the
    // caller's thread, and each row is delivered as text.
    for (const auto& [name, value] : rows) {
      TVarInfo r;
      r.sName = name;
      r.sValue = value;
      r.btType = static_cast<std::uint8_t>(VString);
      m_deliver(r);
    }
    m_done();
  }
  // The values handed to the worker for a name, in order.
  std::vector<std::string> Written(const std::string& name) {
    // Returns every write, not just the last: setting T6 to n=1 and then adding m=2 gives "n=1"
    // and "n=1,m=2".
    std::lock_guard<std::mutex> g(mu);
    std::vector<std::string> out;
    for (const TVarInfo& r : saved)
      if (r.sName == name) out.push_back(r.sValue);
    return out;
  }

 private:
  std::mutex mu;
  std::vector<TVarInfo> saved;
  std::function<void(const TVarInfo&)> m_deliver;
  std::function<void()> m_done;
};

class VarActionsTest : public DispatchActionsTest {
 protected:
  void SetUp() override {
    DispatchActionsTest::SetUp();
    RegisterVarActions();
    // Server variables outlive a single test, so they are cleared here and again in TearDown.
    ClearAllSysVarsForTest();
    SetGlobalScriptKeyValue(&globalKv);
    envir = env.path().string() + "/";
    g_DataConfig.Modify([this](TGameConfig& c) { c.sEnvirDir = envir; });
    npc.m_sPath = "Market_Def";
    ini = std::make_unique<TIniFileItemConfig>(env.path().string());
    IniFileItem = ini.get();
    TVarGuildLink link;
    link.OfPlayer = [this](IScriptPlayer* p) -> IScriptGuildVars* {
      // A null player is looked up under the empty name and so normally has no guild. Names must
      // match exactly here, while FindByName ignores ASCII letter case.
      auto it = memberOf.find(p ? p->Name() : std::string());
      return it == memberOf.end() ? nullptr : it->second;
    };
    link.FindByName = [this](const std::string& n) -> IScriptGuildVars* {
      for (auto& g : guilds)
        if (SameTextAscii(g->GuildName(), n)) return g.get();
      return nullptr;
    };
    link.All = [this](std::vector<IScriptGuildVars*>& out) {
      for (auto& g : guilds) out.push_back(g.get());
    };
    SetVarGuildLink(std::move(link));
    TDispatchWorld world;
    world.OnlinePlayers = [this](std::vector<TPlayObject*>& out) {
      for (auto& p : players) out.push_back(p.get());
    };
    world.PlayerByName = [this](const std::string& n) -> TPlayObject* {
      for (auto& p : players)
        if (SameTextAscii(p->m_sCharName, n)) return p.get();
      return nullptr;
    };
    SetDispatchWorld(std::move(world));
  }
  void TearDown() override {
    // The guild hooks capture this fixture, so they are dropped while it still exists.
    SetVarGuildLink({});
    SetVarDbLink({});
    SetGlobalScriptKeyValue(nullptr);
    // The global is only a plain pointer to what ini owns, so it is nulled before the object is
    // destroyed.
    IniFileItem = nullptr;
    ini.reset();
    ClearAllSysVarsForTest();
    // Puts back the settings that SetUp or a test body changed, such as HumCacheVarList, so the
    // next test does not inherit them.
    g_DataConfig.Modify([](TGameConfig& c) {
      c.sEnvirDir = ".\\Envir\\";
      c.RedVarList.clear();
      c.HumCacheVarList.clear();
      c.nRedVarCheckTime = 0;
    });
    DispatchActionsTest::TearDown();
  }
  TQuestActionInfo L(std::int32_t code, std::vector<std::string> params) {
    return DispatchLine(code, std::move(params));
  }
  void Do(TPlayObject* p, std::vector<TQuestActionInfo> lines) { Run(p, std::move(lines)); }
  std::string Val(TPlayObject* p, const std::string& name) {
    std::string v;
    // Reads on the worker's thread; v is captured by reference, so this relies on Sync returning
    // only after the read. An undefined name can come back as its own text, as HUMAN(BAG) does.
    worker.Sync([&] { v = GetValueOfName(name, p->VarActor()); });
    return v;
  }
  std::string Saved(TPlayObject* p, const std::string& name) {
    auto v = p->Vart().GetSaveVar(name);
    // The marker keeps a variable that was never saved apart from one saved as empty text.
    return v ? v->sValue : std::string("<none>");
  }
  // Script-error lines seen since the last Clear.
  std::vector<std::string> Errors() {
    std::vector<std::string> out;
    for (auto& l : log.Lines())
      if (l.text.find("[脚本错误]") != std::string::npos) out.push_back(l.text);
    return out;
  }
  VarTestGuild* Guild(const std::string& name) {
    guilds.push_back(std::make_unique<VarTestGuild>(name));
    // The pointer stays valid as more guilds are added, since the vector holds unique_ptrs. No
    // player belongs to the guild until the test enters him in memberOf.
    return guilds.back().get();
  }

  TempDir env;
  std::string envir;
  TScriptKeyValueStore globalKv;  // g_ScripKeyValue
  std::unique_ptr<TIniFileItemConfig> ini;
  std::vector<std::unique_ptr<VarTestGuild>> guilds;
  std::map<std::string, VarTestGuild*> memberOf;  // character name -> guild
  CaptureLog log;
};

// Action codes.
enum : std::int32_t {
  kVar = 74, kCalcVar = 77, kSaveVar = 76, kSetHumVar = 82, kRevGuildVar = 864, kSaveGuildVar = 863,
  kSysVarJoin = 835, kClearHumCustVar = 408, kClearGlobalVar = 409, kClearGlobalCustVar = 410,
  kClearGuildCustVar = 412, kSortHumVar = 381, kSortVarStr = 903, kAddVarCache = 974, kUpgradeVarCache = 975,
  kMovVarCache = 976, kDelVarCache = 977, kMakeLongNum = 729, kFormulation = 868, kSetScriptFlag = 300,
  kSendRedVar = 947, kGetStringText = 851, kAnsiReplaceText = 46, kSetStringBlank = 89, kWriteJson = 321,
  kDaysBetween = 404, kUnixToStrEx = 963, kWriteIni = 514, kWriteCacheIni = 518, kNewReadCsv = 622,
  kNewReadXls = 623, kAddTextListEx = 329,
};

}  // namespace quarn::test
