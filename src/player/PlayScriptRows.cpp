// The dice a script throws for the player and the timed recall.
#include "player/PlayScriptRows.h"

#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "foundation/Clock.h"
#include "foundation/TextCoding.h"
#include "foundation/records/MsgQueueRecords.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"
#include "player/PlayTimedScript.h"
#include "player/PlayVar.h"

namespace quarn {

namespace {

// The dice faces are the player's variables D0..D9.
constexpr int kDiceVarBase = 200;
constexpr std::int64_t kDiceMax = 10;

// RM_PLAYDICE: the count in the word parameter, the label as text; the
// client gets the faces from D0 on, as many as the count.
bool OpPlayDice(TPlayObject& p, TProcessMessage& m) {
  const std::int64_t count = m.wParam;
  nlohmann::json arr = nlohmann::json::array();
  for (std::int64_t i = 0; i < count && i < kDiceMax; ++i) {
    const int n = kDiceVarBase + static_cast<int>(i);
    arr.push_back(p.Vart().GetVar(n, "D" + std::to_string(i)));
  }
  nlohmann::json j;
  j["count"] = count;
  j["callback"] = GbkToUtf8(m.sMsg);
  j["npcid"] = m.BaseObject ? m.BaseObject->m_nIdx : 0;
  j["arr"] = std::move(arr);
  p.SendDefMessage(SM_PLAYDICE, 0, count, 0, 0, j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  return false;
}

void StepTimeRecall(TPlayObject& p) { RunTimeRecall(p); }

}  // namespace

void RunTimeRecall(TPlayObject& p) {
  if (!p.m_boTimeRecall || GetTickCount64() < p.m_dwTimeRecallTick) return;
  p.m_boTimeRecall = false;
  p.SpaceMove(p.m_sMoveMap, p.m_nMoveX, p.m_nMoveY);
}

void InstallPlayerScriptRows() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterPlayOperate(RM_PLAYDICE, "RM_PLAYDICE", &OpPlayDice);
    RegisterPlayStep(TPlayStepKind::Run, "timed recall", &StepTimeRecall);
    InstallPlayerTimedScriptRows();
  });
}

}  // namespace quarn
