// The configurable monster's attack execution: display, the creatures an
// attack reaches by its target type, the added effects and buffs, the
// damage by hit type, real harm, the physical hit and the no-damage skills.
#include <algorithm>
#include <cstdlib>
#include <ctime>

#include <nlohmann/json.hpp>

#include "config/ConfigStore.h"
#include "foundation/Clock.h"
#include "foundation/JsonDump.h"
#include "foundation/Log.h"
#include "foundation/PassTick.h"
#include "foundation/records/CharMagicSpell.h"
#include "foundation/wire/GameMsgObjs.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "monsters/CustomMon.h"
#include "monsters/FamilyKit.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObjectOwned.h"
#include "world/creature/CombatCommon.h"
#include "world/creature/CreatureServices.h"
#include "world/creature/CustomMonMagic.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace custommonexec {

// Delay of the magical hit and of the struck messages (ms).
constexpr std::uint32_t kDelayMagicMs = 300;
// Wait before a _Attack blow or its blocked part is reported to the struck creature; kDelayMagicMs
// is the separate wait of the magical hit itself.
constexpr std::uint32_t kStruckMs = 200;
// Timed-change slots of break defence and break magic defence.
constexpr std::size_t kBreakDefSlot = 24;
constexpr std::size_t kBreakMagDefSlot = 25;
// Multiplied by the number of cells pushed to give the value sent with RM_PUSH, so 3 cells send
// 810.
constexpr std::int32_t kPushCellShow = 270;
// Stands in when the push effect is configured with 0 cells.
constexpr std::int32_t kDefaultPushCells = 3;
// The states a dispel ends, in this order.
const std::vector<std::int64_t> kDispelStates = {8, 9, 10, 11, 12, 13, 17, 100, 4, 3};
// Chance scale of the added effects.
constexpr std::int32_t kChanceScale = 10000;

// A draw in 0..9999 below max(0, c*100 - r), in 64 bits.
bool ChanceAgainst(std::int32_t c, std::int64_t r) {
  // c is in percent and r in ten-thousandths, so c = 30 against r = 500 gives 3000 - 500 = 2500, a
  // chance of one in four. A resistance of c*100 or more leaves 0, which no draw is below. The
  // widening comes before the multiplication so that a large c cannot overflow.
  const std::int64_t need = std::max<std::int64_t>(0, static_cast<std::int64_t>(c) * 100 - r);
  return GameRandom(kChanceScale) < need;
}

// Draws 0..99, so 0 or less never succeeds and 100 or more always does.
bool Pct(std::int32_t p) { return GameRandom(100) < p; }

std::int64_t Rnd(double v) { return combat::Round(v); }

// Duration after the paralysis resistance of the target.
std::int64_t Resisted(TBaseObject& t, std::int64_t dur) {
  // Index 0 of both arrays is the paralysis entry. When the draw passes, the duration shrinks by
  // the ratio in percent: 10 with a ratio of 30 becomes 7. A ratio above 100 would turn the
  // duration negative, hence the floor of 0.
  const MyAbil& a = t.Abil();
  if (GameRandom(kChanceScale) <= a.nResistenceRate[0])
    dur = std::max<std::int64_t>(0, Rnd(static_cast<double>(dur) * (100 - a.nResistenceLastDecRatio[0]) / 100.0));
  return dur;
}

}  // namespace custommonexec

using namespace custommonexec;

std::string CMTargetIds(const std::string& sUserID) {
  // The outer array() call keeps this a list holding one object, [{"TargetId": ...}], which is the
  // shape TargetsText puts under its "Targets" key.
  nlohmann::ordered_json a = nlohmann::ordered_json::array({nlohmann::ordered_json{{"TargetId", sUserID}}});
  return JsonDump(a);
}

std::string TCustomMon::SpellRecord(std::int32_t nEffGroupID, std::int32_t x, std::int32_t y,
                                    std::int32_t nSpellType) const {
  TCharMagicSpell rec;
  // The user id is cut to its first 50 bytes; a shorter one is taken whole.
  rec.sUserID = m_sUserID.substr(0, 50);
  rec.btDir = m_btDirection;
  rec.wMagicId = nEffGroupID;
  rec.nTargetX = x;
  rec.nTargetY = y;
  rec.nSpellType = nSpellType;
  return EncodeCharMagicSpell(rec);
}

// Wraps an array text as {"Targets": [...]}. The result also stays in Owned().FJson, so each call
// overwrites the text left there by the one before.
std::string TCustomMon::TargetsText(const std::string& sArrayJson) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  // Parsing with exceptions turned off marks bad text as discarded instead of throwing; the next
  // line turns that into an empty array, so the message keeps its shape.
  j["Targets"] = nlohmann::ordered_json::parse(sArrayJson.empty() ? "[]" : sArrayJson, nullptr, false);
  if (j["Targets"].is_discarded()) j["Targets"] = nlohmann::ordered_json::array();
  // The replace handler swaps invalid UTF-8 bytes for a replacement character; the default handler
  // would throw on them.
  Owned().FJson = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return Owned().FJson;
}

