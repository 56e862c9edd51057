// The sample's grocer drills the worn wooden sword: "@drill" (DRILLHOLE
// 1 0 1 and SETITEMOWNER 1 7 1 behind a CHECKITEMOWNER test) sends the
// sword with socket 0 drilled, and the quitting save keeps socket and owner.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/SampleWorldKit.h"
#include "foundation/records/HumData.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/ExtMsgObjs.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "support/ServerProcess.h"

namespace quarn::test {
namespace {

// A worn sword is planted in the saved record before log-in, changed through the grocer's dialog
// and then looked up in the quitting save. WearWoodenSword builds that record, and
// DrilledSwordUpdate picks out the message that shows the client the drilled socket. The make
// index ties the two ends together: the item planted under it must be the item saved under it.
// Each request waits for its answer before the next is sent, because the second drill only tests
// the owner branch once the first has taken effect.
constexpr int kWoodenSwordIndex = 10;  // cfg_item.xls
constexpr std::int64_t kSwordMakeIndex = 7700001;

// The record change that puts the wooden sword into the weapon slot.
void WearWoodenSword(THumData& r) {
  THumanDBExtObj ext;
  auto sword = std::make_unique<TUserItem>();
  sword->SetwIndex(kWoodenSwordIndex);
  sword->ResetMakeIndex(kSwordMakeIndex, 1);
  sword->DuraMax = 5000;
  sword->SetDura(5000);
  sword->btWhere = U_WEAPON;
  // The list takes the pointer over, so every field has to be set before this.
  ext.AllUseItems.Add(std::move(sword));
  // Replaces the whole text: whatever the record held in AppendString before is gone.
  r.AppendString = ext.asstring(true);
}

// An SM_UPDATEITEM of the sword whose socket 0 is drilled.
bool DrilledSwordUpdate(const WorldMsg& m) {
  if (m.head.Ident != SM_UPDATEITEM) return false;
  // Exceptions are off: malformed text yields a discarded value, which the is_object test below
  // turns into a plain false.
  const nlohmann::json j = nlohmann::json::parse(m.text, nullptr, false);
  if (!j.is_object() || j.value("Index", 0) != kWoodenSwordIndex || !j.contains("ExtendInfo")) return false;
  // ExtendInfo is a string that itself holds JSON, hence the second parse.
  const nlohmann::json ext = nlohmann::json::parse(j["ExtendInfo"].get<std::string>(), nullptr, false);
  // The order matters: a const json may not be indexed by a key it lacks, so contains comes before
  // the lookups.
  return ext.is_object() && ext.contains("Sockets") && ext["Sockets"].is_array() && ext["Sockets"].size() == 10 &&
         ext["Sockets"][0] == 1;
}

TEST_F(SampleWorldE2E, TheGrocerDrillsTheWornSword) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(20, 20, &WearWoodenSword)) << world.Logs();
  std::int32_t grocer = 0;
  ASSERT_TRUE(AwaitNpcAt(18, 22, "杂货商", grocer)) << Dump() << world.Logs();
  const std::string index = std::to_string(grocer);
  SendClient(CM_CLICKNPC, 0, 0, 0, "{\"index\":" + index + "}");
  ASSERT_TRUE(AwaitIdent(SM_MERCHANTSAY)) << Dump() << world.Logs();
  EXPECT_NE(Last(SM_MERCHANTSAY)->text.find("@drill"), std::string::npos) << Last(SM_MERCHANTSAY)->text;

  SendClient(CM_MERCHANTDLGSELECT, 0, 0, 0, "{\"index\":" + index + ",\"Act\":\"@drill\"}");
  ASSERT_TRUE(Await([](const std::vector<WorldMsg>& v) { return std::any_of(v.begin(), v.end(), &DrilledSwordUpdate); }))
      << Dump() << world.Logs();
  ASSERT_TRUE(Await([](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [](const WorldMsg& m) {
      return m.head.Ident == SM_MERCHANTSAY && m.text.find("武器已打孔") != std::string::npos;
    });
  })) << Dump();
  // Owned now: the test of the label takes the other branch (reached from
  // the main page again, which offers the link).
  const auto says = std::count_if(got.begin(), got.end(), [](const WorldMsg& m) { return m.head.Ident == SM_MERCHANTSAY; });
  SendClient(CM_MERCHANTDLGSELECT, 0, 0, 0, "{\"index\":" + index + ",\"Act\":\"@main\"}");
  // Earlier pages stay in the list, so waiting for the ident alone would succeed at once. If 2
  // pages were counted before the request, only a third ends this wait.
  ASSERT_TRUE(Await([says](const std::vector<WorldMsg>& v) {
    return std::count_if(v.begin(), v.end(), [](const WorldMsg& m) { return m.head.Ident == SM_MERCHANTSAY; }) > says;
  })) << Dump();
  SendClient(CM_MERCHANTDLGSELECT, 0, 0, 0, "{\"index\":" + index + ",\"Act\":\"@drill\"}");
  ASSERT_TRUE(Await([](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [](const WorldMsg& m) {
      return m.head.Ident == SM_MERCHANTSAY && m.text.find("这把武器已有归属") != std::string::npos;
    });
  })) << Dump();

  THumanDBExtObj ext;
  ASSERT_TRUE(LeaveAndReadSave(ext)) << world.Logs();
  const TUserItem* saved = nullptr;
  // Matched by make index, not by item kind, so another wooden sword could not pass for this one.
  // The pointer borrows from ext.
  for (int i = 0; i < ext.AllUseItems.Count(); ++i)
    if (auto* it = ext.AllUseItems.At<TUserItem>(i); it && it->GetMakeIndex() == kSwordMakeIndex) saved = it;
  // Must be fatal, as the checks below dereference the pointer.
  ASSERT_NE(saved, nullptr) << "worn items saved: " << ext.AllUseItems.Count();
  EXPECT_EQ(saved->extdt.Socket(0), 1);
  EXPECT_EQ(saved->FsOwnerId, "u1");
  EXPECT_EQ(saved->FsOwnerName, "Hero");
  EXPECT_EQ(saved->GetValue(120), 7);
  EXPECT_EQ(saved->GetValue(121), 1);
  // Read after the player has left, so the log covers both drill requests.
  const std::string logs = world.Logs();
  for (const char* missing : {"DRILLHOLE not present", "SETITEMOWNER not present", "CHECKITEMOWNER not present", "脚本错误"})
    EXPECT_EQ(logs.find(missing), std::string::npos) << missing << "\n" << logs;
}

}  // namespace
}  // namespace quarn::test
