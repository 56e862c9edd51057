#pragma once
// Names of game objects the code refers to by name: starting items, ores,
// monsters that other monsters summon, the guild and castle-war items and
// the display names of the two script currencies ([Names]).
#include <cstdint>
#include <string>

namespace quarn {

struct TCfgNamesFields {
  std::string sClothsMan = "布衣(男)";  // short text(14)
  std::string sClothsWoman = "布衣(女)";  // short text(14)
  std::string sWoodenSword = "木剑";  // short text(14)
  std::string sCandle = "蜡烛";  // short text(14)
  std::string sBasicDrug = "金创药(小量)";  // short text(14)
  std::string sGoldStone = "金矿";  // short text(14)
  std::string sSilverStone = "银矿";  // short text(14)
  std::string sSteelStone = "铁矿";  // short text(14)
  std::string sCopperStone = "铜矿";  // short text(14)
  std::string sGemStone1 = "RubyOre";  // short text(14)
  std::string sGemStone2 = "AmethystOre";  // short text(14)
  std::string sGemStone3 = "NephriteOre";  // short text(14)
  std::string sGemStone4 = "PlatinumOre";  // short text(14)
  // The monsters the sculpture king summons (keys Zuma1 to Zuma4).
  std::string sZuma[4] = {"祖玛卫士", "祖玛雕像", "祖玛弓箭手", "楔蛾"};
  // Monster names kept at full length.
  std::string sBee = "蝙蝠";
  std::string sSpider = "爆裂蜘蛛";
  std::string sWomaHorn = "沃玛号角";  // short text(14)
  std::string sZumaPiece = "祖玛头像";  // short text(14)
  // Display names of the game-gold and game-point currencies.
  std::string sGameGoldName;
  std::string sGamePointName;
};

}  // namespace quarn
