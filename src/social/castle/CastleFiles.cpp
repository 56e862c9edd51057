// The castle's creation, its two files and its set-up on the maps.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "config/ConfigStore.h"
#include "foundation/Clock.h"
#include "foundation/FileUtil.h"
#include "foundation/IniDoc.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/globals/ProgramDir.h"
#include "foundation/globals/TimeHelpers.h"
#include "monsters/CastleMons.h"
#include "social/castle/UserCastle.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace {

// The settings file inside ConfigFolder(). It is shared by the full save, the owner save and the
// treasury save, each of which loads it first and then writes it back whole.
constexpr const char* kCastleIniName = "KorvathW.txt";
constexpr const char* kCastleAttackName = "AttackKorvathWall.txt";
constexpr const char* kSecSetup = "Setup";
constexpr const char* kSecDefense = "Defense";
// A palace door within this many cells of the configured point is the castle's.
constexpr std::int32_t kPalaceDoorReach = 3;
// Hit points a unit starts with when the file has no HP key for it. Doors, walls, archers and
// guards share this default.
constexpr std::int32_t kCastleDefaultUnitHP = 2000;

// Reads a whole number strictly: the entire text must be digits that fit 32 bits, otherwise the
// default is returned and nothing is logged. "2000" gives 2000, while "2000x" stops after 4 of 5
// characters and gives the default, as does "3000000000", which is above INT32_MAX.
std::int32_t CastleIniInt(const TIniDoc& ini, const char* sec, const std::string& key, std::int32_t def) {
  std::optional<std::string> v = ini.Get(sec, key);
  if (!v || v->empty()) return def;
  try {
    std::size_t used = 0;
    const long long n = std::stoll(*v, &used, 10);
    if (used != v->size() || n < INT32_MIN || n > INT32_MAX) return def;
    return static_cast<std::int32_t>(n);
  } catch (...) {
    // std::stoll throws on text with no number and on a value beyond long long. Both count as a
    // missing key, so a bad line cannot stop the load.
    return def;
  }
}

// Accepts true or false in either case, and 1 or 0. Other text, such as "yes", keeps the default
// instead of counting as false.
bool CastleIniBool(const TIniDoc& ini, const char* sec, const std::string& key, bool def) {
  std::optional<std::string> v = ini.Get(sec, key);
  if (!v || v->empty()) return def;
  if (SameTextAscii(*v, "true") || *v == "1") return true;
  if (SameTextAscii(*v, "false") || *v == "0") return false;
  return def;
}

// Overlays the file's keys on a unit that the caller has already filled with defaults, so each
// missing key keeps its preset value. Calling it on an unfilled unit would turn leftovers into
// defaults.
void CastleReadUnit(const TIniDoc& ini, const std::string& prefix, TObjUnit& u, bool boGate) {
  u.nX = CastleIniInt(ini, kSecDefense, prefix + "X", u.nX);
  u.nY = CastleIniInt(ini, kSecDefense, prefix + "Y", u.nY);
  u.sName = ini.ReadString(kSecDefense, prefix + "Name", u.sName);
  // Only gates have an Open key; a wall, archer or guard keeps the preset status.
  if (boGate) u.nStatus = CastleIniBool(ini, kSecDefense, prefix + "Open", u.nStatus);
  u.nHP = CastleIniInt(ini, kSecDefense, prefix + "HP", u.nHP);
  // Reading the file makes no creature. The pointer stays null until BuildUnits places or adopts
  // one.
  u.BaseObject = nullptr;
}

// Takes the hit points from the living creature, not from u.nHP, which holds what the last load
// read. A unit without a creature counts as 0.
std::int64_t CastleUnitHP(const TObjUnit& u) { return u.BaseObject ? u.BaseObject->Abil().GetHP() : 0; }

