#pragma once
// The player actions' kit: the item actions' real player on its open map,
// a level table (level n needs 100 x n experience and gives 10 x n maximum
// HP), an injected clock, and helpers that run a line as the dispatcher
// hands it over and read what the player was sent.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ItemActionTestKit.h"
#include "engine/MsgManage.h"
#include "player/PlayObject.h"
#include "script/actions/PlayerActions.h"
#include "support/FakeClock.h"
#include "world/abil/AbilSources.h"
#include "world/abil/MyAbil.h"

namespace quarn::test {

class PlayerActLevels final : public IAbilLevelTable {
 public:
  const TAbilLevelRow* FindLevel(std::int32_t nLevel) const override {
    if (nLevel < 0 || nLevel > 2000) return nullptr;
    auto& row = m_rows[nLevel];
    if (!row) {
      row = std::make_unique<TAbilLevelRow>();
      row->nLevel = nLevel;
      row->nExp = 100LL * nLevel;
      for (int j = 0; j < 3; ++j) row->Arrweight[j] = row->ArrWearWeight[j] = row->ArrHandWeight[j] = 1000;
    }
    return row.get();
  }

 private:
  mutable std::map<std::int32_t, std::unique_ptr<TAbilLevelRow>> m_rows;
};

class PlayerActionTest : public ItemActionTest {
 protected:
  void SetUp() override {
    ItemActionTest::SetUp();
    SetAbilLevelTable(&levels);
  }
  void TearDown() override {
    SetAbilLevelTable(nullptr);
    ItemActionTest::TearDown();
  }
  // A player at a level with its level values worked out.
  TPlayObject* PlayerAt(int level, std::int64_t exp = 0) {
    TPlayObject* p = Player();
    p->Abil().SetLevel(static_cast<std::uint16_t>(level));
    p->Abil().RecalcLevelAbilitys();
    p->Abil().m_Abil.Exp = exp;
    return p;
  }
  // Messages waiting in the player's queue (its world thread takes them).
  static int Queued(TPlayObject* p) { return p->MsgQueue().Count(); }

  FakeClock clock;
  PlayerActLevels levels;
};

}  // namespace quarn::test

#include "support/CaptureLog.h"

namespace quarn::test {

// A script error line naming the command was written.
inline bool ReportedFor(const CaptureLog& log, const std::string& sCmd) {
  for (const auto& l : log.Lines())
    if (l.text.find("脚本命令:" + sCmd + " ") != std::string::npos) return true;
  return false;
}

}  // namespace quarn::test
