#include "social/SocialCard.h"

#include <mutex>
#include <unordered_map>
#include <utility>

#include "engine/directory/UserDetail.h"
#include "foundation/wire/ObjIdent.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"
#include "social/SocialWorld.h"
#include "world/abil/MyAbil.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace {

// One card per user id, with the identity of the player object that
// published it (a player who logs on again is a new object: the old
// object's card never stands for the new one). A card stays until the
// user's next object replaces it: the leaving object's group state is
// read from it until he is gone.
struct TSocialCardSlot {
  TObjNodeInfor ident;
  TSocialCard card;
};

std::mutex g_SocialCardLock;
std::unordered_map<std::string, TSocialCardSlot>& SocialCards() {
  static std::unordered_map<std::string, TSocialCardSlot> cards;
  return cards;
}

bool SocialCardSameIdent(const TObjNodeInfor& a, const TObjNodeInfor& b) {
  return a.IdxInArray == b.IdxInArray && a.Ident == b.Ident && a.ObjAddr == b.ObjAddr;
}

TSocialCard SocialCardOwn(const TPlayObject& p) {
  TSocialCard c;
  c.sName = p.m_sCharName;
  c.nJob = p.m_btJob;
  c.nSex = p.m_btGender;
  c.nLevel = p.uAbil ? p.uAbil->GetLevel() : 0;
  c.Envir = p.m_PEnvir;
  c.sMapDesc = p.m_PEnvir ? p.m_PEnvir->sMapDesc : std::string();
  c.nX = p.m_nCurrX;
  c.nY = p.m_nCurrY;
  c.sGuildName = p.m_sGuildName;
  c.boOfflineGroup = p.FOffline_Group;
  c.boLive = !p.m_boDeath && !p.m_boGhost;
  c.nGroupTier = p.m_nGroup3JobCnt;
  return c;
}

// Not once his run handed him over to another world thread.
void SocialCardRunStep(TPlayObject& p) {
  if (p.IsOnOwnerThread()) PublishSocialCard(p);
}

}  // namespace

void PublishSocialCard(TPlayObject& p) {
  if (p.m_sUserID.empty() || p.IsNonePlayObject()) return;
  TSocialCard c = SocialCardOwn(p);
  const TObjNodeInfor ident = p.MsgIdentity();
  std::lock_guard<std::mutex> g(g_SocialCardLock);
  TSocialCardSlot& slot = SocialCards()[p.m_sUserID];
  if (SocialCardSameIdent(slot.ident, ident) && slot.card == c) return;
  slot.ident = ident;
  slot.card = std::move(c);
}

bool SocialSpotOf(const TPlayObject& p, TSocialSpot& out) {
  if (OnPlayersThread(p)) {
    out.Envir = p.m_PEnvir;
    out.nX = p.m_nCurrX;
    out.nY = p.m_nCurrY;
    out.nJob = p.m_btJob;
    out.boLive = !p.m_boDeath && !p.m_boGhost;
    out.nGroupTier = p.m_nGroup3JobCnt;
    return true;
  }
  const TObjNodeInfor ident = p.MsgIdentity();
  std::lock_guard<std::mutex> g(g_SocialCardLock);
  auto it = SocialCards().find(p.m_sUserID);
  if (it == SocialCards().end() || !SocialCardSameIdent(it->second.ident, ident)) {
    out = TSocialSpot{};
    return false;
  }
  const TSocialCard& c = it->second.card;
  out.Envir = c.Envir;
  out.nX = c.nX;
  out.nY = c.nY;
  out.nJob = c.nJob;
  out.boLive = c.boLive;
  out.nGroupTier = c.nGroupTier;
  return true;
}

bool SocialCardOf(const TPlayObject& p, TSocialCard& out) {
  if (OnPlayersThread(p)) {
    out = SocialCardOwn(p);
    return true;
  }
  const TObjNodeInfor ident = p.MsgIdentity();
  {
    std::lock_guard<std::mutex> g(g_SocialCardLock);
    auto it = SocialCards().find(p.m_sUserID);
    if (it != SocialCards().end() && SocialCardSameIdent(it->second.ident, ident)) {
      out = it->second.card;
      return true;
    }
  }
  out = TSocialCard{};
  const TUserDetail d = GetHumanDetailByID(p.m_sUserID);
  out.sName = d.Userid == p.m_sUserID && !d.RoleName.empty() ? d.RoleName : p.m_sCharName;
  if (d.Userid == p.m_sUserID) {
    out.nJob = d.job;
    out.nSex = d.Sex;
    out.nLevel = d.level;
    out.sGuildName = d.GildName;
  }
  return false;
}

bool SocialOfflineInGroup(const TPlayObject& p) {
  TSocialCard c;
  SocialCardOf(p, c);
  return c.boOfflineGroup;
}

void InstallSocialCardStep() {
  static std::once_flag once;
  std::call_once(once, [] { RegisterPlayStep(TPlayStepKind::Run, "social card", &SocialCardRunStep); });
}

}  // namespace quarn