// Writes one unit so that CastleReadUnit can read it back. Position and name are left out when
// zero or empty, and the load then falls back to its preset. boHpAlways decides what a unit
// without a creature leaves behind: archers and guards write HP 0, doors and walls write no HP
// key.
void CastleWriteUnit(TIniDoc& ini, const std::string& prefix, const TObjUnit& u, bool boGate, bool boHpAlways) {
  if (u.nX != 0) ini.Set(kSecDefense, prefix + "X", std::to_string(u.nX));
  if (u.nY != 0) ini.Set(kSecDefense, prefix + "Y", std::to_string(u.nY));
  if (!u.sName.empty()) ini.Set(kSecDefense, prefix + "Name", u.sName);
  if (boGate && u.BaseObject) ini.Set(kSecDefense, prefix + "Open", u.nStatus ? "1" : "0");
  // With HP 0 on file an archer or guard stays absent after the next load, because BuildUnits
  // skips it. A door or wall without the key comes back with kCastleDefaultUnitHP.
  if (u.BaseObject || boHpAlways) ini.Set(kSecDefense, prefix + "HP", std::to_string(CastleUnitHP(u)));
}

// The key prefix of the n-th archer or guard ("Archer_3_").
std::string CastleUnitPrefix(const char* kind, int n) { return std::string(kind) + "_" + std::to_string(n) + "_"; }

}  // namespace

// Formats a time in the server's local zone. tm_year counts from 1900 and tm_mon from 0, so
// tm_year 125, tm_mon 0 and tm_mday 9 give "2025-01-09". The long form has 19 characters and fits
// the buffer with its end mark.
std::string CastleDateText(std::int64_t unixSec, bool boDateOnly) {
  const std::tm t = LocalTime(unixSec);
  char buf[32];
  if (boDateOnly)
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
  else
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
  return buf;
}

std::int64_t CastleReadDate(const std::string& sText) { return SafeStrToDate(sText); }

// Takes first values from the game configuration, if it is loaded. No file is read and no map is
// looked up here; that is left to Initialize, so a castle can be created before the maps exist.
TUserCastle::TUserCastle(TCastleHost host, std::string sRootDir) : m_host(std::move(host)), m_sRootDir(std::move(sRootDir)) {
  const TGameConfig* cfg = g_DataConfig.Get();
  if (cfg) {
    m_sHomeMap = cfg->sCastleHomeMap;
    m_nHomeX = cfg->nCastleHomeX;
    m_nHomeY = cfg->nCastleHomeY;
    m_sName = cfg->sCastleName;
    m_nWarRangeX = cfg->nCastleWarRangeX;
    m_nWarRangeY = cfg->nCastleWarRangeY;
    // A root folder given by the caller wins; the configured one is used only when none was
    // passed.
    if (m_sRootDir.empty()) m_sRootDir = ProgramPath(cfg->sCastleDir).string();
  }
  // The folder name starts as "0", and Initialize changes it to "1" when bCastle1 is set. The two
  // map names are the same fallbacks LoadConfig uses.
  m_sConfigDir = "0";
  m_sPalaceMap = "0150";
  m_sSecretMap = "D701";
}

TUserCastle::~TUserCastle() = default;

// Joins root and sub-folder on each call, so a change of m_sConfigDir moves the following reads
// and writes at once. Set m_sConfigDir before building a path.
std::string TUserCastle::ConfigFolder() const {
  return (std::filesystem::path(m_sRootDir) / m_sConfigDir).string();
}

