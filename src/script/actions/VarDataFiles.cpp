// Data files named by scripts: WRITECONFIGFILEITEM,
// WRITECACHECONFIGFILEITEM, NEWREADCSV, NEWREADXLS and ADDTEXTLISTEX. Every
// name is the NPC's folder joined with the script's text, under the
// environment folder.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "config/ConfigStore.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/files/IniFileItem.h"
#include "foundation/files/MemStringList.h"
#include "foundation/files/ScriptFiles.h"
#include "foundation/files/TextLines.h"
#include "monsters/npc/NormNpc.h"
#include "script/actions/VarKit.h"
#include "script/loaders/XlsHash.h"
#include "script/npc/ActionErrors.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptFileService.h"
#include "engine/startup/Placeholders.h"

namespace quarn {

namespace var_files {

// Handles the script commands that write INI items, load CSV and workbook tables, and insert a
// line into a text file. Each handler first passes the script's text through VarNpcFileName, which
// reports a refused name itself, so the handler just returns. The INI and CSV services take the
// relative name, while the workbook and text-list handlers also need ResolveUnderRoot to turn it
// into a full path.
constexpr std::int32_t kCmdWriteIni = 514, kCmdWriteCacheIni = 518, kCmdNewReadCsv = 622, kCmdNewReadXls = 623,
                       kCmdAddTextListEx = 329;

void DoWriteIni(TNormNpc& npc, IScriptPlayer* p, const TQuestActionInfo& a) {
  std::string file;
  if (!VarNpcFileName(npc, p, a, "WRITECONFIGFILEITEM", a.sParam1, file)) return;
  if (TIniFileItemConfig* ini = VarIniFiles()) ini->WriteConfigFileItem(file, a.sParam2, a.sParam3, a.sParam4);
}

// Takes the same four texts as DoWriteIni, but hands them to the cache writer of the INI service.
void DoWriteCacheIni(TNormNpc& npc, IScriptPlayer* p, const TQuestActionInfo& a) {
  std::string file;
  if (!VarNpcFileName(npc, p, a, "WRITECACHECONFIGFILEITEM", a.sParam1, file)) return;
  if (TIniFileItemConfig* ini = VarIniFiles()) ini->WriteCacheConfigFileItem(file, a.sParam2, a.sParam3, a.sParam4);
}

void DoNewReadCsv(TNormNpc& npc, IScriptPlayer* p, const TQuestActionInfo& a) {
  std::string file;
  if (!VarNpcFileName(npc, p, a, "NEWREADCSV", a.sParam1, file)) return;
  // The shared pointer keeps the store alive until the load returns.
  std::shared_ptr<TScriptFileStore> store = ScriptFileStore();
  if (store) store->LoadCsvFileToHash(file);  // a missing file changes nothing
}

void DoNewReadXls(TNormNpc& npc, IScriptPlayer* p, const TQuestActionInfo& a) {
  std::string file, path;
  if (!VarNpcFileName(npc, p, a, "NEWREADXLS", a.sParam1, file)) return;
  TXlsHash* books = AllXlsHash();
  if (!books || !ResolveUnderRoot(VarEnvirRoot(), file, path, "NEWREADXLS")) return;
  // The file is read by its full path but keyed by its relative name, so the key does not depend
  // on where the environment folder lies.
  books->LoadXlsFileAt(path, XlsHashKey(file));  // a missing file changes nothing
}

// Logs the reason, then the three parts the path was built from, so that a wrong folder can be
// told from a wrong name.
void LogCreateFailure(TNormNpc& npc, const TQuestActionInfo& a, const std::string& why) {
  OutErrorLog("Normnpc.ActionOfCreateFile Error " + why);
  OutErrorLog("g_DataConfig.sEnvirDir (" + g_DataConfig->sEnvirDir + ")");
  OutErrorLog("m_sPath (" + npc.m_sPath + ")");
  OutErrorLog("QuestActionInfo.sParam1 (" + a.sParam1 + ")");
}

void DoAddTextListEx(TNormNpc& npc, IScriptPlayer* p, const TQuestActionInfo& a) {
  const std::int64_t line = static_cast<std::int32_t>(a.nParam3);
  std::string file, path;
  // Checked before any file work, because the number decides how many blank lines get added below.
  // Negative numbers pass.
  if (line > kMaxTextListLine) {
    ScriptActionError(npc, p, "", a, "ADDTEXTLISTEX");
    return;
  }
  if (!VarNpcFileName(npc, p, a, "ADDTEXTLISTEX", a.sParam1, file)) return;
  if (!ResolveUnderRoot(VarEnvirRoot(), file, path, "ADDTEXTLISTEX")) return;
  std::error_code ec;
  // With an error code the test does not throw; a path that cannot be examined counts as no
  // regular file.
  if (std::filesystem::is_regular_file(path, ec)) {
    TMemStringList list;
    list.LoadFromFile(path);
    std::vector<std::string>& lines = list.Strings;
    while (static_cast<std::int64_t>(lines.size()) < line) lines.emplace_back();
    // A negative line number inserts at the top.
    const std::size_t at = line < 0 ? 0 : static_cast<std::size_t>(line);
    // With 3 given and a one-line file, two blank lines are added and the text goes in at index 3,
    // as the fourth line.
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), a.sParam2);
    list.SaveToFile(path);
    return;
  }
  if (std::filesystem::is_directory(path, ec)) {
    LogCreateFailure(npc, a, "the name is a folder");
    return;
  }
  // For a new file, 3 gives two blank lines and then the text; 1, 0 or a negative number gives the
  // text alone.
  std::vector<std::string> lines(line > 1 ? static_cast<std::size_t>(line - 1) : 0);
  lines.push_back(a.sParam2);
  // Written whole (the folders made) or not at all.
  if (!SaveTextLines(path, lines)) LogCreateFailure(npc, a, "the file could not be written");
}

}  // namespace var_files

void RegisterVarDataFileActions() {
  using namespace var_files;
  RegisterNpcAction(kCmdWriteIni, &DoWriteIni);
  RegisterNpcAction(kCmdWriteCacheIni, &DoWriteCacheIni);
  RegisterNpcAction(kCmdNewReadCsv, &DoNewReadCsv);
  RegisterNpcAction(kCmdNewReadXls, &DoNewReadXls);
  RegisterNpcAction(kCmdAddTextListEx, &DoAddTextListEx);
}

}  // namespace quarn
