// A player's pets from Lua on the real pet manager: the switch, the slot
// texts and ranges, making, calling out, withdrawing, reviving, releasing,
// level, kind, equipment, name, state, behaviour mode, the cross node's
// recall message and the thread protection.
#include <filesystem>
#include <future>

#include "foundation/globals/ProgramDir.h"
#include "foundation/wire/idents/CrossIdents.h"
#include "foundation/words/WordDict.h"
#include "items/hints/MsgHintMgr.h"
#include "items/sheet/Biff8Writer.h"
#include "items/sheet/XlsSheet.h"
#include "lua/LuaPetKit.h"
#include "player/use/PlayUseBag.h"
#include "support/TempDir.h"
#include "world/maps/Envir.h"
#include "world/thread/EnvirThread.h"

namespace quarn::test {
namespace {

class LuaPets : public LuaPetTest {
 protected:
  // Picks the recall messages out of what the gate sent, in sending order, so that a test can
  // compare them by position.
  std::vector<TSentMsg> Recalls() {
    std::vector<TSentMsg> out;
    for (const TSentMsg& m : gate.Sent())
      if (m.head.Ident == MG_KUAFU_ACTRECALLPET) out.push_back(m);
    return out;
  }
};

TEST_F(LuaPets, WithTheSwitchOffOnlyTheModeAndTheNameStillWork) {
  // The pet has to exist before the switch goes off, as createpet is refused afterwards.
  TPetObject* pet = NewPet();
  g_DataConfig.Modify([](TGameConfig& c) { c.boPetsOpen = false; });
  gate.Clear();
  struct Case {
    const char* call;
    const char* want;
  } const cases[] = {
      {"getpet(P, '0')", "1:0"},
      {"recallpet(P, '0')", "1:0"},
      {"unrecallpet(P, '0')", "1:0"},
      {"callpet(P, '0')", "1:0"},
      {"realivepet(P, '0', 10, 0)", "1:0"},
      {"petlevel(P, '0', '+', 1, 0)", "1:0"},
      {"petstate(P, '0')", "1:-1"},
      {"createpet(P, 'Pup', 1)", "0:"},
      {"getpetcount(P)", "0:"},
      {"getpetbodyitem(P, '0')", "0:"},
      {"delpet(P, '0')", "0:"},
      {"retractpettoitem(P, '0')", "0:"},
      {"petmon(P, '0', 3)", "0:"},
      {"pettakeon(P, '0', 'Sword')", "0:"},
      {"pettakeoff(P, '0', '-1')", "0:"},
      {"setpetmode(P, 2)", "0:"},
      {"changepetname(P, '0', 'Rex', 1)", "1:true"},
  };
  // A refusal has three forms: 0 from calls that answer a pet or a success, -1 from petstate, and
  // no result from the rest.
  for (const Case& c : cases) EXPECT_EQ(Call(c.call), c.want) << c.call;
  // Still one pet: createpet added none, and neither delpet nor retractpettoitem took this one
  // away.
  EXPECT_EQ(Pets().ListSize(), 1u);
  EXPECT_EQ(pet->m_nState, TPetObject::kIdle);
  EXPECT_EQ(pet->Abil().m_Abil.Level, 1);
  EXPECT_TRUE(pet->m_EquipList.empty());
  // setpetmode returns nothing either way, so the mode of the owner is the one sign that it
  // worked.
  EXPECT_EQ(owner->m_btSlaveRelax, 2);
  EXPECT_EQ(pet->m_sShowName, "Rex");
  EXPECT_TRUE(pet->m_BoHideMaster);
  EXPECT_EQ(TextCount(), 0u);
}

TEST_F(LuaPets, SlotTextsCurrentPetAndRanges) {
  TPetObject* first = NewPet();
  TPetObject* second = NewPet();
  // Calling the pet out and making it the current one are separate steps here; 'X' goes by
  // m_nCurPetIdx.
  Pets().ReCallPet(1);
  owner->m_nCurPetIdx = 1;
  gate.Clear();
  EXPECT_EQ(Call("getpet(P, 'X')"), One(second));
  EXPECT_EQ(Call("getpet(P, 'x')"), "1:0") << "getpet reads only the capital X";
  EXPECT_EQ(Call("getpet(P, '0')"), One(first));
  EXPECT_EQ(Call("getpet(P, '2')"), "1:0") << "a slot without a pet";
  // petstate takes the current pet's letter in both cases, unlike getpet. The 1 is the called-out
  // state.
  EXPECT_EQ(Call("petstate(P, 'x')"), "1:1");
  EXPECT_EQ(Call("petstate(P, 'X')"), "1:1");
  EXPECT_EQ(TextCount(), 0u);
  // Texts that name no slot do nothing, not even the no-pet text.
  for (const char* bad : {" 1", "-1", "X1", "", "1 ", "+1"}) {
    // The text goes in as a global, so its blanks and signs reach the host function untouched.
    SetGlobal("s", bad);
    EXPECT_EQ(Call("getpet(P, s)"), "1:0") << '"' << bad << '"';
    EXPECT_EQ(Call("petstate(P, s)"), "1:-1") << '"' << bad << '"';
    EXPECT_EQ(Call("petlevel(P, s, '+', 5, 0)"), "1:0") << '"' << bad << '"';
    EXPECT_EQ(Call("unrecallpet(P, s)"), "1:0") << '"' << bad << '"';
    EXPECT_EQ(Call("pettakeon(P, s, 'Sword')"), "0:") << '"' << bad << '"';
  }
  EXPECT_EQ(TextCount(), 0u);
  // The second pet is the one a lenient reading of " 1", "1 " or "+1" would have hit. It is still
  // out, at level 1 and without equipment.
  EXPECT_EQ(second->m_nState, TPetObject::kSummoned);
  EXPECT_EQ(second->Abil().m_Abil.Level, 1);
  EXPECT_TRUE(second->m_EquipList.empty());
}

TEST_F(LuaPets, SlotSevenWithSevenPetsAllowedIsForGetpetAndDelpetOnly) {
  // Eight pets are made under a limit of 8, which then drops to 7. The slots in range are now 0 to
  // 6, yet slot 7 still holds a pet.
  g_DataConfig.Modify([](TGameConfig& c) { c.nPetMaxCount = 8; });
  for (int i = 0; i < 8; ++i) NewPet(kOwlIdx);
  g_DataConfig.Modify([](TGameConfig& c) { c.nPetMaxCount = 7; });
  TPetObject* seventh = Pets().GetPet(7);
  ASSERT_NE(seventh, nullptr);
  gate.Clear();
  // getpet goes by the pets there are, so slot 7 is found and slot 8 is not; the calls after it
  // hold to the limit.
  EXPECT_EQ(Call("getpet(P, '7')"), One(seventh));
  EXPECT_EQ(Call("getpet(P, '8')"), "1:0");
  EXPECT_EQ(Call("petstate(P, '7')"), "1:-1");
  EXPECT_EQ(Call("recallpet(P, '7')"), "1:0");
  EXPECT_EQ(Call("petlevel(P, '7', '=', 9, 0)"), "1:0");
  EXPECT_EQ(Call("retractpettoitem(P, '7')"), "0:");
  EXPECT_EQ(Call("changepetname(P, '7', 'Rex', 0)"), "0:");
  EXPECT_EQ(seventh->m_nState, TPetObject::kIdle);
  EXPECT_EQ(seventh->Abil().m_Abil.Level, 1);
  // Checked before delpet, so the drop to 7 below is its doing and not that of the refused
  // retractpettoitem.
  EXPECT_EQ(Pets().ListSize(), 8u);
  EXPECT_EQ(Call("delpet(P, '7')"), "0:");
  EXPECT_EQ(Pets().ListSize(), 7u);
  EXPECT_TRUE(GotLine("你失去了宠物Owl[7]！"));
}

TEST_F(LuaPets, CreatepetLevelsKindsAndRefusals) {
  gate.Clear();
  EXPECT_EQ(Call("createpet(P, 'NoSuchMonster', 3)"), "0:");
  EXPECT_EQ(Call("createpet(P, 'pup', 3)"), "0:") << "names are exact";
  EXPECT_EQ(TextCount(), 0u) << "an unknown kind sends nothing";
  // Rock is a known monster but no pet kind, and this refusal is told to the player, unlike that
  // of an unknown name.
  EXPECT_EQ(Call("createpet(P, 'Rock', 3)"), "0:");
  EXPECT_TRUE(GotLine("怪物Rock不能作为宠物！"));
  EXPECT_EQ(Call("getpetcount(P)"), "1:0");
  // A level below 1 is no reason to refuse: -5 makes a pet of level 1.
  EXPECT_EQ(Call("createpet(P, 'Pup', -5)"), "0:");
  EXPECT_EQ(Call("createpet(P, 'Owl', 4)"), "0:");
  // An assertion, as the lines below use both pets without looking for null.
  ASSERT_EQ(Pets().ListSize(), 2u);
  EXPECT_EQ(Pets().GetPet(0)->Abil().m_Abil.Level, 1);
  EXPECT_EQ(Pets().GetPet(1)->Abil().m_Abil.Level, 4);
  EXPECT_EQ(Pets().GetPet(1)->m_nMonID, kOwlIdx);
  EXPECT_EQ(Call("getpetcount(P)"), "1:2");
  // An unknown player gives no result at all, which differs from the count 0 of a player without
  // pets.
  EXPECT_EQ(Call("getpetcount('nobody')"), "0:");
}

TEST_F(LuaPets, StatesAndRevival) {
  TPetObject* idle = NewPet();
  TPetObject* out = NewPet();
  TPetObject* dead = NewPet(kHoundIdx);
  Pets().ReCallPet(1);
  // Death is kept in two places, the state and m_boDeath, and a revival needs both; the next test
  // sets one at a time.
  dead->m_nState = TPetObject::kDead;
  dead->m_boDeath = true;
  // The percentage below is worked out from this maximum, so it is made certain first.
  ASSERT_EQ(dead->Abil().GetMaxHP(), 999);
  EXPECT_EQ(Call("petstate(P, '0')"), "1:0");
  EXPECT_EQ(Call("petstate(P, '1')"), "1:1");
  EXPECT_EQ(Call("petstate(P, '2')"), "1:2");
  gate.Clear();
  EXPECT_EQ(Call("petstate(P, '3')"), "1:-1");
  EXPECT_TRUE(GotLine("你在位置[3]没有携带宠物！"));

  gate.Clear();
  // Reviving a living pet returns nothing and tells the player, whether the pet is idle or, as in
  // the next call, out.
  EXPECT_EQ(Call("realivepet(P, '0', 50, 1)"), "0:");
  EXPECT_EQ(TextCount(), 1u);
  EXPECT_TRUE(GotLine("你的宠物Pup[0]还活着！"));
  EXPECT_EQ(Call("realivepet(P, '1', 50, 1)"), "0:");
  EXPECT_EQ(idle->m_nState, TPetObject::kIdle);
  EXPECT_EQ(out->m_nState, TPetObject::kSummoned);

  gate.Clear();
  EXPECT_EQ(Call("realivepet(P, '2', 50, 1)"), One(dead));
  // The revived pet is idle again and not called out; that takes a recall of its own.
  EXPECT_EQ(dead->m_nState, TPetObject::kIdle);
  EXPECT_FALSE(dead->m_boDeath);
  EXPECT_EQ(dead->Abil().GetHP(), 499) << "50 % of 999, truncated";
  EXPECT_EQ(TextCount(), 1u);
  EXPECT_TRUE(GotLine("你的宠物Hound[2]复活成功！"));
  gate.Clear();
  EXPECT_EQ(Call("realivepet(P, '4', 50, 1)"), "0:");
  EXPECT_TRUE(GotLine("你在位置[4]没有携带宠物！"));
}

TEST_F(LuaPets, ARevivalThePetRefusesReportsNoSuccess) {
  // Dead by one mark only: the pet refuses to revive, and the script is
  // neither told of a revival nor handed the pet.
  TPetObject* flagged = NewPet();
  TPetObject* stated = NewPet();
  // The first pet has m_boDeath without the dead state, the second the dead state without
  // m_boDeath.
  flagged->m_boDeath = true;
  stated->m_nState = TPetObject::kDead;
  stated->m_boDeath = false;
  gate.Clear();
  EXPECT_EQ(Call("realivepet(P, '0', 40, 0)"), "0:");
  EXPECT_EQ(Call("realivepet(P, '1', 40, 0)"), "0:");
  // The player is told nothing either; the pet's own line in the log, looked for below, is the
  // trace that is left.
  EXPECT_EQ(TextCount(), 0u);
  EXPECT_EQ(flagged->m_nState, TPetObject::kIdle);
  EXPECT_TRUE(flagged->m_boDeath);
  EXPECT_EQ(stated->m_nState, TPetObject::kDead);
  EXPECT_TRUE(Logged(">>TPetObject.ReAlive"));
}

TEST_F(LuaPets, PetLevelOperatorsKindsAndRefusals) {
  TPetObject* pet = NewPet();
  // Kind 0 changes the level and kind 7 m_nReLevel instead. Levels wrap at 16 bits: 70000 becomes
  // 4464, and 4 + 65535 becomes 3. "=Z" works as "=". An unknown operator such as "*" returns
  // nothing, while a negative amount answers 0, both without a change.
  struct Case {
    const char* op;
    std::int64_t amount;
    int kind, level, relevel;
    const char* want;
    int wantLevel, wantRelevel;
  } const cases[] = {
      {"-", 10, 0, 4, 2, "1:true", 1, 2},  // 0, which the pet's recalculation lifts to 1       {"+", 3, 1, 4, 2, "1:true", 4, 5},
      {"*", 3, 0, 4, 2, "0:", 4, 2},            {"+", -1, 0, 4, 2, "1:0", 4, 2},
      {"", 3, 0, 4, 2, "1:0", 4, 2},            {"=", 70000, 0, 4, 2, "1:true", 70000 & 0xFFFF, 2},
      {"+", 65535, 0, 4, 2, "1:true", 3, 2},    {"-", 1, 7, 4, 2, "1:true", 4, 1},
      {"=Z", 9, 0, 4, 2, "1:true", 9, 2},
  };
  for (const Case& c : cases) {
    // Level and m_nReLevel are set anew for each row, so the rows do not depend on their order.
    pet->Abil().SetLevel(static_cast<std::uint16_t>(c.level));
    pet->m_nReLevel = c.relevel;
    SetGlobal("op", c.op);
    const std::string call = "petlevel(P, '0', op, " + std::to_string(c.amount) + ", " + std::to_string(c.kind) + ")";
    EXPECT_EQ(Call(call), c.want) << c.op << " " << c.amount;
    EXPECT_EQ(pet->Abil().m_Abil.Level, c.wantLevel) << c.op << " " << c.amount;
    EXPECT_EQ(pet->m_nReLevel, c.wantRelevel) << c.op << " " << c.amount;
  }
  gate.Clear();
  EXPECT_EQ(Call("petlevel(P, '1', '+', 1, 0)"), "0:");
  EXPECT_TRUE(GotLine("你在位置[1]没有携带宠物！"));
}

TEST_F(LuaPets, CallingOutWithdrawingAndBringingOver) {
  TPetObject* pet = NewPet();
  owner->m_nCurPetIdx = 0;
  EXPECT_EQ(Call("recallpet(P, '0')"), One(pet));
  EXPECT_EQ(pet->m_nState, TPetObject::kSummoned);
  EXPECT_EQ(pet->m_PEnvir, owner->m_PEnvir);
  gate.Clear();
  // A second recall still answers the pet, but also tells the player that it was not needed.
  EXPECT_EQ(Call("recallpet(P, '0')"), One(pet));
  EXPECT_TRUE(GotLine("你的宠物Pup[0]不需要重复召唤！"));
  EXPECT_EQ(Call("callpet(P, '0')"), "0:") << "it reached the pet manager";
  // callpet brings the pet to within 3 cells of its owner on each axis.
  EXPECT_LE(std::abs(pet->m_nCurrX - owner->m_nCurrX), 3);
  EXPECT_LE(std::abs(pet->m_nCurrY - owner->m_nCurrY), 3);
  // Slot 9 is answered with 0, while the empty slot 2 returns nothing and is reported to the
  // player.
  EXPECT_EQ(Call("callpet(P, '9')"), "1:0");
  gate.Clear();
  EXPECT_EQ(Call("callpet(P, '2')"), "0:");
  EXPECT_TRUE(GotLine("你在位置[2]没有携带宠物！"));
  // The letter means the current pet, and withdrawing it also clears that choice: m_nCurPetIdx
  // goes to -1.
  EXPECT_EQ(Call("unrecallpet(P, 'x')"), One(pet));
  EXPECT_EQ(pet->m_nState, TPetObject::kIdle);
  EXPECT_EQ(owner->m_nCurPetIdx, -1);
  EXPECT_EQ(Call("recallpet(P, '2')"), "1:0");
  EXPECT_TRUE(Recalls().empty()) << "a home server sends no recall message";
}

TEST_F(LuaPets, ACrossNodeForwardsTheRecallAndWithdrawsItsOwnCopy) {
  TPetObject* pet = NewPet();
  // The pet is called out while this is still a home server, because on a cross node recallpet
  // only forwards the request.
  Pets().ReCallPet(0);
  owner->m_nCurPetIdx = 0;
  g_DataConfig.Modify([](TGameConfig& c) { c.nKuafuServer = 1; });
  gate.Clear();
  // Withdrawing both sends the message and acts on the copy here, so it answers the pet; the three
  // calls after it only send and answer 0.
  EXPECT_EQ(Call("unrecallpet(P, 'x')"), One(pet));
  EXPECT_EQ(pet->m_nState, TPetObject::kIdle) << "withdrawn here too";
  EXPECT_EQ(Call("recallpet(P, '0')"), "1:0");
  // The slot text goes out as it was written: " 1", which names no slot on a home server, is
  // forwarded with its blank.
  EXPECT_EQ(Call("callpet(P, ' 1')"), "1:0");
  EXPECT_EQ(Call("realivepet(P, 'x', 5, 0)"), "1:0");
  EXPECT_EQ(pet->m_nState, TPetObject::kIdle) << "the home server calls it out";
  const auto sent = Recalls();
  ASSERT_EQ(sent.size(), 4u);
  const struct {
    int recog;
    const char* body;
  } want[] = {{1, "x"}, {0, "0"}, {0, " 1"}, {0, "x"}};
  // Recog is 1 for the withdrawal and 0 for the others, and the body is the slot text. The revival
  // goes out like a recall: its 5 appears in none of the fields.
  for (std::size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(sent[i].head.Recog, want[i].recog) << i;
    EXPECT_EQ(sent[i].head.Param, 0) << i;
    EXPECT_EQ(sent[i].head.Tag, 0) << i;
    EXPECT_EQ(sent[i].head.Series, 0) << i;
    EXPECT_EQ(sent[i].body, want[i].body) << i;
  }
}

TEST_F(LuaPets, ReleasingAPetAndTurningItIntoItsItem) {
  NewPet();
  NewPet(kOwlIdx);
  gate.Clear();
  EXPECT_EQ(Call("delpet(P, '3')"), "0:");
  EXPECT_TRUE(GotLine("你在位置[3]没有携带宠物！"));
  // Slot 1 is the owl, so its egg must turn up in the bag and one pet must be left.
  EXPECT_EQ(Call("retractpettoitem(P, '1')"), "0:");
  ASSERT_EQ(Pets().ListSize(), 1u);
  EXPECT_NE(UseBagFindIdx(*owner, kOwlEggIdx), nullptr) << "the owl went back into its item";
  EXPECT_EQ(Call("delpet(P, 'X')"), "0:") << "the current pet is gone";
  // The Pup is still in slot 0 and is released by its number.
  EXPECT_EQ(Call("delpet(P, '0')"), "0:");
  EXPECT_EQ(Pets().ListSize(), 0u);
}

TEST_F(LuaPets, EquipmentKindAndBehaviourMode) {
  TPetObject* pet = NewPet();
  EXPECT_EQ(Call("getpetbodyitem(P, '0')"), "1:");
  // Names are joined by '#'. The unknown "Nothing" is passed over without ending the list, and the
  // same item may be worn twice.
  EXPECT_EQ(Call("pettakeon(P, '0', 'Sword#Collar#Nothing#Sword')"), "0:");
  EXPECT_EQ(Call("getpetbodyitem(P, '0')"), "1:Sword#Collar#Sword");
  // One name takes off one item, the first that matches: the Sword before the Collar goes and the
  // one after it stays.
  EXPECT_EQ(Call("pettakeoff(P, '0', 'Sword')"), "0:");
  EXPECT_EQ(Call("getpetbodyitem(P, '0')"), "1:Collar#Sword");
  EXPECT_EQ(Call("pettakeoff(P, '0', '')"), "0:");
  EXPECT_EQ(pet->m_EquipList.size(), 2u);
  // "-1" takes everything off and ends the list: the item after it is not
  // taken off a second time from what was just put on.
  Lua("pettakeoff(P, '0', 'Collar#-1#Sword') pettakeon(P, '0', 'Sword')");
  EXPECT_EQ(Call("getpetbodyitem(P, '0')"), "1:Sword");
  // The unknown name in front does not keep "-1" from being reached.
  EXPECT_EQ(Call("pettakeoff(P, '0', 'Nothing#-1#Sword')"), "0:");
  EXPECT_EQ(Call("getpetbodyitem(P, '0')"), "1:");
  gate.Clear();
  EXPECT_EQ(Call("getpetbodyitem(P, '1')"), "0:");
  EXPECT_TRUE(GotLine("你在位置[1]没有携带宠物！"));

  // The index of the owl changes the monster id, the name and the look together.
  EXPECT_EQ(Call("petmon(P, '0', 3)"), "0:");
  EXPECT_EQ(pet->m_nMonID, kOwlIdx);
  EXPECT_EQ(pet->m_sCharName, "Owl");
  EXPECT_EQ(pet->m_wAppr, 103u);
  // No kind has the index 77: the id is taken all the same, but the name stays that of the last
  // kind found.
  EXPECT_EQ(Call("petmon(P, '0', 77)"), "0:");
  EXPECT_EQ(pet->m_nMonID, 77);
  EXPECT_EQ(pet->m_sCharName, "Owl");

  owner->m_btSlaveRelax = 2;
  // 0 and 5 are refused and keep the 2 set above, while 4 is taken below.
  for (const char* mode : {"0", "5", "-1"}) {
    EXPECT_EQ(Call(std::string("setpetmode(P, ") + mode + ")"), "0:");
    EXPECT_EQ(owner->m_btSlaveRelax, 2) << mode;
  }
  EXPECT_EQ(Call("setpetmode(P, 4)"), "0:");
  EXPECT_EQ(owner->m_btSlaveRelax, 4);
}

TEST_F(LuaPets, RenamingAPet) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "Envir" / "Data");
  // The program directory comes first, as the Envir folder set next is relative to it.
  SetProgramDir(dir.path());
  g_DataConfig.Modify([](TGameConfig& c) { c.sEnvirDir = ".\\Envir\\"; });
  TXlsSheet sheet("Sheet1");
  sheet.PutText(0, 0, "//id");
  // Row 0 is the heading. The row below it holds the hint 93, with the text the player is to see
  // in column 6.
  sheet.PutNumber(1, 0, 93);
  sheet.PutNumber(1, 1, 1);
  sheet.PutText(1, 6, "名字含有屏蔽字");
  std::string err;
  ASSERT_TRUE(WriteXlsFile((dir.path() / "Envir" / "Data" / "cfg_MsgHint.xls").string(), {&sheet}, err)) << err;
  TMsgHintMgr hints;
  // Makes sure the sheet was really read, so that a missing text below cannot be blamed on an
  // empty hint table.
  ASSERT_GT(hints.LoadConfig(), 0);
  SetMsgHint(&hints);
  auto words = std::make_shared<TWordList>();
  words->AddWord("Bad");
  SetWordList(words);

