// The base ability recalculation every creature runs, the monster rules
// behind it (combat rates from the monster definition, the growth of a
// summoned slave by its slave level, timed bonuses) and the speech lines of
// monsters.
#include <algorithm>
#include <mutex>
#include <unordered_set>
#include <string>

#include "config/ConfigStore.h"
#include "config/GameConfig.h"
#include "foundation/Log.h"
#include "foundation/TextTemplate.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/records/ItemViews.h"
#include "foundation/records/MonInfo.h"
#include "world/creature/CombatCommon.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"
#include "world/creature/BaseObjectOwned.h"
#include "world/creature/MonsterTables.h"
#include "world/maps/Envir.h"
#include "world/thread/WorldSubsystems.h"

namespace quarn {

namespace {

// Rebuilds a creature's abilities from nothing on each recalculation instead of adjusting the old
// values. RecalcAbilitys resets uAbil and, for monsters, loads the definition's rates, then adds
// slave growth, buffs and status values in that order, because each percentage is taken from what
// the earlier steps left. Current HP and MP are carried across the reset. SweepTempAbils works
// beside this and keeps m_dwRecalTick at the next expiry of a timed bonus. The speech methods
// share only m_SayMsgList: one loads the lines, the other says at most one of them per call.
constexpr std::size_t kFlowerTranJade = 2;      // TEMP_FLOWERTRANJADE
constexpr std::uint64_t kSlaveTableMask = 4;    // abilities came from the slave level table
constexpr std::int32_t kSlaveAttrHitTime = 1000;
constexpr std::int32_t kSlaveAttrWalkTime = 1001;
constexpr std::uint16_t kRaceWhiteSkeleton = 100, kRaceElfMonster = 113, kRaceElfWarrior = 114;
constexpr std::int32_t kSayChannel = 6;

std::int64_t AbilRound(double x) { return RoundHalfEven(x); }
std::int64_t AtLeast0(std::int64_t v) { return v > 0 ? v : 0; }
std::int32_t AtLeast0I32(std::int64_t v) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, INT32_MAX)); }

// Built-in growth of a slave without a slave level row.
void OldCalMonAtt(std::uint16_t race, std::int64_t L, const TAbility& Abil, TAbility& WAbil) {
  // These races grow faster than linearly, because the factor k itself rises with the level. At L
  // = 5, k is 0.8, so DC2 gains 0.8 * 3 * 5 = 12 and a base MaxHP of 1000 becomes 1000 + 800 * 5 =
  // 5000. At level 0 neither value changes from its base.
  if (race == kRaceWhiteSkeleton || race == kRaceElfMonster || race == kRaceElfWarrior) {
    const double k = static_cast<double>(L) * 0.1 + 0.3;
    WAbil.DC2 = AbilRound(k * 3.0 * static_cast<double>(L) + static_cast<double>(WAbil.DC2));
    WAbil.MaxHP = L > 0 ? Abil.MaxHP + AbilRound(k * static_cast<double>(Abil.MaxHP)) * L : Abil.MaxHP;
  } else {
    WAbil.DC2 = WAbil.DC2 + 2 * L;
    // The smaller of 60 HP and 15 percent of the base is gained per level, so the flat amount
    // takes over above a base of 400. With L = 3, a base of 200 gives min(380, 290) = 290, and a
    // base of 1000 gives min(1180, 1450) = 1180.
    WAbil.MaxHP = std::min(Abil.MaxHP + 60 * L, Abil.MaxHP + AbilRound(static_cast<double>(Abil.MaxHP) * 0.15) * L);
  }
}

// A monster without a definition keeps its cleared rates; told once per name.
void LogMissingMonInfo(const std::string& sName) {
  static std::mutex mu;
  static std::unordered_set<std::string> told;
  std::lock_guard<std::mutex> g(mu);
  // The size is tested before the insert, so the set stops growing at 10000 names and later new
  // names are not logged. The lock covers both steps because the set is shared by every caller.
  if (told.size() < 10000 && told.insert(sName).second)
    OutErrorLog("[TBaseObject.MonsterResetAbil] no monster definition: " + sName);
}

}  // namespace