// Fills the castle from its settings file, key by key, with a default for each missing one. It
// ends with data only: map names are kept as text except in m_EnvirList, and the units have no
// creatures yet. Initialize calls it after choosing the folder and before looking up the maps.
void TUserCastle::LoadConfig() {
  std::error_code ec;
  std::filesystem::create_directories(ConfigFolder(), ec);
  TIniDoc ini;
  std::string err;
  // A failed read is logged only when the reader gives a reason. Either way the load goes on, and
  // the defaults below make a usable castle.
  if (!ini.LoadFile((std::filesystem::path(ConfigFolder()) / kCastleIniName).string(), &err) && !err.empty())
    OutErrorLogF("castle: %s cannot be read: %s", kCastleIniName, err.c_str());
  const TGameConfig* cfg = g_DataConfig.Get();
  const std::int64_t now = GetUnixTime();
  // Dates that are missing from the file start at today, without a time of day.
  const std::string today = CastleDateText(now, true);
  m_sName = ini.ReadString(kSecSetup, "CastleName", cfg ? cfg->sCastleName : m_sName);
  m_sOwnGuild = ini.ReadString(kSecSetup, "OwnGuild", "");
  m_ChangeDate = CastleReadDate(ini.ReadString(kSecSetup, "ChangeDate", today));
  m_IncomeToday = CastleReadDate(ini.ReadString(kSecSetup, "IncomeToday", today));
  m_WarDate = CastleReadDate(ini.ReadString(kSecSetup, "WarDate", today));
  m_nTotalGold = CastleIniInt(ini, kSecSetup, "TotalGold", 0);
  m_nTodayIncome = CastleIniInt(ini, kSecSetup, "TodayIncome", 0);

  m_EnvirList.clear();
  std::stringstream maps(ini.ReadString(kSecDefense, "CastleMapList", ""));
  // Empty pieces are skipped, so the closing comma that SaveConfigFile writes does no harm:
  // "3,0150," gives the two names 3 and 0150.
  for (std::string name; std::getline(maps, name, ',');)
    if (!name.empty()) m_EnvirList.emplace_back(name, nullptr);
  // Names are resolved in a second pass. A map that is not found keeps its entry with a null
  // pointer, so the name is still written back by the next save, and users of the list must expect
  // null.
  for (auto& [name, envir] : m_EnvirList) envir = m_host.FindMap ? m_host.FindMap(name) : nullptr;

  m_sMapName = ini.ReadString(kSecDefense, "CastleMap", "3");
  m_sHomeMap = ini.ReadString(kSecDefense, "CastleHomeMap", cfg ? cfg->sCastleHomeMap : m_sHomeMap);
  m_nHomeX = CastleIniInt(ini, kSecDefense, "CastleHomeX", cfg ? cfg->nCastleHomeX : m_nHomeX);
  m_nHomeY = CastleIniInt(ini, kSecDefense, "CastleHomeY", cfg ? cfg->nCastleHomeY : m_nHomeY);
  m_nWarRangeX = CastleIniInt(ini, kSecDefense, "CastleWarRangeX", cfg ? cfg->nCastleWarRangeX : m_nWarRangeX);
  m_nWarRangeY = CastleIniInt(ini, kSecDefense, "CastleWarRangeY", cfg ? cfg->nCastleWarRangeY : m_nWarRangeY);
  m_sPalaceMap = ini.ReadString(kSecDefense, "CastlePlaceMap", "0150");
  m_sSecretMap = ini.ReadString(kSecDefense, "CastleSecretMap", "D701");
  m_nPalaceDoorX = CastleIniInt(ini, kSecDefense, "CastlePalaceDoorX", 631);
  m_nPalaceDoorY = CastleIniInt(ini, kSecDefense, "CastlePalaceDoorY", 274);

  // Built-in posts in the order x, y, name, open, hit points, creature. They are set anew before
  // each read, so values from an earlier load never serve as defaults. The gates are preset as
  // open, and BuildUnits opens them unless the file says otherwise.
  m_MainDoor = {234, 191, "MainDoor", true, kCastleDefaultUnitHP, nullptr};
  m_LMainDoor = {169, 191, "LMainDoor", true, kCastleDefaultUnitHP, nullptr};
  m_RMainDoor = {234, 126, "RMainDoor", true, kCastleDefaultUnitHP, nullptr};
  m_LeftWall = {624, 278, "LeftWall", false, kCastleDefaultUnitHP, nullptr};
  m_CenterWall = {627, 278, "CenterWall", false, kCastleDefaultUnitHP, nullptr};
  m_RightWall = {634, 271, "RightWall", false, kCastleDefaultUnitHP, nullptr};
  CastleReadUnit(ini, "MainDoor", m_MainDoor, true);
  CastleReadUnit(ini, "LMainDoor", m_LMainDoor, true);
  CastleReadUnit(ini, "RMainDoor", m_RMainDoor, true);
  CastleReadUnit(ini, "LeftWall", m_LeftWall, false);
  CastleReadUnit(ini, "CenterWall", m_CenterWall, false);
  CastleReadUnit(ini, "RightWall", m_RightWall, false);
  // The keys count from 1 and the array from 0, so "Archer_1_X" belongs to m_Archer[0].
  // SaveConfigFile uses the same shift, and both must change together.
  for (int n = 1; n <= kCastleArcherCount; ++n) {
    TObjUnit& u = m_Archer[n - 1];
    u = {0, 0, "Archer", false, kCastleDefaultUnitHP, nullptr};
    CastleReadUnit(ini, CastleUnitPrefix("Archer", n), u, false);
  }
  for (int n = 1; n <= kCastleGuardCount; ++n) {
    TObjUnit& u = m_Guard[n - 1];
    u = {0, 0, "Guard", false, kCastleDefaultUnitHP, nullptr};
    CastleReadUnit(ini, CastleUnitPrefix("Guard", n), u, false);
  }
  // The guild is looked up by name, so the guilds have to be loaded before this runs. If none is
  // found the castle has no master guild, but m_sOwnGuild keeps the name.
  m_MasterGuild = m_sOwnGuild.empty() ? nullptr : FindGuild(m_sOwnGuild);
}

