// Tests on the player's own state: level and experience, points, ability
// ranges, HP and MP, status flags, currencies, skills, titles, words, kills,
// online time, cart and stall, and ores by durability.
#include <cmath>
#include <string>

#include "foundation/Clock.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/records/MagicRecords.h"
#include "foundation/records/MagicRegistry.h"
#include "foundation/words/WordDict.h"
#include "foundation/wire/HUtil32.h"
#include "items/bag/Bagt.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "player/upgpoint/UpgPointMgr.h"
#include "script/conditions/CondKit.h"
#include "script/conditions/CondReads.h"
#include "script/conditions/Conditions.h"
#include "script/npc/ActionErrors.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptPlayer.h"
#include "script/npc/ScriptVars.h"
#include "world/abil/AbilExtra.h"
#include "world/abil/MyAbil.h"

namespace quarn {

// ConditionEqual: '<', '=', '>' on 32-bit values; anything else false.
bool ConditionEqual(char opt, std::int32_t value1, std::int32_t value2) { return CmpS(opt, value1, value2); }

namespace player_tests {

using Info = TQuestConditionInfo;

// The creature a line may test: the monster target ("M.") or the player.
TBaseObject* Subject(IScriptPlayer* p, TBaseObject* m) { return m ? m : CondPlayer(p); }

// A number, or for a player an integer variable when the number is
// negative; false (the report is the caller's) when neither.
bool LevelOperand(IScriptPlayer* p, const std::string& text, std::int64_t& out) {
  return CondNumberOrVar(p, text, out);
}

// A monster's level is compared with a literal number only, and unreadable text becomes -1 without
// a report. For a player the operand may also be a variable, and a failure to resolve it is
// reported.
bool LevelEx(TNormNpc& npc, IScriptPlayer* p, TBaseObject* m, const Info& c) {
  TBaseObject* who = Subject(p, m);
  if (!who) return false;
  std::int64_t level = Str_ToInt(c.sParam2, -1);
  if (!m && !LevelOperand(p, c.sParam2, level)) {
    ScriptConditionError(npc, p, c, "CHECKLEVELEX");
    return false;
  }
  return CmpG(CondOp(c.sParam1), who->Abil().GetLevel(), level);
}

// Takes the player even when the line has a monster target, which is why the creature parameter is
// unnamed.
bool ReNewLevel(TNormNpc& npc, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  if (!po) return false;
  std::int64_t level = -1;
  if (!LevelOperand(p, c.sParam2, level)) {
    ScriptConditionError(npc, p, c, "CHECKRENEWLEVEL");
    return false;
  }
  return CmpG(CondOp(c.sParam1), po->m_btReLevel, level);
}

bool CheckExp(TNormNpc& npc, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  if (!po) return false;
  std::int64_t t = Str_ToInt(c.sParam2, 0);
  // Zero stands for both a written 0 and text that is no number, so both go on to the variable
  // lookup, and a failure there is reported.
  if (t == 0) {
    std::int32_t v = 0;
    if (!ConditionOfGetValValue(p, c.sParam2, v)) {
      ScriptConditionError(npc, p, c, "CHECKEXP");
      return false;
    }
    t = v;
  }
  // Keeps the low 32 bits as an unsigned value, so a negative 32-bit variable reads as a large
  // threshold: -1 becomes 4294967295.
  const auto threshold = static_cast<std::int64_t>(static_cast<std::uint32_t>(t));
  return CmpG(CondOp(c.sParam1), po->Abil().m_WAbil.Exp, threshold);
}

bool BonusPoint(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  if (!po) return false;
  const TNakedAbility& b = po->m_BonusAbil;
  // Adds m_nBonusPoint to the ten m_BonusAbil fields. The first operand is unsigned so that, with
  // fields of up to 32 bits, an overflowing sum wraps instead of being undefined; the cast then
  // makes it signed for the comparison.
  const auto total = static_cast<std::int32_t>(static_cast<std::uint32_t>(po->m_nBonusPoint) + b.DC + b.MC + b.SC +
                                               b.AC + b.MAC + b.HP + b.MP + b.Hit + b.Speed + b.X2);
  return CmpG(CondOp(c.sParam1), total, c.nParam2);
}

// The attribute-point table's rules (made with the managers of the start).
bool UpgPoint(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info&) {
  TPlayObject* po = CondPlayer(p);
  // The manager pointer can be null, in which case the test is false rather than an error;
  // CleanUpgPoint follows the same rule.
  const TUpgPointMgr* m = UpgPointMgr();
  return po && m && m->OnCheckPlayerUseUpgPoint(*po);
}

bool CleanUpgPoint(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info&) {
  TPlayObject* po = CondPlayer(p);
  const TUpgPointMgr* m = UpgPointMgr();
  return po && m && m->OnCheckPlayerCleanUpgPoint(*po);
}

bool LuckPoint(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  return po && CmpG(CondOp(c.sParam1), po->Abil().m_nLuck, c.nParam2);
}

// The value compared is m_btPermission; no mission record is read. An empty operator parameter
// fails at once.
bool Mission(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  return po && !c.sParam1.empty() && CmpG(CondOp(c.sParam1), po->m_btPermission, c.nParam2);
}

// ---- ability pairs ----

using TAbilRead = std::int64_t (*)(TBaseObject& o);

// Two comparisons that must both hold: parameters 1 and 2 for the low value, 3 and 4 for the high
// one. With low 10 and high 25, "> 5" holds but "< 20" does not, so the answer is false.
// Unreadable numbers count as 0.
bool AbilPair(TBaseObject* who, const Info& c, TAbilRead low, TAbilRead high) {
  if (!who) return false;
  if (!CmpG(CondOp(c.sParam1), low(*who), Str_ToInt(c.sParam2, 0))) return false;
  return CmpG(CondOp(c.sParam3), high(*who), Str_ToInt(c.sParam4, 0));
}

bool CheckDC(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  // The lambdas capture nothing, so they convert to the plain TAbilRead pointers. Their deduced
  // return type must be exactly std::int64_t; a getter of another type would need a cast here to
  // compile.
  return AbilPair(CondPlayer(p), c, [](TBaseObject& o) { return o.Abil().GetDc1(); },
                  [](TBaseObject& o) { return o.Abil().GetDc2(); });
}
bool CheckMC(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  return AbilPair(CondPlayer(p), c, [](TBaseObject& o) { return o.Abil().GetMc1(); },
                  [](TBaseObject& o) { return o.Abil().GetMc2(); });
}
bool CheckSC(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  return AbilPair(CondPlayer(p), c, [](TBaseObject& o) { return o.Abil().GetSc1(); },
                  [](TBaseObject& o) { return o.Abil().GetSc2(); });
}
// Here the pair is current and maximum HP instead of a lower and upper range value. Through
// Subject it can also test a monster target, which the DC, MC and SC tests cannot.
bool CheckHP(TNormNpc&, IScriptPlayer* p, TBaseObject* m, const Info& c) {
  return AbilPair(Subject(p, m), c, [](TBaseObject& o) { return o.Abil().GetHP(); },
                  [](TBaseObject& o) { return o.Abil().GetMaxHP(); });
}
bool CheckMP(TNormNpc&, IScriptPlayer* p, TBaseObject* m, const Info& c) {
  return AbilPair(Subject(p, m), c, [](TBaseObject& o) { return o.Abil().GetMP(); },
                  [](TBaseObject& o) { return o.Abil().GetMaxMP(); });
}

// The ceiling of cur / max * 100; 0 for no creature or a maximum of 0.
std::int64_t PercentCeil(TBaseObject* who, bool hp) {
  if (!who || !ValidCret(who)) return 0;
  const std::int64_t max = hp ? who->Abil().GetMaxHP() : who->Abil().GetMaxMP();
  // Guards the division below against a maximum of zero.
  if (max <= 0) return 0;
  const std::int64_t cur = hp ? who->Abil().GetHP() : who->Abil().GetMP();
  // Rounding up keeps a small remainder visible: 1 of 1000 is 0.1 percent and gives 1, while 500
  // of 1000 gives 50.
  return static_cast<std::int64_t>(std::ceil(static_cast<double>(cur) / static_cast<double>(max) * 100.0));
}

// Having no creature fails the test, but one that ValidCret refuses reads as 0 percent and is
// still compared, so "< 10" holds for it.
bool HPPer(TNormNpc&, IScriptPlayer* p, TBaseObject* m, const Info& c) {
  TBaseObject* who = Subject(p, m);
  return who && CmpG(CondOp(c.sParam1), PercentCeil(who, true), Str_ToInt(c.sParam2, 0));
}

bool MPPer(TNormNpc&, IScriptPlayer* p, TBaseObject* m, const Info& c) {
  TBaseObject* who = Subject(p, m);
  return who && CmpG(CondOp(c.sParam1), PercentCeil(who, false), Str_ToInt(c.sParam2, 0));
}

// ---- state and status ----

bool AttackMode(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  return po && po->m_btAttatckMode == c.nParam1;
}

bool IsDeath(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info&) {
  TPlayObject* po = CondPlayer(p);
  return po && po->m_boDeath;
}

bool BindHum(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info&) {
  TPlayObject* po = CondPlayer(p);
  return po && po->m_boBind;
}

bool AutoFightStatus(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info&) {
  TPlayObject* po = CondPlayer(p);
  // Tests a single bit of the slot, so the other bits stored in the same value do not affect the
  // answer.
  return po && GetbitValue(static_cast<std::int32_t>(po->m_SysVal[kSysValAutoFight]), 1);
}

// Maps the script's state numbers to player fields. The numbers do not follow the array order (1
// reads slot 11, 4 reads slot 10), so each case has to be kept as its own pairing.
bool HumanState(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  if (!po) return false;
  // A state is on while its time entry is not zero; an index past the end of the array reads as
  // off.
  auto timeOf = [&](std::size_t i) { return i < po->m_wStatusTimeArr.size() && po->m_wStatusTimeArr[i] != 0; };
  // Only the low byte selects the state, so 257 behaves as 1; a number without a case gives false.
  switch (c.nParam1 & 0xFF) {
    case 1: return timeOf(11);
    case 2: return po->m_CanGodShield;
    // Reads the value array, not the time array as most cases do, so a nonzero amount is what
    // counts.
    case 3: return po->m_wStatusArrValue[2] != 0;
    case 4: return timeOf(10);
    case 5: return timeOf(9);
    case 6: return timeOf(8);
    case 7: return timeOf(6);
    case 8: return timeOf(5);
    case 9: return po->m_boNpcLock;
    case 10: return timeOf(7);
    case 11: return timeOf(12);
    case 12: return timeOf(13);
    case 13: return po->m_wStatusTempTimeArr[5].nTime != 0;
    case 14: return timeOf(14);
    default: return false;
  }
}

bool SuckDamage(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  return po && CmpS(CondOp(c.sParam1), po->m_SuckDamageRec.nCount, c.nParam2);
}

// Only "=" can succeed; every other operator gives false even when the values differ. The race is
// taken from the player's m_btByKillRate, not read from a target object.
bool CurrTargetRace(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  return po && CondOp(c.sParam1) == '=' && po->m_btByKillRate == c.nParam2;
}

bool CheckField(TNormNpc&, IScriptPlayer*, TBaseObject*, const Info&) { return false; }

// ---- currencies ----

template <std::int32_t kId>
bool FixedCurrency(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  // The currency id is a template argument, so each id yields a separate plain function with the
  // handler signature, and the table below can register it without carrying extra data.
  TPlayObject* po = CondPlayer(p);
  return po && CmpUnsigned(CondOp(c.sParam1), po->GetMoneyList(kId), c.nParam2, false);
}

// Turns the currency name into an id, then the amount into a number, and only then reads the
// balance. An unknown name or an unresolvable amount is reported.
bool CheckMoney(TNormNpc& npc, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  if (!po) return false;
  std::int32_t id = -1;
  // Without item tables the loop is skipped and id stays -1, which ends in the same report as an
  // unknown name.
  if (const TItemTables* t = ItemManager() ? ItemManager()->Tables() : nullptr)
    for (const TSysMoney& m : t->SysMoneyList)
      if (m.sName == c.sParam1) {
        id = m.nID;
        // The first entry with the name wins if the list holds duplicates.
        break;
      }
  // The -1 default sends unreadable text to the variable lookup below; a written negative number
  // goes the same way.
  std::int64_t amount = CondInt64(c.sParam3, -1);
  bool ok = id >= 0;
  if (ok && amount < 0) {
    std::uint64_t v = 0;
    ok = ConditionOfGetValValue(p, c.sParam3, v);
    amount = static_cast<std::int64_t>(v);
  }
  if (!ok) {
    ScriptConditionError(npc, p, c, "CHECKMONEY");
    return false;
  }
  const auto& read = CondReads().MoneyCount;
  // The installed reader takes precedence; GetMoneyList is the fallback when none is set.
  const std::int64_t balance = read ? read(*po, id) : static_cast<std::int64_t>(po->GetMoneyList(id));
  const char op = CondOp(c.sParam2);
  // A negative balance counts as less than any amount: only "<" succeeds and the amount is not
  // looked at.
  if (balance < 0) return op == '<';
  return CmpG(op, balance, amount);
}

// The first parameter names an item, whose nonzero Reserved value is the key handed to the reader.
// An unknown item or a Reserved of 0 gives false without a report.
bool BindMoney(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  if (!po || c.sParam2.empty()) return false;
  const TItem* d = ItemManager() ? ItemManager()->GetItem(std::string_view(c.sParam1)) : nullptr;
  if (!d || d->Reserved == 0) return false;
  const auto& read = CondReads().BindMoneyCount;
  if (!read) return CondReadMissing("bound money");
  return CmpG(CondOp(c.sParam2), read(*po, d->Reserved), c.nParam3);
}

// ---- skills, titles and words ----

bool CheckSkill(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  const TMagicRegistry* reg = ProcessMagicRegistry();
  if (!po || !reg) return false;
  for (const TSaveUserMagic& m : po->m_MagicList) {
    const TMagic* def = reg->FindMagic(m.wMagIdx);
    // Entries whose id the registry does not know are passed over, which also protects the name
    // read from a null definition.
    if (!def || !CondSameNoCase(def->sMagicName, c.sParam1)) continue;
    const std::int64_t want = Str_ToInt(c.sParam3, 0);
    // The fourth parameter picks the field: 0, or text that is no number, means btLevel, and 1
    // means btLevelUp. Each branch returns, so the first skill with the name decides.
    switch (Str_ToInt(c.sParam4, 0)) {
      case 0: return CmpG(CondOp(c.sParam2), m.btLevel, want);
      case 1: return CmpG(CondOp(c.sParam2), m.btLevelUp, want);
      default: return false;
    }
  }
  return false;
}

bool MagicName(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  const TMagicRegistry* reg = ProcessMagicRegistry();
  // An empty text is refused because find would locate it at position 0 of any name and the first
  // known skill would match.
  if (!po || !reg || c.sParam1.empty()) return false;
  // Looks for the text anywhere inside the name and respects case, whereas CheckSkill wants the
  // whole name and ignores case.
  for (const TSaveUserMagic& m : po->m_MagicList)
    if (const TMagic* def = reg->FindMagic(m.wMagIdx); def && def->sMagicName.find(c.sParam1) != std::string::npos)
      return true;
  return false;
}

bool CheckTitle(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  if (!po) return false;
  const auto& fn = CondReads().HasTitle;
  // The title lookup is a replaceable function; while it is not set, the result is what
  // CondReadMissing returns.
  return fn ? fn(*po, c.sParam1) : CondReadMissing("titles");
}

bool TitleCount(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  if (!po) return false;
  const auto& fn = CondReads().TitleCount;
  if (!fn) return CondReadMissing("titles");
  // Unreadable text becomes -1, so with ">" a player with no titles still passes, since 0 > -1.
  // ConditionEqual works on 32-bit values.
  return ConditionEqual(CondOp(c.sParam1), fn(*po), Str_ToInt(c.sParam2, -1));
}

bool BadWords(TNormNpc&, IScriptPlayer*, TBaseObject*, const Info& c) {
  // The local shared_ptr keeps this word list alive for the whole search, even if the shared list
  // is replaced meanwhile. No list means no bad word.
  std::shared_ptr<const TWordList> words = GetWordList();
  return words && words->WordExists(c.sParam1);
}

// ---- kills, time and other state ----

bool KillMonName(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  return po && po->m_sKillMonName == c.sParam1;
}

bool KillSlaveName(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  return po && po->m_sKillSlaveName == c.sParam1;
}

bool HitMonName(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  TBaseObject* t = po ? po->Getm_TargetCret() : nullptr;
  // The order matters: the pointer and ValidCret come before any member is read. A monster with a
  // valid master is excluded, so a player's or creature's follower does not count.
  return t && ValidCret(t) && t->CheckMon() && !ValidCret(t->m_Master) && t->m_sCharName == c.sParam1;
}

bool OnlineLongMin(TNormNpc& npc, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  if (!po) return false;
  std::int64_t minutes = -1;
  if (!CondNumberOrVar(p, c.sParam2, minutes)) {
    ScriptConditionError(npc, p, c, "ONLINELONGMIN");
    return false;
  }
  // Milliseconds since logon are cut to whole minutes: 59999 gives 0 and 150000 gives 2.
  const auto online = static_cast<std::int64_t>(TickSince(GetTickCount64(), po->m_dwLogonTick) / 60000);
  return CmpG(CondOp(c.sParam1), online, minutes);
}

bool OffLineCount(TNormNpc&, IScriptPlayer*, TBaseObject*, const Info& c) {
  TCondWorld w = CondWorld();
  // OffLineCount may be unset, and then the test is false. No player is needed, because the count
  // belongs to the world and not to a person.
  return w.OffLineCount && CmpS(CondOp(c.sParam1), w.OffLineCount(), c.nParam2);
}

bool ShopStall(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info&) {
  TPlayObject* po = CondPlayer(p);
  return po && !po->m_StallList.empty();
}

bool EscortName(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  // The cart pointer is checked for null and then for validity before its name is read.
  return po && po->m_ObjCar && ValidCret(po->m_ObjCar) && CondSameNoCase(po->m_ObjCar->m_sCharName, c.sParam1);
}

// Counts the bag items that fit a name and a durability condition, and asks whether there are at
// least as many as the second parameter. The third parameter is the durability operator, not one
// for the count.
bool Mine(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  if (!po) return false;
  const std::int32_t idx = ItemManager() ? ItemManager()->GetStdItemIdx(c.sParam1) : -1;
  // GetItemCountDura takes its operator as one character, so the two-character forms get codes of
  // their own below; by its first character alone "<=" would become "<". An empty operator means
  // the same as ">=".
  char mode = c.sParam3.empty() ? '@' : c.sParam3[0];
  if (c.sParam3 == "<=") mode = '*';
  else if (c.sParam3 == "<>") mode = '!';
  else if (c.sParam3 == ">=") mode = '@';
  // Index 0 and an unknown name are both passed on as -1. With a second parameter of 3, two
  // fitting items fail and three or more pass.
  return po->Bagt().GetItemCountDura(idx <= 0 ? -1 : idx, static_cast<std::int32_t>(c.nParam4), mode) >= c.nParam2;
}

}  // namespace player_tests

void RegisterPlayerStateConditions() {
  using namespace player_tests;
  // Each entry binds a condition code to its handler. MagicName serves both 60 and 213, and the
  // number in FixedCurrency is the currency id, not the code: code 40 tests currency 10.
  const std::pair<std::int32_t, TNpcConditionFn> table[] = {
      {18, &CheckTitle},      {19, &AttackMode},       {25, &HPPer},            {28, &OnlineLongMin},
      {29, &LuckPoint},       {34, &ReNewLevel},       {35, &LevelEx},          {36, &KillMonName},
      {40, &FixedCurrency<10>}, {60, &MagicName},      {107, &CurrTargetRace},  {113, &BonusPoint},
      {128, &CheckMoney},     {133, &FixedCurrency<15>}, {137, &CheckDC},       {138, &CheckMC},
      {139, &CheckSC},        {140, &CheckHP},         {141, &CheckMP},         {143, &CheckExp},
      {172, &MPPer},          {173, &CheckSkill},      {174, &HitMonName},      {176, &FixedCurrency<2>},
      {183, &FixedCurrency<7>}, {184, &FixedCurrency<5>}, {185, &FixedCurrency<9>}, {189, &ShopStall},
      {190, &KillSlaveName},  {199, &EscortName},      {203, &OffLineCount},    {204, &Mine},
      {213, &MagicName},      {218, &SuckDamage},      {297, &BindMoney},       {298, &HumanState},
      {299, &CheckField},     {302, &Mission},         {318, &BindHum},         {330, &BadWords},
      {335, &AutoFightStatus}, {336, &IsDeath},        {373, &TitleCount},      {798, &UpgPoint},
      {800, &CleanUpgPoint},
  };
  for (const auto& [code, fn] : table) RegisterNpcCondition(code, fn);
}

}  // namespace quarn
