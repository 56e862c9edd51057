// Castle gates, walls and archers: the damage state and its rounding, the
// open and close requests, the cells each gate blocks, the wall's cell, the
// 120-s mark with the owner's and allied guilds, the town archer, the
// archers' tie-break and idle facing, and the empty names.
#include <functional>
#include <vector>

#include "monsters/CastleMons.h"
#include "monsters/MonsterTestKit.h"

namespace quarn::test {
namespace {

// The alliance is one-sided: only the guild whose ally field is set answers yes, so the owner has
// to be the one asked. With ally left null, a null guild would compare equal to it and count as
// allied.
class GuildDouble : public ICreatureGuild {
 public:
  bool IsClosed() const override { return false; }
  bool IsAllyGuild(const ICreatureGuild* g) const override { return g == ally; }
  const ICreatureGuild* ally = nullptr;
};

// The castle as the units see it: which guild holds which castle.
class CastleDouble : public ICreatureCastle {
 public:
  // No war area and no war side, so whether an archer shoots is decided in these tests by marks,
  // guilds and player state alone.
  bool InWarArea(TEnvirnoment*, std::int32_t, std::int32_t) override { return false; }
  TGuildWarSide WarSide(const ICreatureGuild*) override { return TGuildWarSide::None; }
  // A unit whose m_Castle is null or another castle gets no owner guild, as does this castle until
  // a test sets owner.
  ICreatureGuild* MasterGuild(const TUserCastle* c) override { return c == castle ? owner : nullptr; }
  const TUserCastle* castle = nullptr;
  ICreatureGuild* owner = nullptr;
};

// A unit whose area messages are kept for the test: hidden, they go to its
// own queue; what its step handles from there is noted on the way.
template <class Base>
class Noted : public Base {
 public:
  Noted() { this->m_RealboFixedHideMode = true; }
  // The message is copied before the base class handles it, so the note holds the values as they
  // arrived whatever the handler does with them.
  bool Operate(TProcessMessage& m) override {
    seen.push_back({m.wIdent, m.wParam, m.nParam1, m.nParam2, m.nParam3, m.sMsg});
    return Base::Operate(m);
  }
  std::vector<AreaMsg> seen;
};

// The fixture puts its own castle double behind the units' castle hook and offers helpers to place
// a unit and to read back what it showed. Units count as belonging to one castle when their
// m_Castle is the same Castle() pointer.
class CastleUnitsTest : public MonWorld {
 protected:
  void SetUp() override {
    MonWorld::SetUp();
    castles.castle = Castle();
    SetCreatureCastle(&castles);
    m = AddOpenMap("M", 40, 40);
  }
  void TearDown() override {
    // The hook points at a member of this fixture, so it is cleared before that member is
    // destroyed.
    SetCreatureCastle(nullptr);
    MonWorld::TearDown();
  }
  // The castle's identity (the units only compare it).
  TUserCastle* Castle() { return reinterpret_cast<TUserCastle*>(&castleTag); }
  template <class T>
  Noted<T>* Unit(Cast& c, int race, int x, int y, std::int64_t maxHp = 600) {
    // The unit starts unhurt. Its walk and hit delays are both 100 ms, less than the 200 ms by
    // which the archer tests advance the clock before a step.
    auto* u = c.Put<Noted<T>>(CRET_MON, race, x, y);
    u->Abil().m_WAbil.MaxHP = u->Abil().m_WAbil.HP = maxHp;
    u->m_nWalkSpeed = 100;
    u->m_nNextHitTime = 100;
    return u;
  }
  // What the unit showed since the last look, waiting or handled.
  template <class T>
  static std::vector<AreaMsg> Sent(Noted<T>* o, std::int32_t ident) {
    // Messages already handled come first, then those still waiting in the queue. Both stores are
    // emptied whatever ident is asked for, so messages of other idents are dropped by the same
    // call; use one call per event to be checked.
    std::vector<AreaMsg> all = std::move(o->seen);
    o->seen.clear();
    for (AreaMsg& m : DrainQueue(o)) all.push_back(std::move(m));
    return OfIdent(all, ident);
  }
  // Only the address of this int matters, as an identity to compare. Nothing may read a castle
  // through the pointer made from it.
  int castleTag = 0;
  CastleDouble castles;
  TEnvirnoment* m = nullptr;
};

TEST_F(CastleUnitsTest, TheGatesDamageStateRoundsHalvesToEven) {
  struct Row {
    std::int64_t hp;
    // The direction Close() leaves the gate in: the damage state itself, except that state 3 is
    // shown as 0.
    int state, shownByClose;
  };
  // 3 x HP / 600: 3.0, 2.5, 2.0, 1.5, 1.0, 0.5, 0.
  const Row rows[] = {{600, 0, 0}, {500, 1, 1}, {400, 1, 1}, {300, 1, 1},
                      {200, 2, 2}, {100, 3, 0}, {0, 3, 0}};
  OnWorld([&] {
    Cast c(m);
    auto* g = Unit<TCastleDoor>(c, 110, 20, 20);
    // The state is 3 less the rounded quotient. At 500 HP 2.5 rounds to 2, so state 1; at 100 HP
    // 0.5 rounds to 0, so state 3. Rounding halves up would give 0 and 2 there, so these two rows
    // pin the rule; 300 HP gives state 1 either way.
    for (const Row& r : rows) {
      g->Abil().m_WAbil.HP = r.hp;
      EXPECT_EQ(g->DamageState(), r.state) << r.hp;
      // Called directly, Close() sends its message on every row although the gate is closed
      // already. Repeats are held back only when the change is requested through Run(). Having no
      // hit points does not stop it either; the death flag does, as a later test shows.
      g->Close();
      EXPECT_EQ(g->m_btDirection, r.shownByClose) << r.hp;
      auto digDown = Sent(g, RM_DIGDOWN);
      ASSERT_EQ(digDown.size(), 1u);
      EXPECT_EQ(digDown[0].w, r.shownByClose);
      g->RefStatus();
      auto alive = Sent(g, RM_ALIVE);
      ASSERT_EQ(alive.size(), 1u);
      EXPECT_EQ(alive[0].w, r.shownByClose) << r.hp;
    }
    // The step turns a closed gate to its state, but never to 3.
    g->m_btDirection = 1;
    // 3 x 100 / 600 is 0.5, hence state 3, and the step leaves direction 1 as it was. With 200 HP
    // the state is 2 and the next step turns the gate to it.
    g->Abil().m_WAbil.HP = 100;
    g->Run();
    EXPECT_EQ(g->m_btDirection, 1) << "state 3 is not shown by the step";
    g->Abil().m_WAbil.HP = 200;
    g->Run();
    EXPECT_EQ(g->m_btDirection, 2);
    // HP is still 200 here, so the result comes from the zero maximum, which cannot serve as a
    // divisor.
    g->Abil().m_WAbil.MaxHP = 0;
    EXPECT_EQ(g->DamageState(), 3) << "no maximum HP: the no-HP state";
  });
}

TEST_F(CastleUnitsTest, RequestsOpenAndCloseOnceAndBlockEachRacesCells) {
  struct Row {
    int race;
    std::vector<std::pair<int, int>> cells;  // beside the gate's own
  };
  // Offsets are added to the gate's cell: race 110 at (20, 20) blocks (19, 20), (20, 19) and (21,
  // 19) besides its own. Race 60 blocks its own cell only.
  const Row rows[] = {{110, {{-1, 0}, {0, -1}, {1, -1}}},
                      {311, {{1, 0}, {1, -1}, {0, -1}}},
                      {312, {{1, 0}, {0, -1}, {-1, -1}}},
                      {60, {}}};
  for (const Row& r : rows) {
    OnWorld([&] {
      Cast c(m);
      auto* g = Unit<TCastleDoor>(c, r.race, 20, 20);
      // With true as the last argument the gate standing on its cell does not count as an
      // obstacle; otherwise the first check below could not find 0 blocked cells. What is measured
      // is the marking of the map itself.
      auto blocked = [&](int dx, int dy) { return !m->CanWalk(20 + dx, 20 + dy, true); };
      // Counts blocked cells in the 5 x 5 square around the gate. Compared with the row's cells
      // plus one, it also catches a cell blocked by mistake: race 110 must give exactly 4.
      auto around = [&] {
        int n = 0;
        for (int dx = -2; dx <= 2; ++dx)
          for (int dy = -2; dy <= 2; ++dy) n += blocked(dx, dy);
        return n;
      };
      EXPECT_EQ(around(), 0) << "set up closed: nothing marked yet";
      g->m_boOpened = true;  // as if opened: a close request closes it
      // A request is two fields: boState says what is wanted (true closes, false opens) and
      // boOpenChange says that a request is waiting. Run() carries it out.
      g->boState = true;
      g->boOpenChange = true;
      g->Run();
      EXPECT_FALSE(g->m_boOpened);
      EXPECT_TRUE(g->bo2B9);
      EXPECT_EQ(Sent(g, RM_DIGDOWN).size(), 1u);
      EXPECT_TRUE(blocked(0, 0)) << r.race;
      for (auto [dx, dy] : r.cells) EXPECT_TRUE(blocked(dx, dy)) << r.race << ": " << dx << "," << dy;
      EXPECT_EQ(around(), static_cast<int>(r.cells.size()) + 1) << r.race;
      g->boState = true;
      g->boOpenChange = true;
      g->Run();
      EXPECT_TRUE(Sent(g, RM_DIGDOWN).empty()) << "closing a closed gate sends nothing";
      g->boState = false;
      g->boOpenChange = true;
      g->Run();
      EXPECT_TRUE(g->m_boOpened);
      EXPECT_TRUE(g->m_boStoneMode) << "an open gate cannot be attacked";
      EXPECT_FALSE(g->bo2B9);
      auto up = Sent(g, RM_DIGUP);
      ASSERT_EQ(up.size(), 1u);
      EXPECT_EQ(up[0].w, 7);
      EXPECT_EQ(around(), 0) << "open: the gateway is free";
      // boState is still false from the request before, so this asks for opening a second time.
      g->boOpenChange = true;
      g->Run();
      EXPECT_TRUE(Sent(g, RM_DIGUP).empty()) << "opening an open gate sends nothing";
      // The request is used up even when it changed nothing, so it cannot take effect on a later
      // step.
      EXPECT_FALSE(g->boOpenChange);
    });
  }
}

TEST_F(CastleUnitsTest, ADestroyedGateIsNeitherOpenedNorClosedAndItsWreckStays) {
  OnWorld([&] {
    Cast c(m);
    auto* g = Unit<TCastleDoor>(c, 110, 20, 20);
    g->m_Castle = Castle();
    g->Close();
    // Discards the message of the closing done while the gate still stood.
    Sent(g, RM_DIGDOWN);
    g->m_boDeath = true;
    g->Open();
    g->Close();
    EXPECT_TRUE(Sent(g, RM_DIGUP).empty());
    EXPECT_TRUE(Sent(g, RM_DIGDOWN).empty());
    // Each step of a dead gate sets its death tick to the present, so the time counted since its
    // death never grows. Without the 500 ms advance an untouched old tick might pass the check.
    clock.Advance(500);
    g->Run();
    EXPECT_EQ(g->m_dwDeathTick, static_cast<std::int64_t>(clock.MonotonicMs())) << "kept from turning into a ghost";
  });
}

TEST_F(CastleUnitsTest, AWallBlocksItsCellWhileItStandsAndShowsItsState) {
  OnWorld([&] {
    Cast c(m);
    auto* w = Unit<TWallStructure>(c, 111, 10, 10);
    w->Initialize();
    EXPECT_EQ(w->m_btDirection, 0);
    // Hit points are written again after Initialize(), so the states below rest on 600 of 600
    // whatever it left there.
    w->Abil().m_WAbil.MaxHP = w->Abil().m_WAbil.HP = 600;
    EXPECT_TRUE(m->CanWalk(10, 10, true));
    // Placing and initializing the wall do not mark the map; its step does. A wall that is never
    // run would leave its cell walkable.
    w->Run();
    EXPECT_FALSE(m->CanWalk(10, 10, true)) << "blocked from its first step";
    EXPECT_TRUE(Sent(w, RM_DIGUP).empty()) << "unhurt: state 0, as shown";
    w->Abil().m_WAbil.HP = 300;
    w->Run();
    auto up = Sent(w, RM_DIGUP);
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].w, 1);
    w->Abil().m_WAbil.HP = 0;
    // The death flag is not set yet, so state 4 follows from the hit points alone. A gate without
    // hit points has state 3 instead.
    EXPECT_EQ(w->DamageState(), 4);
    w->m_boDeath = true;
    w->Run();
    EXPECT_TRUE(m->CanWalk(10, 10, true)) << "freed on the step after its fall";
    w->RefStatus();
    auto alive = Sent(w, RM_ALIVE);
    // More than one such message may have gathered since the last look, so the last one is taken
    // as the current state.
    ASSERT_FALSE(alive.empty());
    EXPECT_EQ(alive.back().w, 4);
  });
}

