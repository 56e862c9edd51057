// Start-up loads and reload groups of the monster, drop, attack and spawn
// tables and the monsters' side tables. Every table is built aside and
// published whole; the replaced one goes to the delayed release.
#include <memory>
#include <stdexcept>
#include <string>

#include "config/ConfigStore.h"
#include "engine/drops/MonDrops.h"
#include "engine/user/CustomMonAttack.h"
#include "engine/user/EngineRegistries.h"
#include "engine/user/UserEngine.h"
#include "engine/user/UserEngineServices.h"
#include "foundation/Log.h"
#include "foundation/records/PetLevel.h"
#include "script/loaders/FrmDB.h"

namespace quarn {

// The m_drops callback, when set, decides alone: even a null from it is returned without asking
// the services. Callers must expect null, in which case the loaded details are dropped.
TMonDrops* TFrmDB::DropTarget() const {
  if (m_drops) return m_drops();
  TUserEngineServices* s = m_links.Services ? m_links.Services() : nullptr;
  return s ? &s->Drops : nullptr;
}

// Returns whether `id` belongs to this group; the outcome of the load itself goes into `result`,
// which stays untouched for an unknown id.
bool TFrmDB::RunMonsterLoad(TLoadId id, int& result) {
  using L = TLoadId;
  // Throws instead of returning null, so callers can use the result directly. It runs before a
  // table is built, and nothing is loaded without an engine to receive it.
  auto needRegs = [this](const char* what) -> TEngineRegistries* {
    TEngineRegistries* r = MagicRegistries();
    if (!r) throw std::runtime_error(std::string(what) + ": the user engine does not exist");
    return r;
  };
  switch (id) {
    case L::LoadMonsterDB:
      result = Guarded("LoadMonsterDB", [&] {
        TEngineRegistries* regs = needRegs("LoadMonsterDB");
        auto t = std::make_shared<TMonsterTable>();
        // The table is registered after the load returns; an exception from the loader skips that
        // step and the registered list stays.
        const int n = LoadMonsterDB(*t);
        regs->SetMonsterList(std::move(t));
        return n;
      });
      return true;
    case L::LoadPlayMon: result = Guarded("LoadPlayMon", [this] { return LoadPlayMon(); }); return true;
    case L::LoadMonItemsDB:
      result = Guarded("LoadMonItemsDB", [this] {
        auto t = std::make_shared<TMonItemExTable>();
        const int n = LoadMonItemsDB(*t);
        // Any result but -2 publishes, 0 included, so sheets without rows empty the drop details.
        // The loader gets an empty table here, hence old details are not carried over.
        if (n != -2) {
          if (TMonDrops* d = DropTarget()) d->SetMonItemList(std::move(t));
        }
        return n;
      });
      return true;
    case L::LoadCustomMonAttack:
      result = Guarded("LoadCustomMonAttack", [&] {
        TEngineRegistries* regs = needRegs("LoadCustomMonAttack");
        auto t = std::make_shared<TCustomMonAttackTable>();
        const int n = LoadCustomMonAttack(*t);
        // The size must be read before the next line moves the table away.
        MainOutMessage("自定义怪物攻击已加载(" + std::to_string(t->size()) + ").");
        regs->SetCustomMonAttackList(std::move(t));
        return n;
      });
      return true;
    case L::LoadMonDropItemsEx:
      result = Guarded("LoadMonDropItemsEx", [&] {
        // Works on the registered monster list, so LoadMonsterDB has to come first; with no list
        // the result is -1.
        auto t = needRegs("LoadMonDropItemsEx")->MonsterList();
        return t ? LoadMonDropItemsEx(*t) : -1;
      });
      return true;
    case L::LoadMonGen: result = Guarded("LoadMonGen", [this] { return LoadMonGen(); }); return true;
    case L::LoadPetLevelInfo:
      // The manager may be null; the loader then reads the sheet without keeping the records.
      result = Guarded("LoadPetLevelInfo", [this] { return LoadPetLevelInfo(g_PetLevelManager.load()); });
      return true;
    case L::LoadMonSayMsg: result = Guarded("LoadMonSayMsg", [this] { return LoadMonSayMsg(); }); return true;
    case L::LoadEquipStepDropRate:
      result = Guarded("LoadEquipStepDropRate", [this] { return LoadEquipStepDropRate(); });
      return true;
    case L::LoadSlaveLvUpAtts: result = Guarded("LoadSlaveLvUpAtts", [this] { return LoadSlaveLvUpAtts(); }); return true;
    case L::LoadDropSet: result = Guarded("LoadDropSet", [this] { return LoadDropSet(); }); return true;
    default: return false;
  }
}

bool TFrmDB::ReloadMonsterGroup(int nID, int& result) {
  auto send = [this](const char* label) {
    if (TUserEngine* u = m_links.Users ? m_links.Users() : nullptr) u->SendClientConfig(label);
  };
  auto reloadDetails = [this] {
    auto t = std::make_shared<TMonItemExTable>();
    // Same rule as at the start: -2 means the sheet is missing and the details in use stay.
    if (LoadMonItemsDB(*t) != -2) {
      if (TMonDrops* d = DropTarget()) d->SetMonItemList(std::move(t));
    }
  };
  switch (nID) {
    case 2:
      result = Guarded("ReloadExcle(2)", [&] {
        TEngineRegistries* regs = MagicRegistries();
        if (!regs) throw std::runtime_error("the user engine does not exist");
        auto mons = std::make_shared<TMonsterTable>();
        const int n = LoadMonsterDB(*mons);
        // The new monsters are registered before the details are reloaded, because that loader
        // asks the same registries for monster ids.
        regs->SetMonsterList(std::move(mons));
        reloadDetails();
        auto attacks = std::make_shared<TCustomMonAttackTable>();
        // This return value is dropped; the group reports the monster count alone.
        LoadCustomMonAttack(*attacks);
        regs->SetCustomMonAttackList(std::move(attacks));
        return n;
      });
      send("cfg_monster");
      return true;
    case 3:
      result = Guarded("ReloadExcle(3)", [&] {
        TEngineRegistries* regs = MagicRegistries();
        if (!regs) throw std::runtime_error("the user engine does not exist");
        // The shared pointer keeps the current table alive during the copying, even if another one
        // is registered meanwhile.
        const auto cur = regs->MonsterList();
        // Every definition gets a new drop list in a new table; the old table
        // with its lists goes to the delayed release as a whole.
        auto next = std::make_shared<TMonsterTable>();
        const bool bossOnly = g_DataConfig->nMonDropType == 1;
        if (cur) {
          for (const auto& def : cur->Entries()) {
            auto copy = std::make_shared<TMonInfo>(*def);
            // Copying the definition copies the pointer to its drop list too. Without a new list,
            // the loading below would change the one that readers of the old table use.
            copy->ItemList = std::make_shared<TMonItemList>();
            if (!bossOnly) LoadMonitems(copy->sName, *copy->ItemList);
            next->Add(std::move(copy));
          }
        }
        // Runs after the loop because it fills the finished table, and before the registration so
        // that no reader sees the lists half filled. In this mode the per-monster files are not
        // read.
        if (bossOnly) LoadMonDropItemsEx(*next);
        regs->SetMonsterList(std::move(next));
        reloadDetails();
        // A fixed success value; neither monsters nor drops are counted.
        return 1;
      });
      return true;
    case 17: result = Guarded("ReloadExcle(17)", [this] { return LoadDropSet(); }); return true;
    case 29: result = Guarded("ReloadExcle(29)", [this] { return LoadSlaveLvUpAtts(); }); return true;
    default: return false;
  }
}

}  // namespace quarn
