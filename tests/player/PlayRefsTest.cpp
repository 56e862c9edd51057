// The area refreshes a viewing player turns into its own client message:
// a turn, a name plate, a monster's experience owner, status icons and a
// title, each as the viewer may see it; nothing about gone senders.
#include <cstring>
#include <nlohmann/json.hpp>

#include "PlayerTestKit.h"
#include "foundation/records/MsgQueueRecords.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "world/abil/MyAbil.h"
#include "world/creature/AnimalObject.h"
#include "world/creature/CharDescRcd.h"
#include "world/creature/CreatureConsts.h"

namespace quarn::test {
namespace {

using PlayRefs = PlayerTest;

TProcessMessage Ref(std::int32_t ident, TBaseObject* sender, std::int64_t w = 0, std::int64_t p1 = 0,
                    std::int64_t p2 = 0, const std::string& text = {}) {
  TProcessMessage m;
  m.wIdent = ident;
  m.BaseObject = sender;
  m.wParam = w;
  m.nParam1 = p1;
  m.nParam2 = p2;
  m.sMsg = text;
  return m;
}

TEST_F(PlayRefs, TurnGoesToOthersWithTheMessagesValuesAndTheSendersPlace) {
  TPlayObject* viewer = MakePlayer("Viewer");
  TPlayObject* turner = MakePlayer("Turner");
  viewer->RefTurnTo(Ref(RM_TURNTO, turner, 3, 12, 34));
  auto sent = gate.Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].head.Ident, SM_TURNTO);
  EXPECT_EQ(sent[0].head.Recog, 3);
  EXPECT_EQ(sent[0].head.Param, 12);
  EXPECT_EQ(sent[0].head.Tag, 34);
  EXPECT_EQ(sent[0].head.Series, 0);
  EXPECT_EQ(sent[0].body, R"({"UserID":"U_Turner","Dir":3,"X":12,"Y":34})");
  // Not about itself, nor about a sender that is gone.
  gate.Clear();
  turner->RefTurnTo(Ref(RM_TURNTO, turner, 3, 12, 34));
  viewer->RefTurnTo(Ref(RM_TURNTO, nullptr, 3, 12, 34));
  TBaseObject* gone = nullptr;
  {
    TAnimalObject hen;
    gone = &hen;
  }
  viewer->RefTurnTo(Ref(RM_TURNTO, gone, 3, 12, 34));
  EXPECT_TRUE(gate.Sent().empty());
}

TEST_F(PlayRefs, ExperienceOwnerTellsTheViewerWhetherItIsTheOwner) {
  TPlayObject* owner = MakePlayer("Owner");
  TPlayObject* other = MakePlayer("Other");
  TAnimalObject hen;
  hen.m_nType = CRET_MON;
  struct Case {
    TPlayObject* viewer;
    std::string text;
    int sends;
    std::int32_t param;
    const char* json;
  };
  const std::string uid = hen.m_sUserID;
  const Case cases[] = {
      {owner, uid + ",U_Owner,Owner", 1, 1, R"(,"OwnerID":"U_Owner","OwnerName":"Owner"})"},
      {other, uid + ",U_Owner,Owner", 1, 0, R"(,"OwnerID":"U_Owner","OwnerName":"Owner"})"},
      {owner, uid + ",,", 1, 0, R"(,"OwnerID":"","OwnerName":""})"},  // the claim ended
      {owner, uid + ",U_Owner,A,B", 1, 1, R"(,"OwnerID":"U_Owner","OwnerName":"A,B"})"},
      {owner, "no commas", 0, 0, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    gate.Clear();
    k.viewer->RefExpHitterM(Ref(RM_EXPHITTER, &hen, 0, 0, 0, k.text));
    auto sent = gate.Sent();
    ASSERT_EQ(static_cast<int>(sent.size()), k.sends);
    if (k.sends == 0) continue;
    EXPECT_EQ(sent[0].head.Ident, SM_EXPHITTER);
    EXPECT_EQ(sent[0].head.Recog, hen.m_nIdx);
    EXPECT_EQ(sent[0].head.Param, k.param);
    EXPECT_EQ(sent[0].body, R"({"UserID":")" + uid + "\"" + k.json);
  }
}