void TCustomMon::SendFire(const std::string& targets, std::int32_t nEffGroupID, std::int32_t x, std::int32_t y,
                          bool haveDir) {
  // The cell x, y is where the effect is shown and may differ from the monster's own cell. The
  // direction sent is the monster's current one, and haveDir tells whether it counts.
  TMsgMagicFireObj fire;
  fire.GetMsgMagicFire(m_sUserID, false, haveDir, m_btDirection, nEffGroupID, targets, 0, 0, x, y, 0, 0);
  Msg().SendRefMsgMoved(RM_MAGICFIRE, 0, 0, 0, 0, fire.asstring(true));
}

bool TCustomMon::Usable(TBaseObject* c) {
  // The order matters: null and ValidCret are tested before a field of the creature is read, and
  // IsProperTarget is asked last, about a living creature.
  return c && ValidCret(c) && !c->m_boDeath && !c->m_boGhost && IsProperTarget(c);
}

void TCustomMon::StrikeCreature(TBaseObject* c, const TCustomMonAttack& d, Tick now) {
  // Null is accepted here, so callers can pass on the result of a cell lookup without testing it.
  if (!Usable(c)) return;
  c->SetTargetCreat(this);
  AttackSingleAt(c, d, 0, 0, now);
}

void TCustomMon::SetAtomCallback() {
  TCretOwned& o = Owned();
  // The handler is made once per monster and reused. It captures the identity and no attack data,
  // so one handler serves each attack definition through the avID it is given.
  if (o.FCustomEvent) return;
  // The handler reaches this monster through its identity: atoms that
  // outlive it find nothing.
  const TObjNodeInfor self = FStru;
  o.FCustomEvent = [self](TBaseObject* target, std::int32_t avID, std::int64_t avPower, std::int32_t avMagicID) {
    // The lookup gives null when the monster is gone and the cast gives null for another kind of
    // creature; both end in doing nothing.
    auto* me = dynamic_cast<TCustomMon*>(CretByIdentText(self.ToAnsiString()));
    if (me) me->AttackSingleEx(target, avID, avPower, avMagicID);
  };
}

