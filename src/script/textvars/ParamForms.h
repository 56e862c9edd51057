#pragma once
// The parametric text variables: names that carry their parameter after a
// prefix ("$HUMAN(" name ")", "$USEITEM[" slot "]", "$CFG_" table "(" row
// "_" column ")", "$TEAM" + number). The dispatcher hands them every name
// the name table does not hold; the prefixes are tried in a fixed order
// and the first that matches resolves the tag. The forms' families live in
// the Forms*.cpp files beside this one.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "script/textvars/TextVarRows.h"

namespace quarn {

// One form: its prefix as written, how many characters of the name are
// compared with it (letter case ignored), and its resolver.
struct TParamForm {
  std::string_view prefix;
  int chars;
  TVarRow row;
};
// The forms in the order they are tried.
std::span<const TParamForm> ParamFormTable();
// The form a name reaches (nullptr for none).
const TParamForm* FindParamForm(std::string_view name);
// Resolves a name no table holds; a name no prefix matches stays as it is.
void ParamVarText(TVarCtx& c);
// Hands the forms to the dispatcher (the start-up, through InstallTextVars).
void InstallParamForms();

// ---- the argument rules ----
// The text between the first open and the first close after it; empty
// when none follows (ArrestStringEx).
std::string ParamParenArg(std::string_view name);
std::string ParamBracketArg(std::string_view name);
// A whole decimal number of 32 bits; def for anything else (a 20-digit
// number included).
std::int32_t ParamNum(std::string_view s, std::int32_t def = -1);
// Every occurrence of the form's own tag, letter case ignored, replaced by
// the value at once (the value itself is not searched again).
void SpliceEvery(TVarCtx& c, std::string_view value);

// ---- the families (one file each) ----
// Player state: FormsPlayerState.cpp.
void FormAbilityAddPoint(TVarCtx& c);
void FormAbilityAddTime(TVarCtx& c);
void FormStarCount(TVarCtx& c);
void FormDartCarReward(TVarCtx& c);
void FormNpcParams(TVarCtx& c);
void FormNpcInput(TVarCtx& c);
void FormInputInt(TVarCtx& c);
void FormMoney(TVarCtx& c);
void FormBuffOverlap(TVarCtx& c);
void FormBuffTime(TVarCtx& c);
void FormCustAbil(TVarCtx& c);
void FormElementAbil(TVarCtx& c);
void FormTeam(TVarCtx& c);
void FormBabyHp(TVarCtx& c);
void FormCmdParam(TVarCtx& c);
// Items, equipment and gifts: FormsItemGifts.cpp.
void FormStorageItemsCnt(TVarCtx& c);
void FormBoxItem(TVarCtx& c);
void FormUseItem(TVarCtx& c);
void FormUseItemId(TVarCtx& c);
void FormUseItemName(TVarCtx& c);
void FormGiftItemIdx(TVarCtx& c);
void FormGiftItemName(TVarCtx& c);
void FormGiftItemCount(TVarCtx& c);
// Script variables and key/value lists: FormsScriptVars.cpp.
void FormHumanVar(TVarCtx& c);
void FormGuildVar(TVarCtx& c);
void FormGlobalVar(TVarCtx& c);
void FormStrVar(TVarCtx& c);
void FormGetStrValueInt(TVarCtx& c);
void FormGetStrValue(TVarCtx& c);
void FormGetSortStrValue(TVarCtx& c);
void FormGetStrKey(TVarCtx& c);
void FormGetDs(TVarCtx& c);
void FormGetDsState(TVarCtx& c);
// Tables, monsters and rankings: FormsTableRanks.cpp.
void FormCfgCell(TVarCtx& c);
void FormXlsCell(TVarCtx& c);
void FormTypeBRow(TVarCtx& c);
void FormTypeERow(TVarCtx& c);
void FormGetCsv(TVarCtx& c);
void FormGetMonId(TVarCtx& c);
void FormCurrMonParam(TVarCtx& c);
void FormSortRank(TVarCtx& c);

}  // namespace quarn