void TBaseObject::RecalcAbilitys(bool /*boFlag*/) {
  m_AddAbil = TAddAbility{};
  m_nHealthRecover = 0;
  m_nSpellRecover = 0;
  // Read before initAbil resets the record and written back after the rebuild, so a recalculation
  // neither heals nor hurts the creature.
  const std::int64_t hp = uAbil->m_WAbil.HP, mp = uAbil->m_WAbil.MP;
  uAbil->initAbil();
  if (m_wRaceServer >= 50 && !CheckPlayMon()) {
    MonsterResetAbil();
    MonsterRecalcAbilitys();
  }
  uAbil->m_WAbil.HP = hp;
  uAbil->m_WAbil.MP = mp;
  // Applied last, so these flat amounts are not scaled by the rates in MonsterRecalcAbilitys.
  // nTime is an end tick: the bonus counts only while it lies ahead of the clock. A negative
  // amount can lower DC1 or DC2 to 0 but no further.
  const TStatusTempInfo& jade = m_wStatusTempTimeArr[kFlowerTranJade];
  if (!CheckPlayer() && jade.nTime > 0 && jade.nTime > static_cast<std::int64_t>(GetTickCount64())) {
    uAbil->m_WAbil.DC1 = AtLeast0(uAbil->m_WAbil.DC1 + jade.nValue);
    uAbil->m_WAbil.DC2 = AtLeast0(uAbil->m_WAbil.DC2 + jade.nParam);
  }
  m_dwRecalTick = 0;
}

// Starts from a far-off tick so that the minimum finds the earliest expiry. With now = 1000 and
// bonuses ending at 900 and 1500, the first is marked with 0 and m_dwRecalTick becomes 1500. With
// nothing left running the tick is 0.
void TBaseObject::SweepTempAbils(Tick now) {
  constexpr Tick kNoBoostDue = 2147483647000ULL;
  m_dwRecalTick = kNoBoostDue;
  if (!m_Owned) {
    m_dwRecalTick = 0;
    return;
  }
  bool running = false;
  for (auto& [id, boost] : m_Owned->m_TempAbils) {
    // A bonus that ends exactly at now still counts as running. An expired one is only zeroed
    // here, since erasing it would disturb the loop; the map is emptied once no bonus runs.
    if (boost.nLast < now) {
      boost.nLast = 0;
    } else {
      running = true;
      m_dwRecalTick = std::min(m_dwRecalTick, boost.nLast);
    }
  }
  if (!running) {
    m_dwRecalTick = 0;
    m_Owned->m_TempAbils.clear();
  }
}

// These are assignments, not additions, so they must come after initAbil and before the slave rows
// and buffs, whose changes to the same fields they would overwrite. Without a definition the
// method returns early, and MonsterRecalcAbilitys still runs after it.
void TBaseObject::MonsterResetAbil() {
  const TMonInfo* mi = CreatureMonInfo(m_sCharName);
  if (!mi) {
    LogMissingMonInfo(m_sCharName);
    return;
  }
  MyAbil& a = *uAbil;
  a.m_nBjPowerRate = mi->wBjPowerRate;
  a.m_nBjPowerPoint = mi->wBjPowerPoint;
  a.m_nIgnoreDefDec = mi->wIgnoreDefDec;
  a.m_nDecHitRate = mi->wDecHitRate;
  a.m_nDecMagRate = mi->wDecMagRate;
  a.m_nIgnoreDef = mi->wIgnoreDef;
  a.m_nReboundHurt = mi->wReboundHurt;
  a.m_SuckHpRate = mi->wSuckHpRate;
  a.m_nGeDangRate = mi->wGeDangRate;
  a.m_nGeDangPower = mi->wGeDangPower;
  a.m_PerSecRecoveryHP = mi->wPerSecRecoveryHP;
  a.m_nMonDamage = mi->wMonDamage;
  a.m_nMonDamagePercent = mi->wMonDamagePercent;
  a.m_nMobSuckHpRate = mi->wMobSuckHpRate;
  a.m_nDecMonDamage = mi->wDecMonDamage;
  a.m_SuckHpDecRate = mi->wSuckHpDecRate;
  a.m_nBjDecRate = mi->wBjDecRate;
  a.m_nBjDecPoint = mi->wBjDecPoint;
  a.m_nAttAddRate = mi->wAttAddRate;
  a.m_nPlayerDmg = mi->wPlayerDmg;
  a.m_nDeathHitPercent = mi->wDeathHitPercent;
  a.m_nDeathHitValue = mi->wDeathHitValue;
  a.m_nDeathHitDecPercent = mi->wDeathHitDecPercent;
  std::copy(std::begin(mi->MacDefAbil), std::end(mi->MacDefAbil), std::begin(a.m_MacDefAbil));
}