// Runs one attack in a fixed order: magic parry, script call, the monster's own gesture, then the
// strikes by nTargetType. A target on another map ends it at once, because the target's
// coordinates are used below as cells of this monster's map.
void TCustomMon::Attack(TBaseObject* t, const TCustomMonAttack& d) {
  if (!t || !ValidCret(t) || t->m_PEnvir != m_PEnvir) return;
  const std::int32_t tx = t->m_nCurrX, ty = t->m_nCurrY;
  std::int32_t spellType = d.nType;
  // magic parry
  if (d.nHitType == 2 && t->uAbil && GameRandom(100) < t->Abil().MagicParry(100) && !t->m_boDeath && !t->m_boGhost) {
    // A parried spell ends the whole attack here, before the gesture is shown, so creatures near
    // the target are spared as well.
    t->Msg().SendRefMsg(RM_STRUCK_MAG, 0, 0, t->Abil().GetMaxHP(), combat::CretArg(this), "0");
    return;
  }
  // The script label carries the attack's id: nID 12 calls "@MonEffect12". It is called for the
  // aimed target alone, whatever creatures the area later reaches.
  if (d.boMonEffect && t->CheckPlayer() && !t->m_boDeath && !t->m_boGhost && t->PlayerCore())
    t->PlayerCore()->FuncNpcCall("@MonEffect" + std::to_string(d.nID));
  // m_HitType belongs to the monster and picks only the gesture; d.nHitType belongs to the attack
  // and picks the damage. With a value outside 0..2 no gesture is sent, yet the strikes below
  // still happen.
  switch (m_HitType) {
    case 0:
      if (d.nType == 1 || d.nType == 5 || d.nType == 6)
        Msg().SendRefMsg(RM_SPELL, 0, 0, 0, 0, SpellRecord(d.nEffGroupID, tx, ty, spellType));
      else
        SendAttackMsg(RM_HIT, m_btDirection, m_nCurrX, m_nCurrY, 0, 0, d.nType);
      break;
    case 1: SendAttackMsg(RM_HIT, m_btDirection, m_nCurrX, m_nCurrY, 0, 0, 0); break;
    case 2:
      // The spell gesture is forced to type 1 here, where case 0 passes on the attack's own nType.
      spellType = 1;
      Msg().SendRefMsg(RM_SPELL, 0, 0, 0, 0, SpellRecord(d.nEffGroupID, tx, ty, spellType));
      break;
    default: break;
  }
  const TGameConfig* cfg = g_DataConfig.Get();
  // One tick for the effects of the whole attack (the strikes of one
  // attack fall within the same moment), held for the struck creatures'
  // own records of the blow too.
  const Tick now = GetTickCount64();
  const TPassTickScope attackMoment(now);
  switch (d.nTargetType) {
    case 0:
      if (Usable(t)) AttackSingleAt(t, d, 0, 0, now);
      break;
    case 1: {
      // Flags 1, 6 and 7 gather around the monster and flag 2 around the target. With another flag
      // the list stays empty and nobody is struck.
      std::vector<TBaseObject*> list;
      if (d.nFlag == 1 || d.nFlag == 6 || d.nFlag == 7)
        GetMapBaseObjects(m_PEnvir, m_nCurrX, m_nCurrY, d.nRange, &list);
      else if (d.nFlag == 2)
        GetMapBaseObjects(m_PEnvir, tx, ty, d.nRange, &list);
      // Unusable creatures go before the trimming, so that they take up no place within
      // nTargetLimit.
      list.erase(std::remove_if(list.begin(), list.end(), [this](TBaseObject* c) { return !Usable(c); }), list.end());
      // A limit of 0 or less means no limit.
      if (d.nTargetLimit > 0) {
        const bool hasTarget = std::find(list.begin(), list.end(), t) != list.end();
        // The target always stays: only others can go.
        while (static_cast<std::int32_t>(list.size()) > d.nTargetLimit &&
               list.size() > static_cast<std::size_t>(hasTarget ? 1 : 0)) {
          // A draw that lands on the target removes nothing and the loop draws again. With a limit
          // of 1 and the target among three creatures, the two others go and the target is left.
          const auto k = static_cast<std::size_t>(GameRandom(static_cast<std::int32_t>(list.size())));
          if (list[k] != t) list.erase(list.begin() + static_cast<long>(k));
        }
      }
      // Without boMutilEff the effect is shown once for the whole area. With it, AttackSingleAt
      // shows one on each creature it strikes, so sending here too would double it.
      if (!d.boMutilEff) {
        if (d.nFlag == 1 || d.nFlag == 6 || d.nFlag == 7)
          SendFire(TargetsText(CMTargetIds(m_sUserID)), d.nEffGroupID, m_nCurrX, m_nCurrY, true);
        else if (d.nFlag == 2)
          SendFire(TargetsText(CMTargetIds(t->m_sUserID)), d.nEffGroupID, t->m_nCurrX, t->m_nCurrY, true);
        else
          Msg().SendRefMsg(RM_MAGICFIRE, 0, 0, 0, 0, TMsgMagicFireObj().asstring(true));
      }
      const bool suodingOpt = cfg && cfg->bPetSuodingOpt;
      for (TBaseObject* c : list) {
        // Tested again because the strikes on earlier creatures in the list, or the scripts they
        // run, may have changed this one since the list was filtered.
        if (!Usable(c)) continue;
        // With the pet option on, a relaxed pet is still struck but is not turned against the
        // monster.
        if (!(suodingOpt && c->IsPetWithRelax3())) c->SetTargetCreat(this);
        AttackSingleAt(c, d, 0, 0, now);
      }
      break;
    }
    case 2: {
      if (!d.boMutilEff) SendFire(TargetsText(CMTargetIds(m_sUserID)), d.nEffGroupID, m_nCurrX, m_nCurrY, true);
      std::int32_t x = m_nCurrX, y = m_nCurrY;
      // A range of 0 still reaches the cell in front. The step is taken before the strike, so the
      // monster's own cell is not part of the line.
      const std::int32_t steps = std::max(1, d.nRange);
      for (std::int32_t s = 0; s < steps; ++s) {
        std::int32_t nx = x, ny = y;
        // Where the map gives no next cell the line ends; farther cells could only be reached
        // through this one.
        if (!m_PEnvir->GetNextPosition(x, y, m_btDirection, 1, nx, ny)) break;
        x = nx;
        y = ny;
        std::vector<TCellCreature*> here;
        m_PEnvir->GeTBaseObjects(x, y, true, here);
        for (TCellCreature* cc : here) StrikeCreature(static_cast<TBaseObject*>(cc), d, now);
      }
      break;
    }
    case 3: {
      if (d.nFlag == 1 && !d.boMutilEff)
        SendFire(TargetsText(CMTargetIds(m_sUserID)), d.nEffGroupID, m_nCurrX, m_nCurrY, true);
      StrikeCreature(t, d, now);
      for (int k = 0; k < 3; ++k) {
        // Offsets in eighths of a turn, 7, 1 and 2 without a configuration. Facing direction 2
        // they give 9 % 8 = 1, 3 and 4: one cell to one side and two to the other. The cell
        // straight ahead is left to the strike on the target above.
        const std::int32_t add = cfg ? cfg->WideAttack[k] : (k == 0 ? 7 : k);
        const std::int32_t dir = (m_btDirection + add) % 8;
        std::int32_t nx = 0, ny = 0;
        if (!m_PEnvir->GetNextPosition(m_nCurrX, m_nCurrY, dir, 1, nx, ny)) continue;
        // An empty cell gives null, which StrikeCreature ignores.
        StrikeCreature(static_cast<TBaseObject*>(m_PEnvir->GetMovingObject(nx, ny, true)), d, now);
      }
      break;
    }
    case 4: {
      // Must come before FCustomEvent is passed on below. Damage in this case is not dealt here: a
      // creature reported to the handler goes through AttackSingleEx, which finds the definition
      // again by the nID handed over.
      SetAtomCallback();
      nlohmann::ordered_json a = nlohmann::ordered_json::array(
          {nlohmann::ordered_json{{"TargetId", t->m_sUserID}, {"CustomRange", d.nRange}, {"CustomCnt", d.nCnt}, {"Shap", 1}}});
      const std::string txt = TargetsText(JsonDump(a));
      if (!d.boMutilEff) SendFire(txt, d.nEffGroupID, m_nCurrX, m_nCurrY, true);
      CustomMonMagic().MagAtomMutiLine(this, t, d.nAtom, d.nCnt, d.nRange, d.nID, Owned().FCustomEvent);
      break;
    }
    case 5: {
      SetAtomCallback();
      // nCenterPoint 1 puts the centre on the target's cell as read at the start of the attack;
      // other values put it on the monster.
      const std::int32_t cx = d.nCenterPoint == 1 ? tx : m_nCurrX, cy = d.nCenterPoint == 1 ? ty : m_nCurrY;
      // The display and the making of the atoms are decided apart: nAtom 2 sends the effect, flag
      // 5 makes the atoms, and an attack may have one without the other.
      if (d.nAtom == 2) {
        nlohmann::ordered_json a = nlohmann::ordered_json::array(
            {nlohmann::ordered_json{{"TargetId", t->m_sUserID}, {"CustomRange", d.nCnt}, {"Shap", 2}}});
        const std::string txt = TargetsText(JsonDump(a));
        if (!d.boMutilEff) SendFire(txt, d.nEffGroupID, cx, cy, true);
      }
      if (d.nFlag == 5) {
        const MyAbil& ab = Abil();
        // A configured duration wins; 0 falls back to half of a roll over the magic range.
        const std::int64_t dur = d.nDuration != 0 ? d.nDuration : CustomMonMagic().GetRPow(ab.m_WAbil.MC1, ab.m_WAbil.MC2) / 2;
        const std::int64_t power = GetAttackPower(ab.m_WAbil.MC1, ab.m_WAbil.MC2 - ab.m_WAbil.MC1 + 1, 1.0, 0);
        CustomMonMagic().MagMakeAtomCross(this, t, power, dur, cx, cy, d.nAtom, d.nCnt, d.nID, Owned().FCustomEvent);
      }
      break;
    }
    case 6: {
      SetAtomCallback();
      std::vector<TCretPoint> pts;
      GetMapXYPoints(m_PEnvir, m_nCurrX, m_nCurrY, d.nRange, &pts);
      // Besides the log entry this guards the shuffle: with more picks than cells, count - k would
      // fall to 0 and the index would run past the end of pts.
      if (d.nTargetLimit > static_cast<std::int32_t>(pts.size())) {
        OutDebugLogF("随机落点 error1 nTargetLimit(%d) > lvMapXYList.Count(%d)", d.nTargetLimit,
                     static_cast<int>(pts.size()));
        break;
      }
      const std::int32_t n = std::max(0, d.nTargetLimit);
      const auto count = static_cast<std::int32_t>(pts.size());
      // A partial shuffle: pick k is swapped with a random place from k onward, so the first n
      // cells are distinct picks. With 5 cells and n = 2, the first pick draws from places 0..4
      // and the second from 1..4.
      for (std::int32_t k = 0; k < n; ++k)
        std::swap(pts[static_cast<std::size_t>(k)], pts[static_cast<std::size_t>(k + GameRandom(count - k))]);
      nlohmann::ordered_json a = nlohmann::ordered_json::array();
      // The text lists the same first n cells, in the same order, as the loop that makes the
      // atoms, so what is shown matches what is made.
      for (std::int32_t k = 0; k < n; ++k)
        a.push_back({{"TargetX", pts[static_cast<std::size_t>(k)].X}, {"TargetY", pts[static_cast<std::size_t>(k)].Y}});
      const std::string txt = TargetsText(JsonDump(a));
      if (!d.boMutilEff) SendFire(txt, d.nEffGroupID, t->m_nCurrX, t->m_nCurrY, true);
      const MyAbil& ab = Abil();
      for (std::int32_t k = 0; k < n; ++k) {
        // Power and duration are rolled anew for each cell, so the atoms of one attack may differ
        // in strength.
        const std::int64_t power = GetAttackPower(ab.m_WAbil.MC1, ab.m_WAbil.MC2 - ab.m_WAbil.MC1 + 1, 1.0, 0);
        const std::int64_t dur = CustomMonMagic().GetRPow(ab.m_WAbil.MC1, ab.m_WAbil.MC2) / 2;
        const TCretPoint& p = pts[static_cast<std::size_t>(k)];
        // No target is passed, since these atoms belong to a cell and not to a creature.
        CustomMonMagic().MagMakeAtomCross(this, nullptr, power, dur, p.X, p.Y, d.nAtom, d.nCnt, d.nID,
                                          Owned().FCustomEvent);
      }
      break;
    }
    default: break;
  }
}

