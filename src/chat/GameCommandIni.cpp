// Command.ini: the words in [Command], the levels in [Permission].
#include <charconv>

#include "chat/GameCommand.h"
#include "config/CfgReader.h"
#include "config/ConfigStore.h"
#include "foundation/IniDoc.h"
#include "foundation/Log.h"

namespace quarn {

namespace {

// Fills the table of game commands from an INI document and writes it back one page at a time.
// Loading works on a copy of the current table, which waits in g_PendingCommand under g_PendingMu
// until the second callback publishes it. A word or level that the document lacks keeps the value
// the copy held, and that value is written into the document, so loading also changes what it
// reads.
constexpr const char* kSecCommand = "Command";
constexpr const char* kSecPermission = "Permission";

// A level as the INI object reads integers: decimal, or hexadecimal behind
// "0x" or "$"; nullopt for anything else.
std::optional<std::int32_t> ReadLevel(TCfgReader& r, const char* key) {
  auto v = r.Get(kSecPermission, key);
  if (!v) return std::nullopt;
  std::int32_t n = 0;
  if (!v->empty() && (*v)[0] == '$') {
    std::string_view d(*v);
    d.remove_prefix(1);
    std::uint32_t u = 0;
    auto res = std::from_chars(d.data(), d.data() + d.size(), u, 16);
    // The whole rest must be hex digits that fit 32 bits: "$1F" gives 31, while "$", "$1G" and
    // "$100000000" give nullopt.
    if (d.empty() || res.ec != std::errc() || res.ptr != d.data() + d.size()) return std::nullopt;
    // "$FFFFFFFF" becomes -1 here, which LoadLevel then turns down like other negative levels.
    return static_cast<std::int32_t>(u);
  }
  if (!ParseIniInt32(*v, n)) return std::nullopt;
  return n;
}

// An absent, malformed or negative entry leaves the field alone and is overwritten with the
// field's value.
void LoadLevel(TCfgReader& r, const char* key, std::int32_t& field) {
  auto n = ReadLevel(r, key);
  if (n && *n >= 0) {
    field = *n;
    return;
  }
  r.WriteInteger(kSecPermission, key, field);
}

std::mutex g_PendingMu;
std::shared_ptr<TGameCommand> g_PendingCommand;  // read, not yet written

}  // namespace

void LoadCommandFrom(TIniDoc& doc, TGameCommand& cmds) {
  TCfgReader r(doc, true);
  const TGameCmdKeys* keys = GameCmdKeys();
  const std::uint8_t* order = GameCmdLoadOrder();
  for (int n = 0; n < kGameCommandCount; ++n) {
    const TGameCmdKeys& k = keys[order[n]];
    TGameCmd& e = cmds.*(k.field);
    // Save-only keys are skipped on loading, although SaveCommandTo still writes them.
    if (k.sCmdKey && !k.boCmdSaveOnly) {
      std::string w = r.ReadString(kSecCommand, k.sCmdKey, "");
      if (!w.empty()) {
        e.sCmd = std::move(w);
      } else {
        r.WriteString(kSecCommand, k.sCmdKey, e.sCmd);
        // Held as the file gives it back ("Who " reads as "Who").
        e.sCmd = r.ReadString(kSecCommand, k.sCmdKey, e.sCmd);
      }
    }
    if (k.sPermKey && !k.boPermSaveOnly) {
      LoadLevel(r, k.sPermKey, e.nPerMissionMin);
      if (k.sPermMaxKey) LoadLevel(r, k.sPermMaxKey, e.nPerMissionMax);
    }
  }
}

bool SaveCommandTo(TIniDoc& doc, const TGameCommand& cmds, int page) {
  if (page < 0 || page > 2) return false;
  TCfgReader r(doc, true);
  const TGameCmdKeys* keys = GameCmdKeys();
  for (int i = 0; i < kGameCommandCount; ++i) {
    const TGameCmdKeys& k = keys[i];
    if (k.nPage != page) continue;
    const TGameCmd& e = cmds.*(k.field);
    if (k.sCmdKey) r.WriteString(kSecCommand, k.sCmdKey, e.sCmd);
    // The word is already written by now; a word-only entry stops here, and kNoMax below leaves
    // out just the upper level.
    if (k.note == TCmdSaveNote::kWordOnly || !k.sPermKey) continue;
    r.WriteInteger(kSecPermission, k.sPermKey, e.nPerMissionMin);
    if (k.sPermMaxKey && k.note != TCmdSaveNote::kNoMax) r.WriteInteger(kSecPermission, k.sPermMaxKey, e.nPerMissionMax);
  }
  return true;
}

bool SaveCommand(std::uint8_t page) {
  if (page > 2) return true;  // nothing to write
  auto cur = GameCommand();
  const bool ok = g_DataConfig.EditIni(TCfgFile::Command, [&](TIniDoc& doc) { return SaveCommandTo(doc, *cur, page); });
  if (!ok) OutErrorLogF("SaveCommand: page %d not written to Command.ini", page);
  return ok;
}

void InstallCommandLoader() {
  g_DataConfig.SetCommandLoader(
      [](TIniDoc& doc) {
        auto next = std::make_shared<TGameCommand>(*GameCommand());
        LoadCommandFrom(doc, *next);
        std::lock_guard<std::mutex> g(g_PendingMu);
        // A second load before the publish step replaces the table still waiting.
        g_PendingCommand = std::move(next);
        return true;
      },
      [] {
        std::shared_ptr<TGameCommand> next;
        {
          // The lock covers just the move, so publishing runs outside it; next stays null when no
          // load is waiting.
          std::lock_guard<std::mutex> g(g_PendingMu);
          next = std::move(g_PendingCommand);
        }
        if (next) PublishGameCommand(std::move(next));
      });
}

}  // namespace quarn
