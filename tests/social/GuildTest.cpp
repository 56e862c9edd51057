// The guild object with real players: its save record, member
// broadcasts, membership and applications, ranks, authority and
// leadership, and the player's guild hooks.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <regex>
#include <set>
#include <thread>

#include "foundation/ThreadPool.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/GameMsgObjs.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "foundation/words/WordDict.h"
#include "foundation/wire/idents/CrossIdents.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/TextCoding.h"
#include "player/PlayOperate.h"
#include "player/PlaySocial.h"
#include "player/use/PlayUseTexts.h"
#include "social/GuildKit.h"
#include "social/guild/GuildHandlers.h"
#include "support/CaptureLog.h"

namespace quarn::test {
namespace {

// ---- the object and its save ----

TEST_F(GuildTest, ANewGuildHasABracedGuidRanksFromTheSettingsAndItsRegistrySlot) {
  TGUild* a = Guild("A");
  TGUild* b = Guild("B");
  // regex_match tests the whole string, so the id must be exactly an opening brace, groups of
  // 8-4-4-4-12 digits and a closing brace. Lowercase hex digits would fail.
  const std::regex guid(R"(\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\})");
  EXPECT_TRUE(std::regex_match(a->sGuildID, guid)) << a->sGuildID;
  EXPECT_NE(a->sGuildID, b->sGuildID);
  // sRanks counts from zero while GetRankName takes the rank number from one, so sRanks[0] and
  // GetRankName(1) are the same title.
  EXPECT_EQ(a->sRanks[0], "掌门");
  EXPECT_EQ(a->GetMemberMax(), 100);
  EXPECT_EQ(a->m_StorageMaxCount, 100);
  ASSERT_EQ(a->m_GuildRanks.size(), 4u);
  EXPECT_EQ(a->GetRankName(1), "掌门");
  // Rank 9 is not among the four starting ranks. The lookup answers with the fixed wrong-rank text
  // instead of an empty name.
  EXPECT_EQ(a->GetRankName(9), kGuildWrongRankName);
  // The registry pointer may be null, so the slot is checked only when a registry exists. Fstru
  // must then lead back to this very object.
  if (G_GuildIdent) EXPECT_EQ(G_GuildIdent->GetObj(a->Fstru), a);
}

TEST_F(GuildTest, TheSaveRecordCarriesEveryFieldInItsStoredForm) {
  TGUild* g = Guild();
  // A new guild already has four ranks, which would fill sRankList. The join rules are reset to a
  // null pointer, so the save must also cope with having no rules object.
  g->m_GuildRanks.clear();
  g->m_GuildJoinConfig.reset();
  store.saves.clear();
  g->SaveGuildInfoFile();
  ASSERT_EQ(store.saves.size(), 1u);
  {
    // The reference lives only inside this block. The later save adds another record to
    // store.saves, which may move the records already there.
    const TGuildInfo& r = store.saves.back();
    // Empty lists and no join rules write empty texts, not "[]".
    EXPECT_EQ(r.m_FocusGuildListJson, "");
    EXPECT_EQ(r.sRankList, "");
    EXPECT_EQ(r.sAllianceGuildConfig, "");
    EXPECT_EQ(r.sGuildJoinConfig, "");
    EXPECT_EQ(r.sStorageItemJson, "");
    EXPECT_EQ(r.sRevoltList, "");
  }
  // Puts back the ranks cleared above, so that the stored list begins with rank 1 again.
  g->InitRank();
  g->m_FocusGuildList.push_back({"{F}", 3});
  g->m_AllianceGuildList.push_back({"{A}", 2, true});
  ASSERT_TRUE(g->JoinConfig(R"({"sJoinNotice":"hi","bAutoJoin":1,"Dtl":[{"nJob":1,"nReLevel":0,"nLevel":0}]})"));
  g->m_btContrLvl = 2;
  g->m_AutoDestroyLv = 5;
  g->SetMemberMax(80);
  // Larger than 2,147,483,647, so the value would be lost if the guild or its record held
  // experience in a signed 32-bit field.
  g->nExp = 3'000'000'000LL;
  g->m_RevoltList = {"u1", "u,2"};
  Joined(g, "Ann");
  g->SaveGuildInfoFile();
  const TGuildInfo& r = store.saves.back();
  EXPECT_EQ(r.m_FocusGuildListJson, R"([{"sGuildID":"{F}","nColor":3}])");
  EXPECT_EQ(r.sAllianceGuildConfig, R"([{"sGuildID":"{A}","iStatus":2,"bNeedConfirm":true}])");
  // rfind with start position 0 can match only at the beginning, so this is a starts-with test.
  // The entries after rank 1 are left unchecked.
  EXPECT_EQ(r.sRankList.rfind(R"([{"sRank":"掌门","nRank":1})", 0), 0u) << r.sRankList;
  // A rule stored with level 0 is saved, and kept, as 1.
  EXPECT_EQ(r.sGuildJoinConfig, R"({"sJoinNotice":"hi","bAutoJoin":1,"Dtl":[{"nJob":1,"nReLevel":0,"nLevel":1}]})");
  // The rules pointer was null until JoinConfig ran, so a successful call must create the object
  // as well as fill it.
  EXPECT_EQ(g->m_GuildJoinConfig->Dtl[0].nLevel, 1);
  // Two settings share this field: m_AutoDestroyLv is the high byte and m_btContrLvl the low one.
  // With 5 and 2 that gives 5 * 256 + 2 = 0x0502.
  EXPECT_EQ(r.btContrLvl, 0x0502);
  EXPECT_EQ(r.nMemberCount, 80);  // the limit, not the one member
  EXPECT_EQ(r.nExp, 3'000'000'000LL);
  // The entry that contains a comma is quoted. Without the quotes the text would split back into
  // three ids, not two.
  EXPECT_EQ(r.sRevoltList, "u1,\"u,2\"");
  EXPECT_EQ(r.btDeleted, 0);
}

TEST_F(GuildTest, StorageItemsAreSavedWithTheirKeyAndIndexZeroIsLeftOut) {
  TGUild* g = Guild();
  // The server id is the first part of an item's key, so an item without a key and with number
  // 1005 should be saved as "7_1005".
  g_DataConfig.Modify([](TGameConfig& c) { c.nServerId = 7; });
  {
    // Items are added under the guild's storage lock, which is released at the end of this block,
    // before the save starts.
    std::lock_guard<std::recursive_mutex> l(g->StorageLock());
    for (int i = 0; i < 40; ++i) {
      auto it = Item(kGoldIdx, 1000 + i);
      // Two of the forty items are special: number 5 has an empty key, and number 9 gets index 0
      // on the next line. The other 38 are ordinary.
      it->SetsMakeIndex(i == 5 ? std::string() : "7_" + std::to_string(1000 + i));
      if (i == 9) it->SetwIndex(0);
      g->StorageItems().push_back(std::move(it));
    }
  }
  g->SaveGuildInfoFile();
  const TGuildInfo& r = store.saves.back();
  TGuildStoragetObj back;
  back.Initiailize();
  // Reads the saved text back through the storage object's own parser. Of 40 items only the one
  // with index 0 is missing, which leaves 39.
  back.Fromstring(r.sStorageItemAppendString, true);
  ASSERT_EQ(back.StorageItems.Count(), 39);
  std::set<std::string> keys;
  for (int i = 0; i < back.StorageItems.Count(); ++i) keys.insert(back.StorageItems.At<TUserItem>(i)->GetsMakeIndex());
  EXPECT_TRUE(keys.count("7_1005"));   // filled in on the copy
  EXPECT_FALSE(keys.count("7_1009"));  // index 0: not saved
  EXPECT_EQ(g->StorageItems()[5]->GetsMakeIndex(), "");  // the guild's item keeps its empty key
  const nlohmann::json json = nlohmann::json::parse(r.sStorageItemJson);
  // The JSON form keeps all 40 items. Only the append string leaves out the item with index 0, so
  // the two stored forms can differ in length.
  EXPECT_EQ(json.size(), 40u);
  // The append string consists of uppercase hex digits alone, so item data cannot bring a quote or
  // separator into it.
  EXPECT_EQ(r.sStorageItemAppendString.find_first_not_of("0123456789ABCDEF"), std::string::npos);
}

TEST_F(GuildTest, TheStorageLogKeepsAtMost101LinesAndSurvivesItsCommaText) {
  TGUild* g = Guild();
  // The first argument picks the action and runs through 1 to 4. The quotes, spaces and comma in
  // the names are there to test the comma text at the end. The last entry, i = 149, has action 1 +
  // 149 % 4 = 2, which is written as 兑换.
  for (int i = 0; i < 150; ++i) g->StorageInOutLog(1 + i % 4, "Ann \"the\" 1", "Sword, +" + std::to_string(i));
  ASSERT_EQ(g->StorageLog().size(), 101u);
  EXPECT_NE(g->StorageLog().back().find(" 玩家: Ann \"the\" 1 兑换 Sword, +149"), std::string::npos)
      << g->StorageLog().back();
  // 150 entries against a cap of 101 drop the oldest 49, numbers 0 to 48, so the first line left
  // is number 49.
  EXPECT_NE(g->StorageLog().front().find("Sword, +49"), std::string::npos);
  // The log is at its cap, so this line pushes out the oldest one and the size stays 101. Action 4
  // is written as 自动销毁.
  g->StorageInOutLog(4, "B", "C");
  EXPECT_EQ(g->StorageLog().size(), 101u);
  EXPECT_NE(g->StorageLog().back().find("自动销毁"), std::string::npos);
  EXPECT_EQ(GuildSplitCommaText(GuildCommaText(g->StorageLog())), g->StorageLog());
}

// The storage handlers log on the world thread while a console save of the
// guild reads the log on its own thread: the save sees whole lines only.
TEST_F(GuildTest, AStorageLogWrittenWhileAnotherThreadSavesTheGuild) {
  TGUild* g = Guild();
  const std::string item(40, 'x');  // long enough to live on the heap
  // Fills the log to its cap first, so that each write in the loop below also removes an old line
  // while the other thread may be reading.
  for (int i = 0; i < 101; ++i) g->StorageInOutLog(1, "Ann", item);
  std::atomic<bool> done{false};
  std::thread saver([&] {
    while (!done.load()) {
      // This thread takes no lock of its own, so MakeGuildInfo has to guard its reading of the
      // log. The call builds the record without going through SaveGuildInfoFile.
      const std::vector<std::string> lines = GuildSplitCommaText(g->MakeGuildInfo()->sStorageInOutLog);
      EXPECT_LE(lines.size(), 101u);
      for (const std::string& l : lines) EXPECT_NE(l.find(item), std::string::npos) << l;
    }
  });
  for (int i = 0; i < 3000; ++i) {
    // The mutex is recursive, so code called under this hold may lock it again on the same thread
    // without blocking itself.
    std::lock_guard<std::recursive_mutex> l(g->StorageLock());  // as the storage handlers hold it
    g->StorageInOutLog(1 + i % 4, "Ann", item);
  }
  // Must be set before the join, because the saver leaves its loop only when it sees this flag.
  done = true;
  saver.join();
  EXPECT_EQ(g->StorageLog().size(), 101u);
}

TEST(GuildCommaTextTest, EntriesComeBackAsTheyWere) {
  // The list with no entry and the list with one empty entry are the delicate pair. If both were
  // written as an empty text, the split could not tell them apart, so a lone empty entry is
  // written as two quotes.
  const std::vector<std::vector<std::string>> cases = {
      {}, {""}, {"a"}, {"a", "b"}, {"a,b", "c"}, {"say \"hi\"", ""}, {"", ""}, {"tab\there", " lead"}, {"x", "y", ""}};
  for (const auto& c : cases) EXPECT_EQ(GuildSplitCommaText(GuildCommaText(c)), c) << GuildCommaText(c);
  EXPECT_EQ(GuildCommaText({""}), "\"\"");
  // A space is enough to have an entry quoted, while a plain word stays bare.
  EXPECT_EQ(GuildCommaText({"a b", "c"}), "\"a b\",c");
}

TEST_F(GuildTest, OnTheCrossServerNothingIsSaved) {
  TGUild* g = Guild();
  // The flag is set after the guild exists. The check below covers the test from its start, so
  // creating the guild must leave no save record either.
  g_boKuafuServer = true;
  g->SaveGuildInfoFile();
  EXPECT_TRUE(store.saves.empty());
}

// ---- membership ----

TEST_F(GuildTest, TheFounderIsAdmittedWithoutTheLabelAndLeadsWithTheFullMask) {
  TGUild* g = Guild();
  TPlayObject* f = Joined(g, "Ann", 1);
  // A founder enters with rank 1 and runs no label at all, so a script veto cannot stop a guild
  // from getting its first member.
  EXPECT_EQ(RanBy(f, "@GuildAddMember"), 0);
  TGuildMem m;
  ASSERT_TRUE(g->FindMember(f->m_sUserID, m));
  // 15 has the four lowest bits set, which is the highest mask SetMemAuth accepts.
  EXPECT_EQ(m.nAuth, 15);
  EXPECT_EQ(m.btLine, 1);
  EXPECT_EQ(f->m_MyGuild, g);
  ASSERT_EQ(store.ops.size(), 1u);
  EXPECT_EQ(store.ops[0].op, kGuildMemAdd);
  EXPECT_EQ(store.ops[0].rec.nAuth, 15);
  EXPECT_EQ(store.ops[0].rec.btRank, 1);
  // A join is reported with 2. The removal test below sees 3 for a member who leaves.
  EXPECT_EQ(events, (std::vector<std::pair<std::string, int>>{{"Ann", 2}}));
  // The next member runs the label twice: the check and the notice.
  TPlayObject* b = Joined(g, "Bob");
  EXPECT_EQ(RanBy(b, "@GuildAddMember"), 2);
  EXPECT_EQ(g->GetUserRank(b->m_sUserID), 4);
}

TEST_F(GuildTest, AdmissionIsRefusedAsTheRulesSay) {
  TGUild* g = Guild();
  Joined(g, "Lead", 1);
  TPlayObject* applicant = Member("App");
  touched.push_back(applicant);
  // Files an application that stays open. This alone makes the guild refuse the direct admission
  // further down.
  g->AddJoinMem(*applicant);
  TPlayObject* barred = Member("Barred");
  barred->m_boAllowGuild = false;
  TPlayObject* vetoed = Member("Vetoed");
  TPlayObject* dup = Member("Dup");
  touched.insert(touched.end(), {barred, vetoed, dup});
  vetoes.insert("@GuildAddMember");
  EXPECT_FALSE(g->AddMember(*vetoed, 4));
  // The veto must be lifted before the next checks. Otherwise they would fail because of the
  // label, and the rule each one is meant to show would go untested.
  vetoes.clear();
  EXPECT_FALSE(g->AddMember(*applicant, 4));  // has an open application
  EXPECT_FALSE(g->AddMember(*barred, 4));
  EXPECT_TRUE(g->AddMember(*dup, 4));
  EXPECT_FALSE(g->AddMember(*dup, 4));  // a member already
  // Lead and Dup already fill a limit of 2, so Late, who breaks no other rule, is refused for lack
  // of room.
  g->SetMemberMax(2);
  TPlayObject* late = Member("Late");
  touched.push_back(late);
  EXPECT_FALSE(g->AddMember(*late, 4));
  EXPECT_EQ(g->GetMemberCount(), 2);
}

TEST_F(GuildTest, TheCrossServerAdmitsInMemoryOnly) {
  TGUild* g = Guild();
  Joined(g, "Lead", 1);
  // Drops the leader's own admission, which was stored before the flag was set. An empty list
  // afterwards then speaks for the visitor alone.
  store.ops.clear();
  g_boKuafuServer = true;
  TPlayObject* v = Joined(g, "Visitor");
  EXPECT_TRUE(g->IsMember(v->m_sUserID));
  EXPECT_TRUE(store.ops.empty());
  EXPECT_EQ(RanBy(v, "@GuildAddMember"), 1);  // the check, no notice
  // Applications and acceptances do nothing there.
  TPlayObject* a = Member("A");
  touched.push_back(a);
  g->AddJoinMem(*a);
  EXPECT_FALSE(g->IsJoinMem(a->m_sUserID));
  // Removal is refused there even though the visitor is a member in memory.
  EXPECT_FALSE(g->DelMember(v->m_sUserID, 1));
}

TEST_F(GuildTest, AcceptingOneApplicationKeepsRankFourAndAFullGuildKeepsIt) {
  TGUild* g = Guild();
  TPlayObject* lead = Joined(g, "Lead", 1);
  TPlayObject* a = Member("A");
  touched.push_back(a);
  // Both level fields get the same value, so the check of 33 below holds whichever of them the
  // application reads.
  a->Abil().m_WAbil.Level = a->Abil().m_Abil.Level = 33;
  g->AddJoinMem(*a);
  EXPECT_TRUE(g->IsJoinMem(a->m_sUserID));
  // Lead alone fills a limit of 1. The refused acceptance must leave the application filed, so
  // that it can succeed once the limit is raised.
  g->SetMemberMax(1);
  EXPECT_FALSE(g->AgreeJoinMem(a->m_sUserID));
  EXPECT_TRUE(g->IsJoinMem(a->m_sUserID));
  g->SetMemberMax(5);
  store.ops.clear();
  ASSERT_TRUE(g->AgreeJoinMem(a->m_sUserID));
  TGuildMem m;
  ASSERT_TRUE(g->FindMember(a->m_sUserID, m));
  EXPECT_EQ(m.btRank, 4);
  // An accepted applicant starts with an empty mask, where the founder had 15.
  EXPECT_EQ(m.nAuth, 0);
  EXPECT_EQ(m.nLevel, 33);
  EXPECT_FALSE(g->IsJoinMem(a->m_sUserID));
  ASSERT_EQ(store.ops.size(), 1u);
  EXPECT_EQ(store.ops[0].op, kGuildMemAdd);
  // The record stored for an accepted application carries btJoin 1.
  EXPECT_EQ(store.ops[0].rec.btJoin, 1);
  // The welcome went out before the applicant was a member.
  EXPECT_TRUE(HeardText(lead, "欢迎A加入行会"));
  EXPECT_FALSE(HeardText(a, "欢迎A加入行会"));
  EXPECT_FALSE(g->AgreeJoinMem("nobody"));
}

TEST_F(GuildTest, AcceptingAllTakesTheLastFiledWhileThereIsRoomAndDropsTheRest) {
  TGUild* g = Guild();
  Joined(g, "Lead", 1);
  std::vector<TPlayObject*> apps;
  for (const char* n : {"A1", "A2", "A3"}) {
    apps.push_back(Member(n));
    touched.push_back(apps.back());
    g->AddJoinMem(*apps.back());
  }
  // Lead takes one of the three places, leaving two. The walk starts with the last filed, so A3
  // and A2 get in and A1 finds no room.
  g->SetMemberMax(3);
  store.ops.clear();
  g->AddAllJoin();
  EXPECT_FALSE(g->IsMember("U_A1"));
  EXPECT_TRUE(g->IsMember("U_A2"));
  EXPECT_TRUE(g->IsMember("U_A3"));
  EXPECT_EQ(apps[2]->m_MyGuild, g);
  EXPECT_TRUE(g->JoinMembers().empty());
  // Each accepted applicant is stored as an add, and one clear at the end removes what is left. A1
  // gets no operation of its own.
  EXPECT_EQ(store.Ops(), (std::vector<TGuildMemOp>{kGuildMemAdd, kGuildMemAdd, kGuildMemClearJoin}));
}

TEST_F(GuildTest, AcceptingAllOnAFullGuildAcceptsNobodyAndAStoppingLabelEndsTheWalk) {
  TGUild* g = Guild();
  Joined(g, "Lead", 1);
  for (const char* n : {"A1", "A2", "A3"}) {
    TPlayObject* p = Member(n);
    touched.push_back(p);
    g->AddJoinMem(*p);
  }
  // A3 (walked first) is accepted, A2 stops the walk: A1 and A2 stay filed.
  onLabel = [](TPlayObject* p, const std::string& label) {
    if (p && p->m_sCharName == "A2" && label == "@GuildAddMember") p->SetStopFlag(true);
  };
  store.ops.clear();
  g->AddAllJoin();
  EXPECT_TRUE(g->IsMember("U_A3"));
  EXPECT_FALSE(g->IsMember("U_A2"));
  EXPECT_EQ(g->JoinMembers().size(), 2u);
  // A walk that was stopped does not reach the final clear, so the store holds just A3's add and
  // the two filings stay.
  EXPECT_EQ(store.Ops(), (std::vector<TGuildMemOp>{kGuildMemAdd}));
  onLabel = nullptr;
  // Lead and A3 fill a limit of 2. The second call admits nobody, yet it runs to its end and
  // clears A1 and A2 with a single operation.
  g->SetMemberMax(2);
  store.ops.clear();
  g->AddAllJoin();
  EXPECT_EQ(g->GetMemberCount(), 2);
  EXPECT_TRUE(g->JoinMembers().empty());
  EXPECT_EQ(store.Ops(), (std::vector<TGuildMemOp>{kGuildMemClearJoin}));
}

TEST_F(GuildTest, AcceptingAllDropsApplicantsTheDirectoryLinksToAnotherGuild) {
  TGUild* g = Guild();
  TGUild* other = Guild("Bears");
  Joined(g, "Lead", 1);
  Joined(other, "OtherLead", 1);
  TPlayObject* away = Member("Away");
  TPlayObject* fresh = Member("Fresh");
  touched.insert(touched.end(), {away, fresh});
  g->AddJoinMem(*away);
  g->AddJoinMem(*fresh);
  // An open application blocks admission only to the guild it was filed with, so the other guild
  // can take Away while the filing here remains.
  ASSERT_TRUE(other->AddMember(*away, 4));
  away->m_boGhost = true;  // offline now: only the directory knows its guild
  g->AddAllJoin();
  EXPECT_FALSE(g->IsMember(away->m_sUserID));
  EXPECT_TRUE(g->IsMember(fresh->m_sUserID));
  // The directory follows membership in both directions: admission sets the link and removal takes
  // it away again.
  EXPECT_EQ(GuildOfDirectory(fresh->m_sUserID), g);
  EXPECT_TRUE(g->DelMember(fresh->m_sUserID, 1));
  EXPECT_EQ(GuildOfDirectory(fresh->m_sUserID), nullptr);
  away->m_boGhost = false;
}

TEST_F(GuildTest, RemovalAnnouncesAsSetAndTheLastMemberLeavingAsksForDeletionOutsideTheLock) {
  TGUild* g = Guild();
  TPlayObject* lead = Joined(g, "Lead", 1);
  TPlayObject* a = Joined(g, "A");
  TPlayObject* b = Joined(g, "B");
  // The second argument selects the announcement: 1 says the member left, 2 that the member was
  // thrown out.
  EXPECT_TRUE(g->DelMember(a->m_sUserID, 1));
  EXPECT_TRUE(HeardText(lead, "『A』退出了行会"));
  EXPECT_TRUE(HeardText(a, "『A』退出了行会"));  // the leaving member still hears it
  EXPECT_EQ(RanBy(a, "@GuildDelMember"), 1);
  EXPECT_EQ(events.back(), (std::pair<std::string, int>{"A", 3}));
  // With the tips switched off the removal still succeeds, but nobody hears of it.
  g_DataConfig.Modify([](TGameConfig& c) { c.boJoinGuildTips = false; });
  EXPECT_TRUE(g->DelMember(b->m_sUserID, 2));
  EXPECT_FALSE(HeardText(lead, "『B』被踢出了行会"));
  EXPECT_TRUE(list.deleted.empty());
  // This label runs before a removal and can refuse it. Lead then stays a member, so the guild is
  // not yet empty.
  vetoes.insert("@guilddelmemberbefore");
  EXPECT_FALSE(g->DelMember(lead->m_sUserID, 1));
  vetoes.clear();
  bool lockFree = false;
  list.onDel = [&] {
    // The lock is tried from a second thread, because the thread that is removing the member could
    // not tell: a recursive lock it already holds would simply be granted again.
    std::thread t([&] {
      if (g->m_Lock.try_lock()) {
        lockFree = true;
        g->m_Lock.unlock();
      }
    });
    // Waits for the attempt to finish, so lockFree is settled before the callback returns and the
    // test reads it.
    t.join();
  };
  EXPECT_TRUE(g->DelMember(lead->m_sUserID, 0));
  EXPECT_EQ(list.deleted, std::vector<std::string>{"Wolves"});
  EXPECT_TRUE(lockFree);
  // Three admissions and three removals. The vetoed removal stored nothing, or there would be a
  // seventh entry.
  EXPECT_EQ(store.Ops(), (std::vector<TGuildMemOp>{kGuildMemAdd, kGuildMemAdd, kGuildMemAdd, kGuildMemDel,
                                                   kGuildMemDel, kGuildMemDel}));
}

TEST_F(GuildTest, AMembersNewJobAndNameAreKept) {
  TGUild* g = Guild();
  TPlayObject* v = Joined(g, "Visitor", 3);
  TGuildMem m;
  // The record is found by user id, which does not change, so the member is not lost when the name
  // does.
  g->ChangeMemberJobAndName(v->m_sUserID, 2, "Renamed");
  ASSERT_TRUE(g->FindMember(v->m_sUserID, m));
  EXPECT_EQ(m.sName, "Renamed");
  EXPECT_EQ(m.btJob, 2);
}

TEST_F(GuildTest, WithdrawnApplicationsAndLevelChangesAreStored) {
  TGUild* g = Guild();
  TPlayObject* lead = Joined(g, "Lead", 1);
  TPlayObject* a = Member("A");
  touched.push_back(a);
  g->AddJoinMem(*a);
  store.ops.clear();
  g->DelJoinMem(a->m_sUserID);
  EXPECT_FALSE(g->IsJoinMem(a->m_sUserID));
  // Withdrawing runs the removal label for the applicant, although that player was not a member.
  EXPECT_EQ(RanBy(a, "@GuildDelMember"), 1);
  // A level-up reaches the guild through the player's hook.
  lead->Abil().m_WAbil.Level = 41;
  lead->Abil().m_Abil.Level = 41;
  // The argument is not what gets stored: the guild takes 41 from the player's own level fields.
  lead->HasLevelUp(40);
  TGuildMem m;
  ASSERT_TRUE(g->FindMember(lead->m_sUserID, m));
  EXPECT_EQ(m.nLevel, 41);
  ASSERT_EQ(store.ops.size(), 2u);
  EXPECT_EQ(store.ops[0].op, kGuildMemDelJoin);
  EXPECT_EQ(store.ops[1].op, kGuildMemLevel);
  EXPECT_EQ(store.ops[1].rec.nLevel, 41);
  EXPECT_EQ(store.ops[1].rec.btjob, 0);
}

TEST_F(GuildTest, JoinRulesAreParsedWithLimitsAndDecideWhoMayApply) {
  TGUild* g = Guild();
  test::CaptureLog log;
  EXPECT_FALSE(g->JoinConfig(""));
  EXPECT_FALSE(g->JoinConfig("[1,2]"));
  EXPECT_FALSE(g->JoinConfig("not json"));
  EXPECT_FALSE(g->JoinConfig(std::string(kGuildBodyMaxBytes + 1, ' ')));
  // The rules object still exists after the refused texts, and none of them left a rule in it.
  EXPECT_TRUE(g->m_GuildJoinConfig->Dtl.empty());
  std::string many = R"({"sJoinNotice":"n","Dtl":[)";
  // Builds five rules more than the limit. The surplus is dropped and the text is still accepted.
  for (std::size_t i = 0; i < kGuildJoinRulesMax + 5; ++i) many += std::string(i ? "," : "") + R"({"nJob":0})";
  ASSERT_TRUE(g->JoinConfig(many + "]}"));
  EXPECT_EQ(g->m_GuildJoinConfig->Dtl.size(), kGuildJoinRulesMax);
  ASSERT_TRUE(g->JoinConfig(R"({"sJoinNotice":"x","bAutoJoin":1})"));  // no "Dtl": none
  EXPECT_TRUE(g->m_GuildJoinConfig->Dtl.empty());
  // The last array element, a bare 5, is not an object. It is passed over without spoiling the
  // rules before it.
  ASSERT_TRUE(g->JoinConfig(
      R"({"sJoinNotice":"x","Dtl":[{"nJob":0,"nReLevel":0,"nLevel":1},{"nJob":1,"nReLevel":0,"nLevel":1},)"
      R"({"nJob":2,"nReLevel":1,"nLevel":50},5]})"));
  struct Case {
    int job, relevel, level;
    bool ok;
  };
  // Job 2 needs relevel 1 and level 50. 0/60 fails on the relevel despite its higher level, 1/49
  // is one level short and 1/50 just meets the rule. Job 3 has no rule, so it is refused even at
  // 9/99: once rules are listed, a job that is not named may not apply.
  const Case cases[] = {{0, 0, 1, true}, {1, 0, 1, true}, {2, 0, 60, false}, {2, 1, 49, false},
                        {2, 1, 50, true}, {3, 9, 99, false}};
  for (const Case& c : cases) {
    TPlayObject* p = Member("J" + std::to_string(c.job) + std::to_string(c.level) + std::to_string(c.relevel));
    p->m_btJob = static_cast<std::uint8_t>(c.job);
    p->m_btReLevel = static_cast<std::uint8_t>(c.relevel);
    p->Abil().m_WAbil.Level = p->Abil().m_Abil.Level = static_cast<std::uint16_t>(c.level);
    EXPECT_EQ(g->CheckCanJoinGuildNew(*p), c.ok) << c.job << "/" << c.relevel << "/" << c.level;
  }
  auto words = std::make_shared<TWordList>();
  words->AddWord("badword");
  // The word list is shared by everything that filters text, so it is replaced by an empty one
  // below, before other tests run.
  SetWordList(words);
  EXPECT_FALSE(g->JoinConfig(R"({"sJoinNotice":"a badword here"})"));
  EXPECT_FALSE(g->AddRank(R"({"sRank":"badword","nRank":5})"));
  g->SetRankName(2, "a badword");
  // The refused name leaves the old title in place. Rank 2 is found at index 1.
  EXPECT_EQ(g->sRanks[1], "副掌门");
  SetWordList(std::make_shared<TWordList>());
  // A refused text changes nothing: the notice from the last accepted rules is still there.
  EXPECT_EQ(g->m_GuildJoinConfig->sJoinNotice, "x");
}

// ---- ranks, authority, leadership ----

TEST_F(GuildTest, RankLimitsAdmitOneMoreForRanksOneAndThree) {
  TGUild* g = Guild();
  Joined(g, "Lead", 1);
  Joined(g, "Dep", 2);
  struct Case {
    int c1, c2, c3, c4, rank;
    bool ok;
  };
  // Lead holds 1, Dep holds 2, nobody 3 or 4 (beyond those two).
  const Case cases[] = {{1, 1, 10, 100, 1, true},  {1, 1, 10, 100, 2, false}, {1, 2, 10, 100, 2, true},
                        {0, 0, 0, 0, 3, true},     {0, 0, 0, 0, 4, false},    {0, 0, 0, 0, 7, true},
                        {0, 0, 0, 1, 4, true}};
  for (const Case& c : cases) {
    g_DataConfig.Modify([&](TGameConfig& x) {
      x.nRankCount1 = c.c1;
      x.nRankCount2 = c.c2;
      x.nRankCount3 = c.c3;
      x.nRankCount4 = c.c4;
    });
    EXPECT_EQ(g->CheckMemRank(c.rank), c.ok) << c.rank;
  }
  // With limit 0, rank 3 still takes one holder. M gets it, as 0 holders do not exceed 0. N is
  // refused, as 1 does.
  g_DataConfig.Modify([](TGameConfig& x) { x.nRankCount3 = 0; });
  TPlayObject* m = Joined(g, "M");
  EXPECT_EQ(g->SetMemRank(m->m_sUserID, 3), kGuildCodeDone);
  EXPECT_EQ(store.ops.back().op, kGuildMemRank);
  EXPECT_EQ(store.ops.back().rec.btRank, 3);
  TPlayObject* n = Joined(g, "N");
  EXPECT_EQ(g->SetMemRank(n->m_sUserID, 3), kGuildCodeFull);
  EXPECT_EQ(g->GetUserRank(n->m_sUserID), 4);
  // The last stored operation is still N's admission, so the refused rank change did not reach the
  // store.
  EXPECT_EQ(store.ops.back().op, kGuildMemAdd);
}

TEST_F(GuildTest, AddedRanksCanBeDeletedAndTheirHoldersMoveToRankThree) {
  TGUild* g = Guild();
  Joined(g, "Lead", 1);
  TPlayObject* m = Joined(g, "M");
  EXPECT_FALSE(g->AddRank(""));
  EXPECT_FALSE(g->AddRank("[]"));
  ASSERT_TRUE(g->AddRank(R"({"sRank":"Elder","nRank":5})"));
  ASSERT_TRUE(g->AddRank(R"({"sRank":"Boss","nRank":1})"));  // renames
  EXPECT_EQ(g->GetRankName(1), "Boss");
  EXPECT_EQ(g->GetRankName(5), "Elder");
  g->SetMemRank(m->m_sUserID, 5);
  // Both deletions are refused: rank 4 is one of the starting ranks, and no rank 6 was added.
  EXPECT_FALSE(g->DelRank(R"({"nRank":4})"));
  EXPECT_FALSE(g->DelRank(R"({"nRank":6})"));
  ASSERT_TRUE(g->DelRank(R"({"nRank":5})"));
  EXPECT_EQ(g->GetUserRank(m->m_sUserID), 3);
  EXPECT_EQ(g->GetRankName(5), kGuildWrongRankName);
  // Starts at a value no rank has, so a call that left it untouched would show.
  std::int32_t no = -1;
  EXPECT_EQ(g->GetRankName(*m, no), g->GetRankName(3));
  EXPECT_EQ(no, 3);
  TPlayObject* out = Member("Out");
  // For a player outside the guild the name is empty and the number is overwritten with 0, not
  // left at the earlier 3.
  EXPECT_EQ(g->GetRankName(*out, no), "");
  EXPECT_EQ(no, 0);
}

TEST_F(GuildTest, AuthorityMasksAndTheirCodes) {
  TGUild* g = Guild();
  TPlayObject* lead = Joined(g, "Lead", 1);
  TPlayObject* m = Joined(g, "M");
  struct Case {
    std::string user;
    int auth;
    std::int32_t code;
  };
  // The leader's mask cannot be changed and an unknown user gets the "full" code. 16 is just above
  // the highest mask and -1 below the lowest, so both are refused.
  const Case cases[] = {{lead->m_sUserID, 3, kGuildCodeLeader}, {"nobody", 3, kGuildCodeFull},
                        {m->m_sUserID, 16, kGuildCodeRefused},  {m->m_sUserID, -1, kGuildCodeRefused},
                        {m->m_sUserID, 2, kGuildCodeDone}};
  for (const Case& c : cases) EXPECT_EQ(g->SetMemAuth(c.user, c.auth), c.code) << c.user << " " << c.auth;
  EXPECT_EQ(store.ops.back().op, kGuildMemAuth);
  EXPECT_EQ(store.ops.back().rec.nAuth, 2);
  // The last argument is a bit number, not a mask. The mask 2 has only bit 1 set, so 1 passes and
  // 0 fails. 33 is cut to its low five bits, 33 & 31 = 1, and passes too.
  EXPECT_TRUE(g->GetMemAuth(m->m_sUserID, "test", 1));
  EXPECT_TRUE(g->GetMemAuth(m->m_sUserID, "test", 33));  // only the low 5 bits count
  EXPECT_FALSE(g->GetMemAuth(m->m_sUserID, "test", 0));
  EXPECT_EQ(g->GetAuth(*lead), 15);
  EXPECT_EQ(g->GetAuth(*m), 2);
  g_boKuafuServer = true;
  EXPECT_EQ(g->SetMemAuth(m->m_sUserID, 1), kGuildCodeRefused);
}

TEST_F(GuildTest, ARevoltMayStartOnlyAfterTheDaysAndKeepsItsFirstTime) {
  TGUild* g = Guild();
  TPlayObject* lead = Joined(g, "Lead", 1);
  TPlayObject* a = Joined(g, "A");
  TPlayObject* b = Joined(g, "B");
  EXPECT_EQ(g->AddRevolt(a->m_sUserID), kGuildCodeRefused);  // the leader never left
  // The leader's log-out step stamps the time of leaving and saves the guild, so the waiting
  // period can be counted from it.
  RunPlaySteps(TPlayStepKind::LogonOut, *lead);
  const std::int32_t off = g->m_nMasterOffTime;
  EXPECT_EQ(off, static_cast<std::int32_t>(GetUnixTime()));
  EXPECT_FALSE(store.saves.empty());
  // The clock counts milliseconds and the stamp seconds. Three full days have passed here, and
  // since the comparison is strict, one more second is needed.
  clock.Advance(3 * 86400 * 1000LL);
  EXPECT_FALSE(g->FAllowRevolt());  // exactly the days: not yet
  clock.Advance(1000);
  EXPECT_TRUE(g->FAllowRevolt());
  EXPECT_EQ(g->AddRevolt("nobody"), kGuildCodeFull);
  EXPECT_EQ(g->AddRevolt(a->m_sUserID), kGuildCodeDone);
  const std::int32_t due = g->m_nRevoltTime;
  // The first supporter sets the due time two hours ahead, 7200 seconds. The second one, five
  // seconds later, must not move it.
  EXPECT_EQ(due, static_cast<std::int32_t>(GetUnixTime() + 2 * 3600));
  clock.Advance(5000);
  EXPECT_EQ(g->AddRevolt(b->m_sUserID), kGuildCodeDone);
  // Supporting twice is answered with the leader code, though this player does not lead the guild.
  // Callers have to read the code by context.
  EXPECT_EQ(g->AddRevolt(b->m_sUserID), kGuildCodeLeader);
  EXPECT_EQ(g->m_nRevoltTime, due);
  // The leader comes back: everything is cleared and the members told.
  RunPlaySteps(TPlayStepKind::Logon, *lead);
  EXPECT_EQ(g->m_nMasterOffTime, 0);
  EXPECT_EQ(g->m_nRevoltTime, 0);
  EXPECT_TRUE(g->m_RevoltList.empty());
  EXPECT_EQ(Count(a, SM_GUILDINFO), 1);
}

TEST_F(GuildTest, ARevoltFollowsTheStoresAnswerAndKeepsTheLeaderWithoutOne) {
  TGUild* g = Guild();
  TPlayObject* lead = Joined(g, "Lead", 1);
  TPlayObject* a = Joined(g, "A");
  g->m_RevoltList = {a->m_sUserID};
  g->m_nRevoltTime = 5;
  g->m_nMasterOffTime = 1;
  // The store answering with the current leader's own id means no change. The revolt is closed all
  // the same and the members are told.
  store.revoltAnswer = lead->m_sUserID;  // nobody could take over
  g->RevoltSucess();
  EXPECT_EQ(g->GetUserRank(lead->m_sUserID), 1);
  EXPECT_EQ(g->m_nRevoltTime, 0);
  EXPECT_TRUE(GotLine(a, "您所属行会的弹劾已结束"));
  g->m_RevoltList = {a->m_sUserID};
  // No answer differs from naming the old leader: the revolt stays open with its list intact, and
  // the third call below works from that same list.
  store.revoltAnswer = std::nullopt;  // the database failed: nothing changes
  g->RevoltSucess();
  EXPECT_EQ(g->m_RevoltList.size(), 1u);
  store.revoltAnswer = a->m_sUserID;
  g->RevoltSucess();
  EXPECT_EQ(store.revoltAsked, std::vector<std::string>{a->m_sUserID});
  // The change swaps both rank and mask. The new leader gets rank 1 and 15, and the old one falls
  // to rank 4 and 0.
  EXPECT_EQ(g->GetUserRank(a->m_sUserID), 1);
  EXPECT_EQ(g->GetMemAuth(a->m_sUserID), 15);
  EXPECT_EQ(g->GetUserRank(lead->m_sUserID), 4);
  EXPECT_EQ(g->GetMemAuth(lead->m_sUserID), 0);
  EXPECT_EQ(g->GetChiefName(), "A");
}

TEST_F(GuildTest, ALeaderChangeAskedOnAnotherThreadRunsOnTheWorldThread) {
  TGUild* g = Guild();
  TPlayObject* lead = Joined(g, "Lead", 1);
  TPlayObject* a = Joined(g, "A");
  // The store decides first. When it fails, the ranks in memory stay as they were.
  store.leaderAnswer = false;
  EXPECT_FALSE(g->ChangeLeader(a->m_sUserID));
  EXPECT_EQ(g->GetUserRank(lead->m_sUserID), 1);
  store.leaderAnswer = true;
  TThreadPool world(5, 1);
  world.StartRun();
  SetGuildWorldThread(&world);
  std::atomic<bool> answered{false}, ok{false}, onWorld{false};
  std::thread console([&] {
    g->ChangeLeaderFromConsole(a->m_sUserID, [&](bool r) {
      onWorld = TThreadPool::CurrentPool() == &world;
      ok = r;
      // Set last, after the two results. The waiting loop looks only at this flag, so the results
      // must be in place before it turns true.
      answered = true;
    });
  });
  console.join();
  // Polls for at most about 20 seconds, 4000 times 5 milliseconds, so a lost answer fails the test
  // and does not hang it.
  for (int i = 0; i < 4000 && !answered; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  world.Stop();
  // The pool is a local object, so the guild code must let go of its address before the test ends.
  // That is why the ASSERT, which returns at once on failure, comes only after this.
  SetGuildWorldThread(nullptr);
  ASSERT_TRUE(answered.load());
  EXPECT_TRUE(ok.load());
  EXPECT_TRUE(onWorld.load());
  EXPECT_EQ(g->GetUserRank(a->m_sUserID), 1);
  EXPECT_EQ(g->GetUserRank(lead->m_sUserID), 4);
  EXPECT_TRUE(GotLine(lead, "您所属行会已换会长"));
}

// The back office's leader change refreshes the two leaders' own view on
// their threads: the rank number the castle and guild checks read, the
// rank change shown to the client, and the guild panel; nobody else's.
TEST_F(GuildTest, AConsoleLeaderChangeRefreshesBothLeadersOwnRankView) {
  TGUild* g = Guild();
  TPlayObject* lead = Joined(g, "Lead", 1);
  TPlayObject* a = Joined(g, "A");
  TPlayObject* other = Joined(g, "Other");
  for (TPlayObject* p : {lead, a, other}) GuildSetPlayerGuild(*p, g);  // as at log-on
  ASSERT_EQ(lead->m_nGuildRankNo, 1);
  ASSERT_EQ(a->m_nGuildRankNo, 4);
  store.leaderAnswer = true;
  bool ok = false;
  g->ChangeLeaderFromConsole(a->m_sUserID, [&](bool r) { ok = r; });
  // The answer must already have arrived when the call returns, as nothing here waits for it.
  ASSERT_TRUE(ok);
  // Forgets what was sent so far, so the counts below cover only what the two players' queues
  // produce.
  gate.Clear();
  WorkerThread w;
  IEnvirThread* own = map->m_ehr;
  // The map is lent to a test thread so that the players' queued messages are handled on the
  // thread that runs their map. The old pointer is put back before the worker goes out of scope.
  map->m_ehr = &w;
  w.Sync([&] {
    for (TPlayObject* p : {lead, a, other}) {
      TProcessMessage m;
      bool elsewhere = false;
      while (p->uMsg->GetMessage(m, 1, elsewhere)) p->Operate(m);
    }
  });
  map->m_ehr = own;
  EXPECT_EQ(lead->m_nGuildRankNo, 4);
  EXPECT_EQ(a->m_nGuildRankNo, 1);
  EXPECT_EQ(a->m_sGuildRankName, "掌门");
  for (const auto& [p, rank] : {std::pair<TPlayObject*, int>{lead, 4}, {a, 1}}) {
    const auto sent = To(p, SM_GUILDRANK_CHANGE);
    // Exactly one frame each: a second one would mean the change was queued twice.
    ASSERT_EQ(sent.size(), 1u) << p->m_sCharName;
    EXPECT_EQ(sent[0].head.Recog, rank);
    EXPECT_EQ(sent[0].body, p->m_sCharName);
    EXPECT_EQ(Count(p, SM_GUILD_MEMBER_INFO), 1) << p->m_sCharName;
  }
  EXPECT_EQ(Count(other, SM_GUILDRANK_CHANGE), 0);
}

TEST_F(GuildTest, ANoticeSetOnAnotherThreadIsWrittenOnTheWorldThread) {
  TGUild* g = Guild();
  Joined(g, "Lead", 1);
  TThreadPool world(5, 1);
  world.StartRun();
  SetGuildWorldThread(&world);
  // The world thread reads the notice as the members' views do, while the
  // console thread asks for the change: both happen on the world thread.
  world.Async([g] { (void)g->Notice(); });
  // The promise carries both results across threads, and waiting on its future replaces the
  // polling used in the leader test.
  std::promise<std::pair<bool, bool>> answer;  // (ok, ran on the world thread)
  std::thread console([&] {
    g->SetNoticeFromConsole("new notice", false, [&](bool ok) {
      answer.set_value({ok, TThreadPool::CurrentPool() == &world});
    });
  });
  console.join();
  const std::pair<bool, bool> got = answer.get_future().get();
  world.Stop();
  SetGuildWorldThread(nullptr);
  EXPECT_TRUE(got.first);
  EXPECT_TRUE(got.second);
  EXPECT_EQ(g->Notice(), "new notice");
  // The save was recorded on another thread, so the store's list is read under the store's own
  // mutex.
  std::lock_guard<std::mutex> l(store.mu);
  ASSERT_FALSE(store.saves.empty());
  EXPECT_EQ(store.saves.back().sNotice, "new notice");
}

// ---- messages ----

TEST_F(GuildTest, ChatLinesCarryThePrefixUnlessMarkedAndTheSpeakersUserId) {
  g_DataConfig.Modify([](TGameConfig& c) {
    c.boShowPreFixMsg = true;
    c.sGuildMsgPreFix = "[G]";
  });
  TGUild* g = Guild();
  TPlayObject* lead = Joined(g, "Lead", 1);
  TPlayObject* deaf = Joined(g, "Deaf");
  // Despite its name, the flag set to false is what keeps this player from hearing guild chat.
  deaf->m_boBanGuildChat = false;
  lead->m_sVipChatPrefix = "VIP";
  lead->m_nVipChatPrefixColor = 9;
  struct Case {
    const char* mt;
    const char* want;
  };
  // An empty mark and "1" get the configured prefix; "2" and "3" are sent bare.
  const Case cases[] = {{"", "[G]hi"}, {"2", "hi"}, {"3", "hi"}, {"1", "[G]hi"}};
  for (const Case& c : cases) {
    gate.Clear();
    // The chat processor's guild channel reaches the guild.
    ASSERT_TRUE(lead->SendGuildMsg("hi", c.mt));
    const auto heard = Heard(lead);
    ASSERT_EQ(heard.size(), 1u) << c.mt;
    EXPECT_EQ(heard[0]["Msg"], c.want);
    EXPECT_EQ(heard[0]["ChannelId"], 4);
    EXPECT_EQ(heard[0]["SendId"], lead->m_sUserID);
    EXPECT_NE(heard[0]["SendId"], lead->m_sAccount);
    EXPECT_EQ(heard[0]["viplabel"], "VIP");
    // The mark is passed on in the message only when there is one. With an empty mark the key is
    // left out altogether.
    EXPECT_EQ(heard[0].contains("mt"), std::string(c.mt) != "");
    EXPECT_TRUE(Heard(deaf).empty());
  }
  // Refreshes reach every member, chat flag or not.
  g->RefRankName();
  EXPECT_EQ(Count(deaf, SM_GUILDRANKNAME), 1);
  TPlayObject* out = Member("Out");
  EXPECT_FALSE(out->SendGuildMsg("x", ""));
}

TEST_F(GuildTest, OnTheCrossServerChatGoesHomeOverTheSpeakersLinkOnly) {
  TGUild* g = Guild();
  TPlayObject* lead = Joined(g, "Lead", 1);
  TPlayObject* a = Joined(g, "A");
  g_boKuafuServer = true;
  lead->m_sTempHumName = "Lead@home";
  // Without a speaker there is no link to send over, so nothing goes out at all.
  g->SendGuildMsg(nullptr, "nobody", "");
  EXPECT_TRUE(gate.Frames().empty());
  g->SendGuildMsg(lead, "hi", "");
  EXPECT_EQ(Count(lead, MG_KUAFU_GUILDMSG), 1);
  EXPECT_EQ(Count(a, MG_KUAFU_GUILDMSG), 0);
  EXPECT_EQ(Count(a, SM_HEAR), 0);
  const auto sent = To(lead, MG_KUAFU_GUILDMSG);
  // The name sent home is the speaker's m_sTempHumName, not the character name used on this
  // server.
  EXPECT_EQ(nlohmann::json::parse(sent[0].body)["SendName"], "Lead@home");
}

TEST_F(GuildTest, LabelsReachMembersWithinTheSquareAroundTheSender) {
  TGUild* g = Guild();
  TPlayObject* lead = Joined(g, "Lead", 1, 10, 10);
  TPlayObject* near = Joined(g, "Near", 4, 15, 15);
  TPlayObject* far = Joined(g, "Far", 4, 16, 10);
  struct Case {
    int self, range;
    int lead, near, far;
  };
  // Range 0 means no limit, and self 1 leaves the sender out. Near is 5 away on both axes and is
  // reached with range 5, since the distance is taken per axis. Far is 6 away on one axis, so it
  // needs range 6.
  const Case cases[] = {{0, 0, 1, 1, 1}, {1, 0, 0, 1, 1}, {0, 5, 1, 1, 0}, {0, 6, 1, 1, 1}};
  for (const Case& c : cases) {
    ran.clear();
    g->gotoLabel("@L", lead, c.self, c.range, false);
    for (TPlayObject* m : {lead, near, far}) m->Run();  // queued: each runs it at its own run
    EXPECT_EQ(RanBy(lead, "@L"), c.lead) << c.self << "/" << c.range;
    EXPECT_EQ(RanBy(near, "@L"), c.near) << c.self << "/" << c.range;
    EXPECT_EQ(RanBy(far, "@L"), c.far) << c.self << "/" << c.range;
  }
}

TEST_F(GuildTest, TheMapMoveQueuesForMembersOfTheLevel) {
  TGUild* g = Guild();
  TPlayObject* lead = Joined(g, "Lead", 1);
  TPlayObject* low = Joined(g, "Low");
  low->Abil().m_WAbil.Level = low->Abil().m_Abil.Level = 1;
  lead->Abil().m_WAbil.Level = lead->Abil().m_Abil.Level = 50;
  low->m_boBanGuildChat = false;  // the move ignores the chat flag
  // Messages queued for each (the move is the only one these calls queue).
  auto moves = [counts = std::map<TPlayObject*, int>()](TPlayObject* p) mutable {
    const int now = p->uMsg->Count();
    const int n = now - counts[p];
    counts[p] = now;
    return n;
  };
  // These first calls only set the starting counts, so messages queued during set-up are not taken
  // for moves.
  moves(lead);
  moves(low);
  g->Mapmove("T", 7, 8, 0);
  EXPECT_EQ(moves(lead), 1);
  EXPECT_EQ(moves(low), 1);
  // Level 10 is the minimum now: Lead at 50 is moved, Low at 1 is not. With 0 above, both were.
  g->Mapmove("T", 7, 8, 10);
  EXPECT_EQ(moves(lead), 1);
  EXPECT_EQ(moves(low), 0);
}

// ---- the player's hooks ----

TEST_F(GuildTest, ChineseNoticesAndMapNamesTravelTheQueueConvertedOnce) {
  TGUild* g = Guild();
  TPlayObject* lead = Joined(g, "Lead", 1);
  lead->Abil().m_WAbil.Level = lead->Abil().m_Abil.Level = 50;
  // The map run by a thread of the test's, which takes the member's queue:
  // the notice's row sends it on, the move's text is kept as its row reads it.
  WorkerThread w;
  IEnvirThread* own = map->m_ehr;
  // The swap makes the test's worker the thread that runs the map, and so the one allowed to take
  // the queue. It is undone at the end, before the worker goes away.
  map->m_ehr = &w;
  auto take = [&] {
    std::vector<std::string> moves;
    w.Sync([&] {
      TProcessMessage m;
      bool other = false;
      while (lead->uMsg->GetMessage(m, 1, other)) {
        // Queued text is in GBK and is turned back to UTF-8 once for the comparison.
        if (m.wIdent == RM_CDM_MAPMOVE) moves.push_back(GbkToUtf8(m.sMsg));
        if (m.wIdent == RM_THR_RefNotice || m.wIdent == RM_THR_REFMSG) lead->Operate(m);
      }
    });
    return moves;
  };
  // Empties what joining the guild queued, so that the loop starts with a clean queue.
  take();
  // "T" reads the same in both encodings and would hide a second conversion. The Chinese texts,
  // one short and one with full-width punctuation, would come out garbled.
  for (const std::string text : {"T", "比奇城", "公告：今晚攻城，全员集合！"}) {
    SCOPED_TRACE(text);
    gate.Clear();
    g->sNotice = text;
    g->RefGuildNotice();
    // Taking the queue also handles the notice message, which sends the frame checked next. No map
    // move may turn up among these messages.
    EXPECT_TRUE(take().empty());
    const auto sent = To(lead, SM_ChgNotice);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(sent[0].body)["Notice"], text);
    g->Mapmove(text, 7, 8, 0);
    EXPECT_EQ(take(), std::vector<std::string>{text});
  }
  map->m_ehr = own;
}

TEST_F(GuildTest, NoticeAndNameRefreshesAreQueuedAndTheirRowsReachTheClient) {
  TGUild* g = Guild();
  TPlayObject* lead = Joined(g, "Lead", 1);
  TPlayObject* deaf = Joined(g, "Deaf");
  deaf->m_boBanGuildChat = false;  // refreshes ignore the chat flag
  const int before = deaf->uMsg->Count();
  g->sNotice = "公告 \"one\"";
  g->RefGuildNotice();
  g->RefMemberName();
  // One message for the notice and one for the names. They wait in the queue until the player
  // handles them.
  EXPECT_EQ(deaf->uMsg->Count(), before + 2);
  TProcessMessage m;
  // Hands the row a message built by hand, with GBK text as the queue carries it, so the handling
  // is tested apart from the queueing.
  m.wIdent = RM_THR_RefNotice;
  m.sMsg = Utf8ToGbk(R"({"Notice":"公告"})");
  lead->Operate(m);
  const auto sent = To(lead, SM_ChgNotice);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(sent[0].body)["Notice"], "公告");
  // A deleted rank's holders re-read their rank name.
  ASSERT_TRUE(g->AddRank(R"({"sRank":"Elder","nRank":6})"));
  g->SetMemRank(deaf->m_sUserID, 6);
  TProcessMessage r;
  // The message carries no rank. The player reads name and number from the guild when handling it,
  // so the guild must already hold the new rank.
  r.wIdent = RM_THR_SETRANK;
  deaf->Operate(r);
  EXPECT_EQ(deaf->m_sGuildRankName, "Elder");
  EXPECT_EQ(deaf->m_nGuildRankNo, 6);
  EXPECT_EQ(Count(deaf, SM_GUILD_MEMBER_INFO), 1);
}

TEST_F(GuildTest, TheGuildMasterTestAndTheSummaryFollowTheGuild) {
  TGUild* g = Guild();
  TPlayObject* lead = Joined(g, "Lead", 1);
  TPlayObject* a = Joined(g, "A");
  const TPlayUseSocial& s = PlayUseSocial();
  // The hook is a function pointer that has to be filled in before anyone calls it, so the test
  // stops here if it is null.
  ASSERT_NE(s.IsGuildMaster, nullptr);
  EXPECT_TRUE(s.IsGuildMaster(*lead));
  EXPECT_FALSE(s.IsGuildMaster(*a));
  // The summary's GuildGold is read from this slot of the player's system values.
  a->m_SysVal[17] = 300;
  a->SendMyGuild(0);
  const auto sent = To(a, SM_GUILD_MEMBER_INFO);
  ASSERT_EQ(sent.size(), 1u);
  const nlohmann::json j = nlohmann::json::parse(sent[0].body);
  EXPECT_EQ(j["guildName"], "Wolves");
  EXPECT_EQ(j["Rank"], 4);
  EXPECT_EQ(j["GuildGold"], 300);
  TPlayObject* out = Member("Out");
  out->SendMyGuild(1);
  // A player without a guild still gets an answer, holding nothing but the argument of the call as
  // "t".
  EXPECT_EQ(To(out, SM_GUILD_MEMBER_INFO)[0].body, R"({"t":1})");
}

// The manager's lookups on another thread while members leave and the
// emptied guild asks for its deletion: the lock order holds.
TEST_F(GuildTest, ListLookupsOnAnotherThreadNeverDeadlockWithLeavingMembers) {
  TGUild* g = Guild();
  TPlayObject* p = Member("P");
  touched.push_back(p);
  // Room for more than the 20,000 operations the loop stores, two per round, so the list need not
  // grow while the threads run.
  store.ops.reserve(30000);
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    while (!stop) list.MemberOfGuild(p->m_sUserID);
  });
  for (int i = 0; i < 10000; ++i) {
    ASSERT_TRUE(g->AddMember(*p, 1));
    // The only member leaves in every round, so each removal empties the guild and asks for its
    // deletion, which gives the 10,000 requests counted at the end.
    ASSERT_TRUE(g->DelMember(p->m_sUserID, 0));
  }
  stop = true;
  reader.join();
  EXPECT_EQ(list.deleted.size(), 10000u);
}

}  // namespace
}  // namespace quarn::test
