// Wires the castle into the script layer: the siege tests of conditions
// (an NPC's castle and the sides of a guild, the palace and secret maps),
// the castle actions (all guilds as attackers, the owner reset) and the
// siege list of the text variables.
#include "foundation/globals/TimeHelpers.h"
#include "monsters/CastleMons.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "script/actions/EnvSocial.h"
#include "script/conditions/CondReads.h"
#include "social/castle/CastleParts.h"
#include "social/castle/UserCastle.h"

namespace quarn {

namespace {

TCondGate AppCastleGate(const TObjUnit& u) {
  TCondGate g;
  auto* door = dynamic_cast<TCastleDoor*>(u.BaseObject);
  if (!door) return g;
  g.boExists = true;
  g.boDeath = door->m_boDeath;
  g.boOpened = door->m_boOpened;
  return g;
}

}  // namespace

void WireAppCastle() {
  EditCondReads([](TCondReads& reads) {
    // An NPC belongs to the castle while it holds one (there is one castle:
    // the held object is never read, a reload may have replaced it).
    reads.NpcCastle = [](TNormNpc& npc, TCondCastle& out) {
      TUserCastle* c = npc.m_Castle ? Castle() : nullptr;
      if (!c) return false;
      out.nChangeDate = c->m_ChangeDate;
      out.nWarDate = c->m_WarDate;
      out.main = AppCastleGate(c->m_MainDoor);
      out.left = AppCastleGate(c->m_LMainDoor);
      out.right = AppCastleGate(c->m_RMainDoor);
      return true;
    };
    reads.NpcCastleRelation = [](TNormNpc& npc, const ICreatureGuild& g, TCondCastleRel rel) {
      TUserCastle* c = npc.m_Castle ? Castle() : nullptr;
      if (!c) return false;
      switch (rel) {
        case TCondCastleRel::Attack: return c->IsAttackGuild(&g);
        case TCondCastleRel::Defense: return c->IsDefenseGuild(&g);
        case TCondCastleRel::AttackAlly: return c->IsAttackAllyGuild(&g);
        case TCondCastleRel::DefenseAlly: return c->IsDefenseAllyGuild(&g);
      }
      return false;
    };
    reads.InCastleWarSecret = [](TPlayObject& p) {
      TUserCastle* c = Castle();
      return c && c->InCastleWarSecret(&p);
    };
    reads.InCastleWarPalace = [](TPlayObject& p) {
      TUserCastle* c = Castle();
      return c && c->InCastleWarPalace(&p);
    };
  });
  EditEnvSocial([](TEnvSocial& env) {
    env.CastleAddAttackerAll = [] {
      if (TUserCastle* c = Castle()) c->NpcAddAttackerAll();
    };
    env.CastleReset = [] {
      if (TUserCastle* c = Castle()) c->NpcReSetCastle();
    };
    env.CastleSiege = [](std::vector<TEnvSiegeEntry>& list, std::int32_t& nFreeFightFlag) {
      TUserCastle* c = Castle();
      if (!c) return false;
      std::lock_guard<std::recursive_mutex> g(c->m_Lock);
      for (const auto& a : c->m_AttackWarList) list.push_back({UnixToLocalDateTime(a->AttackDate), a->sGuildName});
      nFreeFightFlag = c->m_FreeFightFlag;
      return true;
    };
  });
}

}  // namespace quarn
