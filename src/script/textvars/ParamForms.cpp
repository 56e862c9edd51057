// The order of the parametric forms, the rules they share and their
// installation into the dispatcher.
#include "script/textvars/ParamForms.h"

#include <array>

#include "foundation/files/CsvReader.h"
#include "foundation/globals/NumberText.h"
#include "foundation/wire/HUtil32.h"
#include "script/textvars/TextVars.h"

namespace quarn {

namespace {

// The prefixes in the order they are tried. A prefix that ends in a bracket
// never shadows a longer neighbour ("$USEITEM[" fails "$USEITEMID[" at the
// bracket); the longer of two neighbours that share a stem comes first
// ("$GETSTRVALUEINT(" before "$GETSTRVALUE(").
constexpr std::array<TParamForm, 43> kParamForms{{
    {"$ABILITYADDPOINT", 16, FormAbilityAddPoint},
    {"$CURRMONPARAM(", 14, FormCurrMonParam},
    {"$ABILITYADDTIME", 15, FormAbilityAddTime},
    {"$STARCOUNT", 10, FormStarCount},
    {"$DARTCARLOSREWARD(", 18, FormDartCarReward},
    {"$DARTCARSUCCREWARD(", 19, FormDartCarReward},
    {"$DARTCARKILLREWARD(", 19, FormDartCarReward},
    {"$NPCPARAMS(", 11, FormNpcParams},
    {"$NPCINPUT(", 10, FormNpcInput},
    {"$INPUTINT(", 10, FormInputInt},
    {"$MONEY(", 7, FormMoney},
    {"$BUFFOL(", 8, FormBuffOverlap},
    {"$BUFFTR(", 8, FormBuffTime},
    {"$STORAGEITEMSCNT(", 17, FormStorageItemsCnt},
    {"$CUSTABIL[", 10, FormCustAbil},
    {"$ELEMENTABIL[", 13, FormElementAbil},
    {"$BOXITEM[", 9, FormBoxItem},
    {"$USEITEM[", 9, FormUseItem},
    {"$USEITEMID[", 11, FormUseItemId},
    {"$USEITEMNAME[", 13, FormUseItemName},
    {"$TEAM", 5, FormTeam},
    {"$BABYHP", 7, FormBabyHp},
    {"$HUMAN(", 7, FormHumanVar},
    {"$GUILD(", 7, FormGuildVar},
    {"$GLOBAL(", 8, FormGlobalVar},
    {"$STR(", 5, FormStrVar},
    {"$PARAM(", 7, FormCmdParam},
    {"$CFG_", 5, FormCfgCell},
    {"$XLS_", 5, FormXlsCell},
    {"$GETTYPEBROW", 12, FormTypeBRow},
    {"$GETTYPEEROW", 12, FormTypeERow},
    {"$GETCSV", 7, FormGetCsv},
    {"$GETMONID(", 10, FormGetMonId},
    {"$GETSTRVALUEINT(", 16, FormGetStrValueInt},
    {"$GETSTRVALUE(", 13, FormGetStrValue},
    {"$SORTRANK(", 10, FormSortRank},
    {"$GETSORTSTRVALUE(", 17, FormGetSortStrValue},
    {"$GETSTRKEY(", 11, FormGetStrKey},
    {"$ARRGIFTITEMIDX[", 16, FormGiftItemIdx},
    {"$ARRGIFTITEMNAME[", 17, FormGiftItemName},
    {"$ARRGIFTITECOUNT[", 17, FormGiftItemCount},
    {"$GETDS(", 7, FormGetDs},
    {"$GETDSSTATE(", 12, FormGetDsState},
}};

char ParamUpper(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; }

// The first position at or after `from` of tag (upper case) in text read
// as upper case.
std::size_t ParamFindUpper(std::string_view text, std::string_view tag, std::size_t from) {
  if (tag.empty()) return std::string_view::npos;
  for (std::size_t p = text.find(tag[0], from); p != std::string_view::npos && p + tag.size() <= text.size();
       p = text.find(tag[0], p + 1)) {
    std::size_t i = 1;
    while (i < tag.size() && ParamUpper(text[p + i]) == tag[i]) ++i;
    if (i == tag.size()) return p;
  }
  return std::string_view::npos;
}

}  // namespace

std::span<const TParamForm> ParamFormTable() { return kParamForms; }

const TParamForm* FindParamForm(std::string_view name) {
  for (const TParamForm& f : kParamForms)
    if (CompareLStr(name, f.prefix, f.chars)) return &f;
  return nullptr;
}

void ParamVarText(TVarCtx& c) {
  if (const TParamForm* f = FindParamForm(c.name)) f->row(c);
}

void InstallParamForms() { SetParamVarText(ParamVarText); }

std::string ParamParenArg(std::string_view name) {
  std::string arg;
  ArrestStringEx(name, "(", ")", arg);
  return arg;
}

std::string ParamBracketArg(std::string_view name) {
  std::string arg;
  ArrestStringEx(name, "[", "]", arg);
  return arg;
}

std::int32_t ParamNum(std::string_view s, std::int32_t def) { return StrToIntDef(s, def); }

void SpliceEvery(TVarCtx& c, std::string_view value) {
  std::string tag;
  tag.reserve(c.name.size() + 2);
  tag += '<';
  tag += c.name;
  tag += '>';
  std::size_t at = ParamFindUpper(c.text, tag, 0);
  if (at == std::string_view::npos) return;
  std::string out;
  std::size_t from = 0;
  bool differs = false;
  while (at != std::string_view::npos) {
    out.append(c.text, from, at - from);
    if (std::string_view(c.text).substr(at, tag.size()) != value) differs = true;
    out.append(value);
    from = at + tag.size();
    at = ParamFindUpper(c.text, tag, from);
  }
  out.append(c.text, from, std::string::npos);
  if (!differs) return;
  c.text = std::move(out);
  c.changed = true;
}

}  // namespace quarn