// Rebuilds the list of declared attackers from lines made of a guild name, blanks and a quoted
// date. For a line holding Wolves, seven blanks and "2025-03-01", the name ends at position 6, the
// quotes stand at 13 and 24, and the 10 characters between them are the date.
void TUserCastle::LoadAttackKorvathWall() {
  std::error_code ec;
  std::filesystem::create_directories(ConfigFolder(), ec);
  const std::string path = (std::filesystem::path(ConfigFolder()) / kCastleAttackName).string();
  std::string bytes;
  if (!std::filesystem::exists(path, ec)) return;
  // Held for the clearing and the refill together, so other holders of the lock never see a
  // half-filled list. GuildDeleted edits the same list under it.
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  m_AttackWarList.clear();
  if (!ReadFileBytes(path, bytes)) return;
  std::stringstream in(DecodeFileText(bytes));
  for (std::string line; std::getline(in, line);) {
    // The file is written with CR LF, and getline removes only the LF. Without this a line that
    // holds just a name would keep the CR in it and match no guild.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t cut = line.find_first_of(" \t");
    const std::string name = line.substr(0, cut);
    // Skips empty lines and lines that begin with a blank, where the cut falls at position 0.
    if (name.empty()) continue;
    std::string date;
    if (cut != std::string::npos) {
      const std::size_t q1 = line.find('"', cut);
      // The test for npos matters: q1 + 1 would wrap round to 0 and the search would begin at the
      // start of the line.
      const std::size_t q2 = q1 == std::string::npos ? q1 : line.find('"', q1 + 1);
      if (q2 != std::string::npos) date = line.substr(q1 + 1, q2 - q1 - 1);
    }
    ICreatureGuild* guild = FindGuild(name);
    if (!guild) continue;  // the guild is gone: the line is dropped
    auto a = std::make_unique<TAttackerInfo>();
    a->AttackDate = CastleReadDate(date);
    // The name is stored beside the pointer because the save writes the name, and GuildDeleted
    // finds the entry by it.
    a->sGuildName = name;
    a->Guild = guild;
    m_AttackWarList.push_back(std::move(a));
  }
}

