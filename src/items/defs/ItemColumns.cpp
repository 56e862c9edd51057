/*
 * Turns one row of the equipment or item sheet into a TItem and its client JSON. Both readers
 * start with CommonColumns and then take the columns in which the sheets differ; columns count
 * from 0. ReadEquipRow also writes the JSON, last of all, because JsonHead copies it from the
 * filled fields. For an item row the caller goes through three steps: ReadItemRow, then column 7,
 * then ItemRowJson. The readers append to the definition's lists, so they need a fresh TItem.
 */
#include "items/defs/ItemColumns.h"

#include <stdexcept>

#include "foundation/Clock.h"
#include "foundation/TextCoding.h"
#include "foundation/wire/HUtil32.h"
#include "items/defs/Item.h"
#include "items/sheet/XlsSheet.h"

namespace quarn {

namespace {

// The unsigned casts keep UTF-8 bytes of 80h and above from counting as negative and being
// stripped as blanks.
std::string Trim(const std::string& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && static_cast<unsigned char>(s[a]) <= ' ') ++a;
  while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ') --b;
  return s.substr(a, b - a);
}

// Every token of a text split at the dividers (leading dividers skipped).
std::vector<std::string> Tokens(const std::string& text, std::string_view div) {
  std::vector<std::string> out;
  std::string rest = text, tok;
  while (!rest.empty()) {
    rest = GetValidStr3(rest, tok, div);
    if (!tok.empty()) out.push_back(tok);
  }
  return out;
}

std::string BeforeHash(const std::string& s) {
  std::size_t h = s.find('#');
  return h == std::string::npos ? s : s.substr(0, h);
}

// Puts the same entry in the list and in the client text. Each piece starts with "|", and
// ReadEquipRow takes the first one off at the end.
void AddEntry(TItem& it, std::int32_t job, std::int32_t id, std::int64_t value, std::string& text) {
  TAddAbilInfo a;
  a.btID = id;
  a.btJob = job;
  a.nValue = value;
  it.ValueList.push_back(a);
  text += "|" + std::to_string(job) + "#" + std::to_string(id) + "#" + std::to_string(value);
}

bool IsNonNegativeNumber(const std::string& s) { return !s.empty() && IsStringNumber(s); }

// The article list: numbers separated by "|"; flagged when one is 0 to 12.
void ReadArticle(const std::string& text, TItem& it) {
  it.Article = Trim(text);
  it.boArticle = false;
  for (const auto& t : Tokens(it.Article, "|")) {
    // A token that is no number becomes -1 and cannot set the flag: "20|5" sets it through 5,
    // "13|20" does not.
    std::int32_t v = Str_ToInt(Trim(t), -1);
    if (v >= 0 && v <= 12 && IsStringNumber(Trim(t))) it.boArticle = true;
  }
}

// A plain number is kept as it stands; other text must be a date and becomes Unix time, or the
// exception ends the row.
std::uint32_t NeedLevelOf(const std::string& text) {
  if (IsNonNegativeNumber(text)) return static_cast<std::uint32_t>(Str_ToInt64(text, 0));
  return ReadDateRequirement(text);
}

void CommonColumns(const TXlsSheet& s, int r, TItem& it) {
  it.nIdx = s.GetAsInteger(0, r);
  it.Name = std::string(CutGbk(s.GetAsString(1, r), kItemNameBytes));
  it.StdMode = static_cast<std::uint16_t>(s.GetAsInteger(2, r));
  it.Shape = static_cast<std::uint32_t>(s.GetAsInteger(3, r));
  it.Weight = static_cast<std::uint8_t>(s.GetAsInteger(4, r));
  it.AniCount = s.GetAsInteger(5, r);
  // Going through the unsigned byte gives a cell of 255 the value -1.
  it.Source = static_cast<std::int8_t>(static_cast<std::uint8_t>(s.GetAsInteger(6, r)));
  it.Looks = static_cast<std::uint32_t>(s.GetAsInteger(8, r));
  it.DuraMax = static_cast<std::uint32_t>(s.GetAsInteger(9, r));
  it.Price = static_cast<std::uint32_t>(s.GetAsInteger(13, r));
  it.Color = s.GetAsInteger(14, r);
  ReadArticle(s.GetAsString(17, r), it);
  it.btJob = static_cast<std::uint8_t>(s.GetAsInteger(18, r));
  it.effectParam = s.GetAsString(19, r);
  std::string q = s.GetAsString(23, r);
  // Only the part before "#" counts, so "3#x" gives 3; a blank cell leaves the default.
  if (!Trim(q).empty()) it.nQuality = Str_ToInt(BeforeHash(q), 0);
  it.btRecordLog = static_cast<std::uint8_t>(s.GetAsInteger(27, r));
  it.shonourSell = s.GetAsString(28, r);
  it.shonourBuy = s.GetAsString(29, r);
  it.nGoodAttID = s.GetAsInteger(48, r);
  it.nWeaponLZCnt = s.GetAsInteger(55, r);
  it.nGuildContri = s.GetAsInteger(61, r);
  it.nStrengthenjob = static_cast<std::uint8_t>(s.GetAsInteger(62, r));
  it.bColorMask = s.GetAsInteger(63, r) == 1;
}

// Keys shared by both sheets, first part.
void JsonHead(TJsonObjText& j, const TItem& it) {
  j.Int("Index", it.nIdx);
  j.Str("Name", it.Name);
  j.Int("StdMode", it.StdMode);
  j.Int("Shape", it.Shape);
  j.Int("Weight", it.Weight);
  j.Int("AniCount", it.AniCount);
  j.Int("Source", it.Source);
  j.Int("Reserved", it.Reserved);
  j.Int("Looks", it.Looks);
  j.Int("DuraMax", it.DuraMax);
  j.Int("Need", it.Need);
  j.Int("NeedLevel", it.NeedLevel);
  j.Int("Price", it.Price);
  j.Int("Stock", 0);
  j.Int("Color", it.Color);
  j.Int("Job", it.btJob);
  j.Int("Hp", 0);
  j.Int("Mp", 0);
  j.Int("OverLap", it.nOverLap);
  j.Str("effectParam", it.effectParam);
  j.Str("Article", it.Article);
  j.Str("shonourBuy", it.shonourBuy);
  j.Str("shonourSell", it.shonourSell);
  j.Int("strengthenjob", it.nStrengthenjob);
  // The key carries the opposite of the field: boAutoEat true is sent as 0.
  j.Int("AutoEat", it.boAutoEat ? 0 : 1);
}

// Keys shared by both sheets, middle part (columns as written).
void JsonColumns(TJsonObjText& j, const TXlsSheet& s, int r) {
  j.Str("Desc", s.GetAsString(20, r));
  j.Str("pickset", s.GetAsString(21, r));
  // The client gets column 23 whole, while nQuality keeps only the part before "#".
  j.Str("auctionby", s.GetAsString(23, r));
  j.Int("guangzhu", s.GetAsInteger(22, r));
  j.Int("tipsColor", s.GetAsInteger(46, r));
  j.Int("sort", s.GetAsInteger(47, r));
  j.Int("itemSacle", s.GetAsInteger(51, r));
  j.Int("nGuildContri", s.GetAsInteger(61, r));
  j.Int("ColorMask", s.GetAsInteger(63, r));
  static const std::pair<const char*, int> kTexts[] = {
      {"superitemparam", 49}, {"nEffect", 50}, {"supSEffect", 52}, {"supBEffect", 53}, {"customTipsAtt", 54},
      {"redCondition", 56},   {"tipsIconAng", 57}, {"buffid", 58},  {"cntEffect", 59}};
  for (const auto& [key, col] : kTexts) j.Str(key, s.GetAsString(col, r));
}

}  // namespace

