#pragma once
// The console's live views: the castle management form "城堡管理", the
// online player monitor "在线人物" with its player info form "人物属性",
// the session view "查看全局会话" and the level view "人物等级属性".
// Their handlers run on the main loop and read no world object: what they
// show is copied on the world threads (MonitorWorld.h, CastleView.h), and
// what they write is carried out there.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "admin/form/AdminForm.h"
#include "admin/monitor/MonitorWorld.h"
#include "foundation/Clock.h"
#include "foundation/wire/ObjIdent.h"

namespace quarn {

class TUserCastle;
class TEnvirnoment;
class IWorldThreadView;
struct TSessInfo;
struct TServiceParts;

struct TMonitorSeams {
  TWorldAskSeams world;
  // The user engine's kick of every dummy player (sets their kick flags).
  std::function<void()> kickDummies;
  // A copy of the session list, taken under its lock.
  std::function<std::vector<TSessInfo>()> sessions;
  std::function<TUserCastle*()> castle;
  // The map of the level preview ("0"; nullptr: none).
  std::function<TEnvirnoment*(const std::string&)> findMap;
};

// The object the monitor hands to the player info form.
struct TInfoTarget {
  TObjNodeInfor ident;
  std::string name;
  bool hero = false;
};
void SetInfoTarget(const TInfoTarget& t);
TInfoTarget InfoTarget();

// What a handler answers (503) when the world threads did not answer.
inline constexpr const char* kWorldNoAnswer = "the world threads did not answer within the wait";

// The grid's timeout (ms) and the timers of the two forms.
inline constexpr Tick kOnlineSnapshotLifeMs = 30'000;
inline constexpr int kMonitorTimerMs = 1000;

// The save's limits of the player info form (also the edits' ranges).
inline constexpr std::int64_t kInfoLevelMax = 20000;
inline constexpr std::int64_t kInfoPkMax = 20000;
inline constexpr std::int64_t kInfoBonusMax = 20000000;
inline constexpr std::int64_t kInfoMoneyMax = 2100000000;

std::unique_ptr<IAdminForm> MakeOnlineHumanForm(TMonitorSeams seams);
std::unique_ptr<IAdminForm> MakeHumanInfoForm(TMonitorSeams seams);
std::unique_ptr<IAdminForm> MakeCastleManageForm(TMonitorSeams seams);
std::unique_ptr<IAdminForm> MakeSessionViewForm(TMonitorSeams seams);
std::unique_ptr<IAdminForm> MakeLevelViewForm(TMonitorSeams seams);

// The seams of the running server, from its parts (read when used).
TMonitorSeams MonitorSeamsOf(TServiceParts& parts);
// Registers the five forms ("castle", "players", "playerinfo", "sessions",
// "levels").
void RegisterMonitorForms(std::function<TMonitorSeams()> seams);

}  // namespace quarn