// Writes the whole list afresh, one line per attacker, in the form the loader splits. An empty
// list gives an empty file, which clears old declarations. The lock is recursive, so GuildDeleted
// can call this while holding it.
void TUserCastle::SaveAttackKorvathWall() {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  std::error_code ec;
  std::filesystem::create_directories(ConfigFolder(), ec);
  const std::string path = (std::filesystem::path(ConfigFolder()) / kCastleAttackName).string();
  std::string text;
  for (const auto& a : m_AttackWarList)
    text += a->sGuildName + "       \"" + CastleDateText(a->AttackDate, true) + "\"\r\n";
  // The text is encoded as GBK. The write replaces the file as a whole, so a failure is logged and
  // does not leave a half-written list.
  if (!WriteFileAtomic(path, EncodeFileText(text, TTextEncoding::Gbk))) OutErrorLog("保存攻城信息失败: " + path);
}

// Writes the complete state of the castle, including the hit points of the living units. Because
// units without a creature are written as such, it suits only moments when the units stand on the
// map; SaveTreasury and SaveMasterFile change single keys and leave the unit keys alone.
void TUserCastle::SaveConfigFile() {
  const TGameConfig* cfg = g_DataConfig.Get();
  // The folder follows the current configuration flag, and it must be settled before
  // ConfigFolder() is used below.
  m_sConfigDir = cfg && cfg->bCastle1 ? "1" : "0";
  std::error_code ec;
  std::filesystem::create_directories(ConfigFolder(), ec);
  const std::string path = (std::filesystem::path(ConfigFolder()) / kCastleIniName).string();
  TIniDoc ini;
  // Loading first keeps sections that are not the castle's. The castle's own two are then erased,
  // because zero and empty values are not written below and their old keys would otherwise
  // survive.
  ini.LoadFile(path);
  ini.EraseSection(kSecSetup);
  ini.EraseSection(kSecDefense);
  if (!m_sName.empty()) ini.Set(kSecSetup, "CastleName", m_sName);
  // Written even when empty, so the file says plainly that the castle has no owner.
  ini.Set(kSecSetup, "OwnGuild", m_sOwnGuild);
  ini.Set(kSecSetup, "ChangeDate", CastleDateText(m_ChangeDate));
  ini.Set(kSecSetup, "IncomeToday", CastleDateText(m_IncomeToday));
  ini.Set(kSecSetup, "WarDate", CastleDateText(m_WarDate));
  if (m_nTotalGold != 0) ini.Set(kSecSetup, "TotalGold", std::to_string(m_nTotalGold));
  if (m_nTodayIncome != 0) ini.Set(kSecSetup, "TodayIncome", std::to_string(m_nTodayIncome));
  if (!m_EnvirList.empty()) {
    std::string list;
    for (const auto& e : m_EnvirList) list += e.first + ",";
    ini.Set(kSecDefense, "CastleMapList", list);
  }
  // These two helpers leave out empty and zero values. Such a key is then missing, and the next
  // load takes its default.
  auto setText = [&](const char* key, const std::string& v) {
    if (!v.empty()) ini.Set(kSecDefense, key, v);
  };
  auto setInt = [&](const char* key, std::int32_t v) {
    if (v != 0) ini.Set(kSecDefense, key, std::to_string(v));
  };
  setText("CastleMap", m_sMapName);
  setText("CastleHomeMap", m_sHomeMap);
  setInt("CastleHomeX", m_nHomeX);
  setInt("CastleHomeY", m_nHomeY);
  setInt("CastleWarRangeX", m_nWarRangeX);
  setInt("CastleWarRangeY", m_nWarRangeY);
  setText("CastlePlaceMap", m_sPalaceMap);
  setText("CastleSecretMap", m_sSecretMap);
  setInt("CastlePalaceDoorX", m_nPalaceDoorX);
  setInt("CastlePalaceDoorY", m_nPalaceDoorY);
  CastleWriteUnit(ini, "MainDoor", m_MainDoor, true, false);
  CastleWriteUnit(ini, "LMainDoor", m_LMainDoor, true, false);
  CastleWriteUnit(ini, "RMainDoor", m_RMainDoor, true, false);
  CastleWriteUnit(ini, "LeftWall", m_LeftWall, false, false);
  CastleWriteUnit(ini, "CenterWall", m_CenterWall, false, false);
  CastleWriteUnit(ini, "RightWall", m_RightWall, false, false);
  for (int n = 1; n <= kCastleArcherCount; ++n)
    CastleWriteUnit(ini, CastleUnitPrefix("Archer", n), m_Archer[n - 1], false, true);
  for (int n = 1; n <= kCastleGuardCount; ++n)
    CastleWriteUnit(ini, CastleUnitPrefix("Guard", n), m_Guard[n - 1], false, true);
  std::string err;
  if (!ini.SaveFile(path, 0644, &err)) OutErrorLogF("castle: %s not written: %s", path.c_str(), err.c_str());
  // The file now carries the treasury as well, so the marks of the separate treasury save are
  // reset just as SaveTreasury does.
  m_boTreasuryDirty = false;
  m_nTreasurySaveTick = GetTickCount64();
}

