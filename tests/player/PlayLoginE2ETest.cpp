// A login end to end over loopback: a gate double, the session-server and
// database-server doubles around the real links, the real user engine and
// player factory, and a real world thread running a 12 x 12 map. The
// player reads the notice, enters with its sequence of sends, chats, and
// leaves with one quitting save when the gate closes it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "config/ConfigStore.h"
#include "engine/GateOutput.h"
#include "engine/MsgWorkers.h"
#include "engine/db/FrontEngine.h"
#include "engine/gate/GateListener.h"
#include "engine/gate/RunSocket.h"
#include "engine/login/LoginHandshake.h"
#include "engine/session/FrmIDSoc.h"
#include "engine/user/UserEngine.h"
#include "engine/user/UserGateSink.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/DBRequests.h"
#include "foundation/records/HumData.h"
#include "foundation/wire/Frames.h"
#include "foundation/wire/ExtMsgObjs.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/GateIdents.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/client/ClientConfig.h"
#include "items/bag/Bagt.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "foundation/records/UserItem.h"
#include "player/PlayObject.h"
#include "player/PlayerParts.h"
#include "player/NearbyChatDouble.h"
#include "support/CaptureLog.h"
#include "support/DBServerDouble.h"
#include "support/GateDouble.h"
#include "support/MapFiles.h"
#include "support/SessionServerDouble.h"
#include "support/TempDir.h"
#include "world/creature/BaseObject.h"
#include "world/maps/MapFlag.h"
#include "world/maps/MapManager.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/PlayManager.h"
#include "world/thread/WorldMsgRecords.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "foundation/records/AbilNetRecord.h"
#include "world/abil/MyAbil.h"
#include "world/thread/WorldContext.h"
#include "world/thread/WorldNpc.h"
#include "world/thread/WorldSubsystems.h"

#include "player/PlayE2EKit.h"

