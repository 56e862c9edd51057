// Bonus points and base abilities by job: sixty keys that no save group
// writes. Each member keeps its own width; a value too wide for it is cut
// to its bound. The bonus members DC..Speed are divisors: at least 1.
#include "config/GameConfig.h"
#include "config/keys/KeyTables.h"

namespace quarn::cfgkeys {
namespace {
using G = TGameConfig;
using N = TNakedAbility;

#define QUARN_ABIL_KEYS(F, DIV)                                        \
  Member<&G::F, &N::DC>(kSecSetup, #F "DC").Saturate() DIV,            \
  Member<&G::F, &N::MC>(kSecSetup, #F "MC").Saturate() DIV,            \
  Member<&G::F, &N::SC>(kSecSetup, #F "SC").Saturate() DIV,            \
  Member<&G::F, &N::AC>(kSecSetup, #F "AC").Saturate() DIV,            \
  Member<&G::F, &N::MAC>(kSecSetup, #F "MAC").Saturate() DIV,          \
  Member<&G::F, &N::HP>(kSecSetup, #F "HP").Saturate() DIV,            \
  Member<&G::F, &N::MP>(kSecSetup, #F "MP").Saturate() DIV,            \
  Member<&G::F, &N::Hit>(kSecSetup, #F "Hit").Saturate() DIV,          \
  Member<&G::F, &N::Speed>(kSecSetup, #F "Speed") DIV,                 \
  Member<&G::F, &N::X2>(kSecSetup, #F "X2").Saturate()

#define QUARN_DIVISOR .AtLeast(1)
#define QUARN_PLAIN

constexpr TCfgKey kAbilityKeys[] = {
    QUARN_ABIL_KEYS(BonusAbilofWarr, QUARN_DIVISOR),
    QUARN_ABIL_KEYS(BonusAbilofWizard, QUARN_DIVISOR),
    QUARN_ABIL_KEYS(BonusAbilofTaos, QUARN_DIVISOR),
    QUARN_ABIL_KEYS(NakedAbilofWarr, QUARN_PLAIN),
    QUARN_ABIL_KEYS(NakedAbilofWizard, QUARN_PLAIN),
    QUARN_ABIL_KEYS(NakedAbilofTaos, QUARN_PLAIN),
};

#undef QUARN_PLAIN
#undef QUARN_DIVISOR
#undef QUARN_ABIL_KEYS
}  // namespace

TCfgKeyTable AbilityKeys() { return MakeKeyTable("bonus and base abilities", kAbilityKeys); }

}  // namespace quarn::cfgkeys
