// Names of game objects the code refers to by name: starting items, ores,
// monsters that other monsters summon, the guild and castle-war items and
// the display names of the two script currencies ([Names]).
#include "config/CfgReader.h"
#include "config/ConfigRules.h"
#include "config/GameConfig.h"
#include "config/keys/KeyTables.h"

namespace quarn::cfgkeys {
namespace {
using G = TGameConfig;

// The starting-item names: a missing key keeps the built-in name and is
// written; a key present with an empty value leaves the name empty (an
// operator's way to hand out no such item); any other value is the name.
void ReadStartItemName(TCfgReader& r, const TCfgKeyRef& ref, TGameConfig& c) {
  std::string& s = *static_cast<std::string*>(ref.Field(c));
  if (auto v = r.Get(ref.desc->section, ref.name)) s = CfgShortText(*v, ref.desc->shortLen);
  else r.WriteString(ref.desc->section, ref.name, s);
}

constexpr TCfgKey kNamesKeys[] = {
    Key<&G::sClothsMan>(kSecNames, "ClothsMan").Short(14).CustomRead(&ReadStartItemName),
    Key<&G::sClothsWoman>(kSecNames, "ClothsWoman").Short(14).CustomRead(&ReadStartItemName),
    Key<&G::sWoodenSword>(kSecNames, "WoodenSword").Short(14).CustomRead(&ReadStartItemName),
    Key<&G::sCandle>(kSecNames, "Candle").Short(14).CustomRead(&ReadStartItemName),
    Key<&G::sBasicDrug>(kSecNames, "BasicDrug").Short(14),
    Key<&G::sGoldStone>(kSecNames, "GoldStone").Short(14),
    Key<&G::sSilverStone>(kSecNames, "SilverStone").Short(14),
    Key<&G::sSteelStone>(kSecNames, "SteelStone").Short(14),
    Key<&G::sCopperStone>(kSecNames, "CopperStone").Short(14),
    Key<&G::sGemStone1>(kSecNames, "Gem1Stone").Short(14),
    Key<&G::sGemStone2>(kSecNames, "Gem2Stone").Short(14),
    Key<&G::sGemStone3>(kSecNames, "Gem3Stone").Short(14),
    Key<&G::sGemStone4>(kSecNames, "Gem4Stone").Short(14),
    Elem<&G::sZuma, 0>(kSecNames, "Zuma1").Short(14),
    Elem<&G::sZuma, 1>(kSecNames, "Zuma2").Short(14),
    Elem<&G::sZuma, 2>(kSecNames, "Zuma3").Short(14),
    Elem<&G::sZuma, 3>(kSecNames, "Zuma4").Short(14),
    Key<&G::sBee>(kSecNames, "Bee"),
    Key<&G::sSpider>(kSecNames, "Spider"),
    Key<&G::sWomaHorn>(kSecNames, "WomaHorn").Short(14).Save(nPriceFee, 30),
    Key<&G::sZumaPiece>(kSecNames, "ZumaPiece").Short(14),
    Key<&G::sGameGoldName>(kSecNames, "GameGold"),
    Key<&G::sGamePointName>(kSecNames, "GamePoint"),
};
}  // namespace

TCfgKeyTable NamesKeys() { return MakeKeyTable("names of basic items", kNamesKeys); }

}  // namespace quarn::cfgkeys