TEST_F(CastleUnitsTest, ACastlesArchersShootWhoStruckAUnitForUnder120SecondsExceptTheOwnersAndAllies) {
  GuildDouble owner, ally, other;
  owner.ally = &ally;
  castles.owner = &owner;
  OnWorld([&] {
    Cast c(m);
    auto* gate = Unit<TCastleDoor>(c, 110, 20, 20);
    auto* archer = Unit<TArcherGuard>(c, 112, 20, 25);
    // Both units share one castle: striking the gate is enough to make the attacker a target for
    // the archer, which was not touched itself.
    gate->m_Castle = archer->m_Castle = Castle();
    struct Row {
      const char* who;
      ICreatureGuild* guild;
      bool shot;
    };
    for (const Row& r : {Row{"no guild", nullptr, true}, Row{"another guild", &other, true},
                         Row{"the owner's guild", &owner, false}, Row{"an allied guild", &ally, false}}) {
      TBaseObject* p = c.Player(22, 22);
      p->m_MyGuild = r.guild;
      EXPECT_FALSE(archer->IsProperTarget(p)) << r.who << ": not marked";
      // Struck() sets the mark and starts its time. The mark holds while less than 120000 ms have
      // passed: it still counts at 119999 and is over at 120000.
      gate->Struck(p);
      EXPECT_TRUE(p->bo2B0);
      EXPECT_EQ(archer->IsProperTarget(p), r.shot) << r.who;
      clock.Advance(119999);
      EXPECT_EQ(archer->IsProperTarget(p), r.shot) << r.who << " at 119.999 s";
      clock.Advance(1);
      EXPECT_FALSE(archer->IsProperTarget(p)) << r.who << " at 120 s";
      // Nothing but IsProperTarget() has run since the mark was last seen set, so the query itself
      // clears an expired mark. It is not a pure check.
      EXPECT_FALSE(p->bo2B0) << "the mark is cleared";
      // Clears the cell for the next row's player, who is placed at the same spot.
      c.Move(p, 30, 30);
    }
    // The archer's own attacker stays a target, even from the owner's guild.
    TBaseObject* q = c.Player(23, 23);
    q->m_MyGuild = &owner;
    // No unit was struck through Struck() here, so q carries no mark and is a target purely as the
    // archer's last hitter, which outranks the guild exemption.
    archer->m_LastHiter = q;
    EXPECT_TRUE(archer->IsProperTarget(q));
    // A unit of the castle is never a target; its mark is cleared.
    auto* other2 = Unit<TArcherGuard>(c, 112, 25, 25);
    other2->m_Castle = Castle();
    other2->bo2B0 = true;
    // The mark is given a fresh tick, so it is cleared because its bearer belongs to the castle
    // and not because it ran out.
    other2->m_dw2B4Tick = clock.MonotonicMs();
    EXPECT_FALSE(archer->IsProperTarget(other2));
    EXPECT_FALSE(other2->bo2B0);
  });
}

