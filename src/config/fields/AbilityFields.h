#pragma once
// Bonus points and base abilities by job (0 warrior, 1 wizard, 2 taoist).
#include <cstdint>

#include "foundation/records/AbilityRecords.h"

namespace quarn {

struct TCfgAbilityFields {
  // Bonus points per unit of each ability; DC..Speed are divisors and are
  // kept at least 1.
  TNakedAbility BonusAbilofWarr{.DC = 17, .MC = 20, .SC = 20, .AC = 20, .MAC = 20, .HP = 1, .MP = 3, .Hit = 20,
                                .Speed = 35};
  TNakedAbility BonusAbilofWizard{.DC = 17, .MC = 25, .SC = 30, .AC = 20, .MAC = 15, .HP = 2, .MP = 1, .Hit = 25,
                                  .Speed = 35};
  TNakedAbility BonusAbilofTaos{.DC = 20, .MC = 30, .SC = 17, .AC = 20, .MAC = 15, .HP = 2, .MP = 1, .Hit = 30,
                                .Speed = 30};
  // Starting ranges: DC..MAC hold the lower value in the low byte and the
  // upper value in the high byte (512: 0 to 2).
  TNakedAbility NakedAbilofWarr{.DC = 512, .MC = 2560, .SC = 20, .AC = 768, .MAC = 1280};
  TNakedAbility NakedAbilofWizard{.DC = 512, .MC = 512, .SC = 2560, .AC = 1280, .MAC = 768, .Hit = 5};
  TNakedAbility NakedAbilofTaos{.DC = 20, .MC = 30, .SC = 17, .AC = 20, .MAC = 15, .HP = 2, .MP = 1, .Hit = 30,
                                .Speed = 30};

  // The records of a job (0, 1, 2; any other job takes the taoist's).
  const TNakedAbility& BonusAbilOf(int job) const {
    return job == 0 ? BonusAbilofWarr : job == 1 ? BonusAbilofWizard : BonusAbilofTaos;
  }
  const TNakedAbility& NakedAbilOf(int job) const {
    return job == 0 ? NakedAbilofWarr : job == 1 ? NakedAbilofWizard : NakedAbilofTaos;
  }
};

}  // namespace quarn
