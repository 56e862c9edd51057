/*
 * Turns file names given by scripts into checked paths under one root folder, and supplies
 * variable access, line lists and random numbers to the environment actions. The path functions
 * differ in the folder a name starts from, but meet in EnvResolveIn, which does the checks and
 * reports a refusal. A caller that gets false can therefore just return. The random source is kept
 * per thread.
 */
#include "script/actions/EnvKit.h"

#include <filesystem>
#include <random>
#include <system_error>

#include "config/ConfigStore.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/files/MemStringList.h"
#include "foundation/globals/ProgramDir.h"
#include "foundation/globals/SysVars.h"
#include "monsters/npc/NormNpc.h"
#include "script/npc/ActionErrors.h"
#include "script/npc/ScriptFileService.h"
#include "script/npc/ScriptPaths.h"
#include "script/npc/ScriptPlayer.h"

namespace quarn {

namespace {

// built: the name came from a parameter whose tags were substituted. sub:
// the folder under the environment folder the name is relative to (and
// stays in), empty for the environment folder itself.
bool EnvResolveIn(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info, const std::string& name,
                  const char* word, std::string& path, bool built, const std::string& sub) {
  const std::string envRoot = EnvRoot();
  const std::string root = sub.empty() ? envRoot : (std::filesystem::path(envRoot) / sub).string();
  std::string out;
  // A name built from substituted text may not point at a script file. The sub folder is put in
  // front so that the test sees the name as counted from the environment folder.
  if (built && IsScriptFileName(sub.empty() ? name : sub + "/" + name)) {
    ScriptActionError(npc, player, "a script file named by substituted text: " + name, info, word);
    return false;
  }
  // The name is resolved first and the result then checked against the real path, which covers
  // links. path is written after both pass, so a refusal leaves the caller's value alone.
  if (!name.empty() && ResolveUnderRoot(root, name, out, "script file") && RealPathStaysUnder(root, out)) {
    path = std::move(out);
    return true;
  }
  ScriptActionError(npc, player,
                    "file name outside the " + (sub.empty() ? std::string("environment") : sub) + " folder: " + name,
                    info, word);
  return false;
}

bool EnvResolve(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info, const std::string& name,
                const char* word, std::string& path, bool built) {
  return EnvResolveIn(npc, player, info, name, word, path, built, {});
}

}  // namespace

std::string EnvRoot() {
  // The store's own root comes first, so paths made here agree with the names the store uses; the
  // configured folder serves while there is no store.
  if (std::shared_ptr<TScriptFileStore> store = ScriptFileStore()) return store->Root();
  return ProgramPath(g_DataConfig->sEnvirDir).string();
}

std::string EnvScriptName(const TNormNpc& npc, const std::string& name) {
  const std::string& dir = npc.m_sPath;
  if (dir.empty()) return name;
  const char last = dir.back();
  // With m_sPath "Market", "list.txt" becomes "Market\list.txt"; with "Market/" it becomes
  // "Market/list.txt", without a second separator.
  return last == '\\' || last == '/' ? dir + name : dir + "\\" + name;
}

bool EnvScriptPath(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info, const std::string& name,
                   const char* word, std::string& path) {
  // Asked with the name as the parameter holds it, before the NPC's folder is joined on and the
  // text changes.
  const bool built = ParamWasSubstituted(info, name);
  // An empty name goes on unjoined so that it is refused; joined, it would turn into the NPC's
  // folder itself.
  if (name.empty()) return EnvResolve(npc, player, info, name, word, path, built);
  // An absolute or drive name never becomes relative by the folder in front.
  if (name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':'))
    return EnvResolve(npc, player, info, name, word, path, built);
  return EnvResolve(npc, player, info, EnvScriptName(npc, name), word, path, built);
}

bool EnvRootPath(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info, const std::string& name,
                 const char* word, std::string& path) {
  return EnvResolve(npc, player, info, name, word, path, ParamWasSubstituted(info, name));
}

bool EnvQuestDiaryPath(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info, const std::string& name,
                       const char* word, std::string& path) {
  return EnvResolveIn(npc, player, info, name, word, path, ParamWasSubstituted(info, name), kEnvQuestDiary);
}

bool EnvScriptRel(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info, const std::string& name,
                  const char* word, std::string& rel) {
  std::string path;
  if (!EnvScriptPath(npc, player, info, name, word, path)) return false;
  // Reading name[0] is fine here because EnvScriptPath has refused an empty name. The test for
  // absolute and drive names must match the one there, or rel and the checked path would mean
  // different files.
  const std::string joined =
      name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':') ? name : EnvScriptName(npc, name);
  return NormaliseRelativeName(joined, rel);
}

void EnvStore(IScriptPlayer* player, const std::string& var, const std::string& value) {
  SetValueOfName(var, value, player ? player->VarActor() : nullptr, false);
}

std::string EnvValue(IScriptPlayer* player, const std::string& var) {
  return GetValueOfName(var, player ? player->VarActor() : nullptr);
}

bool EnvLoadLines(const std::string& path, std::vector<std::string>& lines) {
  // Loads into a local list first, so on failure the caller's lines stay as they were.
  TMemStringList l;
  if (!l.LoadFromFile(path)) return false;
  lines = std::move(l.Strings);
  return true;
}

bool EnvSaveLines(const std::string& path, const std::vector<std::string>& lines) {
  TMemStringList l;
  l.Strings = lines;
  return l.SaveToFile(path);
}

namespace {
std::mt19937& EnvRng() {
  // One engine per thread needs no lock; it is seeded from the system when the thread first uses
  // it.
  thread_local std::mt19937 rng{std::random_device{}()};
  return rng;
}
}  // namespace

std::int64_t EnvRandom(std::int64_t n) {
  // Returns 0 for zero and negative n as well, since the range 0 to n - 1 would then be invalid.
  // For n = 5 the result is 0 to 4, which DelText uses directly as an index.
  if (n <= 1) return 0;
  return std::uniform_int_distribution<std::int64_t>(0, n - 1)(EnvRng());
}

void SetEnvRandomSeed(std::uint32_t seed) { EnvRng().seed(seed); }

void RegisterEnvActions() {
  // A new group of environment actions needs its call in this list.
  RegisterEnvFileActions();
  RegisterEnvStringActions();
  RegisterEnvWorldActions();
  RegisterEnvSocialActions();
}

}  // namespace quarn
