// Who is friend and who is foe, who is protected, the colour of a name as a
// viewer sees it, safe zones, and the current target.
#include "world/creature/CreatureRelations.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "config/ConfigStore.h"
#include "config/GameConfig.h"
#include "engine/MsgManage.h"
#include "foundation/PassTick.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"
#include "world/creature/CombatCommon.h"
#include "world/maps/Envir.h"
#include "world/maps/StartPointManage.h"

namespace quarn {

namespace {

// Relations are worked out from the creatures' present fields at each call. Friend picks a rule by
// the asker's race and sends players through the attack-mode table, while IsProperTarget combines
// IsAttackTarget, the player protection of IsProtectTarget and the rules for owned creatures.
// GetCharColor layers guild, castle and state colours. It and GetGuildRelation also write
// m_boGuildWarArea, which GuildFriend reads later, so a colour query can change a friend answer.
// Several tests reach an owner through HereOrNull and treat a null result as no owner.
std::atomic<ICreatureCastle*> g_CreatureCastle{nullptr};
std::atomic<ICreatureCastle*> g_CreatureCastleFallback{nullptr};

constexpr std::int32_t kNearViewRange = 8;      // a monster's view range when unset
constexpr std::int64_t kTargetFocusMs = 30000;  // the run loop drops a target older than this
// Index of the last slave colour slot; levels past it share that slot.
constexpr std::size_t kSlaveColorTop = 14;

const TGameConfig& Cfg() {
  // Built-in defaults stand in until a configuration is loaded, so callers need no null test.
  static const TGameConfig kDefaults{};
  const TGameConfig* c = g_DataConfig.Get();
  return c ? *c : kDefaults;
}

bool Live(const TBaseObject* b) { return b != nullptr && ValidCret(b); }
bool IsMonsterRace(const TBaseObject* b) { return b->m_wRaceServer >= RC_ANIMAL; }
// A creature without an ability block reads as level 0, and as PK level 0 below.
std::int32_t RelLevelOf(const TBaseObject* b) { return b->uAbil ? b->uAbil->GetLevel() : 0; }
std::int32_t PkLevelOf(const TBaseObject* b) { return b->uAbil ? b->uAbil->PKLevel() : 0; }

std::int32_t SlaveColor(const TGameConfig& c, std::uint8_t level, bool top) {
  // top forces slot 14; otherwise the level is the index, clamped so that level 20 also reads slot
  // 14.
  return c.SlaveColor[top ? kSlaveColorTop : std::min<std::size_t>(level, kSlaveColorTop)];
}

// C's guild is S's, or allied while S stands in a guild war area.
bool GuildFriend(TBaseObject* S, TBaseObject* C) {
  if (C == S) return true;
  // Membership is looked up by user id in S's guild. The alliance counts only while S's
  // m_boGuildWarArea is set, a flag left by the last relation or colour query S made.
  if (S->m_MyGuild && S->m_MyGuild->IsMember(C->m_sUserID)) return true;
  return S->m_boGuildWarArea && C->m_MyGuild && S->m_MyGuild && S->m_MyGuild->IsAllyGuild(C->m_MyGuild);
}

// The attack-mode table of the friend tests; proper: IsProperFriend.
bool ModeFriend(TBaseObject* S, TBaseObject* C, bool proper) {
  // S's mode alone decides; C's own mode is not asked. C must be of player race, so owned monsters
  // are judged by passing in their master.
  if (!combat::IsPlayerRace(C)) return false;
  IPlayerCore* sp = S->PlayerCore();
  switch (S->m_btAttatckMode) {
    case HAM_ALL:
    case HAM_SLAUGHTER:
      // The one place where the two friend tests differ: in these modes IsProperFriend accepts
      // every player and IsFriendlyTo none.
      return proper;
    case HAM_PEACE:
      return true;
    case HAM_DEAR:
      return C == S || (sp && sp->GetSpouse() == C);
    case HAM_MASTER:
      if (C == S) return true;
      // A master's list decides, whichever side the master is on. Two apprentices of the same
      // master are not friends by this rule.
      if (S->m_boMaster) return sp && sp->InMasterList(C);
      if (C->m_boMaster) return C->PlayerCore() && C->PlayerCore()->InMasterList(S);
      return false;
    case HAM_GROUP: {
      if (C == S) return true;
      ICreatureGroup* g = sp ? sp->Group() : nullptr;
      return g && g->IsGroupMember(C->m_sUserID);
    }
    case HAM_GUILD:
      return GuildFriend(S, C);
    case HAM_PKATTACK:
      // Players of opposite red state are friends, so two reds, or two players who are not red,
      // are not.
      return C == S || S->IsRed() != C->IsRed();
    case HAM_GUILDEX:
      return GuildFriend(S, C) || !C->IsRed();
    default:  // camp, server and country fights: nobody
      return false;
  }
}

// S is taken as valid and only T is tested for life. A T that is null or gone is nobody's friend.
bool Friend(TBaseObject* S, TBaseObject* T, bool proper) {
  if (!Live(T)) return false;
  const std::uint16_t race = S->m_wRaceServer;
  // These races are friendly to every live creature.
  if (race >= 1 && race <= 49) return true;
  if (race == RC_PLAYOBJECT) {
    if (combat::IsPlayerRace(T)) return ModeFriend(S, T, proper);
    if (IsMonsterRace(T)) {
      // A player's own creature is a friend in every attack mode. Another's is judged as its
      // master would be, and one without a reachable master is no friend.
      if (T->m_Master == S) return true;
      // A master on another world thread is not read.
      TBaseObject* tm = S->HereOrNull(T->m_Master);
      return tm && ModeFriend(S, tm, proper);
    }
    return false;
  }
  if (race == RC_PLAYMONOBJ) return T == S || T->m_Master == S || (Live(S->m_Master) && S->m_Master == T);
  // The remaining races side with monsters that have no live master, so a player's slave is not
  // their friend.
  return IsMonsterRace(T) && !Live(T->m_Master);
}

}  // namespace

// The release store pairs with the acquire load in CreatureCastle, so a thread that sees the
// pointer also sees the object set up before it was installed.
void SetCreatureCastle(ICreatureCastle* castle) { g_CreatureCastle.store(castle, std::memory_order_release); }
void SetCreatureCastleFallback(ICreatureCastle* castle) {
  g_CreatureCastleFallback.store(castle, std::memory_order_release);
}
ICreatureCastle* CreatureCastle() {
  ICreatureCastle* c = g_CreatureCastle.load(std::memory_order_acquire);
  return c ? c : g_CreatureCastleFallback.load(std::memory_order_acquire);
}

bool TBaseObject::IsRed() const { return PkLevelOf(this) >= 2; }

bool TBaseObject::IsFriendlyTo(TBaseObject* target) { return Friend(this, target, false); }
bool TBaseObject::IsProperFriend(TBaseObject* target) { return Friend(this, target, true); }

bool TBaseObject::IsAttackTarget(TBaseObject* target) { return target != nullptr && target != this; }

// Tells whether slaughter rules apply between the two, which lifts the protection in
// IsProtectTarget. B's map must carry boKiller, and either side can bring the rules about.
bool TBaseObject::Iskiller(TBaseObject* B) {
  if (!Live(B) || !B->m_PEnvir || !B->m_PEnvir->Flag.boKiller) return false;
  auto slaughterPK = [](const TBaseObject* p) {
    // On B's side the slaughter mode needs the PK flag as well. On this side the mode alone is
    // enough.
    return combat::IsPlayerRace(p) && p->m_btAttatckMode == HAM_SLAUGHTER && p->m_boPKFlag;
  };
  if (slaughterPK(B)) return true;
  if (TBaseObject* bm = IsMonsterRace(B) ? HereOrNull(B->m_Master) : nullptr; bm && slaughterPK(bm)) return true;
  if (!B->CheckNpc() && m_btAttatckMode == HAM_SLAUGHTER) return true;
  TBaseObject* master = MasterHere();
  return IsMonsterRace(this) && master && master->m_btAttatckMode == HAM_SLAUGHTER;
}

// Answers whether this creature may attack B. Tests that return early outrank the later ones, so
// moving them changes who can be hit.
bool TBaseObject::IsProperTarget(TBaseObject* B) {
  if (!Live(B)) return false;
  bool result = IsAttackTarget(B);
  const TGameConfig& cfg = Cfg();
  if (IsMonsterRace(RoleCret()) && IsMonsterRace(B->RoleCret())) return false;
  if (combat::IsPlayerRace(this) && B->CheckPet() && Live(B->m_Master) && B->m_Master == this && cfg.boPetNoHurtFromMaster)
    return false;
  if (result && combat::IsPlayerRace(this) && combat::IsPlayerRace(B)) result = IsProtectTarget(B);
  // A creature's owners on another world thread are not read.
  if (TBaseObject* bm = combat::IsPlayerRace(this) && !combat::IsPlayerRace(B) ? HereOrNull(B->m_Master) : nullptr) {
    // Goes one owner further up if there is one, so a creature owned by a player's own follower
    // counts as that player's.
    TBaseObject* M = HereOrNull(bm->m_Master) ? bm->m_Master : bm;
    if (M == this) {
      // For one's own creatures, nNoAttactBB set to 1 forbids the attack outright. Otherwise only
      // the two modes that strike everyone allow it.
      if (cfg.nNoAttactBB == 1) return false;
      if (m_btAttatckMode == HAM_ALL || m_btAttatckMode == HAM_SLAUGHTER) return B->IsPickUpMon() ? result : true;
      return false;
    }
    // This comes before the safe zone test, so on such a map slaughter reaches owned creatures
    // inside safe zones too.
    if (B->m_PEnvir && B->m_PEnvir->Flag.boKiller &&
        ((M->m_btAttatckMode == HAM_SLAUGHTER && M->m_boPKFlag) ||
         (!B->CheckNpc() && m_btAttatckMode == HAM_SLAUGHTER)))
      return true;
    if (InSafeZone() || B->InSafeZone()) return false;
  }
  return result;
}

// True means that B may be attacked, false that B is protected. A B that is no longer live counts
// as unprotected.
bool TBaseObject::IsProtectTarget(TBaseObject* B) {
  if (!Live(B)) return true;
  // Has to come first: slaughter overrides safe zones and the level limits alike.
  if (Iskiller(B)) return true;
  const bool result = !(InSafeZone() || B->InSafeZone());
  // In a free PK area the safe zones still count, but the level rules below do not.
  if (B->m_boInFreePKArea) return result;
  const TGameConfig& cfg = Cfg();
  const std::int32_t sl = RelLevelOf(this), bl = RelLevelOf(B);
  // Players on different sides of the limit cannot fight: with a limit of 40, level 50 against 40
  // is refused both ways, while 50 against 41 is allowed. A PK flag or red state on B lifts this.
  if (cfg.boPKLevelProtect && combat::IsPlayerRace(B) && !B->m_boPKFlag && !B->IsRed()) {
    const std::int32_t lim = cfg.nPKProtectLevel;
    if (sl > lim && bl <= lim) return false;
    if (sl <= lim && bl > lim) return false;
  }
  if (combat::IsPlayerRace(this) && combat::IsPlayerRace(B)) {
    const std::int32_t lim = cfg.nRedPKProtectLevel;
    // A red player above the limit and a player at or below it who is not red cannot attack each
    // other, whichever of them starts.
    if (IsRed() && sl > lim && bl <= lim && !B->IsRed()) return false;
    if (!IsRed() && sl <= lim && B->IsRed() && bl > lim) return false;
  }
  return result;
}

std::int32_t TBaseObject::GetGuildRelation(TBaseObject* cert1, TBaseObject* cert2) {
  // The flag belongs to the object the method is called on, not to cert1. It is cleared first, so
  // each early return also leaves it off.
  m_boGuildWarArea = false;
  if (!cert1 || !cert2 || !cert1->m_MyGuild || !cert2->m_MyGuild) return GUILD_REL_NONE;
  if (cert1->InSafeZone() || cert2->InSafeZone()) return GUILD_REL_NONE;
  ICreatureGuild* g1 = cert1->m_MyGuild;
  ICreatureGuild* g2 = cert2->m_MyGuild;
  // Without a war on cert1's side the answer is NONE, even for two members of one guild.
  if (!g1->HasWarGuilds()) return GUILD_REL_NONE;
  m_boGuildWarArea = true;
  std::int32_t r = GUILD_REL_NONE;
  // War and alliance must be listed by both guilds. Later lines overwrite earlier ones, so a
  // mutual alliance wins over war.
  if (g1->IsWarGuild(g2) && g2->IsWarGuild(g1)) r = GUILD_REL_WAR;
  if (g1 == g2) r = GUILD_REL_SAME;
  if (g1->IsAllyGuild(g2) && g2->IsAllyGuild(g1)) r = GUILD_REL_ALLY;
  return r;
}

std::int32_t TBaseObject::GetGuildFocusColor(TBaseObject* cert1, TBaseObject* cert2) {
  if (!cert1 || !cert2 || cert1 == cert2 || !cert1->m_MyGuild || !cert2->m_MyGuild ||
      cert1->m_MyGuild == cert2->m_MyGuild)
    return 255;
  return cert1->m_MyGuild->GetGuildFocusColor(cert2->m_MyGuild->GuildID());
}

std::int32_t TBaseObject::GetNamecolor() {
  if (combat::IsPlayerRace(this)) {
    // PK levels 1 and 2 or more have fixed colours that replace the player's own; below 1 the own
    // colour stays.
    const std::int32_t pk = PkLevelOf(this);
    if (pk == 1) return Cfg().btPKLevel1NameColor;
    if (pk >= 2) return Cfg().btPKLevel2NameColor;
  }
  return m_nNameColor;
}

// Gives the colour in which this creature sees B's name. Later steps overwrite earlier ones except
// where a branch returns at once.
std::int32_t TBaseObject::GetCharColor(TBaseObject* B) {
  if (!Live(B)) return m_nNameColor;
  const TGameConfig& cfg = Cfg();
  // On a map with this bit set all players look alike, so the test comes before PK and guild
  // colours could give one away.
  if (B->CheckPlayer() && B->m_PEnvir && (B->m_PEnvir->Flag.nSecretConfig & 2) != 0) return kSecretNameColor;
  std::int32_t c = B->GetNamecolor();
  if (B->CheckPlayer() || B->CheckHero()) {
    bool focused = false;
    if (!B->IsRed()) {
      // Returns at once, so neither guild nor castle colours cover a PK flag.
      if (B->m_boPKFlag) return cfg.btPKFlagNameColor;
      // A hero's master on another world thread is not read.
      TBaseObject* who = B->CheckPlayer() ? B : HereOrNull(B->m_Master);
      if (who) {
        const std::int32_t rel = GetGuildRelation(this, who);
        if (rel == GUILD_REL_SAME || rel == GUILD_REL_ALLY)
          c = cfg.btAllyAndGuildNameColor;
        else if (rel == GUILD_REL_WAR)
          c = cfg.btWarGuildNameColor;
        // The comparison is by pointer, so two players without a guild also see each other in the
        // ally colour here.
        if (who->m_PEnvir && who->m_PEnvir->Flag.boFight3Zone)
          c = m_MyGuild == who->m_MyGuild ? cfg.btAllyAndGuildNameColor : cfg.btWarGuildNameColor;
        if (B->CheckPlayer() && CheckPlayer()) {
          const std::int32_t f = GetGuildFocusColor(this, B);
          // 255 stands for no focus colour. A real one sets focused, which keeps most of the
          // castle colours below from replacing it.
          if (f != 255 && f > 0) {
            c = f;
            focused = true;
          }
        }
      }
    }
    if (!cfg.boFocusGuildColor && B->InCastleWarArea()) {
      if (!focused) c = cfg.btNormalColor;
      // Set again here because GetGuildRelation may have cleared it; inside the castle war area
      // allied guilds then count as friends.
      m_boGuildWarArea = true;
      TBaseObject* heroMaster = B->CheckHero() ? HereOrNull(B->m_Master) : nullptr;
      ICreatureGuild* G = B->CheckHero() ? (heroMaster ? heroMaster->m_MyGuild : nullptr) : B->m_MyGuild;
      ICreatureGuild* mine = m_MyGuild;
      ICreatureCastle* castle = CreatureCastle();
      if (G && mine && castle) {
        const TGuildWarSide side = castle->WarSide(G);
        // The viewer's own attacking guild and any defending guild are coloured even over a focus
        // colour. The other castle colours give way to it.
        if (side == TGuildWarSide::Attack) {
          if (G == mine)
            c = cfg.btAttactSelfColor;
          else if (!focused)
            c = mine->IsAllyGuild(G) ? cfg.btAttactAllyColor : cfg.btAttactColor;
        } else if (side == TGuildWarSide::Defense) {
          c = cfg.btDefenColor;
        } else if (!focused) {
          if (side == TGuildWarSide::DefenseAlly)
            c = cfg.btDefenAllColor;
          else if (mine->IsAllyGuild(G) && castle->WarSide(mine) != TGuildWarSide::Defense)
            c = cfg.btAttactAllyColor;
        }
      }
    }
    return c;
  }
  if (Live(B->m_Master)) {
    // A positive m_nChangeColorvalue overrides the level colour. Otherwise a level above
    // nBaoBaoMaxLevel takes the top slot.
    c = B->m_nChangeColorvalue > 0
            ? B->m_nChangeColorvalue
            : SlaveColor(cfg, B->m_btSlaveExpLevel, B->m_btSlaveExpLevel > cfg.nBaoBaoMaxLevel);
  } else {
    // With m_nNamelevel 10, a level 40 monster shows its high-level colour to viewers up to level
    // 30.
    if (IsMonsterRace(B) && B->m_nNamelevel > 0 && RelLevelOf(B) - RelLevelOf(this) >= B->m_nNamelevel)
      c = B->m_nNameHighlevelColor;
    // A dead slave without a live master keeps a slave colour, known by the master's name it still
    // carries.
    if (B->m_boDeath && !B->m_sDieMonMasterName.empty())
      c = SlaveColor(cfg, B->m_btSlaveExpLevel, B->m_btSlaveExpLevel >= cfg.nBaoBaoMaxLevel);
  }
  // Applied last so that these states show over any other colour; holy seize wins when both are
  // set.
  if (B->m_boCrazyMode) c = kCrazyNameColor;
  if (B->m_boHolySeize) c = kHolySeizeNameColor;
  return c;
}

void TBaseObject::RefNameColor() {
  // When the cross-server link has taken the change, nothing is sent to the viewers here.
  if (m_Player && m_Player->KuafuRefNameColor()) return;
  if (uMsg) uMsg->SendRefMsg(RM_USERNAME, 0, 0, 0, 0, GetHeadShow());
}

// The map-wide flags are tried first; the cell matters only for the start points. Without a map
// the answer is false.
bool TBaseObject::InSafeZone(TEnvirnoment* envir, std::int32_t nX, std::int32_t nY) {
  if (!envir) return false;
  if (envir->Flag.boSAFE) return true;
  if (Cfg().nKuafuServer == 1 && envir->Flag.boKuafuHD) return true;
  const TStartPointManager* starts = StartPointMgr();
  return starts && starts->InSafeZone(nX, nY, envir->sMapName);
}

bool TBaseObject::InSafeZone() const { return InSafeZone(m_PEnvir, m_nCurrX, m_nCurrY); }

bool TBaseObject::InCastleWarArea() const {
  ICreatureCastle* castle = CreatureCastle();
  return castle && m_PEnvir && castle->InWarArea(m_PEnvir, m_nCurrX, m_nCurrY);
}

void TBaseObject::SetTargetCreat(TBaseObject* target) {
  const TGameConfig& cfg = Cfg();
  TBaseObject* master = MasterHere();
  bool take = true;
  // A slave keeps a target that is neither dead nor a ghost if pets lock targets, or if its master
  // has relax mode 3 and a target of his own.
  if (master && ((master->m_btSlaveRelax == 3 && master->Getm_TargetCret() != nullptr) || cfg.bPetLockTarget)) {
    TBaseObject* cur = Getm_TargetCret();
    take = cur == nullptr || cur->m_boDeath || cur->m_boGhost;
  }
  if (take) setm_TargetCret(target);
  const Tick now = PassNow();
  // The focus time is renewed even when the new target was refused, which keeps the current one
  // from ageing out.
  m_dwTargetFocusTick = static_cast<std::int64_t>(now);
  if (!CheckMon()) return;
  TBaseObject* t = Getm_TargetCret();
  if (!t) return;
  const std::int32_t range = m_nViewRange < 1 ? kNearViewRange : m_nViewRange;
  // Distance is the larger of the two axis offsets. For a target at or beyond view range the focus
  // time is set back: with nMonTraceTime 5 it already looks 25000 ms old, leaving 5 seconds of the
  // 30 before the target is dropped.
  if (std::max(std::abs(t->m_nCurrX - m_nCurrX), std::abs(t->m_nCurrY - m_nCurrY)) >= range)
    m_dwTargetFocusTick = static_cast<std::int64_t>(now) + std::int64_t(cfg.nMonTraceTime) * 1000 - kTargetFocusMs;
}

}  // namespace quarn