TEST_F(CastleUnitsTest, ATownArcherShootsRedPlayersAndWhoeverTargetsAnArcher) {
  OnWorld([&] {
    Cast c(m);
    auto* a = Unit<TArcherPolice>(c, 20, 10, 10);
    EXPECT_EQ(a->m_wRaceServer, 20);
    EXPECT_EQ(a->m_nViewRange, 12);
    a->Abil().m_WAbil.DC1 = a->Abil().m_WAbil.DC2 = 30;
    struct Row {
      // The limit is 200 PK points inclusive: 199 is spared, 200 is shot.
      int pk;
      bool shot;
    };
    for (const Row& r : {Row{199, false}, Row{200, true}, Row{500, true}}) {
      TBaseObject* p = c.Player(14, 10);
      p->Abil().m_nPkPoint = r.pk;
      EXPECT_EQ(a->IsProperTarget(p), r.shot) << r.pk;
      c.Move(p, 35, 35);
    }
    TMonster* mon = c.Mon(12, 12);
    EXPECT_FALSE(a->IsProperTarget(mon));
    auto* other = Unit<TArcherGuard>(c, 112, 30, 30);
    // The guard stands 20 cells off on both axes, outside the town archer's view range of 12. What
    // the monster targets decides, not where that target is.
    mon->setm_TargetCret(other);
    EXPECT_TRUE(a->IsProperTarget(mon)) << "it targets an archer guard";
    mon->setm_TargetCret(nullptr);
    // The flag is on the archer, not on the player: while it is held, even a player with 300
    // points is refused.
    a->m_boHolySeize = true;
    TBaseObject* red = c.Player(11, 11);
    red->Abil().m_nPkPoint = 300;
    EXPECT_FALSE(a->IsProperTarget(red)) << "held in holy seize";
    a->m_boHolySeize = false;
    // The step picks the red player and shoots.
    Cast::See(a, red);
    clock.Advance(200);
    // One step both chooses the target and shoots it, so the target, the lost hit points, the last
    // hitter and a single hit message can all be checked after it.
    a->Run();
    EXPECT_EQ(a->Getm_TargetCret(), red);
    EXPECT_LT(red->Abil().GetHP(), 100);
    EXPECT_EQ(red->m_LastHiter, a);
    EXPECT_EQ(Sent(a, RM_HIT).size(), 1u);
  });
}

