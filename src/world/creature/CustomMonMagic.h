#pragma once
// What the configurable monsters need of the spell engine: the atom lines
// and crosses (which call the monster back for every creature an atom
// reaches), the two no-damage skills and the power roll. The spell engine
// installs one object at start-up; until then each call does nothing and
// logs once that the spell engine is not present.
#include <cstdint>
#include <functional>

namespace quarn {

class TBaseObject;

// Called for every creature an atom reaches: target, attack id, power, magic id.
using TAtomHitEvent = std::function<void(TBaseObject*, std::int32_t, std::int64_t, std::int32_t)>;

class ICustomMonMagic {
 public:
  virtual ~ICustomMonMagic() = default;
  virtual void MagAtomMutiLine(TBaseObject* avBase, TBaseObject* avTarg, std::int32_t avAtom, std::int32_t avMutiCnt,
                               std::int32_t avRange, std::int32_t avAttackID, const TAtomHitEvent& avEvent);
  virtual void MagMakeAtomCross(TBaseObject* avBase, TBaseObject* avTarg, std::int64_t nDamage, std::int64_t nHTime,
                                std::int32_t nX, std::int32_t nY, std::int32_t avAtom, std::int32_t avRange,
                                std::int32_t avAttackID, const TAtomHitEvent& avEvent);
  virtual bool MagCanMakeAtomCross(TBaseObject* avBase, std::int32_t nX, std::int32_t nY, std::int32_t avRange);
  virtual bool MagDZXY(TBaseObject* avBase, TBaseObject* avTarg);
  virtual void MagQKDNY(TBaseObject* avBase, TBaseObject* avTarg);
  // The spell engine's roll over a power range.
  virtual std::int64_t GetRPow(std::int64_t wInt1, std::int64_t wInt2);
};

// The installed object (a default one that logs until one is installed).
ICustomMonMagic& CustomMonMagic();
// nullptr puts the default back. Set before world threads run.
void SetCustomMonMagic(ICustomMonMagic* magic);

}  // namespace quarn