namespace quarn::test {
namespace {

class PlayLoginE2E : public PlayE2EFixture {
 protected:
  NearbyChatDouble chat;  // installed while the fixture lives
};

TEST_F(PlayLoginE2E, NoticeEntryChatAndTheGatesCloseWithOneQuittingSave) {
  const THumData loaded = E2eRecord("u1", "acc", "Hero", 5, 5);
  TPlayObject* p = Enter(1, loaded, 7);
  ASSERT_NE(p, nullptr);
  // The entry sequence in its order; the notice reply named the current
  // npc list, so only the group-buff table went out before it.
  const std::vector<std::int32_t> order = {SM_SENDNOTICE,   SM_CLIENTCONFIG, SM_NEWMAP,         SM_LOGON,
                                           SM_SENDSERVERCONFIG, SM_ABILITY,  SM_BAGITEMS,       SM_SENDUSEITEMS,
                                           SM_SENDMYMAGIC,  SM_GOLDCHANGED, SM_WEIGHTCHANGED,  SM_PLAYSETUP};
  std::vector<std::int32_t> seen;
  for (const E2eMsg& m : got[1])
    if (std::find(order.begin(), order.end(), m.head.Ident) != order.end()) seen.push_back(m.head.Ident);
  EXPECT_EQ(seen, order);
  const E2eMsg* cfg = Find(1, SM_CLIENTCONFIG);
  ASSERT_NE(cfg, nullptr);
  EXPECT_NE(cfg->text.find("cfg_groupbuff"), std::string::npos);
  const E2eMsg* logon = Find(1, SM_LOGON);
  ASSERT_NE(logon, nullptr);
  EXPECT_EQ(logon->head.Param, 5);
  EXPECT_EQ(logon->head.Tag, 5);
  // The player's own description record follows as its bytes.
  TCharDescRcd self;
  ASSERT_TRUE(E2eDesc(*logon, self)) << logon->raw.size();
  EXPECT_EQ(logon->head.nLength, 1818);
  EXPECT_EQ(self.m_sUserID.Get(), "u1");
  EXPECT_TRUE(self.boIsPlayer);
  EXPECT_EQ(self.Name.Get(), "Hero");
  // "@Login" runs on the world thread right after the last send.
  ASSERT_TRUE(E2eWait([&] { return fn->Count("u1", "@Login") >= 1; }));
  EXPECT_EQ(fn->Count("u1", "@Login"), 1);

  // A line goes to the chat processor; said nearby, the second player next
  // to the first hears it, and so does the speaker.
  TPlayObject* q = Enter(2, E2eRecord("u2", "acc2", "Friend", 6, 5), 8);
  ASSERT_NE(q, nullptr);
  auto hears = [](const char* what) {
    return [what](const std::vector<E2eMsg>& v) {
      return std::any_of(v.begin(), v.end(), [&](const E2eMsg& m) {
        return m.head.Ident == SM_HEAR && m.text.find(what) != std::string::npos;
      });
    };
  };
  // The view searches of both players have to run first: repeat the line.
  ASSERT_TRUE(E2eWait([&] {
    SendClient(1, CM_SAY, R"({"ChannelId":1,"Msg":"hello"})");
    return Await(2, hears("hello"), 200);
  }));
  EXPECT_TRUE(Await(1, hears("hello")));
  // An area message posted from another thread is announced on the map's.
  // (A round trip to the world thread first: what it wrote is seen here.)
  std::promise<void> synced;
  t.Async([&] { synced.set_value(); });
  synced.get_future().get();
  p->uMsg->SendRefMsg(RM_HEAR, 0, 0, 0, 0, R"({"Msg":"from afar"})");
  EXPECT_TRUE(Await(2, hears("from afar")));
  // A malformed line is dropped before the chat processor; the player stays.
  SendClient(1, CM_SAY, "not json");
  SendClient(1, CM_SAY, R"({"ChannelId":9,"Msg":"x"})");
  SendClient(1, CM_SAY, R"({"ChannelId":6,"Msg":"last"})");
  ASSERT_TRUE(Await(2, hears("last")));
  EXPECT_FALSE(chat.Saw("not json"));
  EXPECT_FALSE(chat.Saw("\"ChannelId\":9"));

  // The gate closes the connection: the player leaves once, saved once.
  gate.SendFrame(GM_CLOSE, 1);
  ASSERT_TRUE(E2eWait([&] { return users->GetPlayObject("u1") == nullptr; }));
  ASSERT_TRUE(E2eWait([&] { return db.QuitSaveCount("u1") == 1; }));
  ASSERT_TRUE(E2eWait([&] { return PlayerFactory().FromPlayObject(p) == nullptr; }));  // freed
  EXPECT_EQ(fn->Count("u1", "@PlayOffLine"), 1);
  THumData saved;
  ASSERT_TRUE(db.SavedRecord("u1", saved));
  EXPECT_EQ(saved.DataVer, loaded.DataVer + 1);
  EXPECT_EQ(saved.sChrName.Get(), loaded.sChrName.Get());
  EXPECT_EQ(saved.sCurMap.Get(), loaded.sCurMap.Get());
  EXPECT_EQ(saved.wCurX, loaded.wCurX);
  EXPECT_EQ(saved.wCurY, loaded.wCurY);
  EXPECT_EQ(saved.Abil.Level, loaded.Abil.Level);
  EXPECT_EQ(saved.Abil.HP, loaded.Abil.HP);
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(db.QuitSaveCount("u1"), 1);
  EXPECT_NE(users->GetPlayObject("u2"), nullptr);
}

// The database server sends a character record as it is: one without an
// extension text is exactly the record and ends in zero bytes of its own.
// A server that sends it as a text body puts one zero byte behind it. Each
// form, with and without an extension, logs the character in whole.
TEST_F(PlayLoginE2E, ARecordWithOrWithoutExtensionAndTrailingZeroLogsIn) {
  struct Case {
    bool withExt;
    bool asText;
  };
  const Case cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
  int n = 0;
  for (const Case& c : cases) {
    ++n;
    SCOPED_TRACE(testing::Message() << "extension " << c.withExt << ", trailing zero " << c.asText);
    const std::string user = "u" + std::to_string(n);
    THumData rec = E2eRecord(user, "acc" + std::to_string(n), "Form" + std::to_string(n), 3 + n, 5);
    if (c.withExt) {
      THumanDBExtObj ext;
      ext.Initiailize();
      ext.HighGold = 4000 + n;
      rec.AppendString = ext.asstring(true);
    }
    ASSERT_EQ(rec.asstring().size() == kHumDataSize, !c.withExt);
    db.SetRecordsAsText(c.asText);
    TPlayObject* p = Enter(n, rec, 6 + n);
    ASSERT_NE(p, nullptr);
    std::promise<std::int32_t> gold;
    t.Async([&] { gold.set_value(p->m_HighGold); });
    EXPECT_EQ(gold.get_future().get(), c.withExt ? 4000 + n : 0);
  }
}

// The gate table as the user engine reaches it, looking on the world thread,
// each time it is told a connection's player, whether that player already
// runs there. It must not: its first step sends the login notice, and a
// client that answered before the gate knew the player was not heard.
class PlayLoginE2EOrder : public PlayLoginE2E {
 protected:
  class Watch final : public IUserGate {
   public:
    explicit Watch(PlayLoginE2EOrder& f) : m_f(f) {}
    void SetGateUserList(int nGateIdx, std::int32_t nSocket, TPlayObject* p) override {
      // Asked in order with the world thread's messages: a player handed
      // over before this is on the map's list when it is asked.
      std::promise<bool> running;
      auto call = std::make_unique<TWorldCall>();
      call->proc = [&] { running.set_value(PlayManageOf(m_f.envir)->GetPlayObject(p->m_sUserID) != nullptr); };
      m_f.t.PostMsg(TM_WORLDCALL, reinterpret_cast<std::uint64_t>(m_f.envir), call.release());
      if (running.get_future().get()) ++m_f.runningWhenAttached;
      ++m_f.attached;
      m_f.userGate.SetGateUserList(nGateIdx, nSocket, p);
    }
    void CloseUser(int nGateIdx, std::int32_t nSocket) override { m_f.userGate.CloseUser(nGateIdx, nSocket); }
    void SendWorldMsg(const TDefaultMessage& defMsg, std::string_view sMsg) override {
      m_f.userGate.SendWorldMsg(defMsg, sMsg);
    }