TEST_F(CastleUnitsTest, AnArcherBreaksTiesByItsScanOrderAndFacesItsPostWhenIdle) {
  OnWorld([&] {
    Cast c(m);
    auto* a = Unit<TArcherPolice>(c, 20, 10, 10);
    TBaseObject* first = c.Player(13, 10);   // 3 cells
    TBaseObject* second = c.Player(11, 12);  // 1 + 2 cells
    first->Abil().m_nPkPoint = second->Abil().m_nPkPoint = 300;
    Cast::See(a, first);
    Cast::See(a, second);
    clock.Advance(200);
    // Both players are 3 cells away when the x and y distances are added, so only the scan order
    // separates them. The view is read from its newest entry back, and an equally near one met
    // later does not replace the first found.
    a->Run();
    EXPECT_EQ(a->Getm_TargetCret(), second) << "the later entry of its view is met first";
    a->m_VisibleActors.Clear();
    a->setm_TargetCret(nullptr);
    // A direction other than 0, so that the turn can be seen. View and target were emptied first,
    // as the archer only faces its post with nobody to shoot.
    a->m_btDirection = 4;
    clock.Advance(200);
    a->Run();
    EXPECT_EQ(a->m_btDirection, 0) << "an idle town archer faces up";
    auto* ca = Unit<TArcherGuard>(c, 112, 30, 30);
    ca->m_Castle = Castle();
    ca->m_nDirection = 3;
    clock.Advance(200);
    ca->Run();
    EXPECT_EQ(ca->m_btDirection, 3) << "a castle archer faces where its castle set it";
  });
}

