// What a player on the cross server is told of the timed states its
// spells start (MS_KUAFU_BUFFCHANGE): soul separation and the flower-jade
// transfer, read from the frames handed to the gate; elsewhere nothing.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "SpellQueueKit.h"
#include "engine/GateOutput.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/MagicRecords.h"
#include "foundation/wire/FrameHeaders.h"
#include "foundation/wire/Frames.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/CrossIdents.h"
#include "foundation/wire/idents/GameCodes.h"
#include "magic/spell/MagicManager.h"
#include "world/abil/MyAbil.h"

namespace quarn::test {
namespace {

// The bodies of the buff-change messages handed to the gate.
class CrossBuffGate final : public IGateOutput {
 public:
  CrossBuffGate() { SetGateOutput(this); }
  ~CrossBuffGate() override { SetGateOutput(nullptr); }
  bool AddGateBuffer(int, std::string&& frame) override {
    std::lock_guard<std::mutex> g(m_mu);
    m_frames.push_back(std::move(frame));
    return true;
  }
  std::vector<std::string> BuffChanges() {
    std::lock_guard<std::mutex> g(m_mu);
    std::vector<std::string> out;
    for (const std::string& f : m_frames) {
      TDefaultMessage head{};
      std::string_view body;
      if (f.size() < sizeof(TMsgHeader) ||
          !ReadClientMessage(f.data() + sizeof(TMsgHeader), f.size() - sizeof(TMsgHeader), head, body))
        continue;
      if (head.Ident == MS_KUAFU_BUFFCHANGE) out.push_back(DeCodeString(body));
    }
    m_frames.clear();
    return out;
  }

 private:
  std::mutex m_mu;
  std::vector<std::string> m_frames;
};

class CrossBuffChangeTest : public SpellQueueTest {
 protected:
  void SetUp() override {
    SpellQueueTest::SetUp();
    Settings(SkillFile({SkillEntry(SKILL_SOULSEPARATION, 4, {{0, 0}})}));
    buffs.Add(SKILL_SOULSEPARATION);
    buffs.Add(BUFF_FLOWERTRANJADE);
    caster = Actor("Wiz", 10, 10, CRET_PLAYER, &player);
    caster->Abil().m_Abil.Level = 40;
    caster->Msg().m_nSocket.store(5);  // a client connection of its own
    pet = Actor("pet", 11, 10);
    pet->m_Master = caster;
    caster->m_SlaveList.push_back(pet);
  }
  void TearDown() override {
    g_boKuafuServer.store(false);
    SpellQueueTest::TearDown();
  }
  // Soul separation and the flower jade at L 2 with built-in values.
  std::vector<std::string> CastBoth() {
    TUserMagic& soul = LearnMagic(SKILL_SOULSEPARATION, 2);
    TMagic* d = defs.back().get();
    d->wPower = 4;
    d->btDefPower = 1;
    d->wMaxPower = 5;
    d->btDefMaxPower = 0;
    caster->Abil().m_WAbil.MaxHP = 1000;
    caster->Abil().SetHp(1000);
    caster->m_wStatusTempTimeArr[TEMP_SOULSEPARATION] = {};
    EXPECT_TRUE(OnMap([&] { return mm.MagSoulSeparation(caster, &soul); }));
    TUserMagic& jade = LearnMagic(SKILL_FLOWERTRANJADE, 2);
    defs.back()->wPower = 10;
    defs.back()->btDefPower = 2;
    pet->m_wStatusTempTimeArr[TEMP_FLOWERTRANJADE] = {};
    EXPECT_TRUE(OnMap([&] { return mm.FlowerTranJade(caster, pet, &jade); }));
    return gate.BuffChanges();
  }
  CrossBuffGate gate;
  SpellPlayer player;
  SpellMover* caster = nullptr;
  SpellMover* pet = nullptr;
  TMagicManager mm;
};

TEST_F(CrossBuffChangeTest, TheCrossServerHearsOfSoulSeparationAndFlowerJade) {
  // n = (4 - 2 × 1) × 100, 90 s, factor (2 × 0 + 5) × 0.1 + 1; the jade's
  // loss 10 + 2 × 2 for 90 s
  g_boKuafuServer.store(true);
  EXPECT_EQ(CastBoth(), (std::vector<std::string>{R"({"buff":112,"dura":90,"values":[200,1.5,false]})",
                                                  R"({"buff":2,"dura":90,"values":[14]})"}));
  // an ordinary server tells nobody
  g_boKuafuServer.store(false);
  EXPECT_TRUE(CastBoth().empty());
}

}  // namespace
}  // namespace quarn::test