  TPetObject* pet = NewPet();
  gate.Clear();
  fn.labels.clear();
  // The forbidden word counts as part of a longer name too, and the refusal shows the player the
  // hint's text.
  EXPECT_EQ(Call("changepetname(P, '0', 'BadDog', 1)"), "1:false");
  ASSERT_EQ(Lines().size(), 1u);
  EXPECT_TRUE(GotLine("名字含有屏蔽字")) << Lines()[0];
  EXPECT_EQ(Call("changepetname(P, '0', 'a b', 1)"), "1:false");
  // The two refused names together ran this label once.
  EXPECT_EQ(fn.labels, std::vector<std::string>{"@PetNameFilter"});
  EXPECT_EQ(pet->m_sShowName, "");
  EXPECT_EQ(Call("changepetname(P, '1', 'Rex', 1)"), "1:false") << "no pet there";
  // Slot 7 is out of range and gives no result, whereas the empty slot 1 above answers false.
  EXPECT_EQ(Call("changepetname(P, '7', 'Rex', 1)"), "0:");
  EXPECT_EQ(Call("changepetname(P, '0', 'Rex', 1)"), "1:true");
  EXPECT_EQ(pet->m_sShowName, "Rex");
  EXPECT_TRUE(pet->m_BoHideMaster);
  // The last argument sets m_BoHideMaster either way, so 0 takes back what the rename before it
  // had set.
  EXPECT_EQ(Call("changepetname(P, 'X', 'Max', 0)"), "1:true");
  EXPECT_EQ(pet->m_sShowName, "Max");
  EXPECT_FALSE(pet->m_BoHideMaster);
  // Still the one line of the first refusal: neither the later refusals nor the renames sent a
  // text.
  EXPECT_EQ(Lines().size(), 1u);