// Creatures freed while still in an archer's view (gone since its last
// scan): the scan drops their entries without reading them, wherever they
// lie (among the entries looked at first or further on), and still picks
// the live target between them.
TEST_F(CastleUnitsTest, AnArchersScanDropsCreaturesFreedWhileInItsView) {
  OnWorld([&] {
    Cast c(m);
    auto* a = Unit<TArcherPolice>(c, 20, 10, 10);
    constexpr int kLive = 12;  // more than the scan looks ahead
    std::vector<std::string> goneKeys;
    auto gone = [&](int x) {
      TBaseObject* g = c.Player(x, 14);
      g->Abil().m_nPkPoint = 300;
      Cast::See(a, g);
      // The key is copied while the creature still exists, since it is needed for looking up the
      // view after the creature has been freed.
      goneKeys.push_back(g->m_sUserID);
      return g;
    };
    TBaseObject* first = gone(8);  // the scan's last entry
    TBaseObject* red = nullptr;
    for (int k = 0; k < kLive; ++k) {
      TBaseObject* p = c.Player(11 + k % 6, 11 + k / 6);
      // At k = 6 the player stands at (11, 12), in the middle of the live entries. It alone among
      // them is given PK points, so it is the only one the scan may pick.
      if (k == kLive / 2) {
        p->Abil().m_nPkPoint = 300;
        red = p;
      }
      Cast::See(a, p);
    }
    TBaseObject* last = gone(9);  // among the entries hinted before the scan
    ASSERT_EQ(a->m_VisibleActors.Count(), kLive + 2);
    c.Free(first);
    c.Free(last);
    clock.Advance(200);
    a->Run();
    EXPECT_EQ(a->Getm_TargetCret(), red);
    // Only the two freed entries leave the view. The eleven live players who are no targets stay
    // in it.
    EXPECT_EQ(a->m_VisibleActors.Count(), kLive);
    for (const std::string& key : goneKeys) {
      TBaseObject* v = nullptr;
      EXPECT_FALSE(a->m_VisibleActors.TryGetValue(key, v)) << key;
    }
  });
}

