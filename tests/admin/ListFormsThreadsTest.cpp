// The list editors change lists that world threads read while players act:
// a reader thread asks the take-off list, the administrator list, the skill
// power table and the published pick-up list throughout a run of edits
// (the sanitizer pass catches any unguarded access).
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "admin/lists/ListForms.h"
#include "engine/user/UserEngine.h"
#include "foundation/files/SideLists.h"
#include "foundation/globals/DelayFree.h"
#include "foundation/globals/StringLists.h"
#include "items/defs/Item.h"
#include "items/pickup/PickUpList.h"
#include "items/skillpower/SkillPowerItem.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

// The table is built once, on the first call; C++ guards the initialisation of a local static, so
// the form and the reader thread may both arrive here first. Index 1 maps to slot 0 and index 3 to
// slot 2; 0, 4 or a negative index gives null.
const TItem* ThreadItem(std::int32_t idx) {
  static const std::vector<std::unique_ptr<TItem>> items = [] {
    std::vector<std::unique_ptr<TItem>> v;
    for (std::int32_t i = 1; i <= 3; ++i) {
      auto it = std::make_unique<TItem>();
      it->nIdx = i;
      it->Name = "Item" + std::to_string(i);
      v.push_back(std::move(it));
    }
    return v;
  }();
  return idx >= 1 && idx <= 3 ? items[static_cast<std::size_t>(idx - 1)].get() : nullptr;
}
// Exact, case-sensitive match over the same three items, so "item1" finds nothing and gives null.
const TItem* ThreadItemByName(std::string_view name) {
  for (std::int32_t i = 1; i <= 3; ++i)
    if (ThreadItem(i)->Name == name) return ThreadItem(i);
  return nullptr;
}

// The engine needs a factory to be constructed, but these tests use only its administrator list,
// so no player is ever made.
struct NoHumans : IPlayObjectFactory {
  IEnginePlayer* MakeNewHuman(const TUserOpenInfo&) override { return nullptr; }
  void FreePlayer(IEnginePlayer*) override {}
  IEnginePlayer* FromPlayObject(TPlayObject*) override { return nullptr; }
};

// Copies the handler out of the control before calling it, so the running callable does not depend
// on what the click does to the form.
void Hit(IAdminForm& f, const std::string& button) {
  auto click = f.Form().At(button).onClick;
  click();
}

TEST(ListFormsThreads, WorldThreadReadsWhileTheFormsEdit) {
  // Replaced tables are released later, as in the running server.
  CreateDelayFreeList();
  test::TempDir dir;
  TSideLists side(dir.path().string(), dir.path().string());
  NoHumans factory;
  TUserEngine engine(&factory, nullptr);
  TLockedStringList cmds, wil;
  TSkillPowerItem power;
  power.sSaveFileName = (dir / "Envir" / "SkillPowerItemList.txt").string();
  const TPickUpList::TItemLookup lookup{&ThreadItem, &ThreadItemByName};
  // An empty list is published before the forms open and the reader starts, so both have a list to
  // work on from the first round.
  PublishPickUpList(std::make_unique<TPickUpList>(lookup));

  TViewListSeams s1;
  s1.envirDir = [&] { return dir.path().string(); };
  s1.sideLists = [&] { return &side; };
  s1.users = [&] { return &engine; };
  s1.userCmds = [&] { return &cmds; };
  s1.wilImages = [&] { return &wil; };
  s1.items = [] { return std::vector<std::pair<std::string, std::int32_t>>{{"Item1", 1}, {"Item2", 2}}; };
  auto lists = MakeViewListForm(std::move(s1));
  lists->Open();
  TViewList2Seams s2;
  s2.items = [] { return std::vector<TListItemDef>{{"Item3", 3, 0}, {"Item2", 2, 5}, {"Item1", 1, 10}}; };
  s2.magics = [] { return std::vector<std::pair<std::int32_t, std::string>>{{1, "M1"}}; };
  s2.skillPower = [&] { return &power; };
  s2.pickUp = []() -> const TPickUpList* { return PickUpItemList(); };
  s2.publishPickUp = [](std::unique_ptr<TPickUpList> l) { PublishPickUpList(std::move(l)); };
  s2.pickUpPath = [&] { return (dir / "Envir" / "QuarnPickUpList.txt").string(); };
  auto powers = MakeViewList2Form(std::move(s2));
  powers->Open();

  std::atomic<bool> stop{false};
  // Holds the edits back until the reader has finished one full pass; without it all twenty rounds
  // could be over before the thread is scheduled.
  std::promise<void> firstRound;
  // A plain integer is enough: only the reader writes it, and the main thread looks at it after
  // join().
  std::int64_t seen = 0;
  std::thread world([&] {
    bool told = false;
    while (!stop.load()) {
      seen += side.InDisableTakeOffList(1) + engine.LogonPermission("Hero", "127.0.0.1") +
              power.GetItemSkillPower(2, 1);
      // The pointer is fetched once per pass and then used, while the main thread may publish a
      // replacement in between; the old list has to outlive that use, which is what the delayed
      // release provides.
      if (const TPickUpList* l = PickUpItemList()) seen += l->CheckItemCanPick(2, 1);
      // A promise can be fulfilled only once; a second set_value() would throw inside the thread.
      if (!told) {
        told = true;
        firstRound.set_value();
      }
    }
  });
  firstRound.get_future().wait();

  for (int round = 0; round < 20; ++round) {
    // Alternates Item1 and Item2. The list is emptied and refilled with the selected item each
    // round, so round 19 (19 % 2 = 1) leaves Item2, the item checked at the end.
    lists->Form().UserSelect("ListBoxitemList3", round % 2);
    Hit(*lists, "ButtonDisableTakeOffDelAll");
    Hit(*lists, "ButtonDisableTakeOffAdd");
    Hit(*lists, "ButtonDisableTakeOffSave");
    lists->Form().SetText("EditAdminName", "Hero");
    // Keeps the value within 1 to 10. The entry is deleted again in the same round, so the
    // administrator list ends empty.
    lists->Form().SetValue("EditAdminPremission", 1 + round % 10);
    Hit(*lists, "ButtonAdminListAdd");
    lists->Form().UserSelect("ListBoxAdminList", 0);
    Hit(*lists, "ButtonAdminListDel");

    powers->Form().UserSelect("SkillPowerItemListBox1", 1);  // Item2
    Hit(*powers, "BtnAddItem");
    // Overwrites the same cell each round; the last one writes 19, which the final lookup for item
    // 2 and magic 1 expects.
    powers->Form().SetCell("GridSkillItem", 1, 1, std::to_string(round));
    Hit(*powers, "BtnSetItem");
    powers->Form().UserSelect("PickUpItemList", 1);
    Hit(*powers, "btnPickUpInsert");
    Hit(*powers, "btnDeleteAll");
  }
  // Must come before join(), as the reader leaves its loop only on this flag.
  stop = true;
  world.join();
  EXPECT_EQ(power.GetItemSkillPower(2, 1), 19);
  EXPECT_EQ(PickUpItemList()->Count(), 0u);
  EXPECT_TRUE(side.InDisableTakeOffList(2));
  EXPECT_TRUE(engine.GetAdminList().empty());
  EXPECT_GE(seen, 0);
  // Done after the reader has ended, so no thread can still hold the list, and before the
  // delayed-release list itself is destroyed.
  PublishPickUpList(nullptr);
  DestroyDelayFreeList();
}