// Changes only the owner and the date of change in the file. Gold, units and map settings keep the
// values they have on disk.
void TUserCastle::SaveMasterFile() {
  // Written to the folder the load reads, so that a change of owner (or
  // its removal) holds across a restart.
  std::error_code ec;
  std::filesystem::create_directories(ConfigFolder(), ec);
  const std::string path = (std::filesystem::path(ConfigFolder()) / kCastleIniName).string();
  TIniDoc ini;
  ini.LoadFile(path);
  ini.Set(kSecSetup, "OwnGuild", m_sOwnGuild);
  ini.Set(kSecSetup, "ChangeDate", CastleDateText(m_ChangeDate));
  std::string err;
  if (!ini.SaveFile(path, 0644, &err)) OutErrorLogF("castle: %s not written: %s", path.c_str(), err.c_str());
}

void TUserCastle::Save() {
  SaveConfigFile();
  SaveAttackKorvathWall();
}

// Prepares the castle in a fixed order: folder, settings, attackers, then the maps, whose names
// come from the settings. It makes no creatures but only marks them as pending, which leaves room
// for AdoptUnits to hand over living units before BuildUnits runs. Missing palace and secret maps
// are logged and leave null pointers.
void TUserCastle::Initialize() {
  const TGameConfig* cfg = g_DataConfig.Get();
  if (cfg && cfg->bCastle1) m_sConfigDir = "1";
  LoadConfig();
  LoadAttackKorvathWall();
  auto find = [this](const std::string& name) { return m_host.FindMap ? m_host.FindMap(name) : nullptr; };
  m_MapPalace = find(m_sPalaceMap);
  if (!m_MapPalace)
    OutErrorLogF("%s No map found. ( No inner wall map of wall conquest war )", m_sPalaceMap.c_str());
  m_MapSecret = find(m_sSecretMap);
  if (!m_MapSecret) OutErrorLogF("%s - secret map not found !!", m_sSecretMap.c_str());
  m_MapCastle = find(m_sMapName);
  // The release store comes after the three map pointers are set, so a thread that reads true with
  // acquire order also sees those pointers. It is set even when a map was not found.
  m_boPlacesReady.store(true, std::memory_order_release);
  // Without the castle map there is neither a palace door to find nor a place for units, so the
  // units are not marked as pending.
  if (!m_MapCastle) return;
  for (TDoorInfo* d : m_MapCastle->m_DoorList) {
    if (!d) continue;
    // The distance is tested on each axis separately. With the default point (631, 274), a door at
    // (628, 277) is taken and one at (635, 274) is not. If several doors lie in reach, the last in
    // the list sets m_DoorStatus.
    if (std::abs(d->nX - m_nPalaceDoorX) <= kPalaceDoorReach && std::abs(d->nY - m_nPalaceDoorY) <= kPalaceDoorReach)
      m_DoorStatus = d->Status;
  }
  m_boUnitsPending = true;
}