std::uint32_t ReadDateRequirement(const std::string& text) {
  std::vector<std::int32_t> v;
  std::string rest = text, tok;
  for (int i = 0; i < 5; ++i) {
    rest = GetValidStr3(rest, tok, "#");
    // A field that is no number becomes -1, which fails its range check below.
    v.push_back(Str_ToInt(Trim(tok), -1));
  }
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int y = v[0], mo = v[1], d = v[2], h = v[3], mi = v[4];
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  // The month is tested before it indexes kDays. 2024#2#29#0#0 passes, since February has 28 + 1
  // days that year; 2023#2#29#0#0 throws.
  if (y < 1 || y > 9999 || mo < 1 || mo > 12 || d < 1 ||
      d > kDays[mo - 1] + ((mo == 2 && leap) ? 1 : 0) || h < 0 || h > 23 || mi < 0 || mi > 59)
    throw std::runtime_error("'" + text + "' is not a valid date and time");
  return static_cast<std::uint32_t>(LocalToUnix(y, mo, d, h, mi));
}

// "5#1" gives Reserved 5 and boAutoEat false, "5#0" gives 5 and true. Without "#" the cell's
// number is used and the flag is true.
void ReadReservedColumn(const std::string& text, std::int32_t number, TItem& it) {
  std::size_t h = text.find('#');
  if (h == std::string::npos) {
    it.Reserved = static_cast<std::uint16_t>(number);
    it.boAutoEat = true;
    return;
  }
  it.Reserved = static_cast<std::uint16_t>(Str_ToInt(text.substr(0, h), 0));
  it.boAutoEat = text.substr(h + 1) != "1";
}

