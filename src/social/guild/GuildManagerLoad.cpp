// The guild manager's start-up: the guild-level and practice sheets of the
// "Data" folder, then every stored guild with its members and variables.
// A missing sheet or a malformed attribute entry stops the load before any
// guild; a stored guild that cannot be read stops it at that guild (the
// guilds read so far stay, the loaded notice is not posted).
#include <filesystem>
#include <stdexcept>

#include "database/worker/DbGuilds.h"
#include "engine/startup/Placeholders.h"
#include "foundation/Log.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/GameMsgObjs.h"
#include "items/client/ClientConfig.h"
#include "items/sheet/KRExcel.h"
#include "social/guild/GuildJson.h"
#include "social/guild/GuildManager.h"

namespace quarn {

namespace {

using LoadJson = nlohmann::json;

// Trims blanks, tabs and line ends on both sides. For " 12\r\n" b is 1 and the last kept position
// is 2, so 2 characters remain; text of blanks alone gives an empty string.
std::string LoadTrim(const std::string& s) {
  const std::size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// A whole decimal integer; throws naming the text otherwise.
std::int64_t LoadStrictInt(const std::string& s, const std::string& where) {
  const std::string t = LoadTrim(s);
  std::size_t used = 0;
  std::int64_t v = 0;
  try {
    // Throws when there are no digits or the value does not fit 64 bits; both end as used = 0 and
    // so fail the length test below.
    v = std::stoll(t, &used, 10);
  } catch (const std::exception&) {
    used = 0;
  }
  // The whole text must be consumed: "12x" stops at 2 of 3 characters and is refused. Empty text
  // needs its own test, because there used and size are both 0.
  if (t.empty() || used != t.size()) throw std::invalid_argument("'" + s + "' is not a valid integer value (" + where + ")");
  return v;
}

// The lenient counterpart of LoadStrictInt: blank text, trailing characters or a value outside 32
// bits, such as 3000000000, give def and no error.
std::int32_t LoadIntDef(const std::string& s, std::int32_t def) {
  const std::string t = LoadTrim(s);
  std::size_t used = 0;
  try {
    const long long v = std::stoll(t, &used, 10);
    if (used == t.size() && !t.empty() && v >= INT32_MIN && v <= INT32_MAX) return static_cast<std::int32_t>(v);
  } catch (const std::exception&) {
  }
  return def;
}

// Keeps empty parts, so the result has one element more than there are separators: "a||b" gives
// three parts and an empty string gives one empty part.
std::vector<std::string> LoadSplit(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = s.find(sep, from);
    out.push_back(s.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) return out;
    from = at + 1;
  }
}

// "n#n#n": sized by the separators plus one, filled in order from the
// non-empty parts (a part that is no number gives 0).
std::vector<std::int32_t> LoadIntArray(const std::string& s) {
  const std::vector<std::string> parts = LoadSplit(s, '#');
  std::vector<std::int32_t> out(parts.size(), 0);
  // k moves only on non-empty parts, so values close up to the left and zeros fill the end: "5##7"
  // gives 5, 7, 0. An empty cell gives a single 0.
  std::size_t k = 0;
  for (const std::string& p : parts)
    if (!p.empty()) out[k++] = LoadIntDef(p, 0);
  return out;
}

// The sheet file, or the missing-file error.
std::string LoadSheetPath(const char* file) {
  std::string path;
  if (!DataFilePath(file, path) || !std::filesystem::exists(path)) {
    // Names the resolved path when there is one, else the bare file name, so the error still says
    // which sheet is meant.
    const std::string shown = path.empty() ? std::string(file) : path;
    throw std::runtime_error("---> 文件：" + shown + " 不存在！");
  }
  return path;
}

// The shared workbook read under its monitor, cleared again on every path.
class TLoadBook {
 public:
  // m_guard is built from m_book, so the members have to stay declared in this order. The monitor
  // is held for the object's whole life, since the workbook is shared.
  explicit TLoadBook(const std::string& path) : m_book(SharedWorkbook()), m_guard(m_book.Guard()) {
    m_book.Clear(1);
    m_book.Filename = path;
    if (!m_book.Read()) throw std::runtime_error("---> 文件：" + path + " 读取失败！");
  }
  // The body runs before the members are destroyed, so the workbook is cleared while the monitor
  // is still held.
  ~TLoadBook() { m_book.Clear(1); }
  // The sheet belongs to the shared workbook; the reference is good only while this object lives.
  const TXlsSheet& Sheet() { return m_book.Sheets(0); }