  SetWordList(std::make_shared<TWordList>());
  // The hint manager is a local of this test, so the global pointer to it has to go before it
  // does.
  SetMsgHint(nullptr);
}

TEST_F(LuaPets, APlayerWithoutAPetManager) {
  owner->m_Pets.reset();
  gate.Clear();
  struct Case {
    const char* call;
    const char* want;
  } const cases[] = {
      {"getpetcount(P)", "1:0"},           {"getpet(P, '0')", "1:0"},
      {"recallpet(P, '0')", "1:0"},        {"petstate(P, '0')", "1:-1"},
      {"createpet(P, 'Pup', 1)", "0:"},    {"changepetname(P, '0', 'Rex', 0)", "0:"},
      {"getpetattlist(P, '0', 'L')", "1:-1"}, {"getpetvar(P, '0', 'a')", "0:"},
      {"setpetmode(P, 3)", "0:"},
  };
  for (const Case& c : cases) EXPECT_EQ(Call(c.call), c.want) << c.call;
  // Setting the mode needs the pet manager, though it did work with the pet switch off.
  EXPECT_NE(owner->m_btSlaveRelax, 3);
  EXPECT_EQ(TextCount(), 0u);
}

TEST_F(LuaPets, AnotherCreatureOrAnotherThreadIsRefused) {
  TPetObject* pet = NewPet();
  // A pet is no player: the call's error line, nothing done.
  SetGlobal("Q", LuaObjIdent(pet));
  // Q is a pet, a real creature but no player, so the calls return nothing and leave an error line
  // with their name in the log.
  EXPECT_EQ(Call("getpet(Q, '0')"), "0:");
  EXPECT_EQ(Call("callpet(Q, '0')"), "0:");
  EXPECT_TRUE(Logged("lua.GetPet"));
  EXPECT_TRUE(Logged("lua.CallPet;"));

  TEnvirThreadList& threads = EnvirThreadList();
  auto* other = static_cast<TEnvirThread*>(threads.CreateThread(73));
  // The owner's map now belongs to another thread, so calls from the test's thread count as coming
  // from outside and are refused.
  map->m_ehr = other;
  EXPECT_EQ(Call("getpet(P, '0')"), "1:0");
  EXPECT_EQ(Call("createpet(P, 'Pup', 1)"), "0:");
  EXPECT_EQ(Call("recallpet(P, '0')"), "1:0");
  EXPECT_EQ(Call("getpetvar(P, '0', 'k')"), "0:");
  // The refusal lines are written by the player's own thread.
  std::promise<void> written;
  // Queued behind the refusal lines on the same thread; once it has run, they are written and the
  // log can be read.
  other->Async([&written] { written.set_value(); });
  written.get_future().wait();
  // The map lets go of the thread before the thread is removed, so it is not left pointing at one
  // that is gone.
  map->m_ehr = nullptr;
  threads.Remove(73);
  EXPECT_TRUE(Logged("Thread-Protect"));
  // The pet made at the start is still the only one and still idle, so neither createpet nor
  // recallpet got through.
  EXPECT_EQ(Pets().ListSize(), 1u);
  EXPECT_EQ(pet->m_nState, TPetObject::kIdle);
}

}  // namespace
}  // namespace quarn::test
