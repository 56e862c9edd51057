// Pets over the database-server link, against the database server double on
// a loopback socket: the save request's record of a pet with equipment and
// variables that need escaping, byte for byte; the stored record coming back
// becomes an equal pet on its owner's world thread (two real world threads);
// a forced stop while the database server is away keeps the unsent pet in
// the recovery file.
#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "PetKit.h"
#include "engine/db/FrontEngine.h"
#include "engine/db/UnsavedFile.h"
#include "foundation/globals/ProgramDir.h"
#include "foundation/wire/ExtMsgObjs.h"
#include "foundation/wire/GameMsgObjs.h"
#include "support/DBServerDouble.h"
#include "support/TempDir.h"
#include "world/thread/EnvirThread.h"

namespace quarn::test {
namespace {

class PetLinkWorldThread : public TEnvirThread {
 public:
  using TEnvirThread::TEnvirThread;
  ~PetLinkWorldThread() override { Stop(); }
};

class PetLinkUsers : public IFrontEngineUsers {
 public:
  void AddUserOpenInfo(std::unique_ptr<TUserOpenInfo>) override {}
  bool OnlinePlayerAccount(const std::string&, std::string&) override { return false; }
  void KickPlayObjectEx(const std::string&, int) override {}
  int AddKickFails(const std::string&, int) override { return 0; }
};

class PetLinkTest : public PetTest {
 protected:
  void SetUp() override {
    PetTest::SetUp();
    for (int i = 0; i < 2; ++i) {
      worldMaps[i] = MakeOpenMap(30, 30, i == 0 ? "W1" : "W2");
      worldMaps[i]->m_ehr = worlds[i].get();
      worlds[i]->AddMap(worldMaps[i].get());
      worlds[i]->StartRun();
    }
    // Owners on the two world threads.
    for (int i = 0; i < 2; ++i) {
      TPlayObject* p = MakePlayer(i == 0 ? "Ann" : "Bob");
      p->m_PEnvir = worldMaps[i].get();
      p->m_sMapName = worldMaps[i]->sMapName;
      p->m_nCurrX = p->m_nCurrY = 10;
      worldMaps[i]->AddToMap(10, 10, OS_MOVINGOBJECT, p, 0);
      p->Abil().m_WAbil.HP = p->Abil().m_WAbil.MaxHP = 100;
      owners[i] = p;
    }
    service = std::make_unique<TPetService>([this](const std::string& id) -> TPlayObject* {
      for (TPlayObject* p : owners)
        if (p && p->m_sUserID == id) return p;
      return nullptr;
    });
  }
  void TearDown() override {
    if (front) front->Stop();
    front.reset();
    for (auto& w : worlds) w->Stop();
    for (int i = 0; i < 2; ++i) OnWorldDone(i);
    PetTest::TearDown();
  }
  void OnWorldDone(int) {}
  void StartLink() {
    TDBLinkSettings s;
    s.nDBPort = db.Port();
    s.dwConnectInterval = 10;
    TFrontEngineSinks sinks;
    sinks.Pets = service.get();
    front = std::make_unique<TFrontEngine>(&users, s, std::move(sinks));
    TPetLinks l;
    l.SavePet = [this](std::unique_ptr<TSavePetRcd> r) { front->AddToSavePetRcdList(std::move(r)); };
    l.LoadPets = [this](const std::string& o, std::int32_t t, const std::string& g) { front->AddToLoadPetRcdList(o, t, g); };
    SetPetLinks(std::move(l));
    ASSERT_TRUE(Until([&] { return front->Connected(); }));
  }
  // Waits (bounded) while the fake clock moves on, so the link's timers run.
  bool Until(const std::function<bool()>& cond) {
    for (int i = 0; i < 30000; ++i) {
      if (cond()) return true;
      clock.Advance(20);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return cond();
  }
  // Runs f on world thread i and waits for it.
  void OnWorld(int i, const std::function<void()>& f) {
    std::promise<void> done;
    worlds[i]->Async([&] {
      f();
      done.set_value();
    });
    done.get_future().wait();
  }

  DBServerDouble db;
  PetLinkUsers users;
  std::unique_ptr<PetLinkWorldThread> worlds[2] = {std::make_unique<PetLinkWorldThread>(1),
                                                    std::make_unique<PetLinkWorldThread>(2)};
  std::unique_ptr<TEnvirnoment> worldMaps[2];
  TPlayObject* owners[2] = {nullptr, nullptr};
  std::unique_ptr<TPetService> service;
  std::unique_ptr<TFrontEngine> front;
};

template <class T>
void PutLE(std::string& b, std::size_t at, T v) {
  std::memcpy(&b[at], &v, sizeof v);
}

TEST_F(PetLinkTest, SavedRecordBytesAndTheStoredPetComingBackOnItsOwnersThread) {
  StartLink();
  TPlayObject* ann = owners[0];
  std::string guid;
  OnWorld(0, [&] {
    TPetObject* pet = NewPetOf(ann);
    pet->m_nReLevel = 2;
    pet->Abil().m_Abil.Exp = 0x123456789LL;
    pet->m_EquipList = {6010, 6001};
    pet->m_VarList = {{"a b", "x;y"}, {"k=1", "50%"}};
    guid = pet->m_sPetGUID;
    pet->SaveToDB();
  });
  ASSERT_TRUE(Until([&] { return db.PetSaveCount() >= 1 && front->GetSavePetRcdCnt() == 0; }));
  TPetData saved;
  ASSERT_TRUE(db.SavedPet(guid, saved));
  const std::string bytes = saved.asstring();
  ASSERT_GT(bytes.size(), kPetDataSize);
  // The fixed part, field by field at its offset.
  std::string want(kPetDataSize, '\0');
  PutLE<std::int32_t>(want, 8, 0);  // the first pet of the list
  want[12] = static_cast<char>(ann->m_sUserID.size());
  std::memcpy(&want[13], ann->m_sUserID.data(), ann->m_sUserID.size());
  want[63] = 32;
  std::memcpy(&want[64], guid.data(), 32);
  want[114] = 3;
  std::memcpy(&want[115], "Pup", 3);
  PutLE<std::int32_t>(want, 168, kPupIdx);
  PutLE<std::int32_t>(want, 172, 2);
  PutLE<std::int32_t>(want, 176, 1);
  PutLE<std::int64_t>(want, 180, 0x123456789LL);
  PutLE<std::int64_t>(want, 188, 100);
  PutLE<std::int64_t>(want, 196, 0);
  PutLE<std::int32_t>(want, 204, 0);
  PutLE<double>(want, 216, saved.UpdateDate);
  EXPECT_GT(saved.UpdateDate, 0.0);
  EXPECT_EQ(bytes.substr(0, 224), want.substr(0, 224));
  // The extension: upper-case hexadecimal of the packed object.
  const std::string hex = saved.AppendString;
  EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  TPetDBExtObj ext;
  ASSERT_TRUE(ext.ReadString(hex, true).Ok());
  EXPECT_EQ(ext.VarStr, "a%20b=x%3By;k%3D1=50%25");
  ASSERT_EQ(ext.EquipList.Count(), 2);
  EXPECT_EQ(ext.EquipList.At<TIntValObj>(0)->Value, 6010);

  // Stored now: at Ann's next log-in the record becomes her pet again, built
  // on her world thread.
  db.PutPet(saved);
  std::thread::id worldId, builtOn;
  OnWorld(0, [&] { worldId = std::this_thread::get_id(); });
  std::atomic<bool> built{false};
  host.onGoto = [&](TPlayObject* p, const std::string& label) {
    if (label == "@GetNewPet" && p == ann) {
      builtOn = std::this_thread::get_id();
      built = true;
    }
  };
  OnWorld(0, [&] { ann->LoadPetList(); });
  ASSERT_TRUE(Until([&] { return built.load(); }));
  EXPECT_EQ(builtOn, worldId);
  // The load's end is a message of its own, posted after the pet's: wait
  // for it on the owner's thread.
  ASSERT_TRUE(Until([&] {
    bool finished = false;
    OnWorld(0, [&] { finished = ann->m_boLoadPetFinish; });
    return finished;
  }));
  OnWorld(0, [&] {
    ASSERT_EQ(Pets(ann).GetPetCount(), 1);  // the pet of before was dropped by the first record
    TPetObject* back = Pets(ann).GetPet(0);
    EXPECT_EQ(back->m_sPetGUID, guid);
    EXPECT_EQ(back->m_nReLevel, 2);
    EXPECT_EQ(back->Abil().m_Abil.Exp, 0x123456789LL);
    EXPECT_EQ(back->m_EquipList, (std::vector<std::int32_t>{6010, 6001}));
    EXPECT_EQ(back->m_VarList, (std::map<std::string, std::string>{{"a b", "x;y"}, {"k=1", "50%"}}));
    EXPECT_TRUE(ann->m_boLoadPetFinish);
  });
  // Bob, on the other thread, got nothing.
  OnWorld(1, [&] { EXPECT_EQ(Pets(owners[1]).GetPetCount(), 0); });
}

TEST_F(PetLinkTest, ARecordForAnOwnerWhoLeftIsDroppedAndLogged) {
  TPetDataInfo rec;
  rec.Data.sOwnerUserID.Set("U_Nobody");
  rec.Data.sPetGUID.Set("00000000000000000000000000000042");
  rec.Data.nMonID = kPupIdx;
  EXPECT_FALSE(service->InitPlayerPet("U_Nobody", rec, true));
  EXPECT_TRUE(log.Contains("stored pet 00000000000000000000000000000042 dropped"));
}

TEST_F(PetLinkTest, AForcedStopWithTheDatabaseServerAwayKeepsTheUnsentPet) {
  TempDir dir;
  SetProgramDir(dir.path());
  StartLink();
  db.SetAvailable(false);
  ASSERT_TRUE(Until([&] { return !front->Connected(); }));
  std::string guid;
  OnWorld(0, [&] {
    TPetObject* pet = NewPetOf(owners[0]);
    guid = pet->m_sPetGUID;
    pet->SaveToDB();
  });
  EXPECT_GE(front->GetSavePetRcdCnt(), 1);
  EXPECT_GE(StopFrontEngineKeepingUnsaved(*front, 60'000), 1);
  std::vector<std::string> files;
  for (auto& e : std::filesystem::directory_iterator(dir / "Log"))
    if (e.path().filename().string().rfind("unsaved-pets-", 0) == 0) files.push_back(e.path().string());
  ASSERT_EQ(files.size(), 1u);
  std::vector<TPetData> kept;
  ASSERT_TRUE(ReadUnsavedPetFile(files[0], kept));
  ASSERT_FALSE(kept.empty());
  EXPECT_EQ(kept.back().sPetGUID.Get(), guid);
  EXPECT_EQ(kept.back().sOwnerUserID.Get(), owners[0]->m_sUserID);
  SetProgramDir({});
}

}  // namespace
}  // namespace quarn::test