void TBaseObject::MonsterRecalcAbilitys() {
  MyAbil& a = *uAbil;
  TAbility& W = a.m_WAbil;
  // Growth is counted from the base DC2, so it cannot pile up from one recalculation to the next.
  W.DC2 = a.m_Abil.DC2;
  const std::string key = m_sCharName + "_" + std::to_string(m_btSlaveExpLevel);
  // rows points into this table, so the shared pointer has to be held until the loop over the rows
  // is done. The key joins name and slave level: "Wolf" at level 3 looks up "Wolf_3".
  std::shared_ptr<const TSlaveUpLvAtts> table = GetSlaveUpLvAtts();
  const std::vector<TAddAbilInfo>* rows = table ? table->Find(key) : nullptr;
  if (rows && !rows->empty()) {
    m_nObjMask |= kSlaveTableMask;
    for (const TAddAbilInfo& e : *rows) {
      // Ids below 1000 are abilities; 1000 and 1001 set the hit and walk times, and higher ids are
      // ignored. A creature with rows gets no built-in growth: OldCalMonAtt runs only when the key
      // has none.
      if (e.btID < kSlaveAttrHitTime) {
        a.AddAbilFromID(e.btID, e.nValue, true, W, false);
      } else if (e.btID == kSlaveAttrHitTime) {
        m_nHitTime = static_cast<std::int32_t>(static_cast<std::uint32_t>(e.nValue));
        SetNextHitTime(m_nHitTime);
      } else if (e.btID == kSlaveAttrWalkTime) {
        m_nMoveTime = m_nWalkSpeed = static_cast<std::int32_t>(static_cast<std::uint32_t>(e.nValue));
        SetNextWalkTime(m_nWalkSpeed);
      }
    }
  } else {
    OldCalMonAtt(m_wRaceServer, m_btSlaveExpLevel, a.m_Abil, W);
  }
  // Buffs come before the status values and rates below, so whatever they change in the record is
  // included in those percentages.
  if (m_Buff) m_Buff->RecalBuffAbil(0);

  const auto& V = m_wStatusArrValue2;
  W.AC1 = AtLeast0(W.AC1 + V[0]);
  W.AC2 = AtLeast0(W.AC2 + V[1]);
  W.MAC1 = AtLeast0(W.MAC1 + V[2]);
  // The rate is in ten-thousandths and works on MAC2 before V[3] is added. MAC2 200, V[3] 10 and a
  // rate of 500 give 200 + 10 + 10 = 220.
  W.MAC2 = AtLeast0(W.MAC2 + V[3] + AbilRound(static_cast<double>(W.MAC2) / 10000.0 * a.m_nMCDefAddRate));
  W.DC1 = AtLeast0(W.DC1 + V[4]);
  W.MC1 = AtLeast0(W.MC1 + V[6]);
  W.SC1 = AtLeast0(W.SC1 + V[8]);
  // The percentage is taken from v alone, not from v plus add: v 400, add 20 and rate 1500 give
  // 400 + 20 + 60 = 480. A negative result becomes 0.
  auto rated = [](std::int64_t v, std::int64_t add, std::int64_t rate) {
    return AtLeast0(v + add + AbilRound(static_cast<double>(v) / 10000.0 * static_cast<double>(rate)));
  };
  if (a.m_nJobAttAddRate > 0) {
    switch (m_btJob) {
      // The two rates are summed before use, so 1000 and 500 add 15 percent once instead of
      // compounding.
      case 0: W.DC2 = rated(W.DC2, V[5], static_cast<std::int64_t>(a.m_nDCAddRate) + a.m_nJobAttAddRate); break;
      case 1: W.MC2 = rated(W.MC2, V[7], a.m_nJobAttAddRate); break;
      case 2: W.SC2 = rated(W.SC2, V[9], a.m_nJobAttAddRate); break;
      default: break;
    }
  } else {
    W.DC2 = rated(W.DC2, V[5], a.m_nDCAddRate);
    W.MC2 = AtLeast0(W.MC2 + V[7]);
    W.SC2 = AtLeast0(W.SC2 + V[9]);
  }
  const std::int64_t hpRate = static_cast<std::int64_t>(a.m_nHPPercent) + a.m_nHPPercentEx;
  // Both the flat and the percentage part start from MaxHP as it stood: 1000 with V[10] 50 and
  // hpRate 2000 gives 1000 + 50 + 200 = 1250. Negative bonuses cannot take it below 10, while
  // MaxMP may fall to 0.
  W.MaxHP = std::max<std::int64_t>(
      10, W.MaxHP + V[10] + AbilRound(static_cast<double>(W.MaxHP * hpRate) / 10000.0));
  W.MaxMP = AtLeast0(W.MaxMP + V[11] + AbilRound(static_cast<double>(W.MaxMP * a.m_nMPPercent) / 10000.0));
  a.m_nHealthRecover = AtLeast0I32(a.m_nHealthRecover + V[12]);
  a.m_nSpellRecover = AtLeast0I32(a.m_nSpellRecover + V[13]);
  a.m_nPoisonRecover = AtLeast0I32(a.m_nPoisonRecover + V[14]);
  a.m_btAntiPoison = AtLeast0I32(a.m_btAntiPoison + V[15]);
  a.m_nAntiMagic = AtLeast0I32(a.m_nAntiMagic + V[16]);
  a.m_btHitPoint = AtLeast0I32(a.m_btHitPoint + V[17]);
  a.m_btSpeedPoint = AtLeast0I32(a.m_btSpeedPoint + V[18]);
  a.m_nLuck = AtLeast0I32(a.m_nLuck + V[19]);
  // Runs last, so it sees the finished values.
  MonsterSlaveSkillBonus();
}