void TCustomMon::AttackSingleEx(TBaseObject* t, std::int32_t avID, std::int64_t avPower, std::int32_t avMagicID) {
  // An id without a definition is ignored, so a late report naming an unknown attack does no harm.
  if (const TCustomMonAttack* d = Def(avID)) AttackSingle(t, *d, avPower, avMagicID);
}

// Applies the added effects 1 to 12, each with its own chance. The caller must have checked that
// the target has abilities. HP drained by effect 8 is reported through drained so that the caller
// can add it to the blow.
void TCustomMon::AddedEffects(TBaseObject* t, const TCustomMonAttack& d, std::int64_t& drained, Tick now) {
  MyAbil& ta = t->Abil();
  MyAbil& me = Abil();
  // One draw shared by both poisons. A poison parry of 80 gives 10000 - 100 * 10 = 9000, so
  // roughly nine in ten pass; at 70 or below the bound is at least 10000 and the draw always
  // passes.
  const bool gate = GameRandom(kChanceScale) <= static_cast<std::int64_t>(kChanceScale) - 100 * (ta.PoisonParry(100) - 70);
  auto e = [&d](int k) -> const TCMAttEffect& { return d.aAddEffect[static_cast<std::size_t>(k)]; };
  // 1, 2: poisons
  for (int k = 1; k <= 2; ++k) {
    const TCMAttEffect& p = e(k);
    if (!p.boEffect || !gate || t->m_boUnPosion || !Pct(p.nParam1)) continue;
    std::int64_t pts = p.nParam3;
    // Points of 0 mean "derive from the monster": for the first poison DC2 or MC2 over 20, for the
    // second AC1 or MAC1 over 100, by hit type. DC2 = 400 gives 20 points. Hit type 0 derives
    // nothing, so the poison is then skipped.
    if (pts == 0) {
      if (k == 1)
        pts = d.nHitType == 1   ? Rnd(static_cast<double>(me.m_WAbil.DC2) / 20.0)
              : d.nHitType == 2 ? Rnd(static_cast<double>(me.m_WAbil.MC2) / 20.0)
                                : 0;
      else
        pts = d.nHitType == 1 ? Rnd(static_cast<double>(me.m_WAbil.AC1) / 100.0)
              : d.nHitType == 2 ? Rnd(static_cast<double>(me.m_WAbil.MAC1) / 100.0) : 0;
    }
    if (pts > 0) t->MakePoisonAt(now, k == 1 ? POISON_DECHEALTH : POISON_DAMAGEARMOR, p.nParam2, pts, true, nullptr, 0);
  }
  if (e(3).boEffect && !t->m_boUnParalysis && ChanceAgainst(e(3).nParam1, ta.m_nDecStone))
    t->MakePoisonAt(now, POISON_STONE, Resisted(*t, e(3).nParam2), 0, true, nullptr, 0);
  if (e(4).boEffect && !t->m_boUnMode12 && ChanceAgainst(e(4).nParam1, ta.m_nDecBD))
    t->MakePoisonAt(now, POISON_COOL, e(4).nParam2, 0, true, nullptr, 0);
  if (e(5).boEffect && !t->m_boUnMode13 && ChanceAgainst(e(5).nParam1, ta.m_nDecZW))
    t->MakePoisonAt(now, POISON_SPIDER, e(5).nParam2, 0, true, nullptr, 0);
  auto breakDef = [t](std::size_t slot, const TCMAttEffect& p, const char* text) {
    TChangeMode& m = t->m_wStatusArrValue3[slot];
    // A break already running is neither renewed nor strengthened; a new one has to wait until the
    // slot's time is back to 0.
    if (m.nTime != 0) return;
    // The slot keeps the moment of the end in Unix seconds, while nParam2 is a length in seconds,
    // the same number the player is told.
    m.nTime = static_cast<std::int32_t>(GetUnixTime() + p.nParam2);
    m.nRate = std::min(p.nParam3, 100);
    if (t->CheckPlayer() && t->PlayerCore()) {
      char buf[128];
      // The text is used as a format, so it needs exactly one %d.
      std::snprintf(buf, sizeof buf, text, p.nParam2);
      t->PlayerCore()->SysMsg(buf, c_Red, t_Hint);
      t->PlayerCore()->SetRecal();
    }
  };
  if (e(6).boEffect && ChanceAgainst(e(6).nParam1, ta.m_nIgnoreDefDec))
    breakDef(kBreakDefSlot, e(6), "你的防御被破了，%d秒后恢复");
  if (e(7).boEffect && Pct(e(7).nParam1)) breakDef(kBreakMagDefSlot, e(7), "你的魔防被破了，%d秒后恢复");
  // nParam3 picks how the amount is found: 0 takes nParam2 itself, or a thousandth of the
  // monster's maximum HP when that is 0; 1 and 2 take nParam2 percent of the target's current or
  // maximum HP.
  if (const TCMAttEffect& p = e(8); p.boEffect && !t->m_boUnSuckHp && !t->m_boDeath &&
                                     ChanceAgainst(p.nParam1, ta.m_nMobSuckHpRate)) {
    std::int64_t amount = 0;
    switch (p.nParam3) {
      case 0: amount = p.nParam2 != 0 ? p.nParam2 : Rnd(static_cast<double>(me.GetMaxHP()) / 1000.0); break;
      case 1: amount = Rnd(static_cast<double>(ta.GetHP()) * p.nParam2 / 100.0); break;
      case 2: amount = Rnd(static_cast<double>(ta.GetMaxHP()) * p.nParam2 / 100.0); break;
      default: break;
    }
    // Never more than the target has: 10 percent of a maximum of 5000 is 500, but with 300 HP left
    // the amount is 300.
    amount = std::clamp<std::int64_t>(amount, 0, std::max<std::int64_t>(0, ta.GetHP()));
    // The monster is healed here, but the target's HP is not lowered here; the amount goes into
    // drained and reaches the target as part of the blow's power.
    me.SetHp(std::min(me.GetMaxHP(), me.GetHP() + amount));
    m_UpdateHPMP = true;
    t->m_UpdateHPMP = true;
    drained += amount;
  }
  if (const TCMAttEffect& p = e(9); p.boEffect && Pct(p.nParam1)) {
    std::int64_t amount = 0;
    switch (p.nParam3) {
      case 0: amount = p.nParam2 != 0 ? p.nParam2 : 100; break;
      case 1: amount = Rnd(static_cast<double>(ta.GetMP()) * p.nParam2 / 100.0); break;
      case 2: amount = Rnd(static_cast<double>(ta.GetMaxMP()) * p.nParam2 / 100.0); break;
      default: break;
    }
    amount = std::clamp<std::int64_t>(amount, 0, std::max<std::int64_t>(0, ta.GetMP()));
    me.SetMp(std::min(me.GetMaxMP(), me.GetMP() + amount));
    // Unlike the HP drain, the mana leaves the target at once, and in full even when the monster
    // is too near its maximum to take it all.
    ta.SetMp(ta.GetMP() - amount);
    m_UpdateHPMP = true;
    t->m_UpdateHPMP = true;
  }
  if (const TCMAttEffect& p = e(10); p.boEffect && !t->m_MagicState.boSteelBody && !t->CheckStall("") &&
                                      Pct(p.nParam1) && (me.GetLevel() > ta.GetLevel() || p.nParam3 == 1)) {
    const std::int32_t cells = p.nParam2 != 0 ? p.nParam2 : kDefaultPushCells;
    const auto dir = static_cast<std::uint8_t>(GetNextDirection(m_nCurrX, m_nCurrY, t->m_nCurrX, t->m_nCurrY));
    // The push comes before the message, because the message reads the target's cell afterwards
    // and must show where it ended up. The direction sent is the reverse of the push.
    t->CharPushed(dir, cells, 1);
    t->Msg().SendRefMsg(RM_PUSH, TBaseObject::GetBackDir(dir), t->m_nCurrX, t->m_nCurrY,
                        static_cast<std::uint16_t>(cells * kPushCellShow), "");
  }
  if (e(11).boEffect && !t->m_boUnParalysis && ChanceAgainst(e(11).nParam1, ta.m_nDecStone))
    t->MakePoisonAt(now, STATE_STONE, Resisted(*t, e(11).nParam2), 0, true, nullptr, 0);
  if (const TCMAttEffect& p = e(12); p.boEffect && Pct(p.nParam1) && (p.nParam3 != 0 || me.GetLevel() >= ta.GetLevel()))
    t->DetoxificationInterfaceEX(kDispelStates);
}