TEST_F(PlayRefs, IconsAsTheViewerMaySeeThemAsTheirBytes) {
  TPlayObject* viewer = MakePlayer("Viewer");
  TPlayObject* owner = MakePlayer("Owner");
  owner->SetIcon(2, "star", 3, -4, 5, 1, 0, 1);  // seen by all
  owner->SetIcon(3, "own", 1, 0, 0, 0, 1, 0);    // seen by the owner only
  for (TPlayObject* v : {viewer, owner}) {
    gate.Clear();
    v->RefIcons(Ref(RM_ICONS, owner));
    auto sent = gate.Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].head.Ident, SM_ICONSUPDATE);
    EXPECT_EQ(sent[0].head.Recog, owner->m_nIdx);
    ASSERT_EQ(sent[0].coded.size(), sizeof(TIcon) * kIconSlots);
    EXPECT_EQ(sent[0].head.nLength, static_cast<std::int32_t>(sizeof(TIcon) * kIconSlots));
    TIcon icons[kIconSlots];
    std::memcpy(icons, sent[0].coded.data(), sizeof icons);
    EXPECT_EQ(icons[2].nID, 2);
    EXPECT_EQ(icons[2].sEffSrc.Get(), "star");
    EXPECT_EQ(icons[2].iX, -4);
    EXPECT_EQ(icons[0].nID, 0xFF) << "an empty slot";
    EXPECT_EQ(icons[3].nID, v == owner ? 3 : 0xFF);
  }
}

TEST_F(PlayRefs, TitleAndNamePlateOfTheSender) {
  TPlayObject* viewer = MakePlayer("Viewer");
  TPlayObject* bob = MakePlayer("Bob");
  bob->m_nNameColor = 222;
  bob->Abil().m_Abil.Level = 9;
  viewer->RefTitle(Ref(RM_TITLE, bob));
  viewer->RefUserName(bob, "Bob the Brave");
  viewer->RefUserName(nullptr, "nobody");
  auto sent = gate.Sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].head.Ident, SM_TITLEUPDATE);
  EXPECT_EQ(sent[0].head.Recog, bob->m_nIdx);
  EXPECT_EQ(sent[0].head.Param, 0);
  EXPECT_EQ(sent[0].body, "{}");
  EXPECT_EQ(sent[1].head.Ident, SM_USERNAME);
  EXPECT_EQ(sent[1].head.Recog, bob->m_nIdx);
  EXPECT_EQ(sent[1].head.Param, 222);
  EXPECT_EQ(sent[1].body,
            R"({"UserID":"U_Bob","Name":"Bob the Brave","Level":9,"Color":222,"GuildName":"","RankName":"","Title":0})");
}

// A message worker delivers area refreshes off the sender's thread: it goes
// by the identity the sender had when it posted and never reads the live
// one, which the sender's own thread clears when it leaves. Here the live
// field is scrambled (single thread) to show it is not read.
TEST_F(PlayRefs, AWorkersDeliveryGoesByTheIdentityTakenAtPosting) {
  TPlayObject* viewer = MakePlayer("Viewer");
  TPlayObject* bob = MakePlayer("Bob");
  const TObjNodeInfor live = bob->FStru;
  ASSERT_FALSE(live.IsZero());
  EXPECT_EQ(bob->MsgIdentity(), live);
  TProcessMessage title = Ref(RM_TITLE, bob);
  title.SenderIdent = live;
  bob->FStru = TObjNodeInfor{live.IdxInArray + 1, live.Ident + 1, nullptr};
  viewer->RefTitle(title);
  viewer->RefUserName(bob, "Bob", &title.SenderIdent);
  // A stale identity (the sender left and its slot was reused) sends nothing.
  TProcessMessage stale = Ref(RM_TITLE, bob);
  stale.SenderIdent = TObjNodeInfor{live.IdxInArray, live.Ident + 7, nullptr};
  viewer->RefTitle(stale);
  bob->FStru = live;
  auto sent = gate.Sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].head.Ident, SM_TITLEUPDATE);
  EXPECT_EQ(sent[1].head.Ident, SM_USERNAME);
  EXPECT_EQ(sent[1].head.Recog, bob->m_nIdx);
}

}  // namespace
}  // namespace quarn::test