// Once a scan has found a creature alive it reads the creature's scan
// record, not the creature: every field the record mirrors, changed by its
// own write after the record was noted, turns the scan's pick. Near (2 cells, red) beats far (4
// cells, red) unless a row's state makes near no target; each row checks
// the pick before and after its change.
TEST_F(CastleUnitsTest, AnArchersScanSeesEachMirroredFieldChangeOfACreatureInView) {
  OnWorld([&] {
    using Step = std::function<void(Cast&, TBaseObject*, TBaseObject* guard)>;
    // For rows that start from the common setup, where near is already the pick.
    const Step none = [](Cast&, TBaseObject*, TBaseObject*) {};
    struct Row {
      const char* name;
      Step before;
      Step change;
      bool nearBefore;
      bool nearAfter;
    };
    const std::vector<Row> rows = {
        {"x farther", none, [](Cast& c, TBaseObject* n, TBaseObject*) { c.Move(n, 18, n->m_nCurrY); }, true, false},
        {"y farther", none, [](Cast& c, TBaseObject* n, TBaseObject*) { c.Move(n, n->m_nCurrX, 18); }, true, false},
        {"x nearer", [](Cast& c, TBaseObject* n, TBaseObject*) { c.Move(n, 20, 11); },
         [](Cast& c, TBaseObject* n, TBaseObject*) { c.Move(n, 11, n->m_nCurrY); }, false, true},
        {"y nearer", [](Cast& c, TBaseObject* n, TBaseObject*) { c.Move(n, 11, 20); },
         [](Cast& c, TBaseObject* n, TBaseObject*) { c.Move(n, n->m_nCurrX, 11); }, false, true},
        {"ghost", none, [](Cast&, TBaseObject* n, TBaseObject*) { n->Setm_boGhost(true); }, true, false},
        {"ghost by field", none, [](Cast&, TBaseObject* n, TBaseObject*) { n->m_boGhost = true; }, true, false},
        {"dies", none, [](Cast&, TBaseObject* n, TBaseObject*) { n->m_boDeath = true; }, true, false},
        {"revives", [](Cast&, TBaseObject* n, TBaseObject*) { n->m_boDeath = true; },
         [](Cast&, TBaseObject* n, TBaseObject*) { n->m_boDeath = false; }, false, true},
        {"admin mode on", none, [](Cast&, TBaseObject* n, TBaseObject*) { n->m_boAdminMode = true; }, true, false},
        {"admin mode off", [](Cast&, TBaseObject* n, TBaseObject*) { n->m_boAdminMode = true; },
         [](Cast&, TBaseObject* n, TBaseObject*) { n->m_boAdminMode = false; }, false, true},
        {"stone mode on", none, [](Cast&, TBaseObject* n, TBaseObject*) { n->m_boStoneMode = true; }, true, false},
        {"stone mode off", [](Cast&, TBaseObject* n, TBaseObject*) { n->m_boStoneMode = true; },
         [](Cast&, TBaseObject* n, TBaseObject*) { n->m_boStoneMode = false; }, false, true},
        {"race no player", none, [](Cast&, TBaseObject* n, TBaseObject*) { n->m_wRaceServer = RC_MONSTER; }, true,
         false},
        {"race player", [](Cast&, TBaseObject* n, TBaseObject*) { n->m_wRaceServer = RC_MONSTER; },
         [](Cast&, TBaseObject* n, TBaseObject*) { n->m_wRaceServer = RC_PLAYOBJECT; }, false, true},
        {"pk points down", none, [](Cast&, TBaseObject* n, TBaseObject*) { n->Abil().m_nPkPoint = 199; }, true, false},
        {"pk points up", [](Cast&, TBaseObject* n, TBaseObject*) { n->Abil().m_nPkPoint = 0; },
         [](Cast&, TBaseObject* n, TBaseObject*) { n->Abil().m_nPkPoint += 200; }, false, true},
        {"targets an archer", [](Cast&, TBaseObject* n, TBaseObject*) { n->Abil().m_nPkPoint = 0; },
         [](Cast&, TBaseObject* n, TBaseObject* g) { n->setm_TargetCret(g); }, false, true},
        {"drops its target",
         [](Cast&, TBaseObject* n, TBaseObject* g) {
           // Without PK points near is a target only through aiming at the guard, so dropping that
           // target is what changes the pick.
           n->Abil().m_nPkPoint = 0;
           n->setm_TargetCret(g);
         },
         [](Cast&, TBaseObject* n, TBaseObject*) { n->setm_TargetCret(nullptr); }, true, false},
    };
    for (const Row& r : rows) {
      Cast c(m);
      auto* a = Unit<TArcherPolice>(c, 20, 10, 10);
      auto* guard = Unit<TArcherGuard>(c, RC_ARCHERGUARD, 30, 30);
      // Distances add x and y: far is 4 cells from the archer, near 1 + 1 = 2. Moving near to x 18
      // makes it 8 + 1 = 9, so far wins.
      TBaseObject* far = c.Player(14, 10);
      TBaseObject* near = c.Player(11, 11);
      far->Abil().m_nPkPoint = near->Abil().m_nPkPoint = 300;
      // The starting state is set before near enters the view, so the first record noted already
      // contains it.
      r.before(c, near, guard);
      Cast::See(a, far);
      Cast::See(a, near);
      // The first scan reads the creatures and notes their records, the
      // second reads the records.
      for (const char* scan : {"first scan", "second scan"}) {
        clock.Advance(200);
        a->Run();
        EXPECT_EQ(a->Getm_TargetCret(), r.nearBefore ? near : far) << r.name << ": " << scan;
      }
      // Proves that a record exists before the change. Without one the next scan would read the
      // creature itself and the row would say nothing about the record being kept up to date.
      ASSERT_NE(a->m_VisibleActors.RecAt(a->m_VisibleActors.IndexOfKey(near->m_sUserID)), nullptr);
      r.change(c, near, guard);
      clock.Advance(200);
      a->Run();
      EXPECT_EQ(a->Getm_TargetCret(), r.nearAfter ? near : far) << r.name << ": after";
      // The ghost rows leave near flagged, so the flag is taken back before the row's Cast goes
      // out of scope.
      near->Setm_boGhost(false);
    }
  });
}

TEST_F(CastleUnitsTest, GatesAndWallsShowAnEmptyName) {
  OnWorld([&] {
    Cast c(m);
    auto* g = Unit<TCastleDoor>(c, 110, 5, 5);
    auto* w = Unit<TWallStructure>(c, 111, 8, 5);
    auto* a = Unit<TArcherGuard>(c, 112, 11, 5);
    // All three get a real name, so an empty result comes from the unit's class and not from a
    // missing name. The archer is the contrast: it shows its name.
    for (TBaseObject* u : {static_cast<TBaseObject*>(g), static_cast<TBaseObject*>(w), static_cast<TBaseObject*>(a)})
      u->m_sCharName = "Unit";
    EXPECT_EQ(g->GetShowName(true), "");
    EXPECT_EQ(w->GetHeadShow(true), "");
    EXPECT_EQ(a->GetShowName(true), "Unit");
  });
}

}  // namespace
}  // namespace quarn::test
