#pragma once
// The equipment actions' fixture: the item actions' real player, body and
// bag with definitions of their own (a weapon with a main property and an
// attribute list, a ring, an ability-group piece, a fragment), the
// weapon-level rows through a small item-helper host, and the conditions
// run through the evaluator.
#include <map>
#include <string>

#include "ItemActionTestKit.h"
#include "foundation/globals/SysVars.h"
#include "foundation/records/ItemHelpers.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/defs/ItemManager.h"
#include "player/PlayObject.h"
#include "player/PlayVar.h"
#include "script/QuestLine.h"
#include "script/actions/EquipActions.h"
#include "script/conditions/Conditions.h"
#include "script/npc/LabelRunner.h"
#include "script/npc/NpcCommands.h"

namespace quarn::test {

constexpr int kEqWeapon = 5101, kEqRing = 5102, kEqGroup = 5103, kEqShard = 5104;

// Weapon-level rows by "level-step"; definitions read from the item manager.
class EquipWeaponRows final : public IItemHelperHost {
 public:
  EquipWeaponRows() { SetItemHelperHost(this); }
  ~EquipWeaponRows() override { SetItemHelperHost(nullptr); }
  bool GetStdItem(std::int32_t wIndex, TStdItemFacts& out) const override {
    const TItemMagange* m = ItemManager();
    const TItem* it = m ? m->GetItem(wIndex) : nullptr;
    if (!it) return false;
    out.Name = it->Name;
    out.ItemType = it->ItemType;
    out.nEquipStep = it->nEquipStep;
    return true;
  }
  std::string GetCustomItemName(const TUserItem& item) const override { return item.GetSGName(); }
  void ReturnMakeIndex(const TUserItem&) override {}
  bool FindWeaponLv(const std::string& key, TWeaponLv& out) const override {
    auto it = rows.find(key);
    if (it == rows.end()) return false;
    out = it->second;
    return true;
  }
  std::map<std::string, TWeaponLv> rows;
};

using EquipFn = void (*)(TNormNpc&, IScriptPlayer*, const TQuestActionInfo&);

class EquipTest : public ItemActionTest {
 protected:
  void SetUp() override {
    ItemActionTest::SetUp();
    InstallNpcCommands();
    RegisterScriptConditions();
    p = Player();
    p->m_sUserID = "acc_hero";
  }
  void TearDown() override {
    p = nullptr;
    ItemActionTest::TearDown();
  }
  void ExtraDefs(const std::function<TItem&(int, const std::string&, int, int)>& def) override {
    ItemActionTest::ExtraDefs(def);
    TItem& w = def(kEqWeapon, "EqWeapon", 5, 0);
    w.ItemType = 0;
    w.iMainProType = 7;
    w.nEquipStep = 2;
    w.ValueList = {Abil(3, 10), Abil(3, 5), Abil(4, 1)};
    def(kEqRing, "EqRing", 22, 0).ItemType = 2;
    TItem& g = def(kEqGroup, "EqGroup", 19, 0);
    g.ItemType = 2;
    g.bAbilGroup = true;
    def(kEqShard, "Shard", 0, 0);
  }
  static TAddAbilInfo Abil(int id, int value) {
    TAddAbilInfo a;
    a.btID = id;
    a.nValue = value;
    return a;
  }
  void Do(EquipFn fn, std::vector<std::string> params) { Run(fn, p, Line(std::move(params))); }
  // A bag item made the linked item.
  TUserItem* Linked(int idx, std::int64_t mi) {
    Give(p, Item(idx, mi));
    TUserItem* it = p->Bagt().BagItemList().back().get();
    p->setm_LinkPickItem(it);
    return it;
  }
  std::string Var(const std::string& name) { return GetValueOfName(name, p->VarActor()); }
  // A condition line compiled from its text and run through the evaluator.
  bool Condition(const std::string& text) {
    TQuestConditionInfo c;
    EXPECT_TRUE(QuestCondition(text, c)) << text;
    TScriptPlayerRef ref(p);
    TNpcRun run{npc, ref.get(), label, {}};
    return ScriptNpcCommands().CheckConditions(run, {c}, false);
  }

  EquipWeaponRows weaponRows;
  std::string label = "@main";
  TPlayObject* p = nullptr;
};

}  // namespace quarn::test
