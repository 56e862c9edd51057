// The group bonus: the three-job count of members near each other, the
// tier's experience and HP bonus and buff 49.
#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/ConfigStore.h"
#include "foundation/Log.h"
#include "foundation/records/AddAbility.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "player/PlayObject.h"
#include "social/Group.h"
#include "social/SocialCard.h"
#include "social/SocialWorld.h"
#include "world/creature/CreatureWorld.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace {

// The HP range of a group whose members are counted on every map.
constexpr std::int32_t kGroupNoHpRange = 99999999;
// A check keeps the live members of a group up to this size on the stack.
constexpr std::size_t kGroupLiveOnStack = 16;

// A member is read through his social card: another world thread's member
// by the copy his own thread published (its texts are not copied).
TSocialSpot BonusCard(const TPlayObject& p) {
  TSocialSpot c;
  SocialSpotOf(p, c);
  return c;
}

// A live member as one check reads him: his spot read once a pass (the
// checks below compare these copies).
struct TBonusMember {
  TPlayObject* p;
  TSocialSpot spot;
};

// The member's spot when he is a live player (valid, neither dead nor
// gone), else false.
bool BonusLive(TPlayObject* p, TSocialSpot& spot) {
  if (!p || !ValidCret(p)) return false;
  SocialSpotOf(*p, spot);
  return spot.boLive;
}

std::int32_t CellDistance(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  return std::max(std::abs(x1 - x2), std::abs(y1 - y2));
}

void OnMember(TPlayObject* p, void (*fn)(TPlayObject&, std::int32_t, std::int32_t), std::int32_t a,
              std::int32_t b) {
  p->RunOnOwnerThread([fn, a, b](TBaseObject* o) {
    if (auto* pp = dynamic_cast<TPlayObject*>(o)) fn(*pp, a, b);
  });
}

std::int32_t GroupTierOf(const TGameConfig& cfg, std::int32_t count) {
  std::int32_t exp = 0, hp = 0, tier = 0;
  cfg.GetGroup3Job(count, 1, exp, hp, tier);
  return tier;
}

void AddBonusOn(TPlayObject& p, std::int32_t count, std::int32_t /*unused*/) {
  AddGroupMemBuff(p, count, 1, BUFF_GROUPEXP);
}
void DelBonusOn(TPlayObject& p, std::int32_t buff, std::int32_t /*unused*/) { DelGroupMemBuff(p, buff); }

// The bonus of each of one map's live members: the jobs within the kill
// range and within the HP range of him; only a change of his tier goes to
// his thread.
void GroupBonusRange(std::span<const TBonusMember> list, std::int32_t range, std::int32_t hpRange) {
  if (list.size() < 3) {
    for (const TBonusMember& m : list)
      if (m.spot.nGroupTier != 0) OnMember(m.p, &DelBonusOn, BUFF_GROUPEXP, 0);
    return;
  }
  const TGameConfig* cfg = g_DataConfig.Get();
  if (!cfg) return;
  if (hpRange == 0) hpRange = kGroupNoHpRange;
  for (const TBonusMember& m : list) {
    bool first[3] = {false, false, false}, second[3] = {false, false, false};
    std::int32_t count = 0;
    for (const TBonusMember& e : list) {
      const auto job = static_cast<std::uint8_t>(e.spot.nJob);
      if (job > 2) continue;
      const std::int32_t d = CellDistance(e.spot.nX, e.spot.nY, m.spot.nX, m.spot.nY);
      if (range > 0 && d <= range) first[job] = true;
      if (hpRange > 0 && d <= hpRange) {
        second[job] = true;
        ++count;
      }
    }
    const int r = (second[0] && second[1] && second[2] ? 1 : 0) + (first[0] && first[1] && first[2] ? 2 : 0);
    // Only a change of the tier goes to the member's thread.
    if (r == 0) {
      if (m.spot.nGroupTier != 0) OnMember(m.p, &DelBonusOn, BUFF_GROUPEXP, 0);
    } else if (GroupTierOf(*cfg, count) != m.spot.nGroupTier) {
      OnMember(m.p, &AddBonusOn, count, 0);
    }
  }
}

}  // namespace

std::int32_t TGroup::GetRangeMemberWith3Job(const TEnvirnoment* envir, std::int32_t x, std::int32_t y,
                                            std::int32_t range) const {
  std::int32_t count = 0;
  bool jobs[3] = {false, false, false};
  for (TPlayObject* p : OnlineMembers()) {
    if (!p || !ValidCret(p)) continue;
    const TSocialSpot s = BonusCard(*p);
    if (!s.boLive || s.Envir != envir) continue;
    if (CellDistance(s.nX, s.nY, x, y) > range) continue;
    ++count;
    if (s.nJob >= 0 && s.nJob < 3) jobs[s.nJob] = true;
  }
  return jobs[0] && jobs[1] && jobs[2] ? count : 0;
}

std::int32_t TGroup::GetEXPPer(const TEnvirnoment* envir, std::int32_t x, std::int32_t y) const {
  const TGameConfig* cfg = g_DataConfig.Get();
  if (!cfg) return 0;
  const std::int32_t n = GetRangeMemberWith3Job(envir, x, y, cfg->nGroupKillMonDis);
  if (n >= 11) return cfg->nGroupExp11Cnt;
  if (n >= 9) return cfg->nGroupExp9Cnt;
  if (n >= 6) return cfg->nGroupExp6Cnt;
  if (n >= 3) return cfg->nGroupExp3Cnt;
  return 0;
}

