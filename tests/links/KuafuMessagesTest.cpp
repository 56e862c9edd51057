// The trip's messages in the player's queue (40000-40100) with real
// players, bags, balances and variables: each through its registered row,
// as the link queues it (tagged) and as a client's copy would arrive
// (untagged: nothing changes); the state records (the start record, the
// buffs, the item extras, the raw field) and their edge cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/user/KuafuLink.h"
#include "foundation/TextCoding.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/globals/StringLists.h"
#include "foundation/globals/VarInfo.h"
#include "foundation/records/ItemExAbilRec.h"
#include "foundation/records/ItemViews.h"
#include "foundation/records/MsgQueueRecords.h"
#include "foundation/wire/DeflateWriter.h"
#include "foundation/wire/GameMsgObjs.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/CrossIdents.h"
#include "foundation/wire/idents/GateIdents.h"
#include "items/body/Body.h"
#include "items/body/BodyOwner.h"
#include "items/exabil/ItemExAbil.h"
#include "items/host/ItemParts.h"
#include "links/kuafu/KuafuMessages.h"
#include "player/PlayOperate.h"
#include "player/PlayVar.h"
#include "player/items/ItemHandKit.h"
#include "player/kuafu/KuafuBuffMirror.h"
#include "player/kuafu/KuafuManager.h"
#include "player/kuafu/KuafuObjFields.h"
#include "support/CaptureLog.h"
#include "world/abil/MyAbil.h"
#include "world/thread/AssistChat.h"

namespace quarn::test {
namespace {

constexpr int kKfMsgCoinIdx = 50;  // a currency definition (index below 100)
constexpr std::int32_t kKfMsgServerId = 3;

// What the player's manager sends to the cross server (40049, echoes).
class KfMsgLink final : public IKuafuLink {
 public:
  bool Connected() const override { return true; }
  std::int32_t KuafuStart(TPlayObject*) override { return 1; }
  TPlayObject* GetPlayer(std::int64_t) override { return nullptr; }
  void DelPlayer(std::int64_t) override {}
  std::int32_t UserListIndex(std::int64_t) override { return 0; }
  void SendPlayerLogin(TPlayObject*) override {}
  bool SendKuafuData(std::int32_t, std::string_view body) override {
    if (body.size() >= sizeof(TDefaultMessage)) {
      const TDefaultMessage h = LoadHead<TDefaultMessage>(body.data());
      idents.push_back(h.Ident);
      recogs.push_back(h.Recog);
      texts.emplace_back(body.substr(sizeof(TDefaultMessage), static_cast<std::size_t>(std::max(h.nLength, 0))));
    }
    return true;
  }
  bool SendKuafuSys(std::int32_t, std::string_view) override { return true; }
  bool ForwardClientMsg(TPlayObject*, std::string_view) override { return false; }
  void SendMsgtoKuafu(std::int32_t, std::string_view) override {}
  void SendGuildClose(std::string_view) override {}
  bool SendServerMsg(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, const void*) override {
    return true;
  }
  std::vector<std::int32_t> idents;
  std::vector<std::int32_t> recogs;
  std::vector<std::string> texts;  // the body's text (game code page)
};

class KfMsgChat final : public IAssistChat {
 public:
  void OnMsg(std::int32_t, IWorldPlayer*, std::string_view) override {}
  void OnKuafuChat(const TKFChatMsg& m) override { chats.push_back(m); }
  void PlaySay(IWorldPlayer*, std::string_view) override {}
  void QueueCommand(IWorldPlayer*, const std::string&, const std::vector<std::string>&, std::uint8_t) override {}
  std::vector<TKFChatMsg> chats;
};

class KuafuMessages : public ItemHandTest {
 protected:
  void ExtraDefs(const std::function<TItem&(int, const std::string&, int, int)>& def) override {
    def(kKfMsgCoinIdx, "跨服币", 41, 0);
  }
  void SetUp() override {
    ItemHandTest::SetUp();
    InstallKuafuMessageRows();
    SetAssistChat(&chat);
    SetKuafuLink(&link);
    sharedBefore = g_KuaFuVal;
    abilBefore = g_KuaFuAbil;
    g_KuaFuVal = &shared;
    g_KuaFuAbil = &extras;
    Side(false);
  }
  void TearDown() override {
    g_KuaFuVal = sharedBefore;
    g_KuaFuAbil = abilBefore;
    SetKuafuLink(nullptr);
    SetAssistChat(nullptr);
    SetKuafuAdvAbilBuilder(nullptr);  // installed with the rows; other tests of the program send without it
    ItemHandTest::TearDown();
  }
  static void Side(bool cross) {
    g_DataConfig.Modify([cross](TGameConfig& c) {
      c.nKuafuServer = cross ? 1 : 0;
      c.nServerId = kKfMsgServerId;
    });
  }
  // As the link queues it (or, untagged, as a client's copy would come).
  static void Deliver(TPlayObject* p, std::int32_t ident, std::int64_t w, std::int64_t n1, std::int64_t n2,
                      const std::string& textUtf8, bool tagged = true) {
    TProcessMessage m;
    m.wIdent = ident;
    m.wParam = w;
    m.nParam1 = n1;
    m.nParam2 = n2;
    m.sMsg = Utf8ToGbk(textUtf8);
    m.boKuafuLink = tagged;
    const TPlayOperateEntry* row = FindPlayOperate(ident);
    ASSERT_NE(row, nullptr) << ident;
    EXPECT_FALSE(row->fn(*p, m));
  }
  // What a message could change, as one text.
  static std::string Print(TPlayObject* p) {
    std::string s;
    for (int i = 1000; i <= 1254; ++i) s += std::to_string(p->Vart().GetVar(i, "")) + ",";
    for (std::uint8_t b : p->m_QuestFlag) s += std::to_string(b) + ",";
    for (std::uint64_t v : p->m_MoneyArr) s += std::to_string(v) + ",";
    s += "|bag" + std::to_string(p->Bagt().Count());
    for (int slot = 0; slot < 20; ++slot)
      if (const TUserItem* it = p->Bodyt().UseItem(slot)) s += "|w" + it->MakeIndexEx();
    s += "|hp" + std::to_string(p->Abil().m_WAbil.HP) + "|dead" + std::to_string(p->m_boDeath);
    if (auto v = p->Vart().GetSaveVar("KFNAME")) s += "|v" + v->sValue;
    s += "|horse" + std::to_string(p->m_dwHorseAppr) + "|visit" + std::to_string(p->m_boCheckVisit);
    return s;
  }
  static std::string PickBody(int idx, std::int64_t make, int count, std::int32_t& len) {
    TKuaFuPickItem pick;
    auto it = Item(idx, make, count);
    pick.UserItem.reset(std::move(it));
    const std::string bytes = pick.ToBytes();
    len = static_cast<std::int32_t>(bytes.size());
    return EncodeBuffer(bytes.data(), bytes.size());
  }
  static std::string Zip(const std::string& raw, std::int32_t& len) {
    std::string z;
    DeflateRecordInto(raw.data(), raw.size(), z);
    len = static_cast<std::int32_t>(z.size());
    return EncodeBuffer(z.data(), z.size());
  }
  TUserItem* WearMade(TPlayObject* p, int slot, const std::string& sMake) {
    auto it = Item(kSwordIdx, 1000 + slot);
    it->SetsMakeIndex(sMake);
    it->btWhere = static_cast<std::int8_t>(slot);
    auto& ref = p->Bodyt().Getpm_UseItems()[slot];
    ref = std::move(it);
    return ref.get();
  }

