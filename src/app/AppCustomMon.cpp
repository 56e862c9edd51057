// The configurable monsters reach the spell engine's atoms, no-damage
// skills and power roll; the player-shaped monster class joins the race
// table (the monsters and the spell engine, the player core and the race
// table are neighbours; the program joins them).
#include "magic/power/PowerRolls.h"
#include "magic/spell/MagicManager.h"
#include "monsters/MonManage.h"
#include "monsters/RaceTable.h"
#include "engine/user/EngineRegistries.h"
#include "foundation/records/MagicRecords.h"
#include "script/loaders/LoaderTables.h"
#include "player/ObjPlayMon.h"
#include "world/creature/CustomMonMagic.h"

namespace quarn {

namespace {

// Keeps no manager pointer of its own: each forwarded call reads MagicManager afresh, so a manager
// set or cleared later counts from the next call on. While it is null the void calls do nothing
// and the two bool calls answer false.
class TAppCustomMonMagic final : public ICustomMonMagic {
 public:
  void MagAtomMutiLine(TBaseObject* avBase, TBaseObject* avTarg, std::int32_t avAtom, std::int32_t avMutiCnt,
                       std::int32_t avRange, std::int32_t avAttackID, const TAtomHitEvent& avEvent) override {
    // Loaded once into a local, so the pointer tested is the pointer called; a second load could
    // give a different value.
    if (TMagicManager* m = MagicManager.load())
      m->MagAtomMutiLine(avBase, avTarg, avAtom, avMutiCnt, avRange, avAttackID, avEvent);
  }
  void MagMakeAtomCross(TBaseObject* avBase, TBaseObject* avTarg, std::int64_t nDamage, std::int64_t nHTime,
                        std::int32_t nX, std::int32_t nY, std::int32_t avAtom, std::int32_t avRange,
                        std::int32_t avAttackID, const TAtomHitEvent& avEvent) override {
    if (TMagicManager* m = MagicManager.load())
      m->MagMakeAtomCross(avBase, avTarg, nDamage, nHTime, nX, nY, avAtom, avRange, avAttackID, avEvent);
  }
  bool MagCanMakeAtomCross(TBaseObject* avBase, std::int32_t nX, std::int32_t nY, std::int32_t avRange) override {
    TMagicManager* m = MagicManager.load();
    return m != nullptr && m->MagCanMakeAtomCross(avBase, nX, nY, avRange);
  }
  bool MagDZXY(TBaseObject* avBase, TBaseObject* avTarg) override {
    TMagicManager* m = MagicManager.load();
    return m != nullptr && m->MagDZXY(avBase, avTarg);
  }
  void MagQKDNY(TBaseObject* avBase, TBaseObject* avTarg) override {
    if (TMagicManager* m = MagicManager.load()) m->MagQKDNY(avBase, avTarg);
  }
  // The quarn:: qualifier is needed: the bare name would find this member first and call itself
  // without end. This roll needs no manager.
  std::int64_t GetRPow(std::int64_t wInt1, std::int64_t wInt2) override { return quarn::GetRPow(wInt1, wInt2); }
};

TAppCustomMonMagic g_appCustomMonMagic;

// The caller receives a bare new object and with it the ownership.
TBaseObject* MakeAppPlayMon(std::int32_t nRace) { return new TObjPlayMon(nRace); }

// Copies field by field, so a setting added to TPlayMonInfo reaches the monster only once it is
// also copied here. On false, `out` is left as the caller passed it.
bool AppPlayMonSettings(const std::string& sFile, TPlayMonAbility& out) {
  const auto table = LoaderTables().PlayMonSettings.Get();
  if (!table) return false;
  auto it = table->find(sFile);
  // A key that is present but holds a null entry counts as not found, which keeps the dereference
  // below valid.
  if (it == table->end() || !it->second) return false;
  const TPlayMonInfo& i = *it->second;
  out.btJob = i.btJob;
  out.btGender = i.btGender;
  out.btHair = i.btHair;
  out.bDropItem = i.bDropItem;
  out.nDropUseItemRate = i.nDropUseItemRate;
  out.nButchUserItemRate = i.nButchUserItemRate;
  out.bButchUseItem = i.bButchUseItem;
  out.nButchItemCount = i.nButchItemCount;
  out.nBodyLeathery = i.nBodyLeathery;
  out.nButchChargeClass = i.nButchChargeClass;
  out.nButchChargeCount = i.nButchChargeCount;
  out.bReadAllSkill = i.bReadAllSkill;
  out.SKillList = i.SKillList;
  out.EquipList = i.EquipList;
  return true;
}

const TMagic* AppPlayMonMagicByName(std::string_view sName) {
  TEngineRegistries* r = MonsterRegistries();
  return r ? r->FindMagic(sName) : nullptr;
}

// An empty result means either no registries or no magic with that job; the caller cannot tell
// which. The pointers refer to the entries ForEach visits, not to copies, so they must not be
// deleted or outlive those entries.
std::vector<const TMagic*> AppPlayMonMagicsOfJob(std::uint8_t btJob) {
  std::vector<const TMagic*> out;
  TEngineRegistries* r = MonsterRegistries();
  if (!r) return out;
  r->Magics().ForEach([&](const TMagic& m) {
    if (m.btJob == btJob) out.push_back(&m);
  });
  return out;
}

const TPlayMonMagics kAppPlayMonMagics{&AppPlayMonSettings, &AppPlayMonMagicByName, &AppPlayMonMagicsOfJob};

}  // namespace

// Hands out addresses, which is why both objects live at namespace scope. The race is registered
// last, so the lookups are already set when its maker becomes reachable.
void InstallAppCustomMon() {
  SetCustomMonMagic(&g_appCustomMonMagic);
  SetPlayMonMagics(&kAppPlayMonMagics);
  RegisterMonsterRace(kPlayMonRace, &MakeAppPlayMon);
}

}  // namespace quarn