   private:
    PlayLoginE2EOrder& m_f;
  };
  IUserGate* GateForUsers() override { return &watch; }

  Watch watch{*this};
  std::atomic<int> attached{0};
  std::atomic<int> runningWhenAttached{0};
};

TEST_F(PlayLoginE2EOrder, ThePlayerRunsOnlyOnceTheGateKnowsItSoAnAnswerAtOnceEnters) {
  // Enter answers the notice the moment it arrives.
  ASSERT_NE(Enter(1, E2eRecord("u1", "acc", "Hero", 5, 5), 7), nullptr);
  ASSERT_NE(Enter(2, E2eRecord("u2", "acc2", "Friend", 6, 5), 8), nullptr);
  EXPECT_EQ(attached, 2);
  EXPECT_EQ(runningWhenAttached, 0);
}

TEST_F(PlayLoginE2E, ASecondLoginOfTheSameUserKicksTheFirstWithCode41) {
  TPlayObject* first = Enter(1, E2eRecord("u1", "acc", "Hero", 5, 5), 7);
  ASSERT_NE(first, nullptr);
  // A record loaded for the same user id while the first is online.
  auto info = std::make_unique<TUserOpenInfo>();
  info->sUserID = "u1";
  info->HumanRcd.Data = E2eRecord("u1", "acc", "Hero", 5, 5);
  info->LoadUser.sAccount = "acc";
  info->LoadUser.nSocket = 3;
  users->AddUserOpenInfo(std::move(info));
  ASSERT_TRUE(AwaitIdent(1, SM_KICK));
  EXPECT_EQ(Find(1, SM_KICK)->head.Recog, 41);
  ASSERT_TRUE(E2eWait([&] { return db.QuitSaveCount("u1") == 1; }));
  ASSERT_TRUE(E2eWait([&] { return PlayerFactory().FromPlayObject(first) == nullptr; }));
  EXPECT_EQ(fn->Count("u1", "@PlayOffLine"), 1);
  EXPECT_EQ(users->GetPlayObject("u1"), nullptr);  // the second login was refused
  // Through the gate the next login of the user enters again.
  TPlayObject* again = Enter(4, E2eRecord("u1", "acc", "Hero", 5, 5), 9);
  EXPECT_NE(again, nullptr);
}

}  // namespace
}  // namespace quarn::test

