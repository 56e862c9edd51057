/*
 * Holds the common ground of the variable actions: the guild and database links, the lookup of a
 * script player's objects, and the check of file names that scripts supply. The links are set from
 * outside through the two setters and read through VarGuilds and VarDb, with one mutex guarding
 * both. RegisterVarActions ties the action files together by calling the registration of each.
 */
#include "script/actions/VarKit.h"

#include <atomic>
#include <mutex>

#include "config/ConfigStore.h"
#include "engine/startup/Placeholders.h"
#include "foundation/FileUtil.h"
#include "foundation/files/IniFileItem.h"
#include "foundation/globals/ProgramDir.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "script/dispatch/DispatchKit.h"
#include "script/npc/ActionErrors.h"
#include "script/npc/NpcCommandParts.h"
#include "script/npc/ScriptPaths.h"
#include "script/npc/ScriptPlayer.h"

namespace quarn {

namespace {

// A local static is built on first use, so a link can be set or read even while other static
// objects are still being initialised.
std::mutex& VarLinkLock() {
  static std::mutex mu;
  return mu;
}
TVarGuildLink& VarGuildSlot() {
  static TVarGuildLink link;
  return link;
}
TVarDbLink& VarDbSlot() {
  static TVarDbLink link;
  return link;
}

}  // namespace

void SetVarGuildLink(TVarGuildLink link) {
  std::lock_guard<std::mutex> g(VarLinkLock());
  VarGuildSlot() = std::move(link);
}
void SetVarDbLink(TVarDbLink link) {
  std::lock_guard<std::mutex> g(VarLinkLock());
  VarDbSlot() = std::move(link);
}
// Returns a copy, so the caller runs the link's functions without holding the lock. Before a link
// is set the copy is a default one, which is why callers test each function before calling it.
TVarGuildLink VarGuilds() {
  std::lock_guard<std::mutex> g(VarLinkLock());
  return VarGuildSlot();
}
TVarDbLink VarDb() {
  std::lock_guard<std::mutex> g(VarLinkLock());
  return VarDbSlot();
}
TIniFileItemConfig* VarIniFiles() {
  TIniFileItemConfig* ini = IniFileItem;
  if (!ini) NotPresent("script INI files", "IniFileItem");
  return ini;
}

TVarScope VarScopeOf(const std::string& sWord) {
  const std::string w = UpperAscii(sWord);
  if (w == "HUMAN") return TVarScope::Human;
  if (w == "GUILD") return TVarScope::Guild;
  if (w == "GLOBAL") return TVarScope::Global;
  return TVarScope::None;
}

TPlayObject* VarPlayOf(IScriptPlayer* p) { return DispatchPlayOf(p); }

IVarActor* VarActorOf(IScriptPlayer* p) { return p ? p->VarActor() : nullptr; }

// Gives nullptr for a player that is not live, for an unset link, or when the link itself finds no
// guild.
IScriptGuildVars* VarGuildOf(IScriptPlayer* p) {
  if (!LiveScriptPlayer(p)) return nullptr;
  TVarGuildLink link = VarGuilds();
  return link.OfPlayer ? link.OfPlayer(p) : nullptr;
}

// "a||b" gives "a", "" and "b"; an empty text gives one empty item, so the result is never an
// empty list and callers must skip blank names themselves.
std::vector<std::string> VarSplitStrict(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = s.find(sep, from);
    if (at == std::string::npos) {
      out.push_back(s.substr(from));
      return out;
    }
    out.push_back(s.substr(from, at - from));
    from = at + 1;
  }
}

std::string VarExistsText(const std::string& sName, const std::string& sScope) {
  return "变量" + sName + "已存在，变量类型:" + sScope;
}
std::string VarMissingText(const std::string& sName, const std::string& sScope) {
  return "变量" + sName + "不存在，变量类型:" + sScope;
}

std::string VarEnvirRoot() { return ProgramPath(g_DataConfig->sEnvirDir).string(); }

// On false the error line has already been written, and callers must not use `relative`, which may
// have been filled before the refusal.
bool VarNpcFileName(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info, const char* sCmd,
                    const std::string& sFile, std::string& relative) {
  // The name itself may not be absolute or name a drive; joined with the
  // NPC's folder it must stay under the environment folder.
  const bool absolute = !sFile.empty() && (sFile.front() == '/' || sFile.front() == '\\');
  // A colon is refused at any position, not just after a drive letter.
  const bool drive = sFile.find(':') != std::string::npos;
  // A zero character would end the name early wherever it is passed on as a C string.
  const bool nul = sFile.find('\0') != std::string::npos;
  // The raw text is tested before joining, since behind the NPC's folder a leading slash would no
  // longer stand at the front.
  if (!sFile.empty() && !absolute && !drive && !nul && NormaliseRelativeName(NpcListFileName(npc, sFile), relative)) {
    // A name that substituted tags built never reaches a script file.
    if (!ParamWasSubstituted(info, sFile) || !IsScriptFileName(relative)) return true;
    // Only the combination is refused: a script file name written out literally passes, and so
    // does substituted text that names another kind of file.
    ScriptActionError(npc, player, "a script file named by substituted text: " + relative, info, sCmd);
    return false;
  }
  ScriptActionError(npc, player, "", info, sCmd);
  return false;
}

void RegisterVarActions() {
  RegisterVarCustomActions();
  RegisterVarRankActions();
  RegisterVarCacheActions();
  RegisterVarTextJsonActions();
  RegisterVarDataFileActions();
  RegisterVarPlayerSteps();
}

}  // namespace quarn
