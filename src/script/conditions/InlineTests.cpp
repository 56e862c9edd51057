// The short tests of the target player the evaluator carries out itself:
// chance and time, player state, items and gold, name lists, guild, group,
// castle, online and cross-server state, and the value comparisons.
#include <charconv>
#include <string>

#include "config/ConfigStore.h"
#include "foundation/Clock.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/files/TextLines.h"
#include "foundation/wire/HUtil32.h"
#include "items/bag/Bagt.h"
#include "items/body/Body.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "magic/buff/Buff.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "world/abil/MyAbil.h"
#include "player/use/PlayUseTexts.h"
#include "script/conditions/CondKit.h"
#include "script/conditions/Conditions.h"
#include "script/npc/NpcCommandParts.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptPlayer.h"
#include "script/npc/ScriptVars.h"
#include "world/creature/CreatureServices.h"
#include "world/creature/CreatureWorld.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace inline_tests {

using Info = TQuestConditionInfo;

// ---- chance and time ----

bool Random(TNormNpc&, IScriptPlayer*, TBaseObject*, const Info& c) {
  // Passes with a chance of one in n: 5 passes when GameRandom(5) draws 0. The unsigned cast turns
  // -1 into 4294967295, which the range check below catches.
  const auto n = static_cast<std::uint32_t>(c.nParam1);
  // 0 and 1 both mean certain, so nothing is drawn and a range of zero never reaches GameRandom.
  if (n <= 1) return true;
  // Above the draw's range (a negative number read unsigned): practically never.
  if (n > static_cast<std::uint32_t>(INT32_MAX)) return GameRandom(INT32_MAX) == 0 && GameRandom(2) == 0;
  return GameRandom(static_cast<std::int32_t>(n)) == 0;
}

bool DayTime(TNormNpc&, IScriptPlayer*, TBaseObject*, const Info& c) {
  // Loaded once, so all four words are judged against the same value even if another thread moves
  // the game time on meanwhile.
  const int t = g_nGameTime.load();
  if (CondSameNoCase(c.sParam1, "DAY")) return t == 1;
  if (CondSameNoCase(c.sParam1, "NIGHT")) return t == 0;
  if (CondSameNoCase(c.sParam1, "SUNRAISE")) return t == 2;
  if (CondSameNoCase(c.sParam1, "SUNSET")) return t == 3;
  // A word that is none of the four passes, so an unknown time of day does not hold the script up.
  return true;
}