namespace quarn::test {
namespace {

// Wearing a weapon through the gate: the wearer is told, and the player
// standing next to him sees the new weapon look.
// The ability record a player gets at login tells its job, gender and
// rebirth level.
TEST_F(PlayLoginE2E, TheLoginAbilityRecordCarriesJobGenderAndRebirth) {
  THumData rec = E2eRecord("u1", "acc", "Hero", 5, 5);
  rec.btJob = 2;
  rec.btSex = 1;
  rec.btReLevel = 3;
  ASSERT_NE(Enter(1, rec, 7), nullptr);
  ASSERT_TRUE(AwaitIdent(1, SM_ABILITY));
  TAbilNet net;
  ASSERT_TRUE(DecodeAbilNet(Find(1, SM_ABILITY)->raw, net));
  EXPECT_EQ(net.job, 2);
  EXPECT_EQ(net.sex, 1);
  EXPECT_EQ(net.relevel, 3);
  EXPECT_EQ(net.level, 3);
}

// A neighbour that is not yet ready to run gets none of the area messages
// sent straight to the viewers; once ready it gets them again.
TEST_F(PlayLoginE2E, ANeighbourNotYetReadyGetsNoAreaMessage) {
  TPlayObject* p = Enter(1, E2eRecord("u1", "acc", "Hero", 5, 5), 7);
  TPlayObject* q = Enter(2, E2eRecord("u2", "acc2", "Friend", 6, 5), 8);
  ASSERT_NE(p, nullptr);
  ASSERT_NE(q, nullptr);
  ASSERT_TRUE(E2eWait([&] {
    SendClient(1, CM_SAY, R"({"ChannelId":1,"Msg":"near"})");
    return Await(2, [](const std::vector<E2eMsg>& v) {
      return std::any_of(v.begin(), v.end(), [](const E2eMsg& m) { return m.head.Ident == SM_HEAR; });
    }, 200);
  }));
  auto onWorld = [&](auto fn) {
    std::promise<void> done;
    t.Async([&] {
      fn();
      done.set_value();
    });
    done.get_future().get();
  };
  auto gotIdent = [](std::int32_t ident) {
    return [ident](const std::vector<E2eMsg>& v) {
      return std::any_of(v.begin(), v.end(), [&](const E2eMsg& m) { return m.head.Ident == ident; });
    };
  };
  onWorld([&] {
    q->m_boReadyRun = false;
    p->uMsg->SendRefMsg(RM_DIGUP, 0, p->m_nCurrX, p->m_nCurrY, 0, "");
  });
  onWorld([&] {
    q->m_boReadyRun = true;
    p->uMsg->SendRefMsg(RM_DIGDOWN, 0, p->m_nCurrX, p->m_nCurrY, 0, "");
  });
  ASSERT_TRUE(Await(2, gotIdent(SM_DIGDOWN)));
  EXPECT_FALSE(Await(2, gotIdent(SM_DIGUP), 0));
}

TEST_F(PlayLoginE2E, ATakeOnChangesTheLooksTheOtherPlayerSees) {
  TItemMagange mgr;
  {
    auto t = std::make_unique<TItemTables>();
    auto d = std::make_unique<TItem>();
    d->nIdx = 4001;
    d->Name = "屠龙";
    d->StdMode = 5;
    d->Shape = 33;  // the weapon look
    t->m_ItemList.add(std::move(d));
    mgr.Publish(std::move(t));
  }
  SetItemManager(&mgr);
  TPlayObject* p = Enter(1, E2eRecord("u1", "acc", "Hero", 5, 5), 7);
  TPlayObject* q = Enter(2, E2eRecord("u2", "acc2", "Friend", 6, 5), 8);
  ASSERT_NE(p, nullptr);
  ASSERT_NE(q, nullptr);
  // Both view searches have run once the neighbour hears a line.
  ASSERT_TRUE(E2eWait([&] {
    SendClient(1, CM_SAY, R"({"ChannelId":1,"Msg":"look"})");
    return Await(2, [](const std::vector<E2eMsg>& v) {
      return std::any_of(v.begin(), v.end(), [](const E2eMsg& m) { return m.head.Ident == SM_HEAR; });
    }, 200);
  }));
  std::promise<void> given;
  t.Async([&] {
    auto it = std::make_unique<TUserItem>();
    it->SetwIndex(4001);
    it->SetMakeIndex(9001);
    it->SetsMakeIndex("0_9001");
    it->btWhere = -1;
    p->Bagt().AddItemEx(it);
    given.set_value();
  });
  given.get_future().get();
  TDefaultMessage h{};
  h.Ident = CM_TAKEONITEM;
  h.Param = 1;
  const std::string coded = EncodeString("0_9001");
  h.nLength = static_cast<std::int32_t>(coded.size());
  gate.SendFrame(GM_DATA, 1, GateDouble::DataBody(h, coded));
  ASSERT_TRUE(AwaitIdent(1, SM_TAKEON_OK));
  EXPECT_EQ(Find(1, SM_TAKEON_OK)->head.Recog, 1);
  ASSERT_TRUE(Await(2, [](const std::vector<E2eMsg>& v) {
    return std::any_of(v.begin(), v.end(), [](const E2eMsg& m) {
      return m.head.Ident == SM_FEATURECHANGED && m.head.Recog == 1 && m.head.Param == 33;
    });
  }));
  // The viewer's copy carries the same coded JSON as the wearer's own.
  const auto seen = nlohmann::json::parse(Find(2, SM_FEATURECHANGED)->text, nullptr, false);
  ASSERT_TRUE(seen.is_object()) << Find(2, SM_FEATURECHANGED)->text;
  EXPECT_EQ(seen.value("UserID", ""), "u1");
  EXPECT_EQ(seen.value("Kind", -1), 1);
  gate.SendFrame(GM_CLOSE, 1);
  gate.SendFrame(GM_CLOSE, 2);
  ASSERT_TRUE(E2eWait([&] { return users->GetPlayObject("u1") == nullptr && users->GetPlayObject("u2") == nullptr; }));
  SetItemManager(nullptr);
}

}  // namespace
}  // namespace quarn::test