void TCustomMon::AttackSingle(TBaseObject* t, const TCustomMonAttack& d, std::int64_t avPower,
                              std::int32_t avMagicID) {
  // For strikes that come alone, such as those reported by atoms: they take their own moment
  // instead of sharing the one held by Attack.
  AttackSingleAt(t, d, avPower, avMagicID, GetTickCount64());
}

// The path that strikes on one creature share: added effects, buffs, then either a no-damage skill
// or the power and its delivery. avPower 0 means that the power is rolled here.
void TCustomMon::AttackSingleAt(TBaseObject* t, const TCustomMonAttack& d, std::int64_t avPower,
                                std::int32_t avMagicID, Tick now) {
  // uAbil is tested because AddedEffects reads the target's abilities without asking.
  if (!t || !ValidCret(t) || t->m_boDeath || t->m_boGhost || !t->uAbil) return;
  std::int64_t drained = 0;
  AddedEffects(t, d, drained, now);
  for (const TCMAttEffect& b : d.AddBuffList) {
    if (!Pct(b.nParam2)) continue;
    // nParam4 1 puts the buff on the monster itself, other values on the struck creature. The
    // chance in nParam2 is drawn separately for each buff and each creature struck.
    TBaseObject* on = b.nParam4 == 1 ? static_cast<TBaseObject*>(this) : t;
    if (on->m_Buff) on->m_Buff->AddBuffParam(b.nParam1, b.nParam3, 1, {});
  }
  if (d.nFlag == 6 || d.nFlag == 7) {
    DoNoDamSkill(t, d);
  } else {
    const MyAbil& a = Abil();
    std::int64_t power = 0;
    if (avPower != 0) {
      // Power handed in by an atom is scaled like a rolled one: 200 at a rate of 150 with a base
      // of 10 gives 310. For hit type 0 it is taken as it is, since there the rate is one end of a
      // range and not a percentage.
      power = d.nHitType == 0 ? avPower : Rnd(static_cast<double>(avPower) * d.nPowerRate / 100.0) + d.nBasePower;
    } else if (d.nHitType == 1 || d.nHitType == 2) {
      const std::int64_t lo = d.nHitType == 1 ? a.m_WAbil.DC1 : a.m_WAbil.MC1;
      const std::int64_t hi = d.nHitType == 1 ? a.m_WAbil.DC2 : a.m_WAbil.MC2;
      // The floor of 0 keeps the span at 1 or more when the upper value is below the lower one.
      const std::int64_t base = lo + CMDraw64(std::max<std::int64_t>(0, hi - lo) + 1);
      power = Rnd(static_cast<double>(base) * d.nPowerRate / 100.0) + d.nBasePower;
    } else {
      // For hit type 0 nPowerRate and nBasePower are the two ends of the range, in either order.
      // With 100 and 40 the span is -60, and a draw over 60 is taken off 100.
      const std::int64_t span = d.nBasePower - d.nPowerRate;
      const std::int64_t r = CMDraw64(span < 0 ? -span : span);
      power = d.nPowerRate + (span < 0 ? -r : r);
    }
    power += drained;
    if (d.boRealHarm) {
      // The kind passed to the scripts: 0 for hit type 1 and 1 for hit type 2. Hit type 0 has no
      // kind of its own, so the attack's nType decides.
      std::int32_t m = 0;
      if (d.nHitType != 0)
        m = std::max(0, d.nHitType - 1);
      else
        m = (d.nType == 1 || d.nType == 5 || d.nType == 6) ? 1 : 0;
      RealHarm(t, power, m);
    } else if (d.nHitType == 1) {
      _Attack(0, t, d.nEffGroupID, power);
    } else {
      // The message goes to the monster itself and carries the target's cell at this moment, so
      // the place is fixed when the spell is cast and not when it lands.
      Msg().SendDelayMsg(this, RM_DELAYMAGIC, power, monfam::PackCell(t->m_nCurrX, t->m_nCurrY), 2,
                         combat::CretArg(t), "", kDelayMagicMs, avMagicID);
    }
  }
  if (d.boMutilEff) SendFire(TargetsText(CMTargetIds(t->m_sUserID)), d.nEffGroupID, t->m_nCurrX, t->m_nCurrY, true);
}

