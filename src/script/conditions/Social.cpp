// Tests beyond the player's own record: group and guild, the castles and
// their siege, the player faced (marriage and master relations), wedding
// and divorce requests, pets, slaves and the hero.
#include <string>

#include "config/ConfigStore.h"
#include "foundation/Clock.h"
#include "foundation/FileUtil.h"
#include "foundation/records/ItemViews.h"
#include "foundation/wire/HUtil32.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "player/use/PlayUseTexts.h"
#include "script/conditions/CondKit.h"
#include "script/conditions/CondReads.h"
#include "script/conditions/Conditions.h"
#include "script/npc/ActionErrors.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptPlayer.h"
#include "script/npc/ScriptVars.h"
#include "world/abil/MyAbil.h"
#include "world/creature/CreatureServices.h"
#include "world/maps/Envir.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/PlayManager.h"
#include "world/thread/WorldPlayer.h"

namespace quarn {

namespace social_tests {

using Info = TQuestConditionInfo;

// ---- groups and guilds ----

bool MapSameGuild(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  TPlayManager* pm = po && po->m_PEnvir ? PlayManageOf(po->m_PEnvir) : nullptr;
  // Only the low byte of the parameter reaches isSameGuild, so 257 arrives there as 1.
  return pm && pm->isSameGuild(static_cast<std::uint8_t>(c.nParam1 & 0xFF));
}

std::int64_t GroupCountOf(TPlayObject& po) {
  ICreatureGroup* g = po.Group();
  return g ? g->GetGroupCount() : 0;
}

bool GroupCount(TNormNpc& npc, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  if (!po) return false;
  std::int64_t n = -1;
  // The number is read before the group is looked at, so an unreadable one is reported even for a
  // player with no group.
  if (!CondNumberOrVar(p, c.sParam2, n)) {
    ScriptConditionError(npc, p, c, "CHECKGROUPCOUNT");
    return false;
  }
  ICreatureGroup* g = po->Group();
  // A group whose owner is empty is treated as no group. Either way the test fails whatever the
  // operator, so a lone player does not satisfy "fewer than n".
  return g && !g->GetGroupOwner().empty() && CmpG(CondOp(c.sParam1), g->GetGroupCount(), n);
}

bool GroupMemberCount(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  ICreatureGroup* g = po ? po->Group() : nullptr;
  if (!g) return false;
  const std::string owner = g->GetGroupOwner();
  if (owner.empty()) return false;
  std::int64_t count = 0;
  // The owner is an account, hence the comparison with m_sUserID and the lookup by account below.
  // When the player is the owner, his own group is already the one to count.
  if (owner == po->m_sUserID) {
    count = g->GetGroupCount();
  } else {
    // The callbacks come as a copy, so they stay usable here if SetCondWorld replaces the stored
    // set meanwhile. An owner who is not found leaves a count of 0, which is still compared,
    // whereas an empty owner fails outright.
    TCondWorld w = CondWorld();
    IWorldPlayer* o = w.PlayerByAccount ? w.PlayerByAccount(owner) : nullptr;
    TPlayObject* op = o ? o->AsPlayObject() : nullptr;
    count = op ? GroupCountOf(*op) : 0;
  }
  return CmpS(CondOp(c.sParam1), count, c.nParam2);
}

bool OfGuild(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  const std::string name = CondTextOrVar(p, c.sParam1);
  return po && po->m_MyGuild && !name.empty() && CondSameNoCase(po->m_MyGuild->GuildName(), name);
}

// "SELF" (any case) the player's guild, else the guild of that name.
ICreatureGuild* SelectGuild(TPlayObject& po, const std::string& name, bool& missing) {
  // SelectGuild returns null for two kinds of reason, and this flag tells them apart: true means
  // the guild lookup is not installed, false that the player has no guild or that the lookup found
  // none.
  missing = false;
  if (UpperAscii(name) == "SELF") return po.m_MyGuild;
  const auto& find = CondReads().FindGuild;
  if (!find) {
    missing = true;
    return nullptr;
  }
  return find(name);
}

// Shared body of the two guild size tests, with max selecting the reader. The parameters are
// guild, operator and number; the number is taken as already parsed, so no variable is looked up
// here.
bool GuildCount(IScriptPlayer* p, const Info& c, bool max) {
  TPlayObject* po = CondPlayer(p);
  if (!po) return false;
  bool missing = false;
  ICreatureGuild* g = SelectGuild(*po, c.sParam1, missing);
  if (missing) return CondReadMissing("the guild manager");
  if (!g) return false;
  const auto& read = max ? CondReads().GuildMemberMax : CondReads().GuildMemberCount;
  if (!read) return CondReadMissing("guild member counts");
  return CmpG(CondOp(c.sParam2), read(*g), c.nParam3);
}

bool GuildMemberCount(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) { return GuildCount(p, c, false); }
bool GuildMemberMax(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) { return GuildCount(p, c, true); }

// ---- castles ----

bool IsCastleMaster(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info&) {
  TPlayObject* po = CondPlayer(p);
  if (!po) return false;
  auto master = PlayUseSocial().IsGuildMaster;
  if (!master) return CondReadMissing("guild masters");
  // This is the one castle that CreatureCastle returns, not the castle tied to the NPC, which the
  // relation tests below use.
  ICreatureCastle* castle = CreatureCastle();
  std::string name;
  return master(*po) && castle && castle->IsMember(po, name);
}

// The NPC's castle; the condition error line when it has none.
bool NpcCastleOf(TNormNpc& npc, IScriptPlayer* p, const Info& c, const char* word, TCondCastle& out) {
  const auto& read = CondReads().NpcCastle;
  if (!read) return CondReadMissing("the castles of NPCs");
  if (read(npc, out)) return true;
  ScriptConditionError(npc, p, c, word);
  return false;
}

bool CastleRelation(TNormNpc& npc, IScriptPlayer* p, const Info& c, TCondCastleRel rel, const char* word) {
  TPlayObject* po = CondPlayer(p);
  if (!po || !po->m_MyGuild) return false;
  TCondCastle castle;
  // The castle data is fetched only to make sure the NPC has one and to report the line if not;
  // the relation reader works from the NPC and the guild.
  if (!NpcCastleOf(npc, p, c, word, castle)) return false;
  const auto& read = CondReads().NpcCastleRelation;
  return read ? read(npc, *po->m_MyGuild, rel) : CondReadMissing("the castles of NPCs");
}

bool IsAttackGuild(TNormNpc& n, IScriptPlayer* p, TBaseObject*, const Info& c) {
  return CastleRelation(n, p, c, TCondCastleRel::Attack, "ISATTACKGUILD");
}
bool IsDefenseGuild(TNormNpc& n, IScriptPlayer* p, TBaseObject*, const Info& c) {
  return CastleRelation(n, p, c, TCondCastleRel::Defense, "ISDEFENSEGUILD; 错误:无科瓦斯行会");
}
bool IsAttackAllyGuild(TNormNpc& n, IScriptPlayer* p, TBaseObject*, const Info& c) {
  return CastleRelation(n, p, c, TCondCastleRel::AttackAlly, "ISATTACKALLYGUILD");
}
bool IsDefenseAllyGuild(TNormNpc& n, IScriptPlayer* p, TBaseObject*, const Info& c) {
  return CastleRelation(n, p, c, TCondCastleRel::DefenseAlly, "ISDEFENSEALLYGUILD");
}

bool CastleDoor(TNormNpc& npc, IScriptPlayer* p, TBaseObject*, const Info& c) {
  std::int64_t v = -1;
  const bool valueOk = CondNumberOrVar(p, c.sParam2, v);
  // Stays -1 for an unknown state word. The complaint waits until the castle is read, so that one
  // check covers the value, the castle, the word and the gate.
  int state = -1;
  if (CondSameNoCase(c.sParam1, "损坏")) state = 0;
  else if (CondSameNoCase(c.sParam1, "开启")) state = 1;
  else if (CondSameNoCase(c.sParam1, "关闭")) state = 2;
  const auto& read = CondReads().NpcCastle;
  if (!read) return CondReadMissing("the castles of NPCs");
  TCondCastle castle;
  const bool hasCastle = read(npc, castle);
  // Gate 1 is the left one and 2 the right; every other number, 0 included, selects the main gate.
  // The reference points into the local castle object.
  const TCondGate& gate = c.nParam3 == 1 ? castle.left : c.nParam3 == 2 ? castle.right : castle.main;
  // A castle without the gate asked for is a bad line too.
  if (!valueOk || !hasCastle || state < 0 || !gate.boExists) {
    ScriptConditionError(npc, p, c, "CHECKCASTLEDOOR");
    return false;
  }
  // Death and opening are separate flags. Asking for closed looks only at boOpened, so a gate with
  // boDeath set and boOpened clear answers true both as broken and as closed.
  switch (state) {
    case 0: return gate.boDeath;
    case 1: return gate.boOpened;
    default: return !gate.boOpened;
  }
}

bool CastleDays(TNormNpc& npc, IScriptPlayer* p, const Info& c, bool war, const char* word) {
  TCondCastle castle;
  const auto& read = CondReads().NpcCastle;
  if (!read) return CondReadMissing("the castles of NPCs");
  std::int64_t days = -1;
  if (!read(npc, castle) || !CondNumberOrVar(p, c.sParam2, days)) {
    ScriptConditionError(npc, p, c, word);
    return false;
  }
  // The stored date and the present both pass through LocalTime, so GetDayCount compares two times
  // on the same clock.
  const std::tm then = LocalTime(war ? castle.nWarDate : castle.nChangeDate);
  const std::int64_t elapsed = GetDayCount(LocalTime(GetUnixTime()), then);
  return CmpG(CondOp(c.sParam1), elapsed, days);
}

bool CastleChangeDay(TNormNpc& n, IScriptPlayer* p, TBaseObject*, const Info& c) {
  return CastleDays(n, p, c, false, "CASTLECHANGEDAY");
}
bool CastleWarDay(TNormNpc& n, IScriptPlayer* p, TBaseObject*, const Info& c) {
  return CastleDays(n, p, c, true, "CASTLEWARAY");
}

bool CastleWarArea(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info&) {
  TPlayObject* po = CondPlayer(p);
  ICreatureCastle* castle = CreatureCastle();
  return po && castle && po->m_PEnvir && castle->InWarArea(po->m_PEnvir, po->m_nCurrX, po->m_nCurrY);
}

// Leaves it to the reader to find out where the player stands, unlike CastleWarArea, which hands
// over the map and the cell itself.
bool CastleWarSecret(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info&) {
  TPlayObject* po = CondPlayer(p);
  if (!po) return false;
  const auto& read = CondReads().InCastleWarSecret;
  return read ? read(*po) : CondReadMissing("the castle's maps");
}

bool CastleWarPalace(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info&) {
  TPlayObject* po = CondPlayer(p);
  if (!po) return false;
  const auto& read = CondReads().InCastleWarPalace;
  return read ? read(*po) : CondReadMissing("the castle's maps");
}

// ---- the player faced; marriage and master ----

// The live player standing in front of the player.
TPlayObject* Faced(TPlayObject& po) {
  TBaseObject* o = po.GetPoseCreate(true);
  // ValidCret is asked before any field of the object is read. Only race 0 passes, and the cast
  // below still gives null for anything that is not a TPlayObject.
  if (!o || !ValidCret(o) || o->m_wRaceServer != 0) return nullptr;
  return dynamic_cast<TPlayObject*>(o);
}

// These four predicates accept null and answer false, so what Self and Pose return can be passed
// in unchecked.
bool Married(const TPlayObject* o) { return o && !o->m_sDearName.empty(); }
// A filled m_sMasterName marks the relation and m_boMaster tells which side of it this player is
// on. With a name and m_boMaster true, IsMaster and HasMaster hold and Apprentice does not; with
// m_boMaster false, Apprentice and HasMaster hold and IsMaster does not.
bool Apprentice(const TPlayObject* o) { return o && !o->m_sMasterName.empty() && !o->m_boMaster; }
bool HasMaster(const TPlayObject* o) { return o && !o->m_sMasterName.empty(); }
bool IsMaster(const TPlayObject* o) { return o && !o->m_sMasterName.empty() && o->m_boMaster; }

TPlayObject* Self(IScriptPlayer* p) { return CondPlayer(p); }
TPlayObject* Pose(IScriptPlayer* p) {
  TPlayObject* po = CondPlayer(p);
  return po ? Faced(*po) : nullptr;
}

bool CheckMarry(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info&) { return Married(Self(p)); }
bool PoseMarry(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info&) { return Married(Pose(p)); }
bool CheckMaster(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info&) { return Apprentice(Self(p)); }
bool HaveMaster(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info&) { return HasMaster(Self(p)); }
bool PoseMaster(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info&) { return Apprentice(Pose(p)); }
bool PoseHaveMaster(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info&) { return HasMaster(Pose(p)); }
bool CheckIsMaster(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info&) { return IsMaster(Self(p)); }
bool PoseIsMaster(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info&) { return IsMaster(Pose(p)); }

bool PoseDir(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info&) {
  TPlayObject* po = CondPlayer(p);
  TPlayObject* other = po ? Faced(*po) : nullptr;
  // Facing has to be mutual: the other must have this player in front of him and look the opposite
  // way, down if the player looks up.
  if (!other || other->GetPoseCreate(true) != po) return false;
  return TBaseObject::GetBackDir(po->m_btDirection) == other->m_btDirection;
}

bool PoseLevel(TNormNpc& npc, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* other = Pose(p);
  if (!other) return false;
  std::int64_t level = -1;
  if (!CondNumberOrVar(p, c.sParam2, level)) {
    ScriptConditionError(npc, p, c, "CHECKPOSELEVEL");
    return false;
  }
  return CmpG(CondOp(c.sParam1), other->Abil().GetLevel(), level);
}

bool PoseGender(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* other = Pose(p);
  if (!other) return false;
  // WOMAN in any case, or the exact Chinese word, asks for gender 1. Everything else asks for 0,
  // so MAN and an empty parameter have the same effect.
  const int want = CondSameNoCase(c.sParam1, "WOMAN") || c.sParam1 == "女" ? 1 : 0;
  return other->m_btGender == want;
}

// The reader is chosen by a pointer to member given as template argument, so the four tests below
// share the checks for a missing player and a missing reader. The what text goes into the report.
template <std::function<bool(TPlayObject&)> TCondReads::*kRead>
bool PlayerRead(TPlayObject* po, const char* what) {
  if (!po) return false;
  const auto& fn = CondReads().*kRead;
  return fn ? fn(*po) : CondReadMissing(what);
}

bool ReqMarray(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info&) {
  return PlayerRead<&TCondReads::ReqMarray>(CondPlayer(p), "weddings");
}
bool ReqDivorce(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info&) {
  return PlayerRead<&TCondReads::ReqDivorce>(CondPlayer(p), "divorces");
}
bool TakeOffRing(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info&) {
  return PlayerRead<&TCondReads::TakeOffRing>(CondPlayer(p), "weddings");
}
bool TakeOnRing(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info&) {
  return PlayerRead<&TCondReads::TakeOnRing>(CondPlayer(p), "weddings");
}

// ---- pets ----

bool PetExist(TNormNpc& npc, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  if (!po) return false;
  if (c.sParam1.empty() || c.nParam1 < 0) {
    ScriptConditionError(npc, p, c, "CHECKPETEXIST");
    return false;
  }
  const auto& count = CondReads().PetCount;
  if (!count) return CondReadMissing("pets");
  // The parameter is an index counted from 0, hence the strict comparison: with 2 pets, 0 and 1
  // hold and 2 does not.
  return count(*po) > c.nParam1;
}

bool PetOnline(TNormNpc& npc, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  if (!po) return false;
  const auto& pet = CondReads().Pet;
  if (!pet) return CondReadMissing("pets");
  const std::int64_t idx = Str_ToInt(CondTextOrVar(p, c.sParam1), -1);
  std::int32_t state = 0, flag = 0;
  // The range is checked before the cast, so a value above INT32_MAX cannot turn into the index of
  // another pet. An index that the reader refuses is reported like text that is no number.
  if (c.sParam1.empty() || idx < 0 || idx > INT32_MAX || !pet(*po, static_cast<std::int32_t>(idx), state, flag)) {
    ScriptConditionError(npc, p, c, "CHECKPETONLINE");
    return false;
  }
  return state == 1;
}

bool PetAttackEff(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  if (!po || !g_DataConfig->boPetsOpen) return false;
  const TCondReads& r = CondReads();
  // All three readers are required at once, even when the index is given as a number and CurPetIdx
  // will not be called.
  if (!r.Pet || !r.CurPetIdx || !r.PetCount) return CondReadMissing("pets");
  if (r.PetCount(*po) < 0) return false;
  // X stands for the current pet. Other text is parsed as a number without a variable lookup, and
  // a bad index gives a plain false, where PetOnline writes an error line.
  const std::int64_t idx = SameTextAscii(c.sParam1, "X") ? r.CurPetIdx(*po) : Str_ToInt(c.sParam1, -1);
  std::int32_t state = 0, flag = 0;
  if (idx < 0 || idx > INT32_MAX || !r.Pet(*po, static_cast<std::int32_t>(idx), state, flag)) return false;
  return flag == c.nParam2;
}

// ---- slaves ----

// Walks the slave list from its last entry, dropping entries that are no
// longer live objects; fn sees each live one.
template <typename Fn>
void PruneSlaves(TPlayObject& po, Fn&& fn) {
  auto& list = po.m_SlaveList;
  // Going backwards keeps the remaining indexes valid, because erasing entry i shifts only entries
  // that were already visited. The index is tested before it is lowered, so entry 0 is still
  // handled.
  for (std::size_t i = list.size(); i-- > 0;) {
    if (!list[i] || !ValidCret(list[i])) {
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    // A true result from fn ends the walk, so dead entries nearer the front then stay in the list.
    if (fn(*list[i])) return;
  }
}

bool SlaveCount(TNormNpc& npc, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  if (!po) return false;
  std::int64_t want = -1;
  if (!CondNumberOrVar(p, c.sParam2, want)) {
    ScriptConditionError(npc, p, c, "CHECKSLAVECOUNT");
    return false;
  }
  const std::string name = CondTextOrVar(p, c.sParam3);
  std::int64_t n = 0;
  if (name.empty()) {
    n = static_cast<std::int64_t>(po->m_SlaveList.size());
  } else {
    PruneSlaves(*po, [&](TBaseObject& s) {
      n += CondSameNoCase(s.m_sCharName, name);
      return false;
    });
  }
  return CmpG(CondOp(c.sParam1), n, want);
}

bool SlaveLevel(TNormNpc& npc, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  if (!po) return false;
  std::int64_t level = -1;
  if (!CondNumberOrVar(p, c.sParam2, level)) {
    ScriptConditionError(npc, p, c, "CHECKSLAVELEVEL");
    return false;
  }
  // Only the last live slave in the list decides. With levels 3 and 7, and the second slave no
  // longer live, 3 is compared. Without a live slave the test fails for any operator.
  for (std::size_t i = po->m_SlaveList.size(); i-- > 0;) {
    TBaseObject* s = po->m_SlaveList[i];
    if (s && ValidCret(s)) return CmpG(CondOp(c.sParam1), s->m_btSlaveExpLevel, level);
  }
  return false;
}

bool SlaveName(TNormNpc& npc, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  if (!po) return false;
  const std::string name = CondTextOrVar(p, c.sParam1);
  if (c.sParam1.empty() || name.empty()) {
    ScriptConditionError(npc, p, c, "CHECKSLAVENAME");
    return false;
  }
  const std::string want = FilterShowName(name);
  bool found = false;
  // The assignment inside the return stores the result and also ends the walk at the first match.
  PruneSlaves(*po, [&](TBaseObject& s) { return found = CondSameNoCase(FilterShowName(s.m_sCharName), want); });
  return found;
}

bool SpriteLevel(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  if (!po) return false;
  // The type looked for when the script gives no name. With a name the type is ignored, and the
  // name must match exactly, case included.
  constexpr int kSpriteType = 88;
  for (TBaseObject* s : po->m_SlaveList) {
    if (!s) continue;
    if (c.sParam1.empty() ? s->m_nType == kSpriteType : s->m_sCharName == c.sParam1) return true;
  }
  return false;
}

bool SlaveInRange(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  if (!po || !po->m_PEnvir) return false;
  for (TBaseObject* s : po->m_SlaveList) {
    if (!s || !ValidCret(s) || s->m_sCharName != c.sParam1 || !s->m_PEnvir) continue;
    if (s->m_PEnvir->sMapName != po->m_PEnvir->sMapName) continue;
    const std::int64_t r = c.nParam2;
    // The first live slave that matches by name and map decides. With a range of 5 and the player
    // at 100,100, a slave at 105,97 is inside and one at 106,100 is outside; a negative range
    // never holds.
    return std::abs(s->m_nCurrX - po->m_nCurrX) <= r && std::abs(s->m_nCurrY - po->m_nCurrY) <= r;
  }
  return false;
}

// ---- the hero ----

bool HeroLuck(TNormNpc& npc, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  if (!po) return false;
  std::int64_t luck = -1;
  std::int32_t v = 0;
  // A variable is tried first and plain text second. Any negative result, be it from a variable, a
  // literal or text that is no number, is a bad line.
  if (ConditionOfGetValValue(p, c.sParam2, v)) luck = v;
  else luck = Str_ToInt(c.sParam2, -1);
  if (luck < 0) {
    ScriptConditionError(npc, p, c, "CHECKHEROLUCK");
    return false;
  }
  const auto& hero = CondReads().Hero;
  if (!hero) return CondReadMissing("heroes");
  std::int32_t heroLuck = 0, relax = 0;
  return hero(*po, heroLuck, relax) && CmpS(CondOp(c.sParam1), heroLuck, luck);
}

bool HeroSta(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  // Requires a live hero object besides a positive answer from the reader; HeroLuck relies on the
  // reader alone.
  if (!po || !po->HeroObject() || !ValidCret(po->HeroObject())) return false;
  const auto& hero = CondReads().Hero;
  if (!hero) return CondReadMissing("heroes");
  std::int32_t luck = 0, relax = 0;
  return hero(*po, luck, relax) && relax == c.nParam1;
}

}  // namespace social_tests

void RegisterSocialConditions() {
  using namespace social_tests;
  // CastleWarArea is listed twice, so codes 27 and 39 give the same answer. All entries share one
  // signature, which is why many tests leave parameters unnamed.
  const std::pair<std::int32_t, TNpcConditionFn> table[] = {
      {22, &MapSameGuild},      {27, &CastleWarArea},     {39, &CastleWarArea},      {42, &IsCastleMaster},
      {80, &IsAttackGuild},     {81, &IsDefenseGuild},    {85, &CastleDoor},         {89, &IsAttackAllyGuild},
      {90, &IsDefenseAllyGuild}, {103, &GroupCount},      {110, &PoseDir},           {111, &PoseLevel},
      {112, &PoseGender},       {114, &CheckMarry},       {115, &PoseMarry},         {117, &CheckMaster},
      {118, &HaveMaster},       {119, &PoseMaster},       {120, &PoseHaveMaster},    {121, &CheckIsMaster},
      {122, &PoseIsMaster},     {125, &SlaveCount},       {131, &SlaveLevel},        {132, &SlaveName},
      {134, &OfGuild},          {155, &CastleChangeDay},  {156, &CastleWarDay},      {177, &SlaveInRange},
      {181, &GroupMemberCount}, {182, &GuildMemberCount}, {194, &GuildMemberMax},    {311, &HeroSta},
      {317, &HeroLuck},         {333, &PetExist},         {334, &PetOnline},         {338, &PetAttackEff},
      {534, &SpriteLevel},      {801, &ReqMarray},        {803, &TakeOffRing},       {805, &TakeOnRing},
      {807, &ReqDivorce},       {979, &CastleWarSecret},  {980, &CastleWarPalace},
  };
  for (const auto& [code, fn] : table) RegisterNpcCondition(code, fn);
}

}  // namespace quarn
