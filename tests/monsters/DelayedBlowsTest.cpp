// When the blows of the families land: the struck notice of the spit after
// 300 ms, the eidolon's bolts after their flight, an axe at 7 cells after
// 950 ms. The delayed-message workers carry them to the victim's queue.
#include <chrono>
#include <thread>

#include "engine/MsgWorkers.h"
#include "monsters/ActiveMons.h"
#include "monsters/AxeMons.h"
#include "monsters/EidolonMon.h"
#include "monsters/MonsterTestKit.h"

namespace quarn::test {
namespace {

class DelayedBlowsTest : public MonWorld {
 protected:
  void SetUp() override {
    MonWorld::SetUp();
    StartMsgWorkers();
    m = AddOpenMap("M", 40, 40);
  }
  void TearDown() override {
    StopMsgWorkers();
    MonWorld::TearDown();
  }
  // The idents that reached v's queue, polled for a bounded while.
  std::vector<std::int32_t> Arrived(TBaseObject* v, std::int32_t want, int polls) {
    std::vector<std::int32_t> got;
    for (int i = 0; i < polls; ++i) {
      OnWorld([&] {
        for (const AreaMsg& s : DrainQueue(v)) got.push_back(s.ident);
      });
      if (std::find(got.begin(), got.end(), want) != got.end()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return got;
  }
  bool Has(const std::vector<std::int32_t>& v, std::int32_t ident) {
    return std::find(v.begin(), v.end(), ident) != v.end();
  }
  // The blow lands after exactly `ms`: not at ms - 1, by ms + 1.
  void LandsAfter(TBaseObject* v, std::int32_t ident, Tick ms) {
    clock.Advance(ms - 1);
    EXPECT_FALSE(Has(Arrived(v, ident, 25), ident)) << "before " << ms << " ms";
    clock.Advance(2);
    EXPECT_TRUE(Has(Arrived(v, ident, 2500), ident)) << "after " << ms << " ms";
  }
  TEnvirnoment* m = nullptr;
};

TEST_F(DelayedBlowsTest, SpitBoltsAndAxesLandAfterTheirFlight) {
  std::unique_ptr<Cast> c;
  TSpitSpider* sp = nullptr;
  TEidolonMonster* e = nullptr;
  TDualAxeMonster* axe = nullptr;
  TBaseObject *a = nullptr, *b = nullptr, *d = nullptr, *f = nullptr;
  OnWorld([&] {
    c = std::make_unique<Cast>(m);
    sp = c->Fam<TSpitSpider>(82, 5, 5);
    e = c->Fam<TEidolonMonster>(99, 20, 5);
    axe = c->Fam<TDualAxeMonster>(87, 5, 30);
    for (TBaseObject* o : std::initializer_list<TBaseObject*>{sp, e, axe}) {
      o->Abil().m_WAbil.DC1 = o->Abil().m_WAbil.DC2 = 5;
      o->Abil().m_btHitPoint = 100;
    }
    a = c->Player(5, 4);
    b = c->Player(23, 5);
    d = c->Player(22, 7);
    f = c->Player(12, 30);
    sp->SpitAttack(0);
  });
  LandsAfter(a, RM_10101, 300);
  OnWorld([&] { e->MagicAttack(b); });
  LandsAfter(b, RM_MAGSTRUCK, 660);
  OnWorld([&] { e->MagicAttack(d); });
  LandsAfter(d, RM_MAGSTRUCK, 680);
  OnWorld([&] { axe->FlyAxeAttack(f); });
  LandsAfter(f, RM_10101, 950);
  OnWorld([&] { c.reset(); });
}

}  // namespace
}  // namespace quarn::test