// Lists the old castle's creatures for BuildUnits, which matches them by position alone: three
// doors, three walls, archers, guards. Null entries are kept as well, since leaving one out would
// shift all later units to the wrong slot. Call it before BuildUnits.
void TUserCastle::AdoptUnits(const TUserCastle& old) {
  m_adopted.clear();
  for (const TObjUnit* u : {&old.m_MainDoor, &old.m_LMainDoor, &old.m_RMainDoor, &old.m_LeftWall, &old.m_CenterWall,
                            &old.m_RightWall})
    m_adopted.push_back(u->BaseObject);
  for (const TObjUnit& u : old.m_Archer) m_adopted.push_back(u.BaseObject);
  for (const TObjUnit& u : old.m_Guard) m_adopted.push_back(u.BaseObject);
}

// Gives each unit its creature, once for each Initialize: the pending mark is cleared first, so
// later calls return at once. Units handed over by AdoptUnits are reused, and the rest are placed
// through the host's Regen.
void TUserCastle::BuildUnits() {
  if (!m_boUnitsPending || !m_MapCastle) return;
  m_boUnitsPending = false;
  std::size_t slot = 0;
  // A live unit of the replaced castle stays; otherwise a new one is made.
  auto regen = [this, &slot](TObjUnit& u) -> TBaseObject* {
    // The slot moves on for each unit, adopted or not, to stay in step with the order of
    // AdoptUnits. Past the end of the list, as on a first start, there is nothing to adopt.
    TBaseObject* kept = slot < m_adopted.size() ? m_adopted[slot] : nullptr;
    ++slot;
    // Adopted only while it is not a ghost and stands on this castle's map.
    if (kept && !kept->MsgIsGhost() && kept->m_PEnvir == m_MapCastle) {
      u.BaseObject = kept;
      kept->m_Castle = this;
      // Null here means "nothing left to set up", so a kept unit retains its present hit points
      // and door state. The callers tell this from a failed creation by u.BaseObject, which is set
      // for a kept unit and null after a failure.
      return nullptr;
    }
    u.BaseObject = m_host.Regen ? m_host.Regen(m_MapCastle, u.nX, u.nY, u.sName) : nullptr;
    return u.BaseObject;
  };
  struct GateRow {
    TObjUnit* u;
    const char* name;
  };
  for (GateRow r : {GateRow{&m_MainDoor, "MainDoor"}, GateRow{&m_LMainDoor, "LMainDoor"},
                    GateRow{&m_RMainDoor, "RMainDoor"}}) {
    TBaseObject* o = regen(*r.u);
    if (!o) {
      if (!r.u->BaseObject) OutErrorLogF("[Error] UserCastle.Initialize %s.UnitObj = nil", r.name);
      continue;
    }
    // A new creature comes with its own hit points; the value from the file replaces them, so
    // damage lasts across a restart.
    o->Abil().SetHp(r.u->nHP);
    o->m_Castle = this;
    if (r.u->nStatus)
      if (auto* door = dynamic_cast<TCastleDoor*>(o)) door->Open();
  }
  for (GateRow r : {GateRow{&m_LeftWall, "LeftWall"}, GateRow{&m_CenterWall, "CenterWall"},
                    GateRow{&m_RightWall, "RightWall"}}) {
    TBaseObject* o = regen(*r.u);
    if (!o) {
      if (!r.u->BaseObject) OutDebugLogF("[Error] UserCastle.Initialize %s.UnitObj = nil", r.name);
      continue;
    }
    o->Abil().SetHp(r.u->nHP);
    o->m_Castle = this;
  }
  for (TObjUnit& u : m_Archer) {
    // An archer without hit points on file is not placed. Its slot is still counted, otherwise the
    // next archer would adopt this one's creature.
    if (u.nHP <= 0) {
      ++slot;
      continue;
    }
    TBaseObject* o = regen(u);
    if (!o) {
      if (!u.BaseObject) OutErrorLog("[Error] UserCastle.Initialize Archer -> UnitObj = nil");
      continue;
    }
    o->Abil().SetHp(u.nHP);
    o->m_Castle = this;
    o->m_nHomeX = u.nX;  // its guard post
    o->m_nHomeY = u.nY;
    if (auto* a = dynamic_cast<TGuardUnit*>(o)) a->m_nDirection = 3;
  }
  for (TObjUnit& u : m_Guard) {
    // Same rule as for the archers: no creature, but the slot is used up.
    if (u.nHP <= 0) {
      ++slot;
      continue;
    }
    TBaseObject* o = regen(u);
    if (!o) {
      if (!u.BaseObject) OutDebugLog("[Error] UserCastle.Initialize Guard -> UnitObj = nil");
      continue;
    }
    o->Abil().SetHp(u.nHP);
  }
  // The borrowed pointers are dropped once matched, since these creatures can be freed later.
  m_adopted.clear();
}

