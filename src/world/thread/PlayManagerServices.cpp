// TPlayManager's map-wide services: range counts, guild checks, the map's
// shout and broadcast, the map mode, the wall-conquest start, the
// server-exit notice, the palace check and the guilds present.
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <string>
#include <vector>

#include "config/ConfigStore.h"
#include "world/thread/PlayManager.h"
#include "world/thread/WorldPlayer.h"
#include "world/thread/WorldSubsystems.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"

namespace quarn {

// Counts under the lock the live players in a square around the point, not a circle: with centre
// 100,100 and nRage 5, a player at 105,95 counts and one at 106,100 does not. An empty map gives
// 0.
std::int32_t TPlayManager::GetMapRageHuman(std::int32_t nRageX, std::int32_t nRageY, std::int32_t nRage,
                                           std::int32_t nFliterType, std::vector<IWorldPlayer*>* List) {
  std::lock_guard<TMyLock> g(m_Lock);
  std::int32_t n = 0;
  for (int i = m_PlayObjectList.Count() - 1; i >= 0; --i) {
    IWorldPlayer* p = m_PlayObjectList.GetV(i);
    if (!CheckValid(p, 584)) continue;
    if (p->Death() || p->Ghost()) continue;
    if (std::abs(p->CurrX() - nRageX) > nRage || std::abs(p->CurrY() - nRageY) > nRage) continue;
    // Type 1 keeps dummies alone and type 2 off-line players alone; with another value neither
    // test applies.
    if (nFliterType == 1 && !p->DummyObject()) continue;
    if (nFliterType == 2 && !p->OffLinePlay()) continue;
    ++n;
    // Matches are appended, so entries the caller already had in List stay. With nullptr the call
    // just counts.
    if (List) List->push_back(p);
  }
  return n;
}

// Compares each valid player's guild name with the first one met and stops at the first
// difference. Dead players and ghosts take part too. A map with no players, or with guildless ones
// and a nonzero btType, gives true.
bool TPlayManager::isSameGuild(std::uint8_t btType) {
  std::lock_guard<TMyLock> g(m_Lock);
  bool have = false;
  std::string name;
  for (int i = m_PlayObjectList.Count() - 1; i >= 0; --i) {
    IWorldPlayer* p = m_PlayObjectList.GetV(i);
    if (!CheckValid(p, 661)) continue;
    if (!p->Guild()) {
      // With btType 0 one guildless player settles the answer; otherwise such players are passed
      // over.
      if (btType == 0) return false;
      continue;
    }
    const std::string gn = p->GuildName();
    // The flag, not an empty name, marks that there is something to compare with.
    if (!have) {
      have = true;
      name = gn;
    } else if (gn != name) {
      return false;
    }
  }
  return true;
}

std::vector<std::string> TPlayManager::MapGuildNames() {
  std::lock_guard<TMyLock> g(m_Lock);
  std::vector<std::string> names;
  for (int i = m_PlayObjectList.Count() - 1; i >= 0; --i) {
    IWorldPlayer* p = m_PlayObjectList.GetV(i);
    if (!ValidPlayer(p) || p->Death() || p->Ghost() || !p->Guild()) continue;
    std::string gn = p->GuildName();
    bool seen = false;
    // If the walk meets "Wolf" and later "WOLF", the result holds just "Wolf".
    for (const std::string& n : names)
      if (SameTextAscii(n, gn)) {
        seen = true;
        break;
      }
    if (!seen) names.push_back(std::move(gn));
  }
  return names;
}

void TPlayManager::CryCry(std::uint16_t /*wIdent*/, std::int32_t /*nX*/, std::int32_t /*nY*/, std::int32_t /*nWide*/,
                          std::uint8_t btFColor, std::uint8_t btBColor, const std::string& sMsg,
                          const std::string& sMt, IWorldPlayer* player) {
  nlohmann::ordered_json j;
  j["Msg"] = sMsg;
  j["FColor"] = btFColor;
  j["BColor"] = btBColor;
  j["ChannelId"] = 2;
  // Without a valid speaker the shout still goes out, but carries no sender fields.
  if (ValidPlayer(player)) {
    j["SendName"] = player->CharName();
    j["SendId"] = player->UserID();
    const std::string prefix = player->VipChatPrefix();
    if (!prefix.empty()) {
      j["viplabel"] = prefix;
      j["vipcolor"] = player->VipChatPrefixColor();
    }
  }
  if (!sMt.empty()) j["mt"] = sMt;
  // The text is built once, before the lock is taken, and shared by all receivers. The replace
  // handler substitutes invalid UTF-8 in a message or name; the default handler would throw.
  const std::string text = j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  std::lock_guard<TMyLock> g(m_Lock);
  for (int i = m_PlayObjectList.Count() - 1; i >= 0; --i) {
    IWorldPlayer* p = m_PlayObjectList.GetV(i);
    if (!CheckValid(p, 769)) continue;
    if (p->Ghost() || !p->ListensToShout()) continue;
    p->SendDefMessage(SM_HEAR, 0, 0, 0, 0, text);
  }
}

void TPlayManager::SendBaroadCast(std::int32_t nIdent, std::int32_t nParam1, std::int32_t nParam2,
                                  std::int32_t nParam3, std::int32_t nParam4, const std::string& sMsg) {
  std::lock_guard<TMyLock> g(m_Lock);
  for (int i = m_PlayObjectList.Count() - 1; i >= 0; --i) {
    IWorldPlayer* p = m_PlayObjectList.GetV(i);
    if (!CheckValid(p, 801)) continue;
    // Players not yet ready to run are left out, as are ghosts and those who filter global
    // messages.
    if (p->Ghost() || !p->m_boReadyRun || p->FilterGlobalMsg()) continue;
    p->SendDefMessage(nIdent, nParam1, nParam2, nParam3, nParam4, sMsg);
  }
}

void TPlayManager::SetMapMode() {
  std::lock_guard<TMyLock> g(m_Lock);
  for (int i = m_PlayObjectList.Count() - 1; i >= 0; --i) {
    IWorldPlayer* p = m_PlayObjectList.GetV(i);
    if (!CheckValid(p, 829)) continue;
    p->SendServerconfig();
  }
}

// Picks a destination for each valid player by its guild's side in the castle war and queues the
// move there.
void TPlayManager::StartWallconquestWar(std::int32_t nX, std::int32_t nY) {
  const TGameConfig* cfg = g_DataConfig.Get();
  IWorldSubsystems& sub = WorldSubsystems();
  std::lock_guard<TMyLock> g(m_Lock);
  for (int i = m_PlayObjectList.Count() - 1; i >= 0; --i) {
    IWorldPlayer* p = m_PlayObjectList.GetV(i);
    if (!CheckValid(p, 858)) continue;
    // The name refresh depends on distance alone; the move below is decided separately, however
    // far away the player stands.
    if (std::abs(p->CurrX() - nX) <= 100 && std::abs(p->CurrY() - nY) <= 100) p->RefShowName();
    // The attackers' point is the default, kept by guildless players and by sides the switch does
    // not name.
    std::string map = cfg->nAttMapName;
    std::int32_t x = cfg->nAttMapX, y = cfg->nAttMapY;
    if (p->Guild()) {
      switch (sub.CastleWarSide(p->Guild())) {
        case TCastleWarSide::Defense:
          // An empty map name makes the check below skip the move, so defenders stay where they
          // are.
          map.clear();
          x = y = 0;
          break;
        case TCastleWarSide::AttackAlly:
          map = cfg->sAttMapGroupName;
          x = cfg->sAttMapGroupX;
          y = cfg->sAttMapGroupY;
          break;
        case TCastleWarSide::DefenseAlly:
          map = cfg->sACGroupMapName;
          x = cfg->nACGroupMapX;
          y = cfg->nACGroupMapY;
          break;
        default:
          break;
      }
    }
    // A destination also needs both coordinates above 0: a configured point of 0,50 moves nobody.
    if (map.empty() || x <= 0 || y <= 0) continue;
    OutDebugLogF(">>9>>%s %s %d %d", p->CharName().c_str(), map.c_str(), x, y);
    p->QueueMsg(RM_CDM_MAPMOVE, 0, x, y, 1000, map, 0);
  }
}

// Sets the flag and copies the list under the lock, then notifies the players after releasing it,
// so SetExitServer does not run with this lock held. The flag is therefore already true while
// players are still being told.
void TPlayManager::CallServerExit() {
  std::vector<IWorldPlayer*> players;
  {
    std::lock_guard<TMyLock> g(m_Lock);
    m_BoCallServerExit = true;
    for (int i = m_PlayObjectList.Count() - 1; i >= 0; --i) players.push_back(m_PlayObjectList.GetV(i));
  }
  // Validity is tested here because the copied pointers are used outside the lock.
  for (IWorldPlayer* p : players)
    if (ValidPlayer(p)) p->SetExitServer(2);
}

// Answers a guild only if all players that count share it. Two living members of one guild plus a
// dead rival give that guild; a living guildless player gives nullptr.
const void* TPlayManager::CanGetCastle() {
  std::lock_guard<TMyLock> g(m_Lock);
  const void* guild = nullptr;
  bool any = false;
  for (int i = m_PlayObjectList.Count() - 1; i >= 0; --i) {
    IWorldPlayer* p = m_PlayObjectList.GetV(i);
    if (!ValidPlayer(p)) {
      // The flag is cleared with the first report, so repeated checks do not fill the log.
      if (m_bOutNotValidLog) {
        m_bOutNotValidLog = false;
        OutErrorLog("[Exception] CanGetCastle Error: Player not valid---------Line 1192");
      }
      continue;
    }
    // The dead, ghosts and players with permission above 5 neither claim the palace nor block a
    // claim.
    if (p->Death() || p->Ghost() || p->Permission() > 5) continue;
    if (!p->Guild()) return nullptr;
    // Guilds are compared by pointer here, not by name.
    if (any && p->Guild() != guild) return nullptr;
    guild = p->Guild();
    any = true;
  }
  return any ? guild : nullptr;
}

}  // namespace quarn
