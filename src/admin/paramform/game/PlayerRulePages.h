#pragma once
// The pages of the game parameter form from "状态控制" on: status and castle,
// chat and text colours, time and prices, character death, wear slots and
// elements, drop rates and level attributes, script triggers and monster
// options. Each builder adds its page's controls, handlers, fill steps and
// Save steps to the form; the form's constructor calls
// BuildPlayerRulePages once, in the order of the opening's fill.
#include <cstdint>
#include <string>

namespace quarn {

class TGameConfigForm;

void BuildPlayerRulePages(TGameConfigForm& form);

// The two game-option pages (the form's constructor calls them).
void BuildGameOption1Page(TGameConfigForm& form);
void BuildGameOption2Page(TGameConfigForm& form);

void BuildCoordinateRangePage(TGameConfigForm& form);
void BuildPkControlPage(TGameConfigForm& form);
void BuildStatusPage(TGameConfigForm& form);
void BuildCastlePage(TGameConfigForm& form);
void BuildLevelExpPage(TGameConfigForm& form);
void BuildChatPage(TGameConfigForm& form);
void BuildTextColourPage(TGameConfigForm& form);
void BuildTimePage(TGameConfigForm& form);
void BuildPricePage(TGameConfigForm& form);
void BuildHumanDiePage(TGameConfigForm& form);
void BuildWearPage(TGameConfigForm& form);
void BuildElementPage(TGameConfigForm& form);
void BuildDropRatePage(TGameConfigForm& form);
void BuildLevelAbilityPage(TGameConfigForm& form);
void BuildTriggerPage(TGameConfigForm& form);
void BuildMonsterOptionPage(TGameConfigForm& form);

// A palette index as the swatch a colour label shows, "#rrggbb": the low 8
// bits of the value pick the entry (-1 shows entry 255).
std::string PaletteSwatch(std::int64_t value);

}  // namespace quarn
