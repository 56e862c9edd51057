/*
 * Finds an NPC's script below the configured script folder and loads it, handing a Lua file to the
 * Lua loader and compiling a text file here. A text script is read, run through the preprocessor
 * and then fed line by line to a small state machine, which builds pages holding blocks of
 * conditions, actions and say texts and, for a merchant, prices, services and goods. Labels open
 * pages, and lines starting with # switch the section that the following lines fill. Bad lines are
 * logged and skipped, so one mistake does not stop the rest of the script.
 */
#include "script/compile/ScriptCompiler.h"

#include <atomic>
#include <exception>
#include <memory>
#include <string_view>
#include <vector>

#include "config/ConfigStore.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/files/TextLines.h"
#include "foundation/globals/ProgramDir.h"
#include "foundation/wire/HUtil32.h"
#include "script/QuestLine.h"
#include "script/compile/LuaScriptLoad.h"
#include "script/compile/ScriptPreprocess.h"
#include "script/npc/NpcScripts.h"

namespace quarn {

namespace {

// Not owned: the object must stay alive while it is set. While this is null, the settings come
// from the configuration.
std::atomic<const TScriptEnv*> g_scriptEnvOverride{nullptr};

std::string CompWithSlash(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

// The merchant header's service words and the flag each sets.
struct TServiceWord {
  // Compared without regard to ASCII case.
  const char* word;
  bool TMerchant::*flag;
};
// Header walks this table, so a further service word needs only a row here and its flag.
constexpr TServiceWord kServiceWords[] = {
    {"@buy", &TMerchant::m_boBuy},
    {"@sell", &TMerchant::m_boSell},
    {"@makedrug", &TMerchant::m_boMakeDrug},
    {"@prices", &TMerchant::m_boPrices},
    {"@storage", &TMerchant::m_boStorage},
    {"@getback", &TMerchant::m_boGetback},
    {"@upgradenow", &TMerchant::m_boUpgradenow},
    {"@getbackupgnow", &TMerchant::m_boGetBackupgnow},
    {"@repair", &TMerchant::m_boRepair},
    {"@s_repair", &TMerchant::m_boS_repair},
    {"@@sendmsg", &TMerchant::m_boSendmsg},
    {"@@useitemname", &TMerchant::m_boUseItemName},
    {"@@BuHero", &TMerchant::m_boCreateHero},
};

// One text script's compile pass: the section state of the lines.
class TTextCompiler {
 public:
  // The merchant pointer stays null unless boFlag is set and the NPC is a merchant; header and
  // goods lines then fill nothing. The path and environment are held by reference and must outlive
  // the compiler.
  TTextCompiler(TNormNpc& npc, bool boFlag, const std::string& txtPath, const TScriptEnv& env)
      : m_npc(npc),
        m_merchant(boFlag && npc.IsMerchant() ? static_cast<TMerchant*>(&npc) : nullptr),
        m_path(txtPath),
        m_env(env) {}

  // The exception is caught per line: the failing line is dropped and the next one goes on in
  // whatever section the state then names.
  void Compile(const std::vector<std::string>& lines) {
    for (std::size_t n = 0; n < lines.size(); ++n) {
      try {
        Line(TrimBlanks(lines[n]), static_cast<int>(n));
      } catch (const std::exception& e) {
        OutScriptLog("脚本编译异常: " + m_path + " 第:" + std::to_string(n) + " 行: " + e.what() + "; 该行已跳过");
      }
    }
  }

 private:
  void Line(std::string_view s, int n) {
    if (s.empty() || s[0] == ';' || s[0] == '/') return;
    // Header lines count only before the first label, while the state is still 0. Later the same
    // leading characters are ordinary section text.
    if (m_merchant && m_state == 0 && (s[0] == '%' || s[0] == '+' || s[0] == '(')) {
      Header(s);
      return;
    }
    // Tested ahead of the sections, so a line starting with a bracket opens a new page from any
    // state.
    if (s[0] == '[') {
      LabelLine(s);
      return;
    }
    if (!m_script) {
      OutScriptLog("NPC加载错误 " + m_path + "   Script = nil");
      return;
    }
    // Must come before the test for #, since a goods list takes every line up to the next label.
    if (m_state == 20) {
      if (m_merchant) GoodsLine(s);
      return;
    }
    if (!m_page || !m_block) return;
    if (m_state >= 10 && m_state <= 19 && s[0] == '#') {
      SectionLine(s);
      return;
    }
    switch (m_state) {
      // Say lines are joined with nothing between them.
      case 10: m_block->sSayMsg.append(s); break;
      case 11: {
        TQuestConditionInfo c;
        if (QuestCondition(s, c)) {
          // Lets a compiled line name its source; n counts from 0, the stored line number from 1.
          c.pScriptFile = m_file;
          c.nScriptLine = n + 1;
          m_block->ConditionList.push_back(std::move(c));
        }
        else
          ScriptError(1, s, n);
        break;
      }
      case 12:
      case 13: {
        // A block with actions but no conditions gets one default condition. SectionLine then sees
        // the block as used, so a following #IF opens a new block instead of adding its conditions
        // to these actions.
        if (m_state == 12 && m_block->ConditionList.empty()) m_block->ConditionList.emplace_back();
        TQuestActionInfo a;
        a.pScriptFile = m_file;
        a.nScriptLine = n + 1;
        if (QuestAction(s, a))
          (m_state == 12 ? m_block->ActionList : m_block->ElseActionList).push_back(std::move(a));
        else
          ScriptError(m_state == 12 ? 2 : 3, s, n);
        break;
      }
      case 14: m_block->sElseSayMsg.append(s); break;
      default: break;
    }
  }

  void Header(std::string_view s) {
    if (s[0] == '%') {
      int v = Str_ToInt(s.substr(1), -1);
      // A rate below 55 is ignored, as is unreadable text, which reads as -1: "%80" sets 80 and
      // "%40" leaves the rate alone.
      if (v >= 55) m_merchant->m_nPriceRate = v;
    } else if (s[0] == '+') {
      int v = Str_ToInt(s.substr(1), -1);
      if (v >= 0) m_merchant->m_ItemTypeList.push_back(v);
    } else {
      auto close = s.find(')');
      // Takes the text between the brackets, or all that follows when none closes.
      std::string rest(s.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
      // Each pass takes one word off the front, so "(@buy @sell)" sets two flags. Unknown words
      // are passed over.
      while (!rest.empty()) {
        std::string w;
        rest = GetValidStr3(rest, w, " ,\t");
        if (w.empty()) continue;
        for (const TServiceWord& sw : kServiceWords)
          if (SameTextAscii(w, sw.word)) m_merchant->*sw.flag = true;
      }
    }
  }

  void LabelLine(std::string_view s) {
    // Lines after a label are say text until a # line changes the section.
    m_state = 10;
    if (!m_script) {
      // The first label creates the pass's single script, and later labels add to it. The list
      // owns it; the raw pointer stays good when the list grows, because only the owning pointers
      // move.
      auto& list = NpcScripts(m_npc).m_ScriptList;
      list.push_back(std::make_unique<TScript>());
      m_script = list.back().get();
    }
    if (SameTextAscii(s, "[goods]")) {
      m_state = 20;
      return;
    }
    auto close = s.find(']');
    auto page = std::make_unique<TSayingRecord>();
    // "[@main] TRUE" gives the label "@MAIN" with boExtJmp set. Upper-casing before the lookup
    // makes labels that differ only in case count as duplicates.
    page->sLabel = UpperAscii(s.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    if (close != std::string_view::npos) {
      std::string word;
      GetValidStr3(s.substr(close + 1), word, " \t");
      page->boExtJmp = SameTextAscii(word, "TRUE");
    }
    page->ProcedureList.push_back(std::make_unique<TSayingProcedure>());
    // Taken before the page is moved into its owner; the move leaves the page and its block at the
    // same address.
    m_page = page.get();
    m_block = page->ProcedureList.back().get();
    // Frees the previous duplicate only now, when m_page and m_block no longer point into it.
    m_dropped.reset();
    if (m_script->FindRecord(page->sLabel)) {
      // The first page of a label stays in force; the lines that follow
      // fill this one, which is freed with the next page.
      m_dropped = std::move(page);
    } else {
      m_script->AddRecord(std::move(page));
    }
  }

  void NewBlock(bool boLabel) {
    m_page->ProcedureList.push_back(std::make_unique<TSayingProcedure>());
    m_block = m_page->ProcedureList.back().get();
    m_block->boLabel = boLabel;
  }

  void SectionLine(std::string_view s) {
    // An unused block is filled instead of adding another, so the #IF right after a label works on
    // the page's first block.
    const bool used = !m_block->ConditionList.empty() || !m_block->sSayMsg.empty();
    if (SameTextAscii(s, "#IF")) {
      if (used) NewBlock(false);
      m_state = 11;
    } else if (SameTextAscii(s, "#OR")) {
      if (used)
        NewBlock(true);
      else
        m_block->boLabel = true;
      m_state = 11;
    } else if (SameTextAscii(s, "#ACT")) {
      m_state = 12;
    } else if (SameTextAscii(s, "#SAY")) {
      m_state = 10;
    } else if (SameTextAscii(s, "#ELSEACT")) {
      m_state = 13;
    } else if (SameTextAscii(s, "#ELSESAY")) {
      m_state = 14;
    } else if (SameTextAscii(s, "#GOTO")) {
      // Only switches from say text to actions; in any other section it changes nothing. A # line
      // with an unknown word is swallowed and the section stays.
      if (m_state == 10) m_state = 12;
    }
  }

  void GoodsLine(std::string_view s) {
    std::string name, count, refill;
    // Splits the line into name, count and refill time; quotes still around the name are removed
    // below.
    std::string rest = GetValidStrCap(s, name, " \t");
    rest = GetValidStrCap(rest, count, " \t");
    GetValidStrCap(rest, refill, " \t");
    if (!name.empty() && name.front() == '"') name.erase(0, 1);
    if (!name.empty() && name.back() == '"') name.pop_back();
    // A line without all three fields is dropped with no log line.
    if (name.empty() || refill.empty()) return;
    TGoods g;
    g.sItemName = std::string(CutGbk(name, kGoodsNameBytes));
    g.nCount = Str_ToInt(count, 0);
    if (g.nCount > kMaxGoodsCount) {
      OutScriptLog("NPC加载商品数量过大 " + m_path + "   商品名称[" + g.sItemName + "]数量为" +
                   std::to_string(g.nCount) + "  已重置为10000");
      g.nCount = kMaxGoodsCount;
    }
    g.dwRefillTime = Str_ToInt(refill, 0);
    g.dwRefillTick = 0;
    m_merchant->m_RefillGoodsList.push_back(std::move(g));
    m_merchant->FSaveGoodsRun = true;
  }

  // Kind 1 is a condition, 2 an action and 3 an else action. The message also goes to the main
  // output when the environment asks for it.
  void ScriptError(int kind, std::string_view s, int n) {
    std::string msg = "脚本错误" + std::to_string(kind) + ": " + std::string(s) + " 第:" + std::to_string(n) +
                      " 行: " + m_path;
    OutScriptLog(msg);
    if (m_env.boQuarnOutErrorLog) MainOutMessage(msg);
  }

  TNormNpc& m_npc;
  TMerchant* m_merchant;
  // Must stay declared above m_file, whose initializer reads it; members are initialized in the
  // order of declaration.
  const std::string& m_path;
  const TScriptEnv& m_env;
  // The file the lines come from, shared by every compiled line.
  std::shared_ptr<const std::string> m_file = std::make_shared<const std::string>(m_path);
  // 0 is the header, 10 say, 11 conditions, 12 actions, 13 else actions, 14 else say and 20 goods.
  // SectionLine handles # lines only from 10 to 19.
  int m_state = 0;
  TScript* m_script = nullptr;
  TSayingRecord* m_page = nullptr;
  TSayingProcedure* m_block = nullptr;
  std::unique_ptr<TSayingRecord> m_dropped;  // a duplicate label's page
};

// Reads a script's lines; a line longer than the limit is logged and
// dropped (left empty, so line numbers stay).
bool CompReadLines(const std::string& path, std::vector<std::string>& lines) {
  if (LoadTextLines(path, lines) != TTextLoad::Ok) return false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].size() > kMaxScriptLineBytes) {
      OutScriptLog("脚本行过长, 已跳过: " + path + " 第:" + std::to_string(i) + " 行 (" +
                   std::to_string(lines[i].size()) + " 字节)");
      lines[i].clear();
    }
  }
  return true;
}

void CompileTextScript(TNormNpc& npc, const std::string& txtPath, bool boFlag, const TScriptEnv& env) {
  std::vector<std::string> lines;
  if (!CompReadLines(txtPath, lines)) return;
  TScriptPreprocessor prep(env.sEnvirDir, npc.m_sCharName == "QFunction");
  prep.Run(lines);
  TTextCompiler(npc, boFlag, txtPath, env).Compile(lines);
}

}  // namespace

TScriptEnv CurrentScriptEnv() {
  // Returns a copy, so the caller's settings do not change with a later override. The acquire
  // pairs with the release in SetScriptEnvOverride, so the contents are seen complete.
  if (const TScriptEnv* o = g_scriptEnvOverride.load(std::memory_order_acquire)) return *o;
  TScriptEnv env;
  auto cfg = g_DataConfig.Pin();
  if (cfg) {
    env.sEnvirDir = CompWithSlash(ProgramPath(cfg->sEnvirDir).string());
    env.boCombineQFQM = cfg->boCombineQFQM;
    env.boQuarnOutErrorLog = cfg->boQuarnOutErrorLog;
  } else {
    // Without a configuration only the folder is filled in; the flags keep their defaults.
    env.sEnvirDir = CompWithSlash(ProgramPath(".\\Envir\\").string());
  }
  return env;
}

void SetScriptEnvOverride(const TScriptEnv* env) { g_scriptEnvOverride.store(env, std::memory_order_release); }

int LoadScriptFile(TNormNpc* NPC, const std::string& sPatch, const std::string& sScritpName, bool boFlag) {
  if (!NPC) return -1;
  // One snapshot serves the whole load, so the folder and flags match even if the configuration
  // changes meanwhile.
  const TScriptEnv env = CurrentScriptEnv();
  const std::string base = sPatch.empty() ? sScritpName : sPatch + "/" + sScritpName;
  std::string luaPath, txtPath;
  // Both names must resolve before either file is looked for; one failure ends the load.
  if (!ResolveUnderRoot(env.sEnvirDir, base + ".lua", luaPath, "NPC script") ||
      !ResolveUnderRoot(env.sEnvirDir, base + ".txt", txtPath, "NPC script"))
    return -1;
  // The Lua file wins when both exist.
  if (FileExists(luaPath)) {
    LoadLuaScript(NPC, luaPath, txtPath);
  } else if (FileExists(txtPath)) {
    CompileTextScript(*NPC, txtPath, boFlag, env);
  } else if (!(env.boCombineQFQM &&
               (txtPath.find("QManage") != std::string::npos || txtPath.find("RobotManage") != std::string::npos))) {
    // With boCombineQFQM set, a missing file whose path contains QManage or RobotManage is not
    // reported.
    OutDataLog("脚本文件未找到: " + txtPath);
  }
  return -1;
}

int LoadNpcScript(TNormNpc* NPC, std::string sPatch, const std::string& sScritpName) {
  if (sPatch.empty()) sPatch = "Npc_def\\";
  // Passing false means that a text script loaded this way sets no merchant header or goods data.
  return LoadScriptFile(NPC, sPatch, sScritpName, false);
}

// LoadLuaScript installs this as the error handler of each Lua state it creates.
void OnLuaError(const std::string& Msg) {
  std::string text = "OnLuaError文件:" + Msg + ", 发现语法错误";
  OutScriptLog(text);
  MainOutMessage(text);
}

}  // namespace quarn