void ReadEquipRow(const TXlsSheet& s, int r, TItem& it, TJsonObjText& j) {
  CommonColumns(s, r, it);
  ReadReservedColumn(s.GetAsString(7, r), s.GetAsInteger(7, r), it);
  // Attribute list.
  std::string clientText;
  for (const auto& entry : Tokens(s.GetAsString(10, r), "|")) {
    std::string job, id, value, rest = entry;
    rest = GetValidStr3(rest, job, "#");
    rest = GetValidStr3(rest, id, "#");
    rest = GetValidStr3(rest, value, "#");
    std::int32_t nJob = Str_ToInt(job, 0);
    if (id != "0") {
      TAddAbilInfo a;
      a.btID = Str_ToInt(id, 0);
      a.btJob = nJob;
      a.nValue = Str_ToInt(value, 0);
      it.ValueList.push_back(a);
      // The first entry with an id from 101 to 107 sets type and value, 103 giving type 3; later
      // ones find nMcType set and leave it.
      if (it.nMcType == 0 && a.btID >= 101 && a.btID <= 107) {
        it.nMcType = static_cast<std::uint8_t>(a.btID - 100);
        it.nMacValue = static_cast<std::int32_t>(a.nValue);
      }
      clientText += "|" + job + "#" + id + "#" + value;
    } else {
      // Id 0 is shorthand for a low-high pair spread over ids 5 to 8: "3#0#10-20" becomes
      // 3#5#10|3#6#20|3#7#10|3#8#20.
      std::string lo, hi;
      std::string r2 = GetValidStr3(value, lo, "-");
      GetValidStr3(r2, hi, "-");
      std::int32_t nLo = Str_ToInt(lo, 0), nHi = Str_ToInt(hi, 0);
      AddEntry(it, nJob, 5, nLo, clientText);
      AddEntry(it, nJob, 6, nHi, clientText);
      AddEntry(it, nJob, 7, nLo, clientText);
      AddEntry(it, nJob, 8, nHi, clientText);
    }
  }
  static const std::int32_t kExtraIds[6] = {9, 10, 11, 12, 3, 4};
  for (int k = 0; k < 6; ++k) {
    // Columns 34 to 39 feed ids 9, 10, 11, 12, 3 and 4 in that order, so column 38 gives id 3. Job
    // 3 makes an entry count whatever the job; a value of 0 or less adds nothing.
    std::int64_t v = s.GetAsInt64(34 + k, r);
    if (v > 0) AddEntry(it, 3, kExtraIds[k], v, clientText);
  }
  std::int64_t mainType = s.GetAsInt64(40, r);
  it.iMainProType = static_cast<std::uint8_t>(mainType);
  it.bAbilGroup = it.iMainProType == 0 || it.iMainProType == 3;
  std::int64_t lo = s.GetAsInt64(41, r), hi = s.GetAsInt64(42, r);
  // Type 0 adds both pairs, 1 only ids 5 and 6, 2 only ids 7 and 8, other types neither. Unlike
  // the extra columns above, a pair is added even when its values are 0.
  if (it.iMainProType == 0 || it.iMainProType == 1) {
    AddEntry(it, 3, 5, lo, clientText);
    AddEntry(it, 3, 6, hi, clientText);
  }
  if (it.iMainProType == 0 || it.iMainProType == 2) {
    AddEntry(it, 3, 7, lo, clientText);
    AddEntry(it, 3, 8, hi, clientText);
  }
  it.nAtkMacType = static_cast<std::uint8_t>(s.GetAsInteger(43, r));
  it.nAtkMacValue = s.GetAsInteger(44, r);
  // Types 1 to 7 become ids 101 to 107. This entry does not touch nMcType, which comes from column
  // 10 alone.
  if (it.nAtkMacType >= 1 && it.nAtkMacType <= 7) AddEntry(it, 3, 100 + it.nAtkMacType, it.nAtkMacValue, clientText);
  if (!clientText.empty()) clientText.erase(0, 1);

  // Requirements.
  std::string kinds = s.GetAsString(11, r);
  // A blank cell counts as the single kind 0, so Needs still gets an entry and the one-level
  // branch below is taken.
  if (Trim(kinds).empty()) kinds = "0";
  for (const auto& t : Tokens(kinds, "#")) it.Needs.push_back(static_cast<std::uint32_t>(Str_ToInt(t, 0)));
  // The single fields keep the last of several: "1#4" gives Needs {1, 4} and Need 4.
  if (!it.Needs.empty()) it.Need = it.Needs.back();
  std::string levels = Trim(s.GetAsString(12, r));
  if (it.Needs.size() < 2) {
    // With one kind the text stays whole, because a date such as 2030#1#1#0#0 has "#" inside. With
    // several kinds "#" parts the levels, so dates have no place there.
    it.NeedLevel = levels.empty() ? 0 : NeedLevelOf(levels);
    it.NeedLevels.push_back(it.NeedLevel);
  } else {
    for (const auto& t : Tokens(levels, "#")) it.NeedLevels.push_back(static_cast<std::uint32_t>(Str_ToInt(t, 0)));
    if (!it.NeedLevels.empty()) it.NeedLevel = it.NeedLevels.back();
  }
  it.nOverLap = 0;
  it.sEffect = s.GetAsString(24, r);
  it.bEffect = s.GetAsString(25, r);
  it.sInitAddAttribute = s.GetAsString(26, r);
  it.ItemValue = static_cast<std::uint8_t>(s.GetAsInteger(30, r));
  for (const auto& t : Tokens(s.GetAsString(32, r), "#|")) it.sSuitID.push_back(t);
  it.nUpgradeLv = static_cast<std::uint16_t>(s.GetAsInteger(33, r));
  it.nEquipStep = s.GetAsInteger(45, r);
  std::string jp = s.GetAsString(49, r);
  if (!Trim(jp).empty()) it.JpColor = Str_ToInt(BeforeHash(jp), 0);
  std::string ins = s.GetAsString(60, r);
  std::size_t h = ins.find('#');
  if (Trim(ins).empty() || h == std::string::npos) {
    it.InsureType = 0;
    it.InsureGold = 0;
  } else {
    // "1#500" gives type 1 and 500 gold. Only the first character is read as the type, and the
    // default INT32_MIN reveals an amount that is no number.
    std::string first = ins.substr(0, 1), after = ins.substr(h + 1);
    if (!IsNonNegativeNumber(first) || Str_ToInt(after, INT32_MIN) == INT32_MIN)
      throw std::runtime_error("'" + ins + "' is not a valid insurance text");
    it.InsureType = Str_ToInt(first, 0);
    it.InsureGold = Str_ToInt(after, 0);
  }
  it.ShowName = s.GetAsString(64, r);
  switch (it.StdMode) {
    case 5: case 6: it.ItemType = 0; break;
    case 10: case 11: it.ItemType = 1; break;
    case 19: case 20: case 21: case 22: case 23: case 24: case 26: it.ItemType = 2; break;
    case 28: case 48: it.ItemType = 4; break;
    default: it.ItemType = 0;
  }

  JsonHead(j, it);
  j.Str("attribute", clientText);
  if (it.bAbilGroup) j.Int("AbilGroup", 1);
  j.Str("InitAddAtt", it.sInitAddAttribute);
  j.Str("sEffect", it.sEffect);
  j.Str("bEffect", it.bEffect);
  JsonColumns(j, s, r);
  j.Str("comparison", s.GetAsString(31, r));
  j.Str("suitid", s.GetAsString(32, r));
  j.Int("EquipStep", it.nEquipStep);
  j.Int("UpgradeLv", it.nUpgradeLv);
  j.Str("ShowName", it.ShowName);
}

