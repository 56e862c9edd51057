// Custom wear slots ([CustUserItem]) and the element rules ([MacConfig]).
#include "config/CfgReader.h"
#include "config/ConfigRegistry.h"
#include "config/GameConfig.h"
#include "config/keys/KeyTables.h"

namespace quarn::cfgkeys {
namespace {
using G = TGameConfig;
constexpr TConfigType kMac = nCustomMacValue;

// Present when its text is not empty; a missing key is written as 1 or 0
// from the flag; the flag is true only for the integer 1 ("TRUE" is false).
void ReadNoMacAndAc(TCfgReader& r, const TCfgKeyRef& ref, TGameConfig& c) {
  const char* sec = ref.desc->section;
  bool& flag = *static_cast<bool*>(ref.Field(c));
  if (r.ReadString(sec, ref.name, "").empty()) r.WriteInteger(sec, ref.name, flag ? 1 : 0);
  flag = r.ReadInteger(sec, ref.name, 0) == 1;
}

// No presence test and no write-back: a missing key is the empty list.
void ReadWearList(TCfgReader& r, const TCfgKeyRef& ref, TGameConfig& c) {
  *static_cast<std::string*>(ref.Field(c)) = r.ReadString(ref.desc->section, ref.name, "");
}

constexpr TCfgKey kCustomItemKeys[] = {
    Key<&G::boNoMacAndAc>(kSecMacConfig, "NoMacAndAc").CustomRead(&ReadNoMacAndAc).Save(kMac, 90),
    Arr<&G::arrCustomUserItem>(kSecCustUserItem, "Where").Range(kCustomWhereFirst, kCustomWhereCount)
        .CustomRead(&ReadWearList).Save(nCustomUseItem, 10),
    Arr<&G::arrCustomMacValue>(kSecMacConfig, "MacLv").Range(kMacLvLow, kMacLvCount).Save(kMac, 10),
    Arr<&G::arrCustomMacValueMon>(kSecMacConfig, "MacLvMon").Range(kMacLvLow, kMacLvCount).Save(kMac, 20),
    Arr<&G::arrCustomMacValuePlay>(kSecMacConfig, "MacLvPlay").Range(kMacLvLow, kMacLvCount).Save(kMac, 30),
    Key<&G::nLHRate>(kSecMacConfig, "LHRate").Save(kMac, 60),
    Key<&G::nPHRate>(kSecMacConfig, "PHRate").Save(kMac, 50),
    Key<&G::nQSRate>(kSecMacConfig, "QSRate").Save(kMac, 40),
    Key<&G::boUseWeaponMac>(kSecMacConfig, "boUseWeaponMac").Save(kMac, 70),
    Key<&G::boUseMacBaoji>(kSecMacConfig, "boUseMacBaoji").Save(kMac, 80),
};

}  // namespace

TCfgKeyTable CustomItemKeys() { return MakeKeyTable("wear slots and elements", kCustomItemKeys); }

}  // namespace quarn::cfgkeys
