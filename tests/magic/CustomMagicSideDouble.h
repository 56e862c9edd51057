/*
 * Gives the custom magic code a side whose answers a test sets through public fields, and records
 * what that code asked to spend. Building the object installs it as the global side and destroying
 * it clears that side, so one should live at a time. The spending methods log a text line and
 * report success but leave the worn and bag lists unchanged, and the creature passed in is ignored
 * throughout.
 */
#pragma once
// A custom magic side for the spell tests: worn and bag items by creature,
// spending recorded, warrior switches kept. The real player's side is
// tested in tests/player.
#include <map>
#include <string>
#include <vector>

#include "magic/custom/CustomMagicSide.h"

namespace quarn::test {

class CustomSideDouble final : public ICustomMagicSide {
 public:
  CustomSideDouble() { SetCustomMagicSide(this); }
  ~CustomSideDouble() override { SetCustomMagicSide(nullptr); }

  std::vector<TCMWornItem> worn;
  std::vector<TCMBagItem> bag;
  std::vector<std::string> spent;  // "del:<slot>", "wear:<slot>:<n>", "take:<count>:<index>", "bagwear:<mk>:<n>"
  std::map<std::int32_t, TWarriorMagicInfo> switches;
  std::int32_t spellPoint = 10;
  std::int32_t skillPower = 0, defSkillPower = 0;

  bool CarriesItems(TBaseObject*) override { return true; }
  std::vector<TCMWornItem> WornItems(TBaseObject*) override { return worn; }
  std::vector<TCMBagItem> BagItems(TBaseObject*) override { return bag; }
  bool DelWornItem(TBaseObject*, std::int32_t slot) override {
    spent.push_back("del:" + std::to_string(slot));
    return true;
  }
  bool WornDuraDec(TBaseObject*, std::int32_t slot, std::int32_t n) override {
    spent.push_back("wear:" + std::to_string(slot) + ":" + std::to_string(n));
    return true;
  }
  bool BagTake(TBaseObject*, std::int32_t count, std::int32_t idx) override {
    spent.push_back("take:" + std::to_string(count) + ":" + std::to_string(idx));
    return true;
  }
  bool BagDuraDec(TBaseObject*, const std::string& mk, std::int32_t n) override {
    spent.push_back("bagwear:" + mk + ":" + std::to_string(n));
    return true;
  }
  std::int32_t ItemSkillPower(TBaseObject*, std::int32_t, bool boDef) override {
    return boDef ? defSkillPower : skillPower;
  }
  std::int32_t SpellPoint(TBaseObject*, const TUserMagic&) override { return spellPoint; }
  // With create false an unknown id gives null and adds nothing. The returned pointer stays good
  // while further ids are added, since std::map does not move its nodes.
  TWarriorMagicInfo* WarriorMagic(TBaseObject*, std::int32_t id, bool create) override {
    auto it = switches.find(id);
    if (it != switches.end()) return &it->second;
    if (!create) return nullptr;
    TWarriorMagicInfo& w = switches[id];
    // The map key keeps 32 bits but the record holds 16, so test ids must stay at 65535 or below.
    w.nMagicID = static_cast<std::uint16_t>(id);
    return &w;
  }
};

}  // namespace quarn::test