  KfMsgLink link;
  KfMsgChat chat;
  TKuaFuVal shared;
  TKuaFuAbil extras;
  TKuaFuVal* sharedBefore = nullptr;
  TKuaFuAbil* abilBefore = nullptr;
};

// The edge cases of the simpler messages: each case once as a client's copy
// (nothing changes, logged once per player) and once as the link's.
TEST_F(KuafuMessages, EdgeCasesActOnlyWhenTheLinkQueuedThem) {
  struct Case {
    const char* name;
    bool cross;
    std::int32_t ident;
    std::int64_t w, n1, n2;
    std::string text;
    std::function<void(TPlayObject*)> check;
  };
  std::int32_t bigLen = 0, coinLen = 0, potionLen = 0;
  const std::string big = PickBody(kPotionIdx, 3000100, 100000, bigLen);
  const std::string coin = PickBody(kKfMsgCoinIdx, 3000101, 7, coinLen);
  const std::string potion = PickBody(kPotionIdx, 3000102, 3, potionLen);
  const auto unchanged = [](const std::string& before) {
    return [before](TPlayObject* p) { EXPECT_EQ(Print(p), before); };
  };
  (void)unchanged;
  const std::vector<Case> cases = {
      {"40004 a stack of 100,000 is refused", false, GM_KUAFU_PICKUP, bigLen, 0, 0, big,
       [](TPlayObject* p) { EXPECT_EQ(p->Bagt().Count(), 0); }},
      {"40004 a currency definition adds to that currency", false, GM_KUAFU_PICKUP, coinLen, 0, 0, coin,
       [](TPlayObject* p) {
         EXPECT_EQ(p->m_MoneyArr[kKfMsgCoinIdx - 1], 7u);
         EXPECT_EQ(p->Bagt().Count(), 0);
       }},
      {"40004 an item comes into the bag with a new make index", false, GM_KUAFU_PICKUP, potionLen, 0, 0, potion,
       [](TPlayObject* p) {
         ASSERT_EQ(p->Bagt().Count(), 1);
         const TUserItem* it = p->Bagt().BagItemList()[0].get();
         EXPECT_EQ(it->GetnOverLap(), 3);
         EXPECT_NE(it->GetMakeIndex(), 3000102);
         EXPECT_EQ(it->MakeIndexEx(), std::to_string(kKfMsgServerId) + "_" + std::to_string(it->GetMakeIndex()));
       }},
      {"40034 index 999", false, GM_KUAFU_UVAL, 999, 5, 0, "",
       [](TPlayObject* p) { EXPECT_EQ(p->Vart().GetVar(999, ""), 0); }},
      {"40034 index 1000 value 0", false, GM_KUAFU_UVAL, 1000, 0, 0, "",
       [](TPlayObject* p) { EXPECT_EQ(p->Vart().GetVar(1000, ""), 0); }},
      {"40034 index 1254", false, GM_KUAFU_UVAL, 1254, 9, 0, "",
       [](TPlayObject* p) { EXPECT_EQ(p->Vart().GetVar(1254, ""), 9); }},
      {"40034 index 1255", false, GM_KUAFU_UVAL, 1255, 9, 0, "", nullptr},
      {"40034 a negative value", false, GM_KUAFU_UVAL, 1001, -4, 0, "",
       [](TPlayObject* p) { EXPECT_EQ(p->Vart().GetVar(1001, ""), 0); }},
      {"40035 byte 128", false, GM_KUAFU_FLAG, 128, 0xFF, 0, "", nullptr},
      {"40035 byte 0 takes the low byte of 0x1FF", false, GM_KUAFU_FLAG, 0, 0x1FF, 0, "",
       [](TPlayObject* p) { EXPECT_EQ(p->m_QuestFlag[0], 0xFF); }},
      {"40036 without a bar", false, GM_KUAFU_DIYVAL, 2, 0, 0, "KFNAME", nullptr},
      {"40036 with an empty value", false, GM_KUAFU_DIYVAL, 2, 0, 0, "KFNAME|", nullptr},
      {"40036 name and value", false, GM_KUAFU_DIYVAL, 2, 0, 0, "KFNAME|九",
       [](TPlayObject* p) { EXPECT_EQ(p->Vart().GetSaveVar("KFNAME")->sValue, "九"); }},
      {"40040 11;22;;33", false, GM_KUAFU_DROPITEM, 0, 0, 0, "11;22;;33",
       [](TPlayObject* p) {
         EXPECT_EQ(p->Bodyt().UseItem(0), nullptr);
         EXPECT_EQ(p->Bodyt().UseItem(1), nullptr);
         EXPECT_EQ(p->Bodyt().UseItem(3), nullptr);
         ASSERT_NE(p->Bodyt().UseItem(4), nullptr);  // 44 is not listed
       }},
      {"40044 with two parts", false, GM_KUAFU_SAYMSG, 0, 0, 0, "Target/hi", nullptr},
      {"40044 with an empty part", false, GM_KUAFU_SAYMSG, 0, 0, 0, "Target//1", nullptr},
      {"40014 slot 150", true, GM_KUAFU_TAKEOFF, 0, 150, 0, "",
       [](TPlayObject* p) { EXPECT_NE(p->Bodyt().UseItem(0), nullptr); }},
      {"40014 slot 0", true, GM_KUAFU_TAKEOFF, 0, 0, 0, "",
       [](TPlayObject* p) { EXPECT_EQ(p->Bodyt().UseItem(0), nullptr); }},
      {"40032 abc", false, GM_KUAFU_REALIVETIME, 0, 0, 0, "abc",
       [](TPlayObject* p) {
         EXPECT_EQ(p->Abil().m_WAbil.HP, 14);
         EXPECT_FALSE(p->m_boDeath);
       }},
      {"40032 a number", false, GM_KUAFU_REALIVETIME, 0, 0, 0, "77",
       [](TPlayObject* p) { EXPECT_EQ(p->Abil().m_WAbil.HP, 77); }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Side(c.cross);
    TPlayObject* p = Player("K" + std::to_string(++n));
    p->m_boDeath = true;
    p->Abil().m_WAbil.HP = 0;
    for (const auto& [slot, make] : {std::pair{0, "11"}, std::pair{1, "22"}, std::pair{3, "33"}, std::pair{4, "44"}})
      WearMade(p, slot, make);
    CaptureLog log;
    const std::string before = Print(p);
    Deliver(p, c.ident, c.w, c.n1, c.n2, c.text, false);
    Deliver(p, c.ident, c.w, c.n1, c.n2, c.text, false);
    EXPECT_EQ(Print(p), before) << "a client's copy changed the player";
    int logged = 0;
    for (const auto& l : log.Lines()) logged += l.text.find("not queued by the cross-server link") != std::string::npos;
    EXPECT_EQ(logged, 1);
    Deliver(p, c.ident, c.w, c.n1, c.n2, c.text);
    if (c.check)
      c.check(p);
    else
      EXPECT_EQ(Print(p), before);
  }
  EXPECT_TRUE(chat.chats.empty());
}

TEST_F(KuafuMessages, ARefusedPickUpWritesItsTwoLogLinesAndAPickUpRunsItsLabelsAndLog) {
  TPlayObject* p = Player();
  std::int32_t len = 0;
  CaptureLog log;
  const std::string refused = PickBody(kPotionIdx, 3000200, 100000, len);
  Deliver(p, GM_KUAFU_PICKUP, len, 0, 0, refused);
  EXPECT_TRUE(log.Contains("可疑物品 Hero1", TLogChannel::Data));
  EXPECT_TRUE(log.Contains("数据 KuafuPickUp 3000200 3002 100000", TLogChannel::Data));
  const std::string body = PickBody(kPotionIdx, 3000201, 2, len);
  Deliver(p, GM_KUAFU_PICKUP, len, 0, 0, body);
  ASSERT_EQ(p->Bagt().Count(), 1);
  EXPECT_EQ(Ran("@PickUpItem3002"), 1);
  EXPECT_EQ(Ran("@PickUpItemEx"), 1);
  ASSERT_EQ(logs.items.size(), 1u);
  EXPECT_EQ(logs.items[0].nIdent, LOG_Pick);
  EXPECT_EQ(Sent(SM_ADDITEM), 1);
  // Without the length nothing is read.
  Deliver(p, GM_KUAFU_PICKUP, 0, 0, 0, body);
  EXPECT_EQ(p->Bagt().Count(), 1);
}

TEST_F(KuafuMessages, APickUpThatDoesNotFitTheBagIsMailedIntact) {
  TPlayObject* p = Player();
  for (int i = 0; i < 46; ++i) Give(p, Item(kSwordIdx, 3100000 + i));
  std::int32_t len = 0;
  const std::string body = PickBody(kPotionIdx, 3000300, 4, len);
  CaptureLog log;
  Deliver(p, GM_KUAFU_PICKUP, len, 0, 0, body);
  EXPECT_EQ(p->Bagt().Count(), 46);
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_TRUE(log.Contains("mailed: the bag is full", TLogChannel::Data));
  EXPECT_EQ(Ran("@PickUpItem3002"), 0);
}

TEST_F(KuafuMessages, BalancesFollowTheOtherServerAbsolutelyWithoutAnEcho) {
  TPlayObject* p = Player();
  p->m_boKuafu = true;  // a traveller: a balance change of its own would go there
  p->m_KuafuObj = &link;
  p->m_MoneyArr[kIngotIdx - 1] = 50;
  p->m_MoneyArr[kBindGoldIdx - 1] = 8;
  TMoneyList list;
  for (auto [id, count] : {std::pair{kIngotIdx, 20ull}, std::pair{kBindGoldIdx, 8ull},
                           std::pair{kGoldIdx, 5'000'000'000ull}, std::pair{100, 3ull}}) {
    auto o = std::make_unique<TMoneyObj>();
    o->MoneyID = id;
    o->Count = count;
    list.List.Add(std::move(o));
  }
  Deliver(p, GM_KUAFU_MONEYTOSERVER, 0, 0, 0, list.asstring(true));
  EXPECT_EQ(p->m_MoneyArr[kIngotIdx - 1], 20u);
  EXPECT_EQ(p->m_MoneyArr[kGoldIdx - 1], 2'000'000'000u);  // capped at the largest balance
  EXPECT_EQ(p->m_nGold, 2'000'000'000u);
  EXPECT_EQ(Sent(SM_GOLDCHANGED), 1);
  EXPECT_TRUE(link.idents.empty()) << "no 40042 goes back";
  EXPECT_EQ(Ran("@MoneyChange2"), 0);
  CaptureLog log;
  Deliver(p, GM_KUAFU_MONEYTOSERVER, 0, 0, 0, "not a list");
  EXPECT_TRUE(log.Contains("do not read as a list"));
}

// A balance spent down to 0 on one side reaches 0 on the other: the mirror
// lists it, else the other side would keep the old balance (and send it
// back with its next list).
TEST_F(KuafuMessages, ABalanceSpentToZeroFollowsTheOtherServer) {
  TPlayObject* home = Player("Home");
  home->m_boKuafu = true;
  home->m_KuafuObj = &link;
  home->m_MoneyArr[kIngotIdx - 1] = 50;
  home->m_MoneyArr[kBindGoldIdx - 1] = 8;
  ASSERT_TRUE(home->ChangeMoney(kIngotIdx, '-', 50, 0, "test", false));
  ASSERT_EQ(link.idents, std::vector<std::int32_t>{GM_KUAUF_TOMONEY});
  const std::string text = GbkToUtf8(link.texts.at(0));
  EXPECT_LT(EncodeString(text).size(), static_cast<std::size_t>(kKuafuMaxSendBody / 2));  // fits a frame either way
  Side(true);
  TPlayObject* there = Player("There");
  there->m_MoneyArr[kIngotIdx - 1] = 50;
  there->m_MoneyArr[kBindGoldIdx - 1] = 3;
  Deliver(there, GM_KUAUF_TOMONEY, 0, 0, 0, text);
  EXPECT_EQ(there->m_MoneyArr[kIngotIdx - 1], 0u);
  EXPECT_EQ(there->m_MoneyArr[kBindGoldIdx - 1], 8u);
  home->m_boKuafu = false;
}

TEST_F(KuafuMessages, AWhisperOfThreePartsGoesToTheChatWhole) {
  TPlayObject* p = Player();
  Deliver(p, GM_KUAFU_SAYMSG, 0, 0, 0, "Target/你好/x/3");
  ASSERT_EQ(chat.chats.size(), 1u);
  EXPECT_EQ(chat.chats[0].sTarget, "Target");
  EXPECT_EQ(chat.chats[0].saystr, "你好/x");
  EXPECT_EQ(chat.chats[0].sMt, "3");
}

TEST_F(KuafuMessages, AMessageOfTheOtherSideOrWithoutAnActionChangesNothing) {
  TPlayObject* p = Player();
  CaptureLog log;
  const std::string before = Print(p);
  Side(true);  // a home server's message arriving on the cross server
  Deliver(p, GM_KUAFU_UVAL, 1002, 5, 0, "");
  Side(false);
  for (std::int32_t id : {GM_KUAFU_VALSAVE, GM_KUAFU_DROPITEMHINT, GM_KUAFU_MONEYTOSERVEREX, GM_KUAFU_SAY})
    Deliver(p, id, 1, 1, 1, "{}");
  EXPECT_EQ(Print(p), before);
  EXPECT_TRUE(log.Contains("GM_KUAFU_VALSAVE of Hero1 has no action here", TLogChannel::Debug));
  EXPECT_FALSE(log.Contains("GM_KUAFU_SAY of", TLogChannel::Debug));
  EXPECT_TRUE(KuafuMsgHandled(GM_KUAFU_PICKUP));
  EXPECT_FALSE(KuafuMsgHandled(GM_KUAFU_VALSAVE));
}

// ---- the trip's start record ----

TEST_F(KuafuMessages, TheStartRecordHasItsGoldenLayoutAndCarriesTheStateAcross) {
  shared.AddVal("KFSHARED", 2);
  TPlayObject* home = Player("Home");
  home->Vart().SetVar(1000, 11, "");
  home->Vart().SetVar(1254, -3, "");
  home->SetQuestFlagStatus(1, 1);  // bit 7 of byte 0
  home->Vart().SetSaveVar("KFSHARED", "价值", false, VString, false);
  home->Abil().m_nPkPoint = 321;
  home->m_dwHorseAppr = 0x01020304;
  home->BodyPowers().m_boFastTrain = true;
  home->Abil().m_rExpItem = 1.5;
  home->m_dwWalkIntervalTime = 600;
  home->m_Icons[0].nID = 5;
  home->AddPeopleEffect("eff1", 1, 2, 0, 0, true);
  const std::string raw = BuildKuafuInfoRecord(*home);
  ASSERT_EQ(raw.size(), kKuafuInfoRecordBytes);
  auto i32 = [&](std::size_t at) {
    std::int32_t v;
    std::memcpy(&v, raw.data() + at, 4);
    return v;
  };
  EXPECT_EQ(i32(0), 11);
  EXPECT_EQ(i32(254 * 4), -3);
  EXPECT_EQ(static_cast<unsigned char>(raw[1020]), 0x80u);
  EXPECT_EQ(static_cast<unsigned char>(raw[1148]), 8u);  // "KFSHARED"
  EXPECT_EQ(raw.substr(1149, 8), "KFSHARED");
  EXPECT_EQ(static_cast<unsigned char>(raw[1148 + 51]), 4u);  // "价值": four GBK bytes
  EXPECT_EQ(i32(1148 + 152), 2);
  EXPECT_EQ(static_cast<unsigned char>(raw[16752 + 12]), 1u);  // boFastTrain
  double r;
  std::memcpy(&r, raw.data() + 16752 + 32, 8);
  EXPECT_EQ(r, 1.5);
  EXPECT_EQ(i32(16752 + 60), 321);
  EXPECT_EQ(i32(16752 + 64), kKfMsgServerId);
  EXPECT_EQ(i32(16752 + 72), 7);  // the player's gate socket at home
  EXPECT_EQ(i32(16752 + 88), 600);
  EXPECT_EQ(i32(16752 + 104), 0x01020304);
  EXPECT_EQ(static_cast<unsigned char>(raw[16864]), 5u);
  EXPECT_EQ(static_cast<unsigned char>(raw[17524]), 4u);  // "eff1"
  for (std::size_t gap : {16748u, 16749u, 16750u, 16751u, 16752u + 28, 16752u + 31, 16752u + 41, 16752u + 47,
                          16752u + 70, 16752u + 71, 16752u + 108, 16752u + 111, 18004u, 18007u})
    EXPECT_EQ(raw[gap], '\0') << gap;

  Side(true);
  TPlayObject* cross = Player("Cross");
  std::int32_t len = 0;
  const std::string coded = Zip(raw, len);
  std::string sCoded;
  std::int32_t nZip = 0;
  ASSERT_TRUE(GetKuafuAbil(*home, sCoded, nZip));
  EXPECT_EQ(sCoded, coded);
  EXPECT_EQ(nZip, len);
  Deliver(cross, GM_KUAFU_ADVABIL, 0, len, 0, coded);
  EXPECT_EQ(cross->Vart().GetVar(1000, ""), 11);
  EXPECT_EQ(cross->Vart().GetVar(1254, ""), -3);
  EXPECT_EQ(cross->QuestFlagStatus(1), 1);
  EXPECT_EQ(cross->Vart().GetSaveVar("KFSHARED")->sValue, "价值");
  EXPECT_EQ(cross->Abil().m_nPkPoint.Get(), 321);
  EXPECT_EQ(cross->m_dwHorseAppr, 0x01020304u);
  EXPECT_TRUE(cross->BodyPowers().m_boFastTrain);
  EXPECT_EQ(cross->m_nKFSocket, 7);
  EXPECT_EQ(cross->m_nServerID, kKfMsgServerId);
  EXPECT_EQ(cross->m_Icons[0].nID, 5);
  ASSERT_EQ(cross->m_PeopleEffect.size(), 10u);  // all ten, empty ones too
  EXPECT_TRUE(cross->m_boCheckVisit);
  EXPECT_EQ(cross->m_boKuafuStart, clock.MonotonicMs() + 1000);
  // The values that came from home are not reported back.
  EXPECT_EQ(Sent(MS_KUAFU_UVAL), 0);
  EXPECT_EQ(Sent(MG_KUAFU_DIYVAL), 0);
}

TEST_F(KuafuMessages, AStartRecordOfAnotherSizeSetsOnlyTheVisitAndABadOneNothing) {
  Side(true);
  struct Case {
    const char* name;
    std::string raw;       // what is compressed ("" : not a zlib stream)
    bool visit;            // the check-visit flag and timer are set
    const char* logged;    // an error line
  };
  const Case cases[] = {
      {"100 bytes", std::string(100, '\x7'), true, nullptr},
      {"one byte short", std::string(kKuafuInfoRecordBytes - 1, '\x7'), true, nullptr},
      {"one byte past the record", std::string(kKuafuInfoRecordBytes + 1, '\x7'), false, "KuafuAdvAbil Error"},
      {"a bomb", std::string(8 << 20, '\0'), false, "KuafuAdvAbil Error"},
      {"not zlib", "", false, "KuafuAdvAbil Error"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPlayObject* p = Player("S" + std::to_string(++n));
    std::int32_t len = 0;
    const std::string coded = c.raw.empty() ? EncodeString("garbage, no zlib") : Zip(c.raw, len);
    if (c.raw.empty()) len = 12;
    const std::string before = Print(p);
    CaptureLog log;
    Deliver(p, GM_KUAFU_ADVABIL, 0, len, 0, coded);
    EXPECT_EQ(p->m_boCheckVisit, c.visit);
    EXPECT_EQ(p->m_boKuafuStart != 0, c.visit);
    p->m_boCheckVisit = false;
    EXPECT_EQ(Print(p), before);
    if (c.logged) EXPECT_TRUE(log.Contains(c.logged));
  }
}

TEST_F(KuafuMessages, TheVisitorsLoginLabelRunsOneSecondAfterItsStartRecord) {
  Side(true);
  TPlayObject* p = Player();
  std::int32_t len = 0;
  const std::string shortRecord = Zip(std::string(10, 'x'), len);
  Deliver(p, GM_KUAFU_ADVABIL, 0, len, 0, shortRecord);
  p->m_boKuafuStart = clock.MonotonicMs() + 1000;
  RunPlaySteps(TPlayStepKind::Run, *p);
  EXPECT_EQ(Ran("@KFLOGIN"), 0);
  clock.Advance(1000);
  RunPlaySteps(TPlayStepKind::Run, *p);
  RunPlaySteps(TPlayStepKind::Run, *p);
  EXPECT_EQ(Ran("@KFLOGIN"), 1);
  EXPECT_EQ(p->m_boKuafuStart, 0u);
}

// ---- buffs ----

TEST_F(KuafuMessages, BuffTwoGivesBackItsRunningDecreaseBeforeItStoresAnother) {
  TPlayObject* p = Player();
  TAbility& w = p->Abil().m_WAbil;
  w.DC1 = 100;
  w.DC2 = 200;
  Deliver(p, GM_KUAFU_BUFFCHANGE, 0, 0, 0, R"({"buff":2,"dura":10,"values":[5]})");
  TStatusTempInfo& s = p->m_wStatusTempTimeArr[2];
  EXPECT_EQ(s.nTime, static_cast<std::int64_t>(clock.MonotonicMs()) + 10000);
  EXPECT_EQ(s.nValue, 5);
  EXPECT_EQ(w.DC1, 100);  // nothing running yet: nothing given back
  EXPECT_TRUE(p->m_boRecal);
  // The recalculation takes the decrease off.
  w.DC1 -= s.nValue;
  w.DC2 -= s.nParam;
  Deliver(p, GM_KUAFU_BUFFCHANGE, 0, 0, 0, R"({"buff":2,"dura":10,"values":[6]})");
  EXPECT_EQ(w.DC1, 100);  // the first decrease came back before the second was stored
  EXPECT_EQ(w.DC2, 200);
  EXPECT_EQ(s.nValue, 6);
  w.DC1 -= s.nValue;
  Deliver(p, GM_KUAFU_BUFFCHANGE, 0, 0, 0, R"({"buff":2,"dura":0})");
  EXPECT_EQ(s.nTime, 0);
  EXPECT_EQ(w.DC1, 100);
  // A buff that needs its values and has none ends the message.
  CaptureLog log;
  Deliver(p, GM_KUAFU_BUFFCHANGE, 0, 0, 0, R"({"buff":112,"dura":5})");
  EXPECT_EQ(p->m_wStatusTempTimeArr[3].nID, 0);
  EXPECT_TRUE(log.Contains("without its values", TLogChannel::Debug));
  Deliver(p, GM_KUAFU_BUFFCHANGE, 0, 0, 0, R"({"buff":112,"dura":5,"values":[7,45000.5,1]})");
  EXPECT_EQ(p->m_wStatusTempTimeArr[3].nID, 112);
  EXPECT_EQ(p->m_wStatusTempTimeArr[3].nValue, 7);
  EXPECT_EQ(p->m_wStatusTempTimeArr[3].dValue, 45000.5);
  Deliver(p, GM_KUAFU_BUFFCHANGE, 0, 0, 0, R"({"buff":17,"dura":3,"values":[1,8,9]})");
  EXPECT_TRUE(p->m_MagicState.boSteelBody);
  EXPECT_EQ(p->m_wStatusTimeArr[17], 3000);
  EXPECT_EQ(p->m_wStatusTempTimeArr[17].nCusParam2, 9);
  Deliver(p, GM_KUAFU_BUFFCHANGE, 0, 0, 0, R"({"buff":2,"dura":10,"values":[4]})");
  w.DC1 -= 4;
  // The return from the trip ends what the cross server's buffs set here;
  // a buff number without a mirror marks nothing.
  Deliver(p, GM_KUAFU_BUFFCHANGE, 0, 0, 0, R"({"buff":55,"dura":10,"values":[1]})");
  p->m_boRecal = false;
  EXPECT_TRUE(ClearKuafuBuffMirrors(*p));
  EXPECT_EQ(w.DC1, 100);
  EXPECT_EQ(p->m_wStatusTempTimeArr[2].nTime, 0);
  EXPECT_EQ(p->m_wStatusTempTimeArr[3].nTime, 0);
  EXPECT_EQ(p->m_wStatusTempTimeArr[17].nTime, 0);
  EXPECT_EQ(p->m_wStatusTimeArr[17], 0);
  EXPECT_FALSE(p->m_MagicState.boSteelBody);
  EXPECT_TRUE(p->m_boRecal);
  EXPECT_FALSE(ClearKuafuBuffMirrors(*p));
}

// Back from a trip, the client that showed the cross server's buff icons
// gets the home list again (without the mirrored buffs the return ended).
TEST_F(KuafuMessages, TheReturnFromATripResendsTheBuffList) {
  InstallKuafuPlaySteps();  // the return is one of the trip's run steps
  TPlayObject* p = Player();
  Deliver(p, GM_KUAFU_BUFFCHANGE, 0, 0, 0, R"({"buff":2,"dura":10,"values":[4]})");
  p->m_sBuff = "cross";  // the list the client was shown during the trip
  RunPlaySteps(TPlayStepKind::Run, *p);
  EXPECT_EQ(p->m_sBuff, "cross");  // no return, no list
  const int queued = p->Msg().Count();
  p->m_boKuafuEnd = true;
  RunPlaySteps(TPlayStepKind::Run, *p);
  EXPECT_EQ(p->m_wStatusTempTimeArr[2].nTime, 0);
  // The home list, rebuilt and sent to the player's view (the map has no
  // world thread here: it waits in the player's queue).
  EXPECT_EQ(p->m_sBuff, p->Buff() ? p->Buff()->BuffListText() : std::string());
  EXPECT_GT(p->Msg().Count(), queued);
}

// ---- item extras and the raw field (cross server) ----

TEST_F(KuafuMessages, ItemExtrasReplaceAVisitorsOldOnesAndCancelItsClearing) {
  Side(true);
  TPlayObject* p = Player();
  TItemExAbilRec old;
  old.nMakeIndex = 5;
  old.sGName = "old";
  ASSERT_TRUE(extras.AddItemAdv(p->m_sUserID, old));
  extras.AddClearUserID(p->m_sUserID);
  TItemExAbilRec fresh = old;
  fresh.sGName = "new";
  TItemExAbilRec none;  // make index 0: not kept
  std::int32_t len = 0;
  const std::string coded = Zip(ItemExAbilRecToBytes(fresh) + ItemExAbilRecToBytes(none), len);
  Deliver(p, GM_KUAFU_ITEMADVABIL, 0, len, 0, coded);
  EXPECT_NE(extras.GetExAbilToStr(p->m_sUserID + "_5").find("\"new\""), std::string::npos);
  EXPECT_EQ(extras.Count(), 1u);
  EXPECT_FALSE(extras.Scheduled(p->m_sUserID));
  // One record alone.
  fresh.nMakeIndex = 6;
  const std::string one = ItemExAbilRecToBytes(fresh);
  Deliver(p, GM_KUAFU_ADDITEMADVABIL, 0, 0, 0, EncodeBuffer(one.data(), one.size()));
  EXPECT_TRUE(extras.HasItemAdv(p->m_sUserID + "_6"));
  // More than 151 records are refused whole.
  CaptureLog log;
  std::string many;
  for (int i = 0; i < 152; ++i) {
    fresh.nMakeIndex = 100 + i;
    many += ItemExAbilRecToBytes(fresh);
  }
  const std::string tooMany = Zip(many, len);
  Deliver(p, GM_KUAFU_ITEMADVABIL, 0, len, 0, tooMany);
  EXPECT_EQ(extras.Count(), 2u);
  EXPECT_TRUE(log.Contains("KuafuItemAdvAbil Error"));
  // The visitor leaves: its records are scheduled.
  RunPlaySteps(TPlayStepKind::LogonOut, *p);
  EXPECT_TRUE(extras.Scheduled(p->m_sUserID));
}

TEST_F(KuafuMessages, TheHomeServersItemExtrasReachTheCrossServersItemViews) {
  TPlayObject* home = Player("Home");
  auto it = Item(kSwordIdx, 3000500);
  g_ItemExAbil().ChangeTitle(*it, "附加", 1);
  g_ItemExAbil().ChangeAttr(*it, 0, 21, 300, 1);
  Give(home, std::move(it));
  Give(home, Item(kPotionIdx, 3000501, 2));  // no extras: not sent
  std::string coded;
  std::int32_t len = 0;
  ASSERT_TRUE(GetKuafuItemAdvAbil(*home, coded, len));
  Side(true);
  TPlayObject* visitor = Player("Visitor");
  visitor->m_sUserID = home->m_sUserID;
  Deliver(visitor, GM_KUAFU_ITEMADVABIL, 0, len, 0, coded);
  EXPECT_EQ(extras.Count(), 1u);
  const std::string json = extras.GetExAbilToStr(home->m_sUserID + "_3000500");
  EXPECT_NE(json.find("附加"), std::string::npos);
}

// The visitor's client is shown its carried items with the extras its
// home server sent: once they are kept, the cross server lists the bag and
// the worn items again, each item's "ExAbil" from the store under the
// visitor's user id (the visitor's own copies carry none). A message that
// keeps nothing lists nothing.
TEST_F(KuafuMessages, AVisitorsKeptExtrasShowInItsBagAndWornListsThere) {
  constexpr std::int64_t kBagMake = 3000600;
  constexpr int kWornSlot = 3;  // WearMade gives make index 1000 + slot
  TPlayObject* home = Player("Home");
  auto carried = Item(kSwordIdx, kBagMake);
  g_ItemExAbil().ChangeTitle(*carried, "附加", 1);
  Give(home, std::move(carried));
  g_ItemExAbil().ChangeTitle(*WearMade(home, kWornSlot, "3_1003"), "护身", 1);
  std::string coded;
  std::int32_t len = 0;
  ASSERT_TRUE(GetKuafuItemAdvAbil(*home, coded, len));

  Side(true);
  const bool crossBefore = g_boKuafuServer.exchange(true);
  SetItemViewHost(&ItemViewHost());
  struct Restore {
    bool cross;
    ~Restore() {
      SetItemViewHost(nullptr);
      g_boKuafuServer = cross;
    }
  } restore{crossBefore};
  TPlayObject* visitor = Player("Visitor");
  visitor->m_sUserID = home->m_sUserID;
  Give(visitor, Item(kSwordIdx, kBagMake));
  WearMade(visitor, kWornSlot, "3_1003");
  // The ExAbil text of the item with `make` in a listed JSON array.
  auto exAbilIn = [](const TSentMsg* m, std::int64_t make) {
    if (m == nullptr) return std::string("<no list>");
    const nlohmann::json arr = nlohmann::json::parse(m->body, nullptr, false);
    if (!arr.is_array()) return std::string("<no array>");
    for (const nlohmann::json& it : arr)
      if (it.value("makeindex", std::int64_t{0}) == make) return it.value("ExAbil", std::string("<none>"));
    return std::string("<not listed>");
  };

  gate.Clear();
  TItemExAbilRec none;  // make index 0: not kept
  std::int32_t noneLen = 0;
  const std::string noneCoded = Zip(ItemExAbilRecToBytes(none), noneLen);
  Deliver(visitor, GM_KUAFU_ITEMADVABIL, 0, noneLen, 0, noneCoded);
  EXPECT_EQ(Sent(SM_BAGITEMS) + Sent(SM_SENDUSEITEMS), 0);

  Deliver(visitor, GM_KUAFU_ITEMADVABIL, 0, len, 0, coded);
  EXPECT_EQ(Sent(SM_BAGITEMS), 1);
  EXPECT_EQ(Sent(SM_SENDUSEITEMS), 1);
  ASSERT_NE(LastSent(SM_BAGITEMS), nullptr);
  EXPECT_EQ(LastSent(SM_BAGITEMS)->head.Recog, 1);
  EXPECT_NE(exAbilIn(LastSent(SM_BAGITEMS), kBagMake).find("附加"), std::string::npos)
      << LastSent(SM_BAGITEMS)->body;
  EXPECT_NE(exAbilIn(LastSent(SM_SENDUSEITEMS), 1000 + kWornSlot).find("护身"), std::string::npos)
      << LastSent(SM_SENDUSEITEMS)->body;

  // Later, one item's extras changed at home come alone (40039). The store
  // takes them either way; the worn list is shown again only for a worn
  // item, and the bag list never: the bag here is the copy of the visit's
  // start, and a list of it would hide from the client what the visitor
  // has picked up here since (those items went home).
  Give(visitor, Item(kSwordIdx, kBagMake + 1));
  auto changed = [&](std::int64_t make, const char* title) {
    auto item = Item(kSwordIdx, make);
    g_ItemExAbil().ChangeTitle(*item, title, 1);
    TItemExAbilRec one;
    EXPECT_TRUE(g_ItemExAbil().GetItemExAbilRec(*item, one));
    const std::string bytes = ItemExAbilRecToBytes(one);
    Deliver(visitor, GM_KUAFU_ADDITEMADVABIL, 0, 0, 0, EncodeBuffer(bytes.data(), bytes.size()));
  };
  changed(kBagMake + 1, "第二");
  EXPECT_NE(extras.GetExAbilToStr(home->m_sUserID + "_" + std::to_string(kBagMake + 1)).find("第二"),
            std::string::npos);
  EXPECT_EQ(Sent(SM_BAGITEMS), 1);
  EXPECT_EQ(Sent(SM_SENDUSEITEMS), 1);
  changed(1000 + kWornSlot, "护身二");
  EXPECT_EQ(Sent(SM_BAGITEMS), 1);
  EXPECT_EQ(Sent(SM_SENDUSEITEMS), 2);
  EXPECT_NE(exAbilIn(LastSent(SM_SENDUSEITEMS), 1000 + kWornSlot).find("护身二"), std::string::npos)
      << LastSent(SM_SENDUSEITEMS)->body;
}

TEST_F(KuafuMessages, ARawFieldIsTakenOnlyWhenItsHeadMatchesTheTable) {
  TPlayObject* home = Player("Home");
  home->m_dwHorseAppr = 77;
  std::string coded;
  std::int32_t len = 0;
  ASSERT_TRUE(KuafuObjBufferBody(*home, kKuafuObjHorseAppr, coded, len));
  Side(true);
  TPlayObject* p = Player("Visitor");
  auto raw = [](std::int32_t objSize, std::int32_t field, std::int32_t valueLen, std::size_t extra) {
    std::string b(16 + static_cast<std::size_t>(std::max(valueLen, 0)) + extra, '\0');
    b[0] = 1;
    b[1] = 4;
    std::memcpy(b.data() + 4, &objSize, 4);
    std::memcpy(b.data() + 8, &field, 4);
    std::memcpy(b.data() + 12, &valueLen, 4);
    if (b.size() >= 20) b[16] = 9;
    return b;
  };
  struct Case {
    const char* name;
    std::string body;
  };
  const Case bad[] = {
      {"object size 42,801", raw(42801, kKuafuObjHorseAppr, 4, 0)},
      {"an unknown field", raw(kKuafuObjSize, 99, 4, 0)},
      {"a value of another size", raw(kKuafuObjSize, kKuafuObjHorseAppr, 2, 0)},
      {"a length that does not add up", raw(kKuafuObjSize, kKuafuObjHorseAppr, 4, 1)},
      {"a negative length", raw(kKuafuObjSize, kKuafuObjHorseAppr, -1, 4)},
  };
  for (const Case& c : bad) {
    SCOPED_TRACE(c.name);
    std::int32_t n = 0;
    const std::string body = Zip(c.body, n);
    Deliver(p, GM_TO_KUAFU_OBJ, 0, 0, 0, body);  // no length: nothing
    Deliver(p, GM_TO_KUAFU_OBJ, 0, n, 0, body);
    EXPECT_EQ(p->m_dwHorseAppr, 0u);
  }
  Deliver(p, GM_TO_KUAFU_OBJ, 0, len, 0, coded);
  EXPECT_EQ(p->m_dwHorseAppr, 77u);
}

// A skill learned at home during a trip (a script at an NPC clicked from the
// cross server) is learned by the traveller's copy there too; at home or
// learned twice, nothing goes.
TEST_F(KuafuMessages, ASkillLearnedWhileTravellingGoesToTheCrossServer) {
  constexpr std::int32_t kSkill = 31;
  TPlayObject* p = Player();
  ASSERT_TRUE(p->AddSkill(kSkill - 1, 0));  // at home: nothing goes
  p->m_boKuafu = true;
  p->m_KuafuObj = &link;
  ASSERT_TRUE(p->AddSkill(kSkill, 0));
  EXPECT_FALSE(p->AddSkill(kSkill, 0));
  EXPECT_EQ(link.idents, std::vector<std::int32_t>{GM_KUAFU_ADDMAGIC});
  EXPECT_EQ(link.recogs, std::vector<std::int32_t>{kSkill});
  p->m_boKuafu = false;
}

// A traveller's horse goes to the cross server as the raw field.
TEST_F(KuafuMessages, ATravellersHorseIsSentAsTheRawField) {
  TPlayObject* p = Player();
  p->m_boKuafu = true;
  p->m_KuafuObj = &link;
  SendKuafuObjBuffer(*p, kKuafuObjHorseAppr);
  p->m_boWainKuafu = true;
  SendKuafuObjBuffer(*p, kKuafuObjHorseAppr);  // not while the trip starts
  ASSERT_EQ(link.idents.size(), 1u);
  EXPECT_EQ(link.idents[0], GM_TO_KUAFU_OBJ);
}

}  // namespace
}  // namespace quarn::test