// Two console requests edit the administrator and command lists at once
// (two open forms): every add of each is kept, and the saves between them
// write whole lists.
TEST(ListFormsThreads, TwoEditorsAtOnceLoseNoChange) {
  test::TempDir dir;
  TSideLists side(dir.path().string(), dir.path().string());
  NoHumans factory;
  TUserEngine engine(&factory, nullptr);
  TLockedStringList cmds, wil;
  // Each call builds a separate form over the same engine, command list and side lists. The seams
  // capture these by reference, so they are declared before the forms and outlive them.
  auto form = [&] {
    TViewListSeams s;
    s.envirDir = [&] { return dir.path().string(); };
    s.sideLists = [&] { return &side; };
    s.users = [&] { return &engine; };
    s.userCmds = [&] { return &cmds; };
    s.wilImages = [&] { return &wil; };
    s.items = [] { return std::vector<std::pair<std::string, std::int32_t>>{}; };
    auto f = MakeViewListForm(std::move(s));
    f->Open();
    return f;
  };
  auto one = form(), two = form();
  constexpr int kAdds = 40;
  std::promise<void> go;
  // One gate for both threads: each waits on the shared future, so the edits overlap instead of
  // the first thread finishing while the second starts.
  std::shared_future<void> start = go.get_future().share();
  // The tag and base keep the two editors apart: names run A0 to A39 and B0 to B39, command
  // numbers 1 to 40 and 41 to 80. No add can be turned down as a duplicate, so a smaller total
  // means a lost change.
  auto edit = [&](IAdminForm& f, const std::string& tag, int base) {
    start.wait();
    for (int i = 0; i < kAdds; ++i) {
      f.Form().SetText("EditAdminName", tag + std::to_string(i));
      f.Form().SetValue("EditAdminPremission", 1 + i % 10);
      Hit(f, "ButtonAdminListAdd");
      f.Form().SetText("EditCmdName", tag + "cmd" + std::to_string(i));
      f.Form().SetValue("SECMDNO", base + i);
      Hit(f, "BtCMDAppend");
      // Saves after adds 9, 19, 29 and 39, four times per thread, while the other thread may be
      // adding.
      if (i % 10 == 9) {
        Hit(f, "ButtonAdminListSave");
        Hit(f, "ButtonCmdSave");
      }
    }
  };
  std::thread a([&] { edit(*one, "A", 1); });
  std::thread b([&] { edit(*two, "B", 1 + kAdds); });
  go.set_value();
  a.join();
  b.join();
  EXPECT_EQ(engine.GetAdminList().size(), 2u * kAdds);
  EXPECT_EQ(cmds.Count(), 2u * kAdds);
}

}  // namespace
}  // namespace quarn
