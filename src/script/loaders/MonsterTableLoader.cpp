// The monster sheet "cfg_monster.xls" into monster definitions, each with
// its drop list (MonItems/<name>.txt) and icon slots (MonIcons/<name>.txt),
// and the sheet's client copy.
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/drops/MonDropTables.h"
#include "engine/user/EngineRegistries.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/files/TextLines.h"
#include "foundation/records/MonInfo.h"
#include "foundation/wire/HUtil32.h"
#include "items/client/JsonText.h"
#include "items/sheet/KRExcel.h"
#include "script/loaders/FrmDB.h"
#include "script/loaders/LoaderPaths.h"
#include "script/loaders/MonLoaderCells.h"
#include "script/loaders/SheetCells.h"
#include "world/maps/DataPath.h"

namespace quarn {

namespace monsterdb {

using moncells::Int32Or;
using moncells::Int64Or;
using moncells::SplitOnce;
using moncells::TrimText;

// A limit in bytes; the name is cut to it before the check for repeated names.
constexpr std::size_t kMonNameBytes = 255;
// Walk and attack intervals below this are raised to it.
constexpr std::uint16_t kMinMonInterval = 200;

// The Attribute cell: "job#id#value|..." applied left to right.
void ApplyAttributes(TMonInfo& m, const std::string& cell) {
  // Some ids assign and others add, so the order of items matters for the assigning ones: in
  // "0#1#100|0#1#300" the second HP replaces the first, while two items with id 3 add up in wDC1.
  std::string rest = cell, item;
  while (!rest.empty()) {
    rest = SplitOnce(rest, '|', item);
    if (TrimText(item).empty()) continue;
    std::string job, id, value;
    std::string r = SplitOnce(item, '#', job);
    value = SplitOnce(r, '#', id);
    const std::int32_t nId = Int32Or(id, 0);
    // Id 0 carries a range for both MC and SC: "0#0#5-9" adds 5 to the two lower values and 9 to
    // the two upper ones. Without '-' the upper part counts as 0. An item with a missing or
    // unreadable id lands here as well.
    if (nId == 0) {
      std::string lo;
      const std::string hi = SplitOnce(value, '-', lo);
      const std::int64_t a = Int64Or(lo, 0), b = Int64Or(hi, 0);
      m.wMC1 += a;
      m.wSC1 += a;
      m.wMC2 += b;
      m.wSC2 += b;
      continue;
    }
    const std::int64_t v = Int64Or(value, 0);
    // HP, MP and the DC, MC, SC, AC and MAC values take the full 64 bits; the rates and points
    // further down take this 32-bit form.
    const auto i32 = static_cast<std::int32_t>(v);
    switch (nId) {
      case 1: m.nHP = v; break;
      case 2: m.nMP = v; break;
      case 3: m.wDC1 += v; break;
      case 4: m.wDC2 += v; break;
      case 5: m.wMC1 += v; break;
      case 6: m.wMC2 += v; break;
      case 7: m.wSC1 += v; break;
      case 8: m.wSC2 += v; break;
      case 9: m.wAC1 = v; break;
      case 10: m.wAC2 = v; break;
      case 11: m.wMAC1 = v; break;
      case 12: m.wMAC2 = v; break;
      // This value and the next are held in 16 bits, so 65537 would be stored as 1.
      case 13: m.wHitPoint = static_cast<std::uint16_t>(v); break;
      case 14: m.wSpeed = static_cast<std::uint16_t>(v); break;
      case 15: m.wAntiMagic = i32; break;
      case 16: m.wAntiPoison = i32; break;
      case 17: m.wPoisonRecover = i32; break;
      case 21: m.wBjPowerRate = i32; break;
      case 22: m.wBjPowerPoint = i32; break;
      case 23: m.wBjDecRate = i32; break;
      case 24: m.wBjDecPoint = i32; break;
      case 25: m.wAttAddRate = i32; break;
      case 26: m.wDecHitRate = i32; break;
      case 27: m.wDecMagRate = i32; break;
      case 28: m.wIgnoreDef = i32; break;
      case 29: m.wReboundHurt = i32; break;
      case 34: m.wSuckHpRate = i32; break;
      case 63: m.wGeDangRate = i32; break;
      case 64: m.wGeDangPower = i32; break;
      case 68: m.wPlayerDmg = i32; break;
      case 71: m.wPerSecRecoveryHP = i32; break;
      case 74: m.wMonDamage = i32; break;
      case 75: m.wMonDamagePercent = i32; break;
      case 79: m.wDeathHitPercent = i32; break;
      case 80: m.wDeathHitValue = i32; break;
      case 81: m.wMobSuckHpRate = i32; break;
      case 82: m.wDecMonDamage = i32; break;
      case 84: m.wSuckHpDecRate = i32; break;
      case 85: m.wIgnoreDefDec = i32; break;
      case 90: m.wDeathHitDecPercent = i32; break;
      // Ids without a case of their own are kept as extra attributes, with job 3 whatever the cell
      // names. The caller must have created AddAttList beforehand.
      default: {
        TAddAbilInfo a;
        a.btID = nId;
        a.btJob = 3;
        a.nValue = v;
        m.AddAttList->Items.push_back(std::move(a));
      }
    }
  }
}

// Accepts "color", "color#level" and "color#level#levelcolor"; an empty cell gives color 255 and
// level 0. HighLevelColor is written just for the forms with '#'.
void ApplyColor(TMonInfo& m, const std::string& cell) {
  const std::string_view c = TrimText(cell);
  if (c.empty()) {
    m.nColor = 255;
    m.HighLevel = 0;
    return;
  }
  if (c.find('#') == std::string_view::npos) {
    m.nColor = Int32Or(c, 255);
    m.HighLevel = 0;
    return;
  }
  std::string color, level, high;
  std::string rest = SplitOnce(c, '#', color);
  m.nColor = Int32Or(color, 255);
  // "249#2" leaves "2" here, which is the level, and the level color falls back to 255.
  // "249#2#251" splits once more into level 2 and level color 251.
  if (rest.find('#') == std::string::npos) {
    level = rest;
  } else {
    high = SplitOnce(rest, '#', level);
  }
  m.HighLevel = Int32Or(level, 0);
  m.HighLevelColor = Int32Or(high, 255);
}

void ApplyRehealth(TMonInfo& m, const std::string& cell) {
  // The exact text "-1" sets both fields to -1. The split below would give -1 and 0 instead, since
  // the missing second part counts as 0.
  if (cell == "-1") {
    m.nRehealthCd = -1;
    m.nRehealthHP = -1;
    return;
  }
  std::string cd;
  // "30#500" gives nRehealthCd 30 and nRehealthHP 500.
  const std::string hp = SplitOnce(cell, '#', cd);
  m.nRehealthCd = Int32Or(cd, 0);
  m.nRehealthHP = Int32Or(hp, 0);
}

void ApplyDrillOut(TMonInfo& m, const std::string& cell) {
  // An empty cell leaves the definition's defaults in place.
  if (cell.empty()) return;
  std::string a, b;
  std::string rest = SplitOnce(cell, '#', a);
  rest = SplitOnce(rest, '#', b);
  m.nDrillOut = Int32Or(a, 0);
  m.nDrillOutEffID = Int32Or(b, 0);
  // The longer form needs a '#' in what follows the second part: "1#20#3#500#2" leaves "3#500#2",
  // giving direction 3, delay 500 and type 2. With "1#20" nothing is left, so delay and type
  // become 0 and nDrillOutDir is not written.
  if (rest.find('#') != std::string::npos) {
    std::string dir, delay;
    rest = SplitOnce(rest, '#', dir);
    rest = SplitOnce(rest, '#', delay);
    m.nDrillOutDir = Int32Or(dir, 0);
    m.nDrillOutDelay = Int32Or(delay, 0);
    m.nDrillOuttype = Int32Or(rest, 0);
  } else {
    m.nDrillOutDelay = 0;
    m.nDrillOuttype = 0;
  }
}

void ApplyDeathEffect(TMonInfo& m, const std::string& cell) {
  if (cell.empty()) return;
  std::string id, time;
  // "12#800#1" gives effect 12, time 800 and number 1; parts left out count as 0.
  std::string rest = SplitOnce(cell, '#', id);
  rest = SplitOnce(rest, '#', time);
  m.nDieEffID = Int32Or(id, 0);
  m.nDieEffTime = Int32Or(time, 0);
  m.nDieEffNum = Int32Or(rest, 0);
}

// "MonIcons/<name>.txt" over the definition's slots.
void LoadMonIcons(TMonInfo& m) {
  // Slots the file does not name keep their content, and with two lines for one slot the later one
  // wins. Slot 0 was already set from the sheet, so a line for it overrides the sheet.
  for (const TIconFileLine& l : ReadIconFile("MonIcons/" + m.sName + ".txt", "LoadMonsterDB")) {
    TMonIconEntry& b = m.Icons[static_cast<std::size_t>(l.nSlot)];
    b.iEffType = l.iEffType;
    b.iX = l.iX;
    b.iY = l.iY;
    b.sEffSrc = l.sEffSrc;
    b.iDrop = l.iDrop;
  }
}

// Integer columns of the client copy with their keys (0..45, 47).
struct TCopyKey {
  // Zero-based column of the sheet, the same numbering LoadMonsterDB uses.
  int col;
  const char* key;
  char kind;  // 'i' integer getter, 'l' 64-bit getter, 's' text
};
// The order here is the order in which the keys are written. Columns 48 to 52, which the loader
// reads for the server, are not listed and so do not reach the client copy.
constexpr TCopyKey kCopyKeys[] = {
    {0, "IDX", 'i'},        {1, "Name", 's'},        {2, "Race", 'i'},        {3, "RaceImg", 'i'},
    {4, "Appr", 'i'},       {5, "Lvl", 'i'},         {6, "Undead", 'i'},      {7, "CoolEye", 'i'},
    {8, "Exp", 'i'},        {9, "Attribute", 's'},   {10, "SPEED", 'i'},      {11, "HIT", 'i'},
    {12, "WALK_SPD", 'i'},  {13, "WALKSTEP", 'i'},   {14, "WALKWAIT", 'i'},   {15, "ATTACK_SPD", 'i'},
    {16, "Desc", 'i'},      {17, "Color", 'i'},      {18, "RehealthCd", 'i'}, {19, "Type", 'i'},
    {20, "ViewRange", 'i'}, {21, "DropType", 'i'},   {22, "Through", 'i'},    {23, "boIsBoss", 'i'},
    {24, "GuardRange", 'i'}, {25, "FireMAC", 'i'},   {26, "IceMAC", 'i'},     {27, "LightMAC", 'i'},
    {28, "WindMAC", 'i'},   {29, "HolyMAC", 'i'},    {30, "DarkMAC", 'i'},    {31, "PhantomMAC", 'i'},
    {32, "McType", 'i'},    {33, "HeadEffect", 's'}, {34, "HP", 'l'},         {35, "MP", 'l'},
    {36, "WZ2", 'l'},       {37, "WZ3", 'l'},        {38, "AC", 'l'},         {39, "DC", 'l'},
    {40, "DCMAX", 'l'},     {41, "MC", 'l'},         {42, "MCMAX", 'l'},      {43, "Behaviortype", 'i'},
    {44, "ai", 's'},        {45, "HitType", 'i'},    {47, "DropSet", 'i'},
};

// Builds one JSON object from the raw cells, not from the finished definition: attribute additions
// and the raised intervals do not show in it.
std::string RowCopy(const TXlsSheet& s, int r) {
  TJsonObjText o(true);
  for (const TCopyKey& k : kCopyKeys) {
    if (k.kind == 's')
      o.Str(k.key, s.GetAsString(k.col, r));
    else if (k.kind == 'l')
      o.Int(k.key, s.GetAsInt64(k.col, r));
    else
      o.Int(k.key, s.GetAsInteger(k.col, r));
  }
  return o.Take();
}

}  // namespace monsterdb

// Turns each row into a definition and a piece of the client copy in the same pass, so both hold
// the same monsters. Returns the number of definitions added, not the scan's row result; a sheet
// that does not open throws.
int TFrmDB::LoadMonsterDB(TMonsterTable& list) {
  using namespace monsterdb;
  std::lock_guard<std::recursive_mutex> g(m_loadMu);
  TSheetTable t;
  if (!OpenDataTable("cfg_monster.xls", t, true)) {
    // Fills in the path for the message, as the failed open cannot be relied on for it.
    DataFilePath("cfg_monster.xls", t.sPath);
    throw std::runtime_error("---> 文件：" + t.sPath + " 不存在！");
  }
  const TXlsSheet& s = t.Sheet();
  std::string value = "[";
  bool first = true;
  int added = 0;
  ScanTableRows(s, [&](int r) {
    const std::string sName(CutGbk(s.GetAsString(1, r), kMonNameBytes));
    // Compares the cut name, so two names equal in their first 255 bytes count as repeated. The
    // first row stays, and the later one enters neither the table nor the client copy.
    if (list.Find(sName)) {
      OutErrorLog(t.Where(r, "monster " + sName + " is listed again; the row is skipped"));
      return;
    }
    auto m = std::make_shared<TMonInfo>();
    // Must exist before ApplyAttributes runs, which appends to it.
    m->AddAttList = std::make_shared<TMonAddAttList>();
    m->Idx = s.GetAsInteger(0, r);
    m->sName = sName;
    m->wRace = s.GetAsInteger(2, r);
    m->wRaceImg = s.GetAsInteger(3, r);
    m->wAppr = s.GetAsInteger(4, r);
    m->wLevel = s.GetAsInteger(5, r);
    m->btLifeAttrib = static_cast<std::uint8_t>(s.GetAsInteger(6, r) & 0xFF);
    m->wCoolEye = static_cast<std::uint16_t>(s.GetAsInteger(7, r) & 0xFFFF);
    m->dwExp = s.GetAsInteger(8, r);
    // Has to run before the columns that use "+=", because several ids assign. With "0#1#100" and
    // 500 in the HP column the result is 600; run afterwards, it would replace the sum with 100.
    ApplyAttributes(*m, s.GetAsString(9, r));
    // Adds to what the attribute cell set; the sum is cut to 16 bits.
    m->wSpeed = static_cast<std::uint16_t>(m->wSpeed + s.GetAsInteger(10, r));
    m->wHitPoint = static_cast<std::uint16_t>(m->wHitPoint + s.GetAsInteger(11, r));
    m->wWalkSpeed = static_cast<std::uint16_t>(s.GetAsInteger(12, r));
    m->wWalkStep = static_cast<std::uint16_t>(s.GetAsInteger(13, r));
    m->wWalkWait = static_cast<std::uint16_t>(s.GetAsInteger(14, r));
    m->wAttackSpeed = static_cast<std::uint16_t>(s.GetAsInteger(15, r));
    m->iAttribute = static_cast<std::uint32_t>(s.GetAsInteger(16, r));
    ApplyColor(*m, s.GetAsString(17, r));
    ApplyRehealth(*m, s.GetAsString(18, r));
    m->btType = static_cast<std::uint8_t>(s.GetAsInteger(19, r));
    m->iViewRange = static_cast<std::uint8_t>(s.GetAsInteger(20, r));
    m->iDropType = static_cast<std::uint8_t>(s.GetAsInteger(21, r));
    m->iThrough = static_cast<std::uint8_t>(s.GetAsInteger(22, r));
    m->boIsBoss = s.GetAsInteger(23, r);
    // Checked after the cut to 16 bits: 150 becomes 200, and 65636 is stored as 100 and then
    // raised to 200 too.
    if (m->wWalkSpeed < kMinMonInterval) m->wWalkSpeed = kMinMonInterval;
    if (m->wAttackSpeed < kMinMonInterval) m->wAttackSpeed = kMinMonInterval;
    const std::int32_t guard = s.GetAsInteger(24, r);
    // Numbers outside 1 to 19 leave both fields at their defaults; within the range the cast to a
    // byte loses nothing.
    if (guard >= 1 && guard <= 19) {
      m->boGoMonHome = true;
      m->nHomeRate = static_cast<std::uint8_t>(guard);
    }
    // Columns 25 to 31 fill the seven entries in sheet order.
    for (int i = 0; i < 7; ++i) m->MacDefAbil[i] = s.GetAsInteger(25 + i, r);
    m->nMcType = static_cast<std::uint8_t>(s.GetAsInteger(32, r));
    m->nHP += s.GetAsInt64(34, r);
    m->nMP += s.GetAsInt64(35, r);
    m->wAC1 += s.GetAsInt64(36, r);
    m->wAC2 += s.GetAsInt64(37, r);
    m->wMAC2 += s.GetAsInt64(38, r);
    // The MAC column feeds the upper value alone, so a lower value still at 0 takes the upper one.
    // With 20 in the column the range is 20 to 20; if the attribute cell set id 11 to 5, it is 5
    // to 20. This must follow the addition above.
    if (m->wMAC1 == 0) m->wMAC1 = m->wMAC2;
    m->wDC1 += s.GetAsInt64(39, r);
    m->wDC2 += s.GetAsInt64(40, r);
    m->wMC1 += s.GetAsInt64(41, r);
    m->wMC2 += s.GetAsInt64(42, r);
    m->wActionType = static_cast<std::uint32_t>(s.GetAsInteger(43, r));
    m->sAttackList = s.GetAsString(44, r);
    m->wHitType = static_cast<std::uint8_t>(s.GetAsInteger(45, r));
    m->nDropSet = static_cast<std::uint8_t>(s.GetAsInteger(47, r));
    m->nActiveAttack = static_cast<std::uint8_t>(s.GetAsInteger(48, r));
    ApplyDrillOut(*m, s.GetAsString(49, r));
    ApplyDeathEffect(*m, s.GetAsString(50, r));
    m->m_sMonParam1 = s.GetAsString(51, r);
    m->nDrillOutRange = Int32Or(s.GetAsString(52, r), 0);
    m->ItemList = std::make_shared<TMonItemList>();
    // The list is created first because LoadMonitems fills the one it is given.
    LoadMonitems(m->sName, *m->ItemList);
    std::string head;
    // The text before the first '|' becomes slot 0's source. The split's return value, the rest of
    // the cell, is not needed.
    SplitOnce(s.GetAsString(33, r), '|', head);
    m->Icons[0].sEffSrc = std::string(CutGbk(head, kIconSourceBytes));
    m->Icons[0].iEffType = 1;
    // Comes after slot 0 is set from the sheet, so that the icon file has the last word.
    LoadMonIcons(*m);
    // A refusal here ends the whole load with an exception, whereas a repeated name found above
    // merely skips its row.
    if (!list.Add(m)) throw std::runtime_error(t.Where(r, "Key重复"));
    ++added;
    // The comma goes before an element rather than after it, so skipped rows leave no stray one; a
    // sheet without monsters gives "[]".
    if (!first) value += ",";
    value += RowCopy(s, r);
    first = false;
  });
  value += "]";
  // Built after the scan has finished, so an exception in a row leaves the stored version and
  // client copy as they were.
  const std::string copy = ClientCopyText(t.sLabel, t.sVersion, value);
  StoreTableVersion(t.sLabel, t.sVersion, &copy);
  return added;
}

}  // namespace quarn
