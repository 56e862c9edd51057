// What the appearance actions of the scripts leave on the player: the end
// of the temporary shapes (a run step), the title line of the name and the
// show effect as a viewer receives it.
#include <cstddef>
#include <string>

#include "foundation/Clock.h"
#include "foundation/records/MsgQueueRecords.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/body/Body.h"
#include "items/body/BodyOwner.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"

namespace quarn {

namespace {

// The figure part each shape position announces.
constexpr std::int32_t kLookShapePart[TBodyPowers::kShowShapeCount] = {0, 1, 50, 51, 16, 16, 6, 7};
constexpr std::int32_t kLookPartHat = 13, kLookPartHair = 101, kLookPartDP = 16;

// The look a part shows now (the shape is over).
std::int64_t LookPartNow(TPlayObject& p, std::size_t pos) {
  TBody& b = p.Bodyt();
  switch (pos) {
    case 0: return b.GetClodthID();
    case 1: return b.GetWeaponID();
    case 2: return b.GetClodthEff();
    case 3: return b.GetWeaponEff();
    case 4: return b.GetShieldID();
    case 5: return b.GetShieldIDEff();
    default: return 0;
  }
}

// Ends every shape whose tick has passed: shape, rank and tick to 0, the
// hide flags of the dress shape cleared, the parts announced again.
void StepLookShapesEnd(TPlayObject& p) {
  TBodyPowers& w = p.BodyPowers();
  const std::int64_t now = static_cast<std::int64_t>(GetTickCount64());
  for (std::size_t i = 0; i < TBodyPowers::kShowShapeCount; ++i) {
    if (w.m_nShowTick[i] <= 0 || w.m_nShowTick[i] > now) continue;
    w.m_nShowShape[i] = 0;
    w.m_nShowFirst[i] = 0;
    w.m_nShowTick[i] = 0;
    bool hat = false, hair = false, dp = false;
    if (i == 0) {
      hat = w.m_boDressHideHat;
      hair = w.m_boDressHideHair;
      dp = w.m_boDressHideDP;
      w.m_boDressHideHat = w.m_boDressHideHair = w.m_boDressHideDP = false;
    }
    p.FeatureChanged(kLookShapePart[i], LookPartNow(p, i), 0, true);
    if (hat) p.FeatureChanged(kLookPartHat, p.Bodyt().GetCapIndex(), 0, true);
    if (hair) p.FeatureChanged(kLookPartHair, p.m_btHair, 0, true);
    if (dp) p.FeatureChanged(kLookPartDP, p.Bodyt().GetDPIndex(), 0, true);
  }
}

}  // namespace

void InstallPlayerLookSteps() {
  static const bool once = [] {
    RegisterPlayStep(TPlayStepKind::Run, "temporary shapes end", &StepLookShapesEnd);
    return true;
  }();
  (void)once;
}

std::string TPlayObject::GetShowName(bool AShowMasterName) {
  std::string name = TBaseObject::GetShowName(AShowMasterName);
  if (m_sRankLevelName.empty()) return name;
  // "%s" (either case) stands for the name; nothing else of the title is
  // read as a format.
  const std::string& t = m_sRankLevelName;
  std::string out;
  out.reserve(t.size() + name.size());
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '%' && i + 1 < t.size() && (t[i + 1] == 's' || t[i + 1] == 'S')) {
      out += name;
      ++i;
    } else {
      out += t[i];
    }
  }
  return out;
}

void TPlayObject::RefPlayerShowEff(const TProcessMessage& msg) {
  SendDefMessage(SM_PLAYSHOWEFF, 0, 0, 0, 0, msg.sMsg);
}

}  // namespace quarn
