/*
 * Works out the seven appearance values afresh and reports them through FeatureChanged, one call
 * per kind. The values come either from the map's fixed weapon and dress or from the body's looks
 * with the script's temporary effects laid over them; the cap is the body's in both cases. The
 * same routine is registered as a log-on step, once per process.
 */
#include "social/FeatureRefresh.h"

#include <mutex>

#include "items/body/Body.h"
#include "items/body/BodyOwner.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"
#include "world/maps/Envir.h"

namespace quarn {

void RefreshSelfFeature(TPlayObject& p) {
  TBody& b = p.Bodyt();
  std::int32_t dress = 0, dressEff = 0, weapon = 0, weaponEff = 0, shield = 0, shieldEff = 0;
  const TEnvirnoment* e = p.m_PEnvir;
  // A player without a map counts as undisguised. Under a disguise the shield and effects keep
  // their initial 0, and those zeros are sent too.
  if (e && (e->Flag.nSecretConfig & kSecretDisguise) != 0) {
    weapon = e->Flag.nSecretWeaponID;
    dress = e->Flag.nSecretClothID;
  } else {
    // The body's looks take a worn item's override already.
    weapon = b.GetWeaponID();
    shield = b.GetShieldID();
    shieldEff = b.GetShieldIDEff();
    dress = b.GetClodthID();
    dressEff = b.GetClodthEff();
    weaponEff = b.GetWeaponEff();
    // The temporary effects a script switched on for everything worn.
    const TBodyPowers& powers = p.BodyPowers();
    if (powers.m_boOpenDressTempEff && powers.m_boClothEffectAll) {
      dress = b.GetTempID(0);
      dressEff = b.GetTempClodthEff();
    }
    if (powers.m_boOpenWeaponTempEff && powers.m_boWeaponEffectAll) {
      weapon = b.GetTempID(1);
      weaponEff = b.GetTempWeaponEff();
    }
  }
  const std::int32_t cap = b.GetCapIndex();
  const std::pair<std::int32_t, std::int32_t> features[] = {
      {kFeatureDress, dress},   {kFeatureDressEff, dressEff},   {kFeatureWeapon, weapon}, {kFeatureWeaponEff, weaponEff},
      {kFeatureShield, shield}, {kFeatureShieldEff, shieldEff}, {kFeatureCap, cap}};
  for (const auto& [kind, value] : features) p.FeatureChanged(kind, value, 0, true);
}

namespace {
void StepRefreshSelfFeature(TPlayObject& p) { RefreshSelfFeature(p); }
}  // namespace

void InstallFeatureRefresh() {
  static std::once_flag once;
  std::call_once(once, [] { RegisterLogonStep(TLogonStep::Feature, "RefreshSelfFeature", &StepRefreshSelfFeature); });
}

}  // namespace quarn
