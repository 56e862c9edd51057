// Text variables of the player's own state: body, speeds, the skill
// clicked last, the worn title, what combat and client events leave for the
// scripts, the result of the last Lua call and the upgrade points.
#include <cmath>
#include <cstdio>

#include "foundation/wire/GameMsgObjs.h"
#include "magic/spell/SpRingMagic.h"
#include "player/PlayObject.h"
#include "player/PlayScriptHost.h"
#include "script/actions/PlayerOwners.h"
#include "script/textvars/TextVarRows.h"
#include "world/abil/MyAbil.h"
#include "world/creature/CreatureWorld.h"

namespace quarn {

namespace tags_state {

// The special ring whose cool-down "<$RELIVERING_CD>" shows.
constexpr std::int32_t kReliveRing = 118;
// "<$PARAM4>" reads entry 3 of the custom parameters.
constexpr std::size_t kCustParam4 = 3;

template <std::int32_t TUpgradeObj::*kField>
void Upgrade(TVarCtx& c) {
  const TUpgradeObj* u = c.play.FUpgradeObj.get();
  Splice(c, Dec(u ? u->*kField : 0));
}

}  // namespace tags_state

// A script value as a page shows it: nothing for none, 1 or 0 for a flag,
// integers in decimal, fractions in general form with 15 significant digits
// (exponent form only below 1e-5 or from 1e15 on), texts as they are.
std::string ScriptValueText(const TScriptValue& v) {
  switch (v.kind) {
    case TScriptValue::Kind::None: return {};
    case TScriptValue::Kind::Bool: return v.b ? "1" : "0";
    case TScriptValue::Kind::Int: return Dec(v.n);
    case TScriptValue::Kind::Text: return v.s;
    case TScriptValue::Kind::Double: {
      const double a = std::fabs(v.d);
      // The C general form turns to an exponent from 1e-5 down; the page
      // keeps 1e-5 itself in fixed form.
      if (std::isfinite(v.d) && a != 0 && a < 1e-4 && a >= 1e-5) {
        char buf[64];
        std::snprintf(buf, sizeof(buf), "%.19f", v.d);
        // 19 decimals hold 15 significant digits from the fifth decimal on.
        std::string s = buf;
        while (!s.empty() && s.back() == '0') s.pop_back();
        return s;
      }
      return Real(v.d);
    }
  }
  return {};
}

void AddStateTags(TVarRowTable& t) {
  using namespace tags_state;
  // ---- body, skills and title ----
  t.Add(376, [](TVarCtx& c) { Splice(c, Dec(c.play.m_btJob)); });
  t.Add(377, [](TVarCtx& c) { Splice(c, Dec(c.play.m_btGender)); });
  t.Add(736, [](TVarCtx& c) { Splice(c, Dec(c.play.m_btHair)); });
  t.Add(368, [](TVarCtx& c) { Splice(c, Dec(c.play.uAbil ? c.play.uAbil->m_nHitSpeed : 0)); });
  t.Add(754, [](TVarCtx& c) { Splice(c, Dec(c.play.m_SpeedRate[0])); });
  t.Add(474, [](TVarCtx& c) { Splice(c, Dec(c.play.m_nKillMonLv)); });
  t.Add(409, [](TVarCtx& c) { Splice(c, Dec(c.play.m_nCurrClickSkillID)); });
  t.Add(410, [](TVarCtx& c) {
    TCombatMagic magic;
    Splice(c, CreatureWorld().FindMagic(c.play.m_nCurrClickSkillID, magic) ? magic.sMagicName : std::string());
  });
  t.Add(699, [](TVarCtx& c) { Splice(c, Dec(c.play.m_PageIndex)); });
  t.Add(378, [](TVarCtx& c) {
    IScriptTitles* titles = ScriptTitles();
    Splice(c, Dec(titles ? titles->CurrTitleIdx(c.play) : -1));
  });

  // ---- combat and events ----
  t.Add(375, [](TVarCtx& c) { Splice(c, c.play.m_sTargetFullName); });
  t.Add(698, [](TVarCtx& c) { Splice(c, Dec(c.play.m_LastHiterIsPlayer)); });
  t.Add(695, [](TVarCtx& c) { Splice(c, Dec(c.play.m_HumHpMp)); });
  t.Add(696, [](TVarCtx& c) { Splice(c, Dec(c.play.m_UsedUpMed)); });
  t.Add(705, [](TVarCtx& c) { Splice(c, Dec(c.play.m_nSuckDamageLimit)); });
  t.Add(704, [](TVarCtx& c) {
    const std::int32_t limit = c.play.m_nSuckDamageLimit;
    double per = 0;
    if (limit > 0) per = std::nearbyint(static_cast<double>(c.play.m_SuckDamageRec.nCount) / limit * 100.0);
    Splice(c, Dec(static_cast<std::int64_t>(per)));
  });
  t.Add(691, [](TVarCtx& c) { Splice(c, Dec(g_SpRingMagic.GetRingCD(&c.play, kReliveRing))); });
  t.Add(480, [](TVarCtx& c) {
    TBaseObject* o = c.play.Getm_TargetCret();
    Splice(c, o && ValidCret(o) && o->CheckMon() ? o->m_sMonParam1 : std::string("0"));
  });
  t.Add(481, [](TVarCtx& c) { Splice(c, c.play.m_TempMonUserid); });
  t.Add(482, [](TVarCtx& c) { Splice(c, Dec(c.play.m_TempMonidx)); });
  t.Add(697, [](TVarCtx& c) { SpliceClient(c, c.play.m_AddFriendChar); });
  t.Add(703, [](TVarCtx& c) { Splice(c, c.play.m_sDealPlayerName); });
  t.Add(740, [](TVarCtx& c) { Splice(c, ValidCret(&c.play) ? c.play.m_sDealPlayerName : std::string()); });
  t.Add(475, [](TVarCtx& c) { SpliceClient(c, c.play.m_sCustParam[kCustParam4]); });
  t.Add(735, [](TVarCtx& c) { Splice(c, ScriptValueText(c.play.LuaResult())); });

  // ---- upgrade points (elements 1 to 7: fire, ice, thunder, wind, holy, dark, phantom) ----
  t.Add(660, &Upgrade<&TUpgradeObj::UsedUpgPoint>);
  t.Add(661, &Upgrade<&TUpgradeObj::MaxUpgPointLevel>);
  t.Add(662, &Upgrade<&TUpgradeObj::CanUseUpgPoint>);
  t.Add(663, &Upgrade<&TUpgradeObj::UpgradeMaxDC>);
  t.Add(664, &Upgrade<&TUpgradeObj::UpgradeMaxMC>);
  t.Add(665, &Upgrade<&TUpgradeObj::UpgradeMaxSC>);
  t.Add(666, &Upgrade<&TUpgradeObj::UpgradeMaxHP>);
  t.Add(667, &Upgrade<&TUpgradeObj::UpgradeMaxMP>);
  t.Add(668, &Upgrade<&TUpgradeObj::UpgradeMaxAC>);
  t.Add(669, &Upgrade<&TUpgradeObj::UpgradeMaxMAC>);
  t.Add(670, &Upgrade<&TUpgradeObj::UpgradeFire>);
  t.Add(671, &Upgrade<&TUpgradeObj::UpgradeICE>);
  t.Add(672, &Upgrade<&TUpgradeObj::UpgradeThun>);
  t.Add(673, &Upgrade<&TUpgradeObj::UpgradeWind>);
  t.Add(674, &Upgrade<&TUpgradeObj::UpgradeHOLY>);
  t.Add(675, &Upgrade<&TUpgradeObj::UpgradeDark>);
  t.Add(676, &Upgrade<&TUpgradeObj::UpgradePhan>);
  t.Add(722, &Upgrade<&TUpgradeObj::UpgradeMaxDcCnt>);
  t.Add(723, &Upgrade<&TUpgradeObj::UpgradeMaxMCCnt>);
  t.Add(724, &Upgrade<&TUpgradeObj::UpgradeMaxSCCnt>);
  t.Add(725, &Upgrade<&TUpgradeObj::UpgradeMaxHPCnt>);
  t.Add(726, &Upgrade<&TUpgradeObj::UpgradeMaxMPCnt>);
  t.Add(727, &Upgrade<&TUpgradeObj::UpgradeMaxACCnt>);
  t.Add(728, &Upgrade<&TUpgradeObj::UpgradeMaxMACCnt>);
  t.Add(729, &Upgrade<&TUpgradeObj::UpgradeAtomCnt>);
}

}  // namespace quarn