bool DayOfWeek(TNormNpc&, IScriptPlayer*, TBaseObject*, const Info& c) {
  // The order must stay that of tm_wday, which counts from Sunday as 0: WED stands at index 3 and
  // is true only while tm_wday is 3.
  static const char* const kDays[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
  const std::tm now = LocalTime(GetUnixTime());
  for (int d = 0; d < 7; ++d)
    if (CondFirstThree(c.sParam1, kDays[d])) return now.tm_wday == d;
  // As in DayTime, a word that names no day passes.
  return true;
}

// A missing "to" (0) after a "from" other than 0 means the same hour or
// minute. The compiled line is shared by every world thread, so the value
// is worked out here rather than written back into the line.
bool InSpan(std::int64_t from, std::int64_t to, int now) {
  // 5 and 0 become 5 to 5, so only hour 5 passes. 0 and 0 stay as they are and match hour or
  // minute 0 alone.
  if (from != 0 && to == 0) to = from;
  // Both ends count, and from must not lie above to: 22 to 2 matches no hour.
  return from <= now && now <= to;
}

bool Hour(TNormNpc&, IScriptPlayer*, TBaseObject*, const Info& c) {
  return InSpan(c.nParam1, c.nParam2, LocalTime(GetUnixTime()).tm_hour);
}

// Looks at the minute within the hour only, so 10 to 20 holds once in each hour. A narrower time
// needs an Hour test beside it.
bool Min(TNormNpc&, IScriptPlayer*, TBaseObject*, const Info& c) {
  return InSpan(c.nParam1, c.nParam2, LocalTime(GetUnixTime()).tm_min);
}

// ---- player state ----

bool Gender(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  if (!po) return false;
  // Whatever is not MAN asks for gender 1, an empty word included, so there is no unknown-word
  // case here.
  return po->m_btGender == (CondSameNoCase(c.sParam1, "MAN") ? 0 : 1);
}

bool CheckJob(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  if (!po) return false;
  if (CondFirstThree(c.sParam1, "Warrior")) return po->m_btJob == 0;
  if (CondFirstThree(c.sParam1, "Wizard")) return po->m_btJob == 1;
  if (CondFirstThree(c.sParam1, "Taoist")) return po->m_btJob == 2;
  // A word that names none of the three jobs passes for each job, but only once there is a player:
  // the null check above still makes the test false.
  return true;
}

bool CheckBBCount(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  // The size is made signed before comparing. Compared as unsigned, a negative nParam1 would turn
  // into a huge number and fail, while here it passes for each player.
  return po && static_cast<std::int64_t>(po->m_SlaveList.size()) >= c.nParam1;
}

bool IsNewHuman(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info&) {
  TPlayObject* po = CondPlayer(p);
  return po && po->m_boNewHuman;
}

bool KillByHum(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info&) {
  TPlayObject* po = CondPlayer(p);
  return po && (po->m_btByKillRate == 0 || po->m_btByKillRate == 2);
}

// The number a parameter names as a 64-bit integer variable, else nParam.
std::int64_t NumberOrVar64(IScriptPlayer* p, const std::string& s, std::int64_t n) {
  std::int64_t v = 0;
  return ConditionOfGetValValue(p, s, v) ? v : n;
}

bool CheckPkPoint(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  return po && po->Abil().PKLevel() >= NumberOrVar64(p, c.sParam1, c.nParam1);
}

// CheckPkPoint asks for at least a given PK level. This one compares the raw points with the
// operator in sParam1, which is why the number or variable moves to the second parameter.
bool CheckPkPointEx(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  return po && CmpG(CondOp(c.sParam1), po->Abil().m_nPkPoint, NumberOrVar64(p, c.sParam2, c.nParam2));
}

bool IsSysop(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info&) {
  TPlayObject* po = CondPlayer(p);
  return po && po->m_btPermission >= 4;
}

// The permissions form a ladder: 6 and above pass here and in IsSysop as well, while 4 and 5 pass
// only IsSysop.
bool IsAdmin(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info&) {
  TPlayObject* po = CondPlayer(p);
  return po && po->m_btPermission >= 6;
}

bool CheckAttackEff(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  return po && po->m_nAttackFlag == c.nParam1;
}

// The buff table, or for the ring and flower states the built-in timers.
bool HasBuff(TNormNpc&, IScriptPlayer* p, TBaseObject* m, const Info& c) {
  // A target object, when there is one, is tested in place of the player. This is the one test of
  // this family that uses that argument.
  TBaseObject* who = m ? m : CondPlayer(p);
  // The cast gives null both for an object without buffs and for a buff object of another type,
  // and either reads as not having the buff.
  const TBuff* b = who ? dynamic_cast<const TBuff*>(who->Buff()) : nullptr;
  return b && b->HasBuff(static_cast<std::int32_t>(c.nParam1));
}

// ---- items and gold ----

bool CheckItem(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  if (!po) return false;
  // The text decides whether a count was written: a line with only the name asks for 1, whereas a
  // written 0 is handed on as 0.
  const std::int64_t count = c.sParam2.empty() ? 1 : c.nParam2;
  return po->Bagt().QuestCheckItem(c.sParam1, count, static_cast<std::uint8_t>(c.nParam3));
}

bool CheckItemW(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  if (!po || !po->Bodyt().CheckBodyItem(c.sParam1)) return false;
  // Zero, one and negative counts all ask for one item. Large ones are capped before narrowing,
  // because a plain cast would turn 4294967297 into 1.
  const std::int32_t n = c.nParam2 > 1 ? static_cast<std::int32_t>(std::min<std::int64_t>(c.nParam2, INT32_MAX)) : 1;
  return po->Bodyt().CheckItemCount(c.sParam1, n);
}

bool CheckGold(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  if (!po) return false;
  const std::int64_t n = NumberOrVar64(p, c.sParam1, c.nParam1);
  // A negative amount passes before the cast is reached. Read as unsigned, -1 would become
  // 18446744073709551615 and practically no balance could meet it.
  return n < 0 || po->GetMoneyList(g_GoldIndex) >= static_cast<std::uint64_t>(n);
}

bool CheckBaggage(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  // The room for one item is needed in both forms of the line. An item name only adds the weight
  // check further down.
  if (!po || !po->IsEnoughBag(1)) return false;
  if (c.sParam1.empty()) return true;
  const std::string name = CondTextOrVar(p, c.sParam1);
  const TItem* def = ItemManager() ? ItemManager()->GetItem(std::string_view(name)) : nullptr;
  // A name without a definition fails, since there is no weight to check, and so does each name
  // while there is no item manager.
  return def && po->IsAddWeightAvailable(def->Weight);
}

bool CheckItemInBag(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  if (!po) return false;
  // Each name in the comma list must be found, so "A,B" fails in a bag without B. Nothing is
  // counted: "A,A" only asks the same question twice. An empty list passes, because the loop never
  // runs.
  std::string rest = c.sParam1, one;
  while (!rest.empty()) {
    rest = GetValidStr3(rest, one, ",");
    if (one.empty()) continue;
    if (!po->Bagt().GetItems(one)) return false;
  }
  return true;
}

// ---- name lists ----

// CheckStringList: a trimmed line equal to the name, case ignored.
bool InStringList(TNormNpc& npc, const std::string& name, const std::string& file) {
  return !file.empty() && CondListHasNoCase(NpcListFileName(npc, file), name);
}

// The gate in front of the list searches. Callers put it before the search with &&, so a file name
// that CondListNameOk refuses ends the test and the list is not looked at.
bool NameListOk(TNormNpc& npc, IScriptPlayer* p, const Info& c, const char* word) {
  return CondListNameOk(npc, p, c, c.sParam1, NpcListFileName(npc, c.sParam1), word);
}

bool CheckNameList(TNormNpc& npc, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  // The order matters: the player check comes first because the last step reads the player's name.
  // The account, address and guild lists follow the same pattern and differ only in the text they
  // look up.
  return po && NameListOk(npc, p, c, "CHECKNAMELIST") && InStringList(npc, po->m_sCharName, c.sParam1);
}

bool CheckAccountList(TNormNpc& npc, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  return po && NameListOk(npc, p, c, "CHECKACCOUNTLIST") && InStringList(npc, po->m_sUserID, c.sParam1);
}

bool CheckIpList(TNormNpc& npc, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  return po && NameListOk(npc, p, c, "CHECKIPLIST") && InStringList(npc, po->m_sIPaddr, c.sParam1);
}

bool CheckGuildList(TNormNpc& npc, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  // A player without a guild fails here, before the file name is judged and before m_MyGuild is
  // used below.
  if (!po || !po->m_MyGuild) return false;
  return NameListOk(npc, p, c, "CHECKGUILDLIST") && InStringList(npc, po->m_MyGuild->GuildName(), c.sParam1);
}

// CheckStringListEx: the key ("name" or "name second") equal to an
// untrimmed line, case ignored.
bool CheckTextList(TNormNpc& npc, IScriptPlayer* p, TBaseObject*, const Info& c) {
  // There is no player check in this test: the key comes from the line or from variables, not from
  // fields of the player.
  if (!NameListOk(npc, p, c, "CHECKTEXTLIST")) return false;
  const std::string a = CondTextOrVar(p, c.sParam2);
  const std::string b = CondTextOrVar(p, c.sParam3);
  // No blank is added for an empty second part: "ring" and "" give "ring", "ring" and "7" give
  // "ring 7". As lines are not trimmed, a blank at the end of a line keeps it from matching.
  const std::string key = b.empty() ? a : a + " " + b;
  // Remains false when no line matches and also when the callback is not run at all.
  bool found = false;
  CondWithList(NpcListFileName(npc, c.sParam1), [&](std::vector<std::string>& lines) {
    for (const std::string& l : lines)
      if (CondSameNoCase(l, key)) {
        // The return below leaves only the callback, so the hit has to be carried out through this
        // captured flag.
        found = true;
        return;
      }
  });
  return found;
}

// The contains lists: mode 0 under "MapQuest_def", any other mode the name
// as given, both under the environment folder.
bool ContainsList(TNormNpc& npc, IScriptPlayer* p, const Info& c, bool lineInText, const char* word) {
  // For the name list.txt, mode 0 reads MapQuest_def\list.txt and mode 1 reads list.txt. Unlike
  // the name lists, the path does not go through NpcListFileName.
  const std::string file = c.nParam3 == 0 ? "MapQuest_def\\" + c.sParam1 : c.sParam1;
  if (!CondListNameOk(npc, p, c, c.sParam1, file, word)) return false;
  const std::string& text = c.sParam2;
  // Refused before the list is opened, so the answer does not hang on how the contains helper
  // treats an empty text.
  if (text.empty()) return false;
  bool found = false;
  CondWithList(file, [&](std::vector<std::string>& lines) {
    for (const std::string& raw : lines) {
      // The trimmed view points into raw, so it must not be kept beyond this turn of the loop.
      const std::string_view l = TrimBlanks(raw);
      // The flag turns the question round. With lineInText, the text "big red sword" is hit by a
      // line "red". Without it, the text "red" is hit by a line "big red sword".
      if (lineInText ? CondContainsNoCase(text, l) : CondContainsNoCase(l, text)) {
        found = true;
        return;
      }
    }
  });
  return found;
}

bool CheckContainsTextList(TNormNpc& npc, IScriptPlayer* p, TBaseObject*, const Info& c) {
  return ContainsList(npc, p, c, false, "CHECKCONTAINSTEXTLIST");
}

bool CheckContainsTextListEx(TNormNpc& npc, IScriptPlayer* p, TBaseObject*, const Info& c) {
  return ContainsList(npc, p, c, true, "CHECKCONTAINSTEXTLISTEX");
}

// ---- guild, group, castle and surroundings ----

bool IsGuildMaster(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info&) {
  TPlayObject* po = CondPlayer(p);
  if (!po) return false;
  // Taken into a local first, so the hook that is checked for being set is the same one that is
  // called below.
  auto fn = PlayUseSocial().IsGuildMaster;
  if (!fn) {
    CondMissing("guild masters (script conditions)");
    return false;
  }
  return fn(*po);
}

bool HaveGuild(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info&) {
  TPlayObject* po = CondPlayer(p);
  return po && po->m_MyGuild;
}

bool IsGroupMaster(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info&) {
  TPlayObject* po = CondPlayer(p);
  ICreatureGroup* g = po ? po->Group() : nullptr;
  if (!g) return false;
  const std::string owner = g->GetGroupOwner();
  // The owner is compared with the player's account, not with the character name. The empty check
  // keeps a group without an owner from matching a player whose account is empty.
  return !owner.empty() && owner == po->m_sUserID;
}

bool IsCastleGuild(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info&) {
  TPlayObject* po = CondPlayer(p);
  ICreatureCastle* castle = CreatureCastle();
  std::string name;
  return po && castle && castle->IsMember(po, name);
}

// Registered under two codes, 26 and 180. It needs no player, and f counts only when TextFacts
// succeeds: a failed read means no war.
bool CastleUnderWar(TNormNpc&, IScriptPlayer*, TBaseObject*, const Info&) {
  ICreatureCastle* castle = CreatureCastle();
  TCastleTextFacts f;
  return castle && castle->TextFacts(f) && f.boUnderWar;
}

bool IsDupMode(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  if (!po || !po->m_PEnvir) return false;
  // At least two objects must be counted on the player's own cell. Only the low byte of nParam1 is
  // handed on, so 257 acts like 1.
  return po->m_PEnvir->GetXYObjCount(po->m_nCurrX, po->m_nCurrY, static_cast<std::uint8_t>(c.nParam1 & 0xFF)) >= 2;
}

bool IsDartCar(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info&) {
  TPlayObject* po = CondPlayer(p);
  return po && ValidCret(po->m_ObjCar);
}

bool IsDarting(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info&) {
  TPlayObject* po = CondPlayer(p);
  // Stricter than IsDartCar: the car must also not be a ghost. ValidCret has to stay in front, as
  // it guards the access to m_ObjCar.
  return po && ValidCret(po->m_ObjCar) && !po->m_ObjCar->m_boGhost;
}

// ---- online state and companions ----

bool CheckOnline(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info&) {
  TPlayObject* po = CondPlayer(p);
  // A player whose login notice is not done yet and who is not in offline mode is neither online
  // here nor offline in CheckOffline.
  return po && po->LoginNoticeDone() && !po->OffLine();
}

bool CheckOffline(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info&) {
  TPlayObject* po = CondPlayer(p);
  return po && po->OffLine();
}

bool IsDummy(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info&) {
  TPlayObject* po = CondPlayer(p);
  return po && po->m_boDummyObject;
}

bool CheckDealing(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info&) {
  TPlayObject* po = CondPlayer(p);
  return po && po->IsDealing();
}

bool CheckHeroOnline(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info&) {
  TPlayObject* po = CondPlayer(p);
  // Needs the hero object itself. CheckHaveHero only asks for a stored hero id, so a hero that is
  // owned but has no object now passes that test and fails this one.
  return po && po->HeroObject() != nullptr;
}

bool CheckHaveHero(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info&) {
  TPlayObject* po = CondPlayer(p);
  return po && !po->m_sHeroUID.empty();
}

// ---- cross server ----

bool CrossServer() { return g_DataConfig->nKuafuServer != 0; }

bool CheckKuafu(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info&) {
  // Comes before the player lookup on purpose of order: on a cross-server process the answer is
  // true even without a player.
  if (CrossServer()) return true;
  TPlayObject* po = CondPlayer(p);
  return po && po->IsKuafu();
}

bool CheckKuafuServer(TNormNpc&, IScriptPlayer*, TBaseObject*, const Info&) { return CrossServer(); }

bool CheckKuafuConnect(TNormNpc&, IScriptPlayer*, TBaseObject*, const Info&) {
  // The connection is looked at only when this process is not a cross server itself.
  return CrossServer() || CreatureWorld().KuafuConnected();
}

// ---- value comparisons ----

bool Equal(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  // Equal texts settle the test at once, and case counts: "ABC" and "abc" differ here. Only then
  // are both sides fetched as numbers through CheckVarNameNo, which has to succeed before l and r
  // are compared.
  if (CondAnyVarText(p, c.sParam1) == CondAnyVarText(p, c.sParam2)) return true;
  std::int64_t l = 0, r = 0;
  return CheckVarNameNo(p, c, l, r) && l == r;
}

bool Large(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  // A text that is no number counts as 0, so "5" against "x" is 5 > 0 and passes. A no here is not
  // final: the numbers from CheckVarNameNo are tried next.
  if (CondInt64(CondAnyVarText(p, c.sParam1), 0) > CondInt64(CondAnyVarText(p, c.sParam2), 0)) return true;
  std::int64_t l = 0, r = 0;
  return CheckVarNameNo(p, c, l, r) && l > r;
}

bool Small(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  const std::string a = CondAnyVarText(p, c.sParam1);
  // A default of 0, as in Large, would make a left side that is no number smaller than 5. This
  // marker tells "no number" apart from a real value instead.
  constexpr std::int64_t kNoNumber = INT64_MIN;
  const std::int64_t av = CondInt64(a, kNoNumber);
  // The text check lets the one real number that equals the marker through. A numeric left side is
  // decided here for good. Only a left side that is no number goes on to CheckVarNameNo.
  if (av != kNoNumber || a == "-9223372036854775808")
    return av < CondInt64(CondAnyVarText(p, c.sParam2), 0);
  std::int64_t l = 0, r = 0;
  return CheckVarNameNo(p, c, l, r) && l < r;
}

}  // namespace inline_tests

