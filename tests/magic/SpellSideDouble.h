#pragma once
// A player side for the spell tests: worn reagents by slot, a bag of
// reagents, the powder fields and the ring wear, all recorded. The real
// player's side is tested in tests/player.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "magic/spell/SpellPlayerSide.h"

namespace quarn::test {

class SpellSideDouble final : public ISpellPlayerSide {
 public:
  SpellSideDouble() { SetSpellPlayerSide(this); }
  ~SpellSideDouble() override { SetSpellPlayerSide(nullptr); }

  std::map<std::int32_t, TReagentItem> worn;  // slot -> item
  std::vector<TReagentItem> bag;
  std::vector<std::string> spent;  // "body:<slot>:<points>", "bag:<make index>:<points>", "ring:<slot>:<points>"
  std::int32_t choice = 1, choiceEx = 0, duShape = 0;
  std::int32_t ringSlot = -1;
  bool bagRefuses = false;

  static TReagentItem Reagent(std::int32_t shape, std::int32_t dura = 1000, const std::string& mk = "0_1") {
    TReagentItem r;
    r.wIndex = 100 + shape;
    r.nDura = dura;
    r.boHasStd = true;
    r.StdMode = 25;
    r.Shape = shape;
    r.sMakeIndex = mk;
    return r;
  }

  bool WornItem(TBaseObject*, std::int32_t nSlot, TReagentItem& out) override {
    auto it = worn.find(nSlot);
    if (it == worn.end()) return false;
    out = it->second;
    return true;
  }
  void BodyUseAmulet(TBaseObject*, std::int32_t nPoints, std::int32_t nSlot) override {
    spent.push_back("body:" + std::to_string(nSlot) + ":" + std::to_string(nPoints));
  }
  void BodyUseRing(TBaseObject*, std::int32_t nPoints, std::int32_t nSlot) override {
    spent.push_back("ring:" + std::to_string(nSlot) + ":" + std::to_string(nPoints));
  }
  std::int32_t WornSlotWithAttr(TBaseObject*, std::int32_t, std::int64_t) override { return ringSlot; }
  bool BagFind(TBaseObject*, std::int32_t StdMode, std::int32_t Shape, std::int32_t nDura,
               TReagentItem& out) override {
    for (const TReagentItem& r : bag)
      if (r.StdMode == StdMode && r.Shape == Shape && r.nDura >= nDura) {
        out = r;
        return true;
      }
    return false;
  }
  bool BagUseAmulet(TBaseObject*, std::int32_t nPoints, const std::string& sMakeIndex) override {
    if (bagRefuses) return false;
    spent.push_back("bag:" + sMakeIndex + ":" + std::to_string(nPoints));
    return true;
  }
  std::int32_t ClientUseYaofen(TBaseObject*) override { return choice; }
  std::int32_t ClientUseYaofenEx(TBaseObject*) override { return choiceEx; }
  std::int32_t DuShape(TBaseObject*) override { return duShape; }
  void SetDuShape(TBaseObject*, std::int32_t n) override { duShape = n; }
  std::map<std::int32_t, std::uint8_t> learned;  // magic id -> level of the learned skills
  bool FindUserMagic(TBaseObject*, std::int32_t id, TUserMagic& out) override {
    auto it = learned.find(id);
    if (it == learned.end()) return false;
    out.wMagIdx = static_cast<std::uint16_t>(id);
    out.btLevel = it->second;
    return true;
  }
  // The action intervals of the creatures that stand for player objects.
  std::map<TBaseObject*, TSpellIntervals> intervals;
  bool GetIntervals(TBaseObject* who, TSpellIntervals& out) override {
    auto it = intervals.find(who);
    if (it == intervals.end()) return false;
    out = it->second;
    return true;
  }
  void SetIntervals(TBaseObject* who, const TSpellIntervals& in) override { intervals[who] = in; }
  // Summons and clones: the count after the last summon, the clones asked
  // for (made by `makeClone` when set) and the hints sent.
  std::int32_t makeSlaveCount = -1;
  void SetMakeSlaveCount(TBaseObject*, std::int32_t n) override { makeSlaveCount = n; }
  std::int32_t liveClones = 0;
  std::int32_t FenShenCount(TBaseObject*) override { return liveClones; }
  std::vector<TFenShenSpec> clones;
  std::function<TBaseObject*(TBaseObject*, const TFenShenSpec&)> makeClone;
  TBaseObject* MakeFenShen(TBaseObject* caster, const TFenShenSpec& spec) override {
    clones.push_back(spec);
    return makeClone ? makeClone(caster, spec) : caster;
  }
  std::vector<std::string> hints;  // "<id>:<text>"
  void SysMsgHint(TBaseObject*, std::int32_t id, const std::string& s) override {
    hints.push_back(std::to_string(id) + ":" + s);
  }
};

}  // namespace quarn::test