void TGroup::CheckGroup3Job(const std::vector<TMemberView>& view) {
  const TGameConfig* cfg = g_DataConfig.Get();
  if (!cfg) return;
  if (view.size() < 3) {
    DelAllGroupMemBuff(BUFF_GROUPEXP);
    return;
  }
  // At most one entry per member (on the stack for a usual group).
  TBonusMember onStack[kGroupLiveOnStack];
  std::vector<TBonusMember> onHeap;
  TBonusMember* live = onStack;
  if (view.size() > kGroupLiveOnStack) {
    onHeap.resize(view.size());
    live = onHeap.data();
  }
  std::size_t n = 0;
  TSocialSpot spot;
  if (cfg->nGroupAddHPDis <= 0) {
    for (const TMemberView& v : view)
      if (BonusLive(v.p, spot)) live[n++] = {v.p, spot};
    GroupBonusRange({live, n}, cfg->nGroupKillMonDis, cfg->nGroupAddHPDis);
    return;
  }
  // Members from the last; one whose entry names another group leaves.
  for (std::size_t i = view.size(); i-- > 0;) {
    TPlayObject* p = view[i].p;
    if (!BonusLive(p, spot)) continue;
    if (!view[i].linked) {
      TGroup* own = GroupOf(*p);
      if (own != this) {
        DelMember(p->m_sUserID);  // the member's user id (OnlineAt checks it)
        OutDebugLog(StrFormat(">>group %s:cur:%s, group1:%s", p->m_sCharName.c_str(),
                              own ? own->GetGroupOwner().c_str() : "", GetGroupOwner().c_str()));
        continue;
      }
    }
    live[n++] = {p, spot};
  }
  // One range check per map, over that map's members in the order above.
  for (std::size_t from = 0; from < n;) {
    const TEnvirnoment* envir = live[from].spot.Envir;
    std::size_t to = from + 1;
    for (std::size_t j = to; j < n; ++j)
      if (live[j].spot.Envir == envir) std::rotate(live + to++, live + j, live + j + 1);
    GroupBonusRange({live + from, to - from}, cfg->nGroupKillMonDis, cfg->nGroupAddHPDis);
    from = to;
  }
}

void TGroup::DelAllGroupMemBuff(std::int32_t nBuffId) {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  for (TPlayObject* p : OnlineMembers())
    if (p && ValidCret(p) && BonusCard(*p).nGroupTier > 0) OnMember(p, &DelBonusOn, nBuffId, 0);
}

void AddGroupMemBuff(TPlayObject& player, std::int32_t count, std::int32_t bonusType, std::int32_t buffId) {
  if (buffId != BUFF_GROUPEXP || player.IsNonePlayObject()) return;
  const TGameConfig* cfg = g_DataConfig.Get();
  if (!cfg) return;
  std::int32_t exp = 0, hp = 0, tier = 0;
  cfg->GetGroup3Job(count, bonusType, exp, hp, tier);
  if (tier == player.m_nGroup3JobCnt) return;
  player.m_nGroup3JobCnt = tier;
  player.m_nGroup3Jobbufftype = bonusType;
  nlohmann::ordered_json j;
  j["exp1"] = cfg->nGroupExp3Cnt;
  j["exp2"] = cfg->nGroupExp6Cnt;
  j["exp3"] = cfg->nGroupExp9Cnt;
  j["exp4"] = cfg->nGroupExp11Cnt;
  j["hp"] = hp;
  player.SendDefMessage(SM_JSONCONF, 0, 0, 0, 0, j.dump());
  if (ICreatureBuff* b = player.Buff()) b->AddBuff(BUFF_GROUPEXP, 0);
  if (hp != 0) {
    player.SysMsgHint(kGroupHintBonus,
                      SocialFill(CreatureWorld().MsgHint(kGroupHintBonus), {std::to_string(exp), std::to_string(hp)}));
    player.RecalcAbilitys(false);
    player.SendAbility(false);
  }
}

void DelGroupMemBuff(TPlayObject& player, std::int32_t buffId) {
  if (!ValidCret(&player) || player.IsNonePlayObject()) return;
  if (buffId != BUFF_GROUPEXP) {
    if (ICreatureBuff* b = player.Buff()) b->DelBuff(buffId);
    return;
  }
  if (player.m_nGroup3JobCnt == 0) return;
  player.m_nGroup3JobCnt = 0;
  player.m_nGroup3Jobbufftype = 0;
  player.SysMsgHint(kGroupHintBonusLost, std::string());
  const std::string text = CreatureWorld().MsgHint(kGroupHintBonusLost);
  if (!text.empty()) player.SysMsg(text, c_Red, t_None);
  player.RecalcAbilitys(false);
  player.SendAbility(false);
  if (ICreatureBuff* b = player.Buff()) b->DelBuff(BUFF_GROUPEXP);
}

std::int32_t GroupHpPer(const TPlayObject& player) {
  if (player.m_nGroup3JobCnt == 0) return 0;
  const TGameConfig* cfg = g_DataConfig.Get();
  if (!cfg) return 0;
  std::int32_t exp = 0, hp = 0, tier = 0;
  cfg->GetGroup3Job(player.m_nGroup3JobCnt, player.m_nGroup3Jobbufftype, exp, hp, tier);
  return hp;
}

void CretDoSumAbility(TPlayObject& player, TAddAbility& sum) {
  if (player.IsNonePlayObject() || !player.CheckPlayer()) return;
  const std::int32_t hp = GroupHpPer(player);
  if (hp > 0) sum.nHPPercentEx += static_cast<std::int64_t>(hp) * 100;
}

}  // namespace quarn
