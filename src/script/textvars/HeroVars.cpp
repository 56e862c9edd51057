// The hero forms "<$H.NAME>": the name loses "H." ("$H.LEVEL" -> "$LEVEL"),
// the name table gives the code, and the hero's own selection of codes runs
// the player's row with the hero as subject (a few rows are the hero's
// own). "$H.STARCOUNT" + slot shows the star count of a worn slot. Every
// failure of a row is caught here and logged; the text then keeps its
// value from before the row.
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "foundation/Log.h"
#include "foundation/files/CsvReader.h"
#include "foundation/wire/HUtil32.h"
#include "items/body/Body.h"
#include "player/PlayObject.h"
#include "script/VariablesList.h"
#include "script/textvars/TextVarRows.h"
#include "script/textvars/TextVars.h"
#include "world/creature/BaseObject.h"

namespace quarn {

namespace hero_vars {

constexpr std::string_view kStarHead = "$STARCOUNT";
// At most three characters of the slot number are read.
constexpr std::size_t kStarDigits = 3;

// What a code does on the hero path.
enum class THeroRowKind : std::uint8_t {
  None,       // no hero row: logged, the tag stays
  Empty,      // an empty row: nothing happens, nothing is logged
  Player,     // the player's row with the hero as subject
  NeedMap,    // the player's row; the hero must stand on a map
  NeedUpg,    // the player's row; the hero must have its upgrade points
  NeedRed,    // the player's row; the hero must have its red-point record
  Own,        // the hero's own row
};

struct THeroRange {
  int first, last;
};

// The codes with a hero row.
constexpr THeroRange kHeroCodes[] = {
    {24, 24},   {36, 38},   {47, 149},  {156, 235}, {236, 335}, {337, 347}, {349, 349}, {365, 368},
    {411, 412}, {415, 415}, {474, 475}, {660, 680}, {682, 705}, {714, 729}, {741, 742},
};
constexpr int kHeroEmptyCodes[] = {231, 254, 337, 349};
constexpr int kHeroMapCodes[] = {141, 142, 159};
constexpr int kHeroRedPointCodes[] = {690};
constexpr THeroRange kHeroUpgradeCodes[] = {{660, 676}, {722, 729}};
// The group rows: a hero has no group of its own (GetGroup answers only
// for players), so they show "0" and the empty text.
constexpr int kGroupCountCode = 179, kTeamLeaderCode = 180;

class THeroRows {
 public:
  THeroRows() {
    for (const THeroRange& r : kHeroCodes)
      for (int code = r.first; code <= r.last; ++code) Set(code, THeroRowKind::Player);
    for (int code : kHeroEmptyCodes) Set(code, THeroRowKind::Empty);
    for (int code : kHeroMapCodes) Set(code, THeroRowKind::NeedMap);
    for (int code : kHeroRedPointCodes) Set(code, THeroRowKind::NeedRed);
    for (const THeroRange& r : kHeroUpgradeCodes)
      for (int code = r.first; code <= r.last; ++code) Set(code, THeroRowKind::NeedUpg);
    Set(kGroupCountCode, THeroRowKind::Own);
    Set(kTeamLeaderCode, THeroRowKind::Own);
  }
  THeroRowKind Kind(int code) const {
    return code >= 0 && code <= kMaxVarCode ? m_kinds[static_cast<std::size_t>(code)] : THeroRowKind::None;
  }

 private:
  void Set(int code, THeroRowKind k) { m_kinds[static_cast<std::size_t>(code)] = k; }
  std::array<THeroRowKind, kMaxVarCode + 1> m_kinds{};
};

const THeroRows& HeroRows() {
  static const THeroRows rows;
  return rows;
}

void RunHeroRow(int code, THeroRowKind kind, TVarCtx& c) {
  switch (kind) {
    case THeroRowKind::NeedMap:
      if (!c.play.m_PEnvir) throw std::runtime_error("the hero is on no map");
      break;
    case THeroRowKind::NeedUpg:
      if (!c.play.FUpgradeObj) throw std::runtime_error("the hero has no upgrade points");
      break;
    case THeroRowKind::NeedRed:
      if (!c.play.FRedPointObj) throw std::runtime_error("the hero has no red-point record");
      break;
    case THeroRowKind::Own:
      Splice(c, code == kGroupCountCode ? std::string_view("0") : std::string_view());
      return;
    default: break;
  }
  if (TVarRow row = VarRows().Find(code)) row(c);
}

}  // namespace hero_vars

int ExactVarCode(std::string_view upperName) {
  const TVariablesList* vars = g_VariablesList.load(std::memory_order_acquire);
  const int code = vars ? vars->Probe(upperName) : 0;
  // The game's table writes this one name with lower-case letters
  // ("$NPCOpe"): an upper-cased name never equals it.
  constexpr int kLowerCaseNameCode = 681;
  return code == kLowerCaseNameCode ? 0 : code;
}

bool GetHeroVariableText(TNormNpc* npc, TPlayObject& hero, std::string& sMsg, const std::string& sVariable) {
  using namespace hero_vars;
  if (!ValidCret(&hero)) return false;
  std::string shortName = sVariable;
  if (shortName.size() > 1) shortName.erase(1, 2);
  try {
    const int code = ExactVarCode(shortName);
    if (code != 0) {
      const THeroRowKind kind = HeroRows().Kind(code);
      if (kind == THeroRowKind::None) {
        OutScriptLogF("Normnpc.GetVariableText Error %s 不在常量列表内", shortName.c_str());
        return false;
      }
      if (kind == THeroRowKind::Empty) return false;
      // A row computes its value whole before it splices, so a row that
      // fails leaves the text as it was.
      const std::string tagName = "$H." + shortName.substr(1);
      TVarCtx c{npc, hero, sMsg, tagName};
      RunHeroRow(code, kind, c);
      return c.changed;
    }
    if (CompareLStr(shortName, kStarHead, static_cast<int>(kStarHead.size()))) {
      const std::int32_t n = Str_ToInt(std::string_view(shortName).substr(kStarHead.size(), kStarDigits), -1);
      const std::int32_t stars = hero.Bodyt().GetStarCountFrmPos(n);
      bool changed = false;
      SpliceTag(sMsg, "<$H.STARCOUNT" + std::to_string(n) + ">", Dec(stars), &changed);
      return changed;
    }
  } catch (const std::exception& e) {
    OutErrorLog("Normnpc.GetVariableText Error " + shortName + " E:", e);
  }
  return false;
}

bool HeroFormVariableText(TVarCtx& c) {
  TPlayObject* hero = c.play.m_HeroObject;
  if (!hero || !ValidCret(hero)) return false;
  if (GetHeroVariableText(c.npc, *hero, c.text, c.name)) c.changed = true;
  return true;
}

}  // namespace quarn
