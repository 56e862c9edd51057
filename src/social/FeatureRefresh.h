#pragma once
// The player's own appearance as others see it: dress, weapon, shield,
// their effects and the cap, recomputed at log-on and on map changes (a
// disguising map shows its own weapon and dress and no effects).
#include <cstdint>

namespace quarn {

class TPlayObject;

// The map flag bit of nSecretConfig that disguises everyone on the map.
inline constexpr std::uint8_t kSecretDisguise = 16;

// Feature kinds of the notices, in the order they are sent.
inline constexpr std::int32_t kFeatureDress = 0, kFeatureDressEff = 50, kFeatureWeapon = 1, kFeatureWeaponEff = 51,
                              kFeatureShield = 16, kFeatureShieldEff = 52, kFeatureCap = 13;

void RefreshSelfFeature(TPlayObject& p);

// The log-on step.
void InstallFeatureRefresh();

}  // namespace quarn