// Leaves Reserved and boAutoEat to the caller, since column 7 can hold a bind-money text in this
// sheet. Id 0 is stored like any other id here, not spread over 5 to 8.
void ReadItemRow(const TXlsSheet& s, int r, TItem& it) {
  CommonColumns(s, r, it);
  for (const auto& entry : Tokens(s.GetAsString(10, r), "|")) {
    std::string job, id, value, rest = entry;
    rest = GetValidStr3(rest, job, "#");
    rest = GetValidStr3(rest, id, "#");
    GetValidStr3(rest, value, "#");
    TAddAbilInfo a;
    a.btJob = Str_ToInt(job, 0);
    a.btID = Str_ToInt(id, 0);
    a.nValue = Str_ToInt(value, 0);
    it.ValueList.push_back(a);
  }
  it.Need = static_cast<std::uint32_t>(s.GetAsInteger(11, r));
  std::string level = Trim(s.GetAsString(12, r));
  it.NeedLevel = level.empty() ? 0 : NeedLevelOf(level);
  it.nOverLap = s.GetAsInteger(15, r);
  it.ItemType = 3;
}

void ItemRowJson(const TXlsSheet& s, int r, const TItem& it, bool hasUnpack, std::int32_t unpack,
                 TJsonObjText& j) {
  JsonHead(j, it);
  // The attribute column goes out as written, while an equipment row sends the list expanded from
  // several columns.
  j.Str("attribute", s.GetAsString(10, r));
  j.Str("InitAddAtt", "");
  j.Str("sEffect", s.GetAsString(24, r));
  j.Str("bEffect", s.GetAsString(25, r));
  JsonColumns(j, s, r);
  j.Int("UpgradeLv", it.nUpgradeLv);
  j.Int("AutoEatItem", s.GetAsInteger(30, r));
  // Without a count the key is left out, not sent as 0.
  if (hasUnpack) j.Int("nUnPackCount", unpack);
}

}  // namespace quarn