bool TCustomMon::_Attack(std::int32_t, TBaseObject* t, std::int32_t nSkillID, std::int64_t nDamage) {
  try {
    const MyAbil& a = Abil();
    // A damage of 0 asks for a plain roll over the monster's physical range; further down, 0 means
    // a miss. The roll therefore has to stay ahead of the checks.
    if (nDamage == 0) nDamage = GetAttackPower(a.m_WAbil.DC1, a.m_WAbil.DC2 - a.m_WAbil.DC1, 1.0, 0);
    if (!t || !ValidCret(t)) return false;
    if (!IsProperTarget(t)) {
      nDamage = 0;
    } else if (t->Abil().m_btSpeedPoint > 0 && GameRandom(t->Abil().m_btSpeedPoint) > a.m_btHitPoint) {
      nDamage = 0;
      if (t->CheckPlayer()) t->SendAttackEff(3, t->m_sUserID, 0);
    }
    std::int64_t kind = 0, block = 0;
    if (nDamage > 0) nDamage = t->GetHitStruckDamage(this, nDamage, kind, block, nSkillID);
    // Reported before the return below, so a blow that was blocked entirely is still shown as
    // blocked.
    if (block > 0)
      t->Msg().SendDelayMsg(combat::IdentSender(RM_STRUCK), RM_GEDANG, block, t->Abil().GetHP(), t->Abil().GetMaxHP(),
                            combat::CretArg(this), "", kStruckMs, m_btCurrSkillId);
    if (nDamage < 1) return false;
    nDamage = AddPoserFrmMon(nDamage, t);
    // Comes before the message, whose HP values are read after the blow.
    t->StruckDamage(nDamage, this, true, nSkillID);
    const std::int32_t ident = kind == 1 ? RM_10100 : kind == 2 ? RM_Huixin : kind == 3 ? RM_HolyHit : RM_10101;
    t->Msg().SendDelayMsg(combat::IdentSender(RM_STRUCK), ident, nDamage, t->Abil().GetHP(), t->Abil().GetMaxHP(),
                          combat::CretArg(this), "", kStruckMs, m_btCurrSkillId);
    return true;
  } catch (const std::exception&) {
    OutErrorLogF("[Exception] TBaseObject::_Attack Name:= %s ", m_sCharName.c_str());
    return false;
  }
}

