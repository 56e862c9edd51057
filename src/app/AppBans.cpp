// The back office's login and chat bans in the running server: one
// TNewBlackList (g_NewBlackList) for the whole process, made when the
// program wires its parts (before the start's load fills it) and kept to
// the end. The log-on asks it for every character that is no dummy, the
// chat processor for every line, and the game database worker stores its
// changes (AppGameDb.cpp hands the worker to the ban requests).
#include <memory>
#include <mutex>

#include "player/PlayObject.h"
#include "player/PlayOperate.h"
#include "services/bans/NewBlackList.h"
#include "world/creature/BaseObject.h"

namespace quarn {

namespace {

TNewBlackList& AppNewBlackList() {
  static TNewBlackList list;
  return list;
}

bool AppLoginBlackCheck(const TPlayObject& p) {
  if (!ValidCret(&p)) return false;
  return AppNewBlackList().IsLoginBlack(p.Account(), p.UserID(), p.IPaddr());
}

}  // namespace

IChatBanList* WireAppBans() {
  static std::once_flag once;
  std::call_once(once, [] {
    SetBanLists(&AppNewBlackList());
    SetPlayLoginBlackCheck(&AppLoginBlackCheck);
  });
  return &AppNewBlackList();
}

}  // namespace quarn
