// The pet manager with real players and pets: limits and their texts, eggs
// and their round trip, summon and withdraw texts, release and the 30 s
// delayed free, the experience share, stored records and the variables.
#include <limits>

#include <gtest/gtest.h>

#include "PetKit.h"
#include "foundation/globals/DelayFree.h"
#include "foundation/wire/ExtMsgObjs.h"
#include "foundation/wire/GameMsgObjs.h"
#include "player/use/PlayUseBag.h"
#include "world/thread/WorldSubsystems.h"

namespace quarn::test {
namespace {

// Puts one player's pet manager through creation by script and by egg, summoning, release, stored
// records and periodic saves. Each test acts through the manager or the player and then reads what
// came out: messages from the gate, pet saves from the captured list, script labels counted by
// Ran, and the pets themselves. GotLine searches everything sent since the last clear, so a test
// clears the gate before a step whose text it wants to pin to that step. Time is the fake clock,
// so due saves and delayed frees happen when a test advances it and runs them.
class PetManagerTest : public PetTest {
 protected:
  // A pet item of the player's bag.
  TUserItem* Egg(int idx, std::int64_t makeIndex) {
    // The make index is read from the last bag entry, so this relies on Give appending the item.
    Give(owner, Item(idx, makeIndex));
    return UseBagFind(*owner, owner->Bagt().BagItemList().back()->GetsMakeIndex());
  }
  // A stored record of a Pup with the given GUID.
  TPetData Stored(const std::string& guid, int level = 4, int state = 0) {
    // Level 4 and experience 5 are read back from the built pet in ThreeStoredRecordsWithLimitOne;
    // a change here must be made there too.
    TPetData d;
    d.sOwnerUserID.Set(owner->m_sUserID);
    d.sPetGUID.Set(guid);
    d.sPetName.Set("Pup");
    d.nMonID = kPupIdx;
    d.nLevel = level;
    d.nRelevel = 1;
    d.nExp = 5;
    d.nState = state;
    return d;
  }
};

TEST_F(PetManagerTest, LimitTextsAndUnsuitableMonsters) {
  // With a limit of 1, the first successful NewPet fills the list and the next creation meets the
  // limit.
  g_DataConfig.Modify([](TGameConfig& c) { c.nPetMaxCount = 1; });
  EXPECT_FALSE(Pets().CreatePet(Mon(kRockIdx), 1, "", 0, 0));
  EXPECT_TRUE(GotLine("怪物Rock不能作为宠物！"));
  EXPECT_FALSE(Pets().CreatePet(nullptr, 1, "", 0, 0));
  ASSERT_NE(NewPet(), nullptr);
  EXPECT_TRUE(GotLine("你有了新的宠物Pup[0]！目前你有1个宠物"));
  EXPECT_EQ(Ran("@GetNewPet"), 1);
  const TSentMsg* info = LastSent(SM_USERPETSINFO);
  ASSERT_NE(info, nullptr);
  // 101 matches the wAppr that the kit gives Pup: 100 plus its index 1.
  EXPECT_EQ(info->body, "1,Pup,101;");
  gate.Clear();
  EXPECT_FALSE(Pets().CreatePet(Mon(kPupIdx), 1, "", 0, 0));
  EXPECT_TRUE(GotLine("宠物数量超过上限！"));
  // Hatching at the limit is refused without a text, and the egg stays.
  gate.Clear();
  // The egg lies in the real bag, not loose as in the next test, so the lookup at the end can tell
  // whether the refusal took it.
  TUserItem* egg = Egg(kPupEggIdx, 501);
  EXPECT_FALSE(Pets().CreatePetByItem(egg));
  EXPECT_TRUE(Lines().empty());
  EXPECT_NE(UseBagFind(*owner, egg->GetsMakeIndex()), nullptr);
}

TEST_F(PetManagerTest, EggTextsForWrongItemsAndMonsters) {
  struct Case {
    int item;
    const char* text;
  };
  // The collar has a definition of another item type and 99999 has none in the kit; both get the
  // same text. The make indexes come out as 610 and 699, so they differ.
  const Case cases[] = {{kCollarIdx, "物品不存在或类型错误！"}, {99999, "物品不存在或类型错误！"}};
  for (const Case& c : cases) {
    gate.Clear();
    auto it = Item(c.item, 600 + c.item % 100);
    EXPECT_FALSE(Pets().CreatePetByItem(it.get()));
    EXPECT_TRUE(GotLine(c.text)) << c.item;
  }
  EXPECT_FALSE(Pets().CreatePetByItem(static_cast<TUserItem*>(nullptr)));
  gate.Clear();
  // This egg has the proper item type, so it passes the item check and is refused for the monster
  // its AniCount names.
  auto rock = Item(kRockEggIdx, 690);
  EXPECT_FALSE(Pets().CreatePetByItem(rock.get()));  // the monster exists but is no pet
  EXPECT_TRUE(GotLine("怪物Rock不能作为宠物！"));
  EXPECT_EQ(Pets().GetPetCount(), 0);
}

TEST_F(PetManagerTest, UsingAnEggHatchesSummonsAndTakesTheItem) {
  TUserItem* egg = Egg(kPupEggIdx, 700);
  // Copied beforehand, because the use takes the egg out of the bag and the pointer must not be
  // read afterwards.
  const std::string mi = egg->GetsMakeIndex();
  ASSERT_TRUE(owner->ClientUseItems(mi, 1));
  ASSERT_EQ(Pets().GetPetCount(), 1);
  TPetObject* pet = Pets().GetPet(0);
  EXPECT_EQ(pet->m_nState, TPetObject::kSummoned);
  EXPECT_EQ(owner->m_nCurPetIdx, 0);
  EXPECT_EQ(UseBagFind(*owner, mi), nullptr);
  EXPECT_EQ(Ran("@UsePetItem"), 1);
  // The source's first GUID is {A0000000-0000-4000-8000-000000000000}; the pet keeps its 32 digits
  // without braces and dashes.
  EXPECT_EQ(pet->m_sPetGUID, "A0000000000040008000000000000000");  // the seeded source, bare
}

// The character saves queued while it lives, each with the number of pet
// saves made by then.
class CharacterSaves final : public IWorldSubsystems {
 public:
  // Registers itself for its lifetime, so character saves queued meanwhile arrive here. The
  // destructor sets null and restores no earlier value, so two of these must not overlap.
  explicit CharacterSaves(const std::vector<std::unique_ptr<TSavePetRcd>>& pets) : m_pets(pets) {
    SetWorldSubsystems(this);
  }
  ~CharacterSaves() override { SetWorldSubsystems(nullptr); }
  void AddToSaveRcdList(std::unique_ptr<TSaveRcd> rcd) override {
    users.push_back(rcd->sUserID);
    petSavesBefore.push_back(m_pets.size());
  }
  std::vector<std::string> users;
  std::vector<std::size_t> petSavesBefore;