 private:
  TKRExcel& m_book;
  std::unique_lock<std::recursive_mutex> m_guard;
};

// A stored JSON column: empty gives nothing; otherwise it must be of the kind.
bool LoadColumn(const LoadJson& row, const char* key, bool wantArray, LoadJson& out, const std::string& sGuildID) {
  // The column holds JSON as text inside the row, so it is parsed a second time here. On false
  // `out` is left as it was, so callers read it only after true.
  const std::string text = guildjson::Str(row, key);
  if (text.empty()) return false;
  // Bad text gives a discarded value, which is neither array nor object, and so ends in the throw
  // below.
  out = LoadJson::parse(text, nullptr, false);
  if (wantArray ? !out.is_array() : !out.is_object())
    throw std::runtime_error(std::string("guild ") + sGuildID + ": column " + key + " is no JSON " +
                             (wantArray ? "array" : "object"));
  return true;
}

// Builds one guild from its stored row without listing it. Stored values come first, then the row
// of the guild's level overrides the limits, so the level table has to be loaded before. An
// unreadable JSON column or storage text throws, and the half-built guild is freed.
std::unique_ptr<TGUild> LoadGuildFromRow(const LoadJson& r, const TGuildManager& mgr) {
  auto g = std::make_unique<TGUild>(guildjson::Str(r, "GuildName"));
  g->sGuildID = guildjson::Str(r, "GuildID");
  g->sNotice = guildjson::Str(r, "Notice");
  g->btGuildLevel = static_cast<std::uint8_t>(guildjson::Int(r, "Level"));
  g->nGold = static_cast<std::int32_t>(guildjson::Int(r, "Gold"));
  g->nExp = guildjson::Int(r, "Exp");
  g->MaxExp = guildjson::Int(r, "MaxExp");
  g->btAuotJooin = static_cast<std::uint8_t>(guildjson::Int(r, "AutoJoin"));
  g->nJoinLevel = static_cast<std::int32_t>(guildjson::Int(r, "JoinLevel"));
  const std::int64_t contri = guildjson::Int(r, "ContriLvl");
  // One stored number carries two levels: the low byte is m_btContrLvl and the next one
  // m_AutoDestroyLv. 2563 is 10 * 256 + 3, so it gives 3 and 10.
  g->m_btContrLvl = static_cast<std::uint8_t>(contri & 0xFF);
  g->m_AutoDestroyLv = static_cast<std::uint8_t>((contri >> 8) & 0xFF);
  g->m_nMemberMax = static_cast<std::int32_t>(guildjson::Int(r, "MemberCount"));
  g->m_nBuildPoint = static_cast<std::int32_t>(guildjson::Int(r, "nBuildPoint"));
  g->m_nAurae = static_cast<std::int32_t>(guildjson::Int(r, "nAurae"));
  g->m_nStability = static_cast<std::int32_t>(guildjson::Int(r, "nStability"));
  g->m_nFlourishing = static_cast<std::int32_t>(guildjson::Int(r, "nFlourishing"));
  g->m_StorageMaxCount = static_cast<std::int32_t>(guildjson::Int(r, "nStorageMaxCount"));
  g->m_nMasterOffTime = static_cast<std::int32_t>(guildjson::Int(r, "nMasterOffTime"));
  g->m_nRevoltTime = static_cast<std::int32_t>(guildjson::Int(r, "nRevoltTime"));
  g->m_RevoltList = GuildSplitCommaText(guildjson::Str(r, "sRevoltList"));
  // A fallback for a stored 0; it lasts only if the level table has no row for this guild's level.
  if (g->m_StorageMaxCount == 0) g->m_StorageMaxCount = 100;
  // Columns rank1 to rank5 fill sRanks[0] to sRanks[4].
  for (int i = 0; i < 5; ++i) g->sRanks[i] = guildjson::Str(r, ("rank" + std::to_string(i + 1)).c_str());
  g->SetStorageLog(GuildSplitCommaText(guildjson::Str(r, "sStorageInOutLog")));
  // Reused for each column below; a successful LoadColumn replaces its content. Array entries that
  // are no objects are passed over without an error.
  LoadJson a;
  if (LoadColumn(r, "sFocusGuildConfig", true, a, g->sGuildID))
    for (const LoadJson& e : a)
      if (e.is_object())
        g->m_FocusGuildList.push_back(
            {guildjson::Str(e, "sGuildID"), static_cast<std::uint16_t>(guildjson::Int(e, "nColor") & 0xFFFF)});
  if (LoadColumn(r, "sRankList", true, a, g->sGuildID))
    for (const LoadJson& e : a)
      if (e.is_object())
        g->m_GuildRanks.push_back({static_cast<std::int32_t>(guildjson::Int(e, "nRank")), guildjson::Str(e, "sRank")});
  if (LoadColumn(r, "sAllianceGuildConfig", true, a, g->sGuildID))
    for (const LoadJson& e : a)
      if (e.is_object())
        g->m_AllianceGuildList.push_back({guildjson::Str(e, "sGuildID"),
                                          static_cast<std::int32_t>(guildjson::Int(e, "iStatus")),
                                          guildjson::Int(e, "bNeedConfirm") != 0});
  auto rules = std::make_unique<TGuildJoinConfig>();
  if (LoadColumn(r, "sGuildJoinConfig", false, a, g->sGuildID)) {
    rules->sJoinNotice = guildjson::Str(a, "sJoinNotice");
    rules->bAutoJoin = static_cast<std::uint8_t>(guildjson::Int(a, "bAutoJoin"));
    auto dtl = a.find("Dtl");
    // A rule object without a Dtl array is accepted and leaves the guild with no job rules.
    if (dtl != a.end() && dtl->is_array())
      for (const LoadJson& e : *dtl) {
        if (!e.is_object()) continue;
        TGuildJoinConfigDtl d;
        d.nJob = static_cast<std::uint8_t>(guildjson::Int(e, "nJob"));
        d.nReLevel = static_cast<std::uint8_t>(guildjson::Int(e, "nReLevel"));
        d.nLevel = static_cast<std::int32_t>(guildjson::Int(e, "nLevel"));
        // A required level of 0 is raised to 1, the same level the default rules use.
        if (d.nLevel == 0) d.nLevel = 1;
        rules->Dtl.push_back(d);
      }
  } else {
    // No stored rules: joining is automatic, with one rule for each of the jobs 0, 1 and 2.
    rules->bAutoJoin = 1;
    for (std::uint8_t job = 0; job < 3; ++job) rules->Dtl.push_back({job, 0, 1});
  }
  g->m_GuildJoinConfig = std::move(rules);
  const std::string storage = guildjson::Str(r, "sStorageItemAppendString");
  if (!storage.empty()) {
    TGuildStoragetObj obj;
    // The message object must be set up before it is read into; it is only a carrier, and what the
    // guild keeps is cloned from it.
    obj.Initiailize();
    const TMsgReadResult rr = obj.ReadString(storage, true);
    if (!rr.Ok()) throw std::runtime_error("guild " + g->sGuildID + ": storage text unreadable: " + rr.Error);
    std::lock_guard<std::recursive_mutex> sl(g->StorageLock());
    for (int i = 0; i < obj.StorageItems.Count(); ++i) {
      auto* item = dynamic_cast<TUserItem*>(obj.StorageItems.Items(i));
      // Entries that are no user items, or have no positive item index, are dropped and the rest
      // of the storage still loads.
      if (!item || item->GetwIndex() <= 0) continue;
      std::unique_ptr<TUserItem> copy;
      // obj goes away at the end of this block, so the guild takes a copy of its own and not the
      // item in the list.
      item->CloneTo(copy);
      if (copy) g->StorageItems().push_back(std::move(copy));
    }
  }
  // Has to come before the table look-up, so that a guild stored with level 0 gets the limits of
  // level 1.
  if (g->btGuildLevel == 0) g->btGuildLevel = 1;
  // The sheet wins over the stored limits, so an edited sheet takes effect at the next start.
  // Without a row for the level, the stored values stay.
  if (const TGuildLevelInfo* row = mgr.LevelRow(g->btGuildLevel)) {
    g->MaxExp = row->nExp;
    g->m_nMemberMax = row->nMemberMaxCount;
    g->m_StorageMaxCount = row->nStorageMaxCount;
    g->m_PracticeLevel = row->nPracticeLevel;
    g->m_nBuffId = row->nBuffIdList;
    g->m_nFocusMaxCount = row->nFocusMaxCount;
    g->m_nAllyMaxCount = row->nAllyMaxCount;
    g->m_nWarMaxCount = row->nWarMaxCount;
  }
  return g;
}

}  // namespace

void TGuildManager::LoadGuildLevelInfo() {
  const std::string path = LoadSheetPath(kGuildLevelSheet);
  // Rows gather in a local list and replace m_levels only at the end, so a bad cell that throws
  // leaves the table as it was.
  std::vector<TGuildLevelInfo> rows;
  {
    TLoadBook book(path);
    const TXlsSheet& s = book.Sheet();
    ScanTableRows(s, [&](int row) {
      TGuildLevelInfo r;
      r.nLevel = s.GetAsInteger(0, row);
      r.nExp = s.GetAsInt64(1, row);
      r.nMemberMaxCount = s.GetAsInteger(2, row);
      r.nStorageMaxCount = s.GetAsInteger(3, row);
      // The cell lists attributes as job#id#value, split by '|': "0#5#100|1#6#20" gives two
      // entries. Empty pieces are skipped, so a blank cell or a trailing '|' is no error.
      for (const std::string& entry : LoadSplit(s.GetAsString(4, row), '|')) {
        if (entry.empty()) continue;
        const std::vector<std::string> f = LoadSplit(entry, '#');
        // row counts from 0; 1 is added so that the message matches the row number a spreadsheet
        // shows.
        const std::string where = std::string(kGuildLevelSheet) + " row " + std::to_string(row + 1);
        if (f.size() != 3) throw std::invalid_argument("'" + entry + "' is not a valid attribute entry (" + where + ")");
        TAddAbilInfo a;
        // These fields are read strictly, unlike the buff id below: a typing error stops the start
        // instead of turning into a 0 bonus.
        a.btJob = static_cast<std::int32_t>(LoadStrictInt(f[0], where));
        a.btID = static_cast<std::int32_t>(LoadStrictInt(f[1], where));
        a.nValue = LoadStrictInt(f[2], where);
        r.attList.push_back(a);
      }
      // -1 stands for no usable buff id in the cell, the same value the struct starts with.
      r.nBuffIdList = LoadIntDef(s.GetAsString(5, row), -1);
      r.nPracticeLevel = s.GetAsInteger(6, row);
      r.nFocusMaxCount = s.GetAsInteger(7, row);
      r.nAllyMaxCount = s.GetAsInteger(8, row);
      r.nWarMaxCount = s.GetAsInteger(9, row);
      rows.push_back(std::move(r));
    });
  }
  m_levels = std::move(rows);
}

void TGuildManager::LoadGuildPractice() {
  const std::string path = LoadSheetPath(kGuildPracticeSheet);
  std::vector<TGuildPracticeInfo> rows;
  std::string digest;
  {
    TLoadBook book(path);
    // The digest of the file serves as the version clients see, so any edit to the sheet changes
    // it.
    digest = FileMd5Hex(path);
    const TXlsSheet& s = book.Sheet();
    ScanTableRows(s, [&](int row) {
      TGuildPracticeInfo p;
      // Reading starts at column 1; column 0 is not used.
      p.nAttId = s.GetAsInteger(1, row);
      p.arrProperty = LoadIntArray(s.GetAsString(2, row));
      p.arrConsume = LoadIntArray(s.GetAsString(3, row));
      p.nType = static_cast<std::uint8_t>(s.GetAsInteger(4, row));
      p.nJob = static_cast<std::uint8_t>(s.GetAsInteger(5, row));
      rows.push_back(std::move(p));
    });
  }
  // Must precede PracticeListToClient below, which renders m_practice.
  m_practice = std::move(rows);
  // Both client lists are filled under the monitor of the copies' list.
  auto copies = g_ClientConfigValue.Guard();
  // Stored first, because PracticeListToClient reads this value back as its "Ver" field.
  g_ClientConfig.SetValue(kGuildPracticeLabel, digest);
  g_ClientConfigValue.SetValue(kGuildPracticeLabel, PracticeListToClient());
}

void TGuildManager::LoadGuildInfo() {
  // In this mode nothing is loaded, neither sheets nor guilds.
  if (IsKuaFu()) return;
  // The tables come before the guilds, because each guild row looks up its limits in the level
  // table.
  LoadGuildLevelInfo();
  LoadGuildPractice();
  if (!m_links.LoadGuildRows) {
    NotPresent("game database workers", "the stored guilds (LoadGuildInfo)");
    return;
  }
  std::string text;
  if (!m_links.LoadGuildRows(text)) throw std::runtime_error("LoadGuildInfo: the guild rows could not be read");
  // Empty text counts as no guilds. Malformed text becomes a discarded value and fails the array
  // test below.
  const LoadJson rows = text.empty() ? LoadJson::array() : LoadJson::parse(text, nullptr, false);
  if (!rows.is_array()) throw std::runtime_error("LoadGuildInfo: the guild rows are no JSON array");
  for (const LoadJson& r : rows) {
    if (!r.is_object()) throw std::runtime_error("LoadGuildInfo: a guild row is no JSON object");
    std::unique_ptr<TGUild> g = LoadGuildFromRow(r, *this);
    TGUild* raw = g.get();
    m_list.push_back(std::move(g));
    IndexGuild(raw);
  }
  // A second pass, begun once all rows are listed: a script label run for one guild can then find
  // any other. Walking the snapshot keeps the loop valid if the list changes meanwhile.
  for (TGUild* gp : Guilds()) {
    TGUild& g = *gp;
    std::vector<TGuildMemRow> members;
    // An unset link skips the step, while a link that reports failure stops the load, so a guild
    // is not taken as having no members after a failed read.
    if (m_links.LoadGuildMember && !m_links.LoadGuildMember(g.sGuildID, members))
      throw std::runtime_error("LoadGuildMember: the members of guild " + g.sGuildID + " could not be read");
    for (const TGuildMemRow& m : members) g.LoadMemberRow(m);
    std::vector<TVarInfo> vars;
    if (m_links.LoadGuildVar && !m_links.LoadGuildVar(g.sGuildID, vars))
      throw std::runtime_error("LoadGuildVar: the variables of guild " + g.sGuildID + " could not be read");
    for (const TVarInfo& v : vars)
      if (!g.LoadVar(v)) throw std::runtime_error("guild " + g.sGuildID + ": variable " + v.sName + " Key重复");
    // Runs after members and variables are in place, so the label sees the guild complete.
    if (m_links.RunLoadGuildLabel) m_links.RunLoadGuildLabel(g);
  }
  // Reached only when every guild loaded without a throw; the early returns above skip the notice
  // too.
  if (IGuildStore* store = GuildStore()) store->PostLoadOk();
}

}  // namespace quarn