// ---- speech ----------------------------------------------------------------------

void TBaseObject::LoadSayMsg() {
  std::shared_ptr<const TMonSayMsgTable> table = GetMonSayMsgTable();
  if (!table) return;
  // A missing table or an unknown name leaves m_SayMsgList as it was.
  if (auto lines = table->Find(m_sCharName)) m_SayMsgList = std::move(lines);
}

void TBaseObject::MonsterSayMsg(TBaseObject* AttackBaseObject, TMonStatus MonStatus) {
  if (!m_SayMsgList || CheckPlayer()) return;
  const bool otherLive = combat::Live(AttackBaseObject);
  std::string other;
  if (otherLive) {
    // An attacker's master on another world thread is not read.
    TBaseObject* master = HereOrNull(AttackBaseObject->m_Master);
    // A non-player attacker speaks for its master, whose name fills %d; with no master readable
    // here, nothing is said. A null or invalid attacker does not stop the speech, it only leaves
    // that name empty.
    if (!AttackBaseObject->CheckPlayer() && !master) return;
    other = master ? master->m_sCharName : AttackBaseObject->m_sCharName;
  }
  const std::string self = FilterShowName(m_sCharName);
  const std::string x = std::to_string(m_nCurrX), y = std::to_string(m_nCurrY);
  const std::string mapDesc = m_PEnvir ? m_PEnvir->sMapDesc : std::string();
  // One pass, every case form: a name holding a placeholder stays literal.
  std::vector<TNamedValue> names = {{"%s", self}, {"%S", self}, {"%d", other}, {"%D", other},
                                    {"%x", x},    {"%X", x},    {"%y", y},     {"%Y", y}};
  if (m_PEnvir) {
    static const char* const kMapForms[] = {"%map", "%maP", "%mAp", "%mAP", "%Map", "%MaP", "%MAp", "%MAP"};
    for (const char* f : kMapForms) names.push_back({f, mapDesc});
  }
  for (const TMonSayMsg& line : *m_SayMsgList) {
    // Each line has a chance of one in nRate and is tried in list order, so earlier lines are
    // favoured: of two lines with rate 2, the first is said half the time and the second a
    // quarter.
    if (line.State != MonStatus || GameRandom(line.nRate) != 0) continue;
    const std::string text = FillNamed(line.sSayMsg, names.data(), names.size());
    if (MonStatus == s_MonGen)
      WorldSubsystems().SendBroadCastMsgType(text, t_Mon);
    else if (line.Color == c_White)
      SendSayMsg(kSayChannel, text, m_sCharName, m_sUserID);
    else if (otherLive && AttackBaseObject->IsPlayerCharacter())
      AttackBaseObject->PlayerCore()->SysMsg(text, line.Color, t_Mon);
    // The first line to pass its draw ends the call, even when its colour calls for a player
    // attacker and there is none.
    return;
  }
}

}  // namespace quarn