 private:
  // A reference, so the size is the current one at each character save; the vector must outlive
  // this object.
  const std::vector<std::unique_ptr<TSavePetRcd>>& m_pets;
};

// A pet turned into its egg: the pet's record (marked gone) is saved
// first, then the owner with the egg in the bag, at once: a stop between
// the pet's save and the next periodic one lost the pet.
TEST_F(PetManagerTest, APetTurnedIntoItsEggSavesTheOwnerAfterThePet) {
  NewPet(kPupIdx, 5);
  saves.clear();
  CharacterSaves chars(saves);
  Pets().DeletePet(0, true);
  ASSERT_NE(UseBagFindIdx(*owner, kPupEggIdx), nullptr);
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(chars.users, (std::vector<std::string>{owner->m_sUserID}));
  // One pet save was already there when the owner's was queued; a 0 would mean the owner went
  // first.
  EXPECT_EQ(chars.petSavesBefore, (std::vector<std::size_t>{1}));
  // Released without an egg: nothing of the owner's moved, no save.
  NewPet(kPupIdx, 5);
  Pets().DeletePet(0, false);
  // The recorder was also listening during the second NewPet, so this shows that creating a pet
  // queues no character save either.
  EXPECT_EQ(chars.users.size(), 1u);
}

TEST_F(PetManagerTest, PetToItemAndBackRestoresTheSamePet) {
  TPetObject* pet = NewPet(kPupIdx, 5);
  pet->m_nReLevel = 2;
  // This is 12884901895. Cut to 32 bits it would come back as 7, so the last check proves that the
  // egg carries both halves.
  pet->Abil().m_Abil.Exp = (std::int64_t{3} << 32) + 7;  // above 32 bits
  const std::string guid = pet->m_sPetGUID;
  gate.Clear();
  saves.clear();
  Pets().DeletePet(0, true);
  EXPECT_EQ(Pets().GetPetCount(), 0);
  EXPECT_TRUE(GotLine("你失去了宠物Pup[0]！目前你有0个宠物"));
  ASSERT_FALSE(saves.empty());
  // The delete mark is 2 for a pet turned into its egg and 1 for a plain release, as the release
  // test shows.
  EXPECT_EQ(saves.back()->PetRcd.Data.nDelete, 2);
  ASSERT_EQ(logs.items.size(), 1u);
  EXPECT_EQ(logs.items[0].nIdent, 3106);
  EXPECT_EQ(logs.items[0].sReason, "PetToItem");
  EXPECT_FALSE(logs.items[0].sItemText.empty());  // the egg's own text
  EXPECT_EQ(Ran("@PetToItem"), 1);
  TUserItem* egg = UseBagFindIdx(*owner, kPupEggIdx);
  ASSERT_NE(egg, nullptr);
  EXPECT_EQ(egg->GetAddValue(TPetManager::kAddValHasPet), 1);
  EXPECT_EQ(egg->GetValue(TPetManager::kValLevel), 5);
  EXPECT_TRUE(Pets().CreatePetByItem(egg));
  TPetObject* back = Pets().GetPet(0);
  ASSERT_NE(back, nullptr);
  // The old GUID, not the next one from the seeded source: the egg restores the pet's identity.
  EXPECT_EQ(back->m_sPetGUID, guid);
  EXPECT_EQ(back->Abil().m_Abil.Level, 5);
  EXPECT_EQ(back->m_nReLevel, 2);
  EXPECT_EQ(back->Abil().m_Abil.Exp, (std::int64_t{3} << 32) + 7);
}

TEST_F(PetManagerTest, AnEggOfAListedPetRecreatesItInPlace) {
  TPetObject* first = NewPet();
  NewPet();
  auto egg = Item(kPupEggIdx, 800);
  const std::string g = first->m_sPetGUID;
  // The 32 digits go into four values of eight digits each: A0000000, 00004000, 80000000,
  // 00000000. The first is 2684354560, above the signed 32-bit range, so it is stored as
  // -1610612736 with the same bits.
  for (int i = 0; i < 4; ++i)
    egg->SetValue(TPetManager::kValGuid0 + i, static_cast<std::int32_t>(std::stoul(g.substr(8 * i, 8), nullptr, 16)));
  egg->SetValue(TPetManager::kValLevel, 7);
  gate.Clear();
  EXPECT_TRUE(Pets().CreatePetByItem(egg.get()));
  EXPECT_EQ(Pets().GetPetCount(), 2);  // no second entry
  EXPECT_EQ(Pets().GetPet(0)->Abil().m_Abil.Level, 7);
  EXPECT_TRUE(GotLine("你有了新的宠物Pup[1]！目前你有2个宠物"));  // names the last position
}

TEST_F(PetManagerTest, AFailedItemKeepsThePet) {
  TPetObject* pet = NewPet();
  // A full bag: the pet is neither released nor turned into an item.
  owner->m_SysVal[kSysValBagSize] = 1;
  // The sword fills the single place, leaving no room for the egg.
  Give(owner, Item(kSwordIdx, 900));
  Pets().DeletePet(0, true);
  EXPECT_EQ(Pets().GetPet(0), pet);
  owner->m_SysVal[kSysValBagSize] = 46;
  // Without its item definition the item cannot be made: the pet stays.
  auto tables = std::make_unique<TItemTables>();
  // Copies each definition except the Pup egg's. The bag has its room back, so a full bag cannot
  // be what stops this second attempt.
  for (const auto& def : mgr.Tables()->m_ItemList.Items())
    if (def && def->nIdx != kPupEggIdx) tables->m_ItemList.add(std::make_unique<TItem>(*def));
  mgr.Publish(std::move(tables));
  Pets().DeletePet(0, true);
  EXPECT_EQ(Pets().GetPet(0), pet);
  // The mark must stay unset, or a later save would store a pet that is still listed as gone.
  EXPECT_EQ(pet->m_nDelete, 0);
}

TEST_F(PetManagerTest, SummonAndWithdrawTexts) {
  gate.Clear();
  Pets().ReCallPet(2);
  EXPECT_TRUE(GotLine("你在位置[2]没有携带宠物！"));
  NewPet();
  Pets().ReCallPet(0);
  gate.Clear();
  Pets().ReCallPet(0);
  EXPECT_TRUE(GotLine("你的宠物Pup[0]不需要重复召唤！"));
  // Set by hand, so that the -1 below is the withdrawal's doing whatever summoning left here.
  owner->m_nCurPetIdx = 0;
  Pets().uReCallPet(0);
  EXPECT_EQ(owner->m_nCurPetIdx, -1);
  EXPECT_EQ(Pets().GetPet(0)->m_nState, TPetObject::kIdle);
  gate.Clear();
  Pets().uReCallPet(0);
  EXPECT_TRUE(GotLine("你的宠物Pup[0]不需要重复收回！"));
  Pets().GetPet(0)->m_nState = TPetObject::kDead;
  gate.Clear();
  Pets().ReCallPet(0);
  EXPECT_TRUE(GotLine("你的宠物Pup[0]已经死亡！"));
}

TEST_F(PetManagerTest, RetractAllAtLogOutAndDeath) {
  NewPet();
  NewPet();
  Pets().ReCallPet(0);
  clock.Advance(1);
  Pets().ReCallPet(1);
  ASSERT_EQ(Pets().GetRecallPetCount(), 2);
  owner->UserLogonOut();
  EXPECT_EQ(Pets().GetRecallPetCount(), 0);
  // Withdrawing keeps the pets listed and alive; it ends their being summoned.
  EXPECT_EQ(Pets().GetAlivePetCount(), 2);
}

TEST_F(PetManagerTest, ReleasingTheOnlyPetFreesIt30SecondsLater) {
  TPetObject* pet = NewPet();
  // Copied while the pet is still listed, so the lookup after the release need not touch the pet.
  const TObjNodeInfor ident = pet->FStru;
  saves.clear();
  gate.Clear();
  Pets().DeletePet(0, false);
  EXPECT_TRUE(GotLine("你失去了宠物Pup[0]！目前你有0个宠物"));
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(saves[0]->PetRcd.Data.nDelete, 1);
  EXPECT_EQ(Pets().ListSize(), 0u);
  EXPECT_EQ(CretFromIdent(ident), nullptr);  // references read as none at once
  // The list may hold other objects as well, so the final check compares with this count and not
  // with 1.
  const std::size_t queued = DelayFreeList()->Count();
  ASSERT_GE(queued, 1u);
  clock.Advance(29'000);
  EXPECT_EQ(FreeDelayObject(false), 0u);
  // 29000 + 1001 = 30001 ms, just past the 30 seconds.
  clock.Advance(1'001);
  EXPECT_EQ(FreeDelayObject(false), queued);
}

TEST_F(PetManagerTest, ForceHexStr) {
  // Short text is filled with zeros on the left, and longer text keeps its last eight digits:
  // 0123456789 loses 01.
  EXPECT_EQ(TPetManager::ForceHexStr("AB"), "000000AB");
  EXPECT_EQ(TPetManager::ForceHexStr("12345678"), "12345678");
  EXPECT_EQ(TPetManager::ForceHexStr("0123456789"), "23456789");
}

TEST_F(PetManagerTest, ThreeStoredRecordsWithLimitOne) {
  g_DataConfig.Modify([](TGameConfig& c) { c.nPetMaxCount = 1; });
  NewPet();  // dropped by the first record
  gate.Clear();
  // The flag marks the first record of a load and drops the listed pets before adding, so this
  // record fits the limit of 1. The next two come without it and are refused.
  Pets().InitPlayerPet(Stored("00000000000000000000000000000001"), true);
  Pets().InitPlayerPet(Stored("00000000000000000000000000000002"), false);
  Pets().InitPlayerPet(Stored("00000000000000000000000000000003"), false);
  ASSERT_EQ(Pets().GetPetCount(), 1);
  EXPECT_EQ(Pets().GetPet(0)->m_sPetGUID, "00000000000000000000000000000001");
  EXPECT_EQ(Pets().GetPet(0)->Abil().m_Abil.Level, 4);
  EXPECT_EQ(Pets().GetPet(0)->Abil().m_Abil.Exp, 5);
  // Counts the lines, since GotLine could not tell one refusal from two.
  int refused = 0;
  for (const std::string& l : Lines()) refused += l.find("宠物数量超过上限！") != std::string::npos;
  EXPECT_EQ(refused, 2);
  EXPECT_TRUE(GotLine("你失去了宠物Pup[0]！目前你有0个宠物"));
}

TEST_F(PetManagerTest, StoredRecordOfAnUnknownKindOrDeadPet) {
  TPetData d = Stored("00000000000000000000000000000009");
  // The kit's monster table has the indexes 1 to 3, so 77 finds nothing.
  d.nMonID = 77;
  Pets().InitPlayerPet(d, true);
  EXPECT_TRUE(GotLine("宠物MonID=77不存在或类型错误！"));
  EXPECT_EQ(Pets().GetPetCount(), 0);
  // Stored state 2 comes back as a dead pet: it takes a place in the list but is not counted as
  // alive.
  Pets().InitPlayerPet(Stored("0000000000000000000000000000000A", 4, 2), false);
  ASSERT_EQ(Pets().GetPetCount(), 1);
  EXPECT_EQ(Pets().GetPet(0)->m_nState, TPetObject::kDead);
  EXPECT_TRUE(Pets().GetPet(0)->m_boDeath);
  EXPECT_EQ(Pets().GetAlivePetCount(), 0);
}

TEST_F(PetManagerTest, VariablesRoundTripThroughTheRecord) {
  TPetObject* pet = NewPet();
  pet->m_VarList = {{"a b", "x;y"}, {"k=1", "50%"}, {"plain", "v=w z"}, {"q", "\"quoted\""}, {"pct", "%zz%4"}};
  pet->m_EquipList = {6010, 6001};
  saves.clear();
  pet->SaveToDB();
  ASSERT_EQ(saves.size(), 1u);
  TPetData d = saves[0]->PetRcd.Data;
  TPetDBExtObj ext;
  ASSERT_TRUE(ext.ReadString(d.AppendString, true).Ok());
  // The map orders the entries by key. Space, semicolon, equals and percent signs are escaped
  // while quotes stay; escaping the percent sign is what lets %zz%4 come back unchanged.
  EXPECT_EQ(ext.VarStr, "a%20b=x%3By;k%3D1=50%25;pct=%25zz%254;plain=v%3Dw%20z;q=\"quoted\"");
  // This takes the old pet off the list, yet the comparison below still reads it, which relies on
  // released pets being freed later and not at once.
  Pets().InitPlayerPet(d, true);
  TPetObject* back = Pets().GetPet(0);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->m_VarList, pet->m_VarList);
  EXPECT_EQ(back->m_EquipList, (std::vector<std::int32_t>{6010, 6001}));
}

TEST_F(PetManagerTest, VariableTextReadingRules) {
  std::map<std::string, std::string> v;
  // The last value of a repeated name wins, an entry splits at its first equals sign, and empty
  // entries are skipped. A name alone gets an empty value. %41 becomes A, while %4 and %zz are no
  // full escapes and stay as text.
  ParsePetVars("a=1;b=x=y;a=2;;c;bad=%4;hex=%41%zz", v);
  EXPECT_EQ(v, (std::map<std::string, std::string>{{"a", "2"}, {"b", "x=y"}, {"bad", "%4"}, {"c", ""}, {"hex", "A%zz"}}));
  EXPECT_TRUE(log.Contains("duplicate variable a"));
}

TEST_F(PetManagerTest, DamagedRecordsAreRefusedAndTheOtherPetsKept) {
  Pets().InitPlayerPet(Stored("00000000000000000000000000000001"), true);
  struct Case {
    const char* name;
    std::string append;
  };
  TPetDBExtObj big;
  big.VarStr = std::string(100, 'x');
  std::string packedButCut = big.asstring(true);
  // Six digits are an even number, so the text is still whole hexadecimal pairs and fails for its
  // missing end, unlike the odd-digits case.
  packedButCut.resize(packedButCut.size() - 6);
  const Case cases[] = {{"not hexadecimal", "ZZ11"}, {"odd digits", "ABC"}, {"cut packed form", packedButCut}};
  for (const Case& c : cases) {
    TPetData d = Stored("0000000000000000000000000000000F");
    d.AppendString = c.append;
    Pets().InitPlayerPet(d, false);
    // The limit is 3 here, so a count of 1 shows that the damage kept the record out and that the
    // refusal cost the first pet nothing.
    EXPECT_EQ(Pets().GetPetCount(), 1) << c.name;
  }
  EXPECT_EQ(Pets().GetPet(0)->m_sPetGUID, "00000000000000000000000000000001");
  EXPECT_TRUE(log.Contains("its extension does not read"));
}

TEST_F(PetManagerTest, PeriodicSaveOfDuePets) {
  const Tick start = GetTickCount64();
  // With no pets the answer is the largest tick, meaning never due.
  EXPECT_EQ(Pets().RunDue(start), std::numeric_limits<Tick>::max());  // nothing to run: the gate may rest
  TPetObject* pet = NewPet();
  // An idle pet: the owner's run is due at its save; a summoned one every pass.
  EXPECT_EQ(Pets().RunDue(start), pet->m_nSaveTick + 1);
  Pets().ReCallPet(0);
  EXPECT_EQ(Pets().RunDue(start), start);
  Pets().uReCallPet(0);
  saves.clear();
  Pets().PetsRun();
  EXPECT_TRUE(saves.empty());
  // 1800001 ms: one past three intervals of 600000, because an idle pet is due at its save tick
  // plus 1.
  clock.Advance(3 * 600000 + 1);  // an idle pet waits three save intervals
  Pets().PetsRun();
  EXPECT_EQ(saves.size(), 1u);
  // Passing true saves at once, although the pet was saved a moment ago and is not due.
  Pets().SavePets(true);
  EXPECT_EQ(saves.size(), 2u);
}

TEST_F(PetManagerTest, LoadAtLogInOnlyWhenPetsAreOpen) {
  owner->LoadPetList();
  EXPECT_EQ(loads, (std::vector<std::string>{owner->m_sUserID}));
  g_DataConfig.Modify([](TGameConfig& c) { c.boPetsOpen = false; });
  owner->LoadPetList();
  // Still the one request from before: with pets closed, none is sent.
  EXPECT_EQ(loads.size(), 1u);
}

}  // namespace
}  // namespace quarn::test
