// Start-up loads and reload groups of the magic, custom magic, buff, skill
// and item side tables and the suits.
#include <string>

#include "engine/startup/Placeholders.h"
#include "engine/user/UserEngine.h"
#include "items/upgrade/GoodAtt.h"
#include "script/loaders/FrmDB.h"

namespace quarn {

// The return value only says whether the id belongs to this group; the outcome of the load goes to
// `result`, which stays untouched when false is returned.
bool TFrmDB::RunSideLoad(TLoadId id, int& result) {
  using L = TLoadId;
  switch (id) {
    case L::LoadSuit: result = Guarded("LoadSuit", [this] { return LoadSuit(); }); return true;
    case L::LoadSuitEX: result = Guarded("LoadSuitEX", [this] { return LoadSuitEX(); }); return true;
    case L::LoadBoxInfo: result = Guarded("LoadBoxInfo", [this] { return LoadBoxInfo(); }); return true;
    case L::LoadUpSkilllv: result = Guarded("LoadUpSkilllv", [this] { return LoadUpSkilllv(); }); return true;
    case L::LoadSkillDecACDun:
      // The loader returns a bool, so true is reported as 1 and false, its answer for a missing
      // file, as 0.
      result = Guarded("LoadSkillDecACDun", [this] { return LoadSkillDecACDun() ? 1 : 0; });
      return true;
    case L::LoadGoodAttListSet:
      result = Guarded("LoadGoodAttListSet", [this] { return LoadGoodAttListSet(); });
      return true;
    case L::LoadLuckConfig: result = Guarded("LoadLuckConfig", [this] { return LoadLuckConfig() ? 1 : 0; }); return true;
    case L::LoadBuff:
      // No outcome is taken from LoadBuff, so 0 means only that the call returned.
      result = Guarded("LoadBuff", [this] {
        LoadBuff();
        return 0;
      });
      return true;
    case L::LoadAttScore: result = Guarded("LoadAttScore", [this] { return LoadAttScore(); }); return true;
    case L::LoadMagicDB: result = Guarded("LoadMagicDB", [this] { return LoadMagicDB(); }); return true;
    case L::LoadUnbindList: result = Guarded("LoadUnbindList", [this] { return LoadUnbindList(); }); return true;
    case L::LoadShop: result = Guarded("LoadShop", [this] { return LoadShop(); }); return true;
    case L::LoadWeaponLv: result = Guarded("LoadWeaponLv", [this] { return LoadWeaponLv(); }); return true;
    case L::LoadCustomMacRate: result = Guarded("LoadCustomMacRate", [this] { return LoadCustomMacRate(); }); return true;
    case L::LoadCustomMagicDB: result = Guarded("LoadCustomMagicDB", [this] { return LoadCustomMagicDB(); }); return true;
    case L::LoadUpgPoint: result = Guarded("LoadUpgPoint", [this] { return LoadUpgPoint(); }); return true;
    case L::LoadReclaim: result = Guarded("LoadReclaim", [this] { return LoadReclaim(); }); return true;
    default: return false;
  }
}

// Maps a reload number to its loader, with the same return convention as RunSideLoad. The numbers
// have gaps, and one not listed returns false without loading or sending anything.
bool TFrmDB::ReloadSideGroup(int nID, int& result) {
  // The user engine is fetched at each send. If the link is unset or gives null, the reload still
  // stands and nothing is sent.
  auto send = [this](const char* label) {
    if (TUserEngine* u = m_links.Users ? m_links.Users() : nullptr) u->SendClientConfig(label);
  };
  switch (nID) {
    case 5: result = Guarded("ReloadExcle(5)", [this] { return LoadShop(); }); return true;
    case 16: result = Guarded("ReloadExcle(16)", [this] { return LoadMagicDB(); }); return true;
    case 18: result = Guarded("ReloadExcle(18)", [this] { return LoadUpgPoint(); }); return true;
    case 20:
      // Both suit tables reload as one step, but only LoadSuit's result is reported. A -1 from it
      // does not stop LoadSuitEX, whereas an exception does, since it leaves the lambda first.
      result = Guarded("ReloadExcle(20)", [this] {
        const int n = LoadSuit();
        LoadSuitEX();
        return n;
      });
      // Has to follow the load, which is what stores the new client copy. The label must equal the
      // one OpenDataTable derives from `cfg_suit.xls`. The send does not depend on `result`, so it
      // also happens after a load that found no file.
      send("cfg_suit");
      return true;
    case 21:
      result = Guarded("ReloadExcle(21)", [this] {
        LoadBuff();
        return 0;
      });
      send("cfg_groupbuff");
      return true;
    case 22: result = Guarded("ReloadExcle(22)", [this] { return LoadAttScore(); }); return true;
    case 25: result = Guarded("ReloadExcle(25)", [this] { return LoadWeaponLv(); }); return true;
    case 28: result = Guarded("ReloadExcle(28)", [this] { return LoadCustomMacRate(); }); return true;
    case 30: result = Guarded("ReloadExcle(30)", [this] { return LoadCustomMagicDB(); }); return true;
    default: return false;
  }
}

}  // namespace quarn