void RegisterInlineTestConditions() {
  using namespace inline_tests;
  // Each row ties a condition code to its test, and the rows run in rising order of code. A new
  // test needs a row with a code of its own, and its signature must fit TNpcConditionFn. A
  // function without a row is not registered by this call.
  const std::pair<std::int32_t, TNpcConditionFn> table[] = {
      {2, &Random},          {3, &Gender},           {4, &DayTime},
      {8, &CheckJob},        {9, &CheckBBCount},     {10, &CheckItem},
      {11, &CheckItemW},     {12, &CheckGold},       {15, &Equal},
      {16, &Large},          {17, &Small},           {26, &CastleUnderWar},
      {38, &IsNewHuman},     {41, &IsCastleGuild},   {43, &KillByHum},
      {48, &CheckTextList},  {52, &DayOfWeek},       {53, &Hour},
      {54, &Min},            {55, &CheckPkPoint},    {59, &CheckBaggage},
      {67, &CheckNameList},  {74, &IsGuildMaster},   {84, &HaveGuild},
      {92, &IsSysop},        {93, &IsAdmin},         {108, &CheckAccountList},
      {109, &CheckIpList},   {130, &CheckGuildList}, {164, &IsGroupMaster},
      {165, &CheckContainsTextList}, {166, &CheckOnline}, {167, &IsDupMode},
      {170, &IsDartCar},     {171, &CheckContainsTextListEx}, {180, &CastleUnderWar},
      {192, &CheckOffline},  {196, &IsDarting},      {200, &IsDummy},
      {212, &CheckDealing},  {301, &CheckHeroOnline}, {313, &CheckHaveHero},
      {320, &CheckKuafu},    {321, &CheckKuafuServer}, {323, &CheckKuafuConnect},
      {326, &HasBuff},       {337, &CheckAttackEff}, {377, &CheckPkPointEx},
      {459, &CheckItemInBag},
  };
  for (const auto& [code, fn] : table) RegisterNpcCondition(code, fn);
}

}  // namespace quarn