// Takes nPower straight from the target's HP, without the hit, dodge and defence steps of _Attack.
void TCustomMon::RealHarm(TBaseObject* t, std::int64_t nPower, std::int32_t iMagic) {
  if (!t || !ValidCret(t) || !t->uAbil) return;
  t->SetLastHiter(this);
  const bool masterPH = m_Master && ValidCret(m_Master) && (m_Master->CheckPlayer() || m_Master->CheckHero());
  const bool targetPH = t->CheckPlayer() || t->CheckHero() ||
                        (t->m_Master && ValidCret(t->m_Master) && (t->m_Master->CheckPlayer() || t->m_Master->CheckHero()));
  // These calls run before the HP changes, so scripts here still see the target as it was before
  // the blow.
  if (masterPH) t->AttackFuncNpcCall(nPower, this, iMagic);
  if (targetPH) t->StruckFuncNpcCall(nPower, this, iMagic);
  MyAbil& a = t->Abil();
  // The HP goes first, so that the change shown carries the new HP.
  const std::int64_t taken = std::max<std::int64_t>(0, nPower < a.m_WAbil.HP ? nPower : a.m_WAbil.HP);
  a.m_WAbil.HP -= taken;
  t->HealthSpellChanged(1, taken, 0);
  t->m_UpdateHPMP = true;
  if (nPower <= 0) return;
  // The HP is already taken here, so the numbers these calls return change only the figure shown
  // to the owners below.
  if (masterPH) nPower = t->AttackDamageFuncNpcCall(nPower, this, 0);
  if (targetPH) nPower = t->StruckDamageFuncNpcCall(nPower, this, 0);
  // The top owner on this world thread (one elsewhere is not told).
  auto top = [this](TBaseObject* c) {
    // The climb stops after 8 masters, so a ring of masters cannot hold the thread.
    for (int guard = 0; c && ValidCret(c->m_Master) && SameThreadAs(c->m_Master) && guard < 8; ++guard) c = c->m_Master;
    return c;
  };
  TBaseObject* mine = top(this);
  if (mine && mine->CheckPlayer()) mine->SendAttackEff(1, t->m_sUserID, nPower);
  TBaseObject* theirs = top(t);
  // When both sides lead to the same player, the figure is sent once.
  if (theirs && theirs->CheckPlayer() && theirs != mine) theirs->SendAttackEff(1, t->m_sUserID, nPower);
}

// Reached for flags 6 and 7 alone, after the added effects and buffs have been applied.
void TCustomMon::DoNoDamSkill(TBaseObject* t, const TCustomMonAttack& d) {
  if (d.nFlag == 6)
    CustomMonMagic().MagDZXY(this, t);
  else if (d.nFlag == 7)
    CustomMonMagic().MagQKDNY(this, t);
}

}  // namespace quarn