// Updates only the treasury keys in the file, so it can run when the units are already gone
// without recording them as dead.
void TUserCastle::SaveTreasury() {
  std::error_code ec;
  std::filesystem::create_directories(ConfigFolder(), ec);
  const std::string path = (std::filesystem::path(ConfigFolder()) / kCastleIniName).string();
  TIniDoc ini;
  ini.LoadFile(path);
  ini.Set(kSecSetup, "IncomeToday", CastleDateText(m_IncomeToday));
  // The section is not erased here, so a zero amount must remove its key; otherwise the old sum
  // would come back with the next load.
  if (m_nTotalGold != 0) ini.Set(kSecSetup, "TotalGold", std::to_string(m_nTotalGold));
  else ini.DeleteKey(kSecSetup, "TotalGold");
  if (m_nTodayIncome != 0) ini.Set(kSecSetup, "TodayIncome", std::to_string(m_nTodayIncome));
  else ini.DeleteKey(kSecSetup, "TodayIncome");
  std::string err;
  if (!ini.SaveFile(path, 0644, &err)) OutErrorLogF("castle: %s not written: %s", path.c_str(), err.c_str());
  m_boTreasuryDirty = false;
  m_nTreasurySaveTick = GetTickCount64();
}

// Clears the castle's references to a deleted guild. The name, compared without regard to ASCII
// case, leads to the guild object through the master guild, the declared attackers or the guilds
// at war, and the removal then goes by pointer.
void TUserCastle::GuildDeleted(const std::string& sGuildName) {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  ICreatureGuild* gone = nullptr;
  if (m_MasterGuild && SameTextAscii(m_MasterGuild->GuildName(), sGuildName)) {
    gone = m_MasterGuild;
    m_MasterGuild = nullptr;
  }
  for (const auto& a : m_AttackWarList)
    if (SameTextAscii(a->sGuildName, sGuildName)) gone = a->Guild;
  for (ICreatureGuild* w : m_AttackGuildList)
    if (w && SameTextAscii(w->GuildName(), sGuildName)) gone = w;
  if (!gone) return;
  // The guild object is freed a while after its deletion: nothing of the
  // castle may keep pointing at it.
  const std::size_t before = m_AttackWarList.size();
  std::erase_if(m_AttackWarList, [gone](const auto& a) { return a->Guild == gone; });
  std::erase(m_AttackGuildList, gone);
  // A change of owner waiting for this guild is called off, because the new master would no longer
  // exist.
  if (m_NewMasterGuild == gone) {
    m_NewMasterGuild = nullptr;
    m_boMasterGuildChange = false;
  }
  // The file is rewritten only when a declaration was removed. The save takes m_Lock again, which
  // works because the lock is recursive.
  if (m_AttackWarList.size() != before) SaveAttackKorvathWall();
}

}  // namespace quarn
