/*
 * Settles the master and apprentice relation when a player logs on, turns denied names away, and
 * runs script labels for map events. CheckMaster first applies what happened while the player was
 * away, taken from two name lists, then graduates a ripe apprentice, and last greets the other
 * side if the relation still stands. Each player's fields are changed on his own thread, so work
 * on the other side is handed over with OnPlayerThread and carries copies of the names and ids.
 * One mutex covers every change made here to a name list.
 */
#include "social/master/MasterChecks.h"

#include <algorithm>
#include <mutex>

#include "config/ConfigStore.h"
#include "foundation/files/NameListFile.h"
#include "foundation/files/SideLists.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "items/bag/Bagt.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"
#include "player/items/PlayItemUtil.h"
#include "social/Group.h"
#include "social/SocialWorld.h"
#include "world/abil/MyAbil.h"
#include "world/maps/Envir.h"
#include "world/maps/MapSideTables.h"

namespace quarn {

namespace {

constexpr char kUnMasterLoginMsg[] = "您的一个徒弟已经背判师门了！！！";
constexpr char kUnMasterListLoginMsg[] = "您的师父『%d』已经将您逐出师门了！！！";
constexpr char kYourMasterListUnMasterOKMsg[] = "您的徒弟『%d』圆满出师了";
constexpr char kYouAreUnMasterOKMsg[] = "您已经出师了！！！";
constexpr char kUnMasterOKLoginMsg[] = "您的一个徒弟已经圆满出师了！";
constexpr char kMasterOnlineSelfMsg[] = "您的徒弟当前位于%m(%x:%y)。";
constexpr char kMasterOnlineMasterListMsg[] = "您的师父『%s』在:%m(%x:%y) 上线了！！！。";
constexpr char kMasterNotOnlineMsg[] = "您的徒弟现不在线！！！";
constexpr char kMasterListOnlineSelfMsg[] = "您的师父『%d』当前位于%m(%x:%y)。";
constexpr char kMasterListOnlineMasterMsg[] = "您的徒弟『%s』在:%m(%x:%y)上线了！！！。";
constexpr char kMasterListNotOnlineMsg[] = "您的师父现不在线！！！";
constexpr char kYourCharNameDenyLogon[] = "您当前登录人物已被禁止登录";
constexpr char kMasterCreditReason[] = "出师师傅获得声望";
// The money kind of prestige.
constexpr std::int32_t kPrestigeMoney = 15;
constexpr std::uint8_t kDenyCloseCode = 3;
// The map flag bit that disguises everyone on the map.

std::mutex g_MasterListMu;  // one search-and-change of a name list at a time

void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text, so a replacement that contains the searched text
  // cannot loop for ever.
  for (std::size_t i = s.find(from); i != std::string::npos; i = s.find(from, i + to.size())) s.replace(i, from.size(), to);
}

// A message text with its placeholders filled.
std::string MasterText(const char* fmt, const std::string& d, const std::string& self, const TPlayObject* at) {
  std::string s = fmt;
  ReplaceAll(s, "%d", d);
  ReplaceAll(s, "%s", self);
  // Without a player to locate, %m, %x and %y stay in the text as they are; pass nullptr only for
  // texts without them. With one, this must run on that player's thread, since his map and
  // position are read.
  if (at) {
    ReplaceAll(s, "%m", at->m_PEnvir ? at->m_PEnvir->sMapDesc : std::string());
    ReplaceAll(s, "%x", std::to_string(at->m_nCurrX));
    ReplaceAll(s, "%y", std::to_string(at->m_nCurrY));
  }
  return s;
}

bool EqualNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The cast matters: names can hold bytes above 127, and tolower is undefined for a
           // negative char. The comparison goes byte by byte.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Removes one entry of the name (the last) and saves; true when found.
// Notes a graduation for a master who is not here to hear it.
void UnMasterNoted(TNameListFile* unMaster, const std::string& sName, const std::string& sMasterName) {
  if (!unMaster) return;
  std::lock_guard<std::mutex> g(g_MasterListMu);
  if (!unMaster->Contains(sName)) {
    unMaster->Add(sMasterName, 1);
    unMaster->Save();
  }
}

// Uses up one note of a name that may be listed several times. Three marked entries, for instance,
// are deleted together and two are added back with mark 1, so the next log-on finds the next one.
// Entries with mark 0 do not count, and a null list counts as not found.
bool TakeOneName(TNameListFile* list, const std::string& name) {
  if (!list) return false;
  // Held from the count to the save, so two threads cannot both use up the same entry.
  std::lock_guard<std::mutex> g(g_MasterListMu);
  const auto entries = list->Entries();
  int n = 0;
  for (const auto& [e, mark] : entries) n += EqualNoCase(e, name) && mark != 0;
  if (n == 0) return false;
  list->Delete(name);
  for (int i = 1; i < n; ++i) list->Add(name, 1);
  list->Save();
  return true;
}

// Gives nullptr for an empty name, before the lookup hook is set, and for a player who is invalid
// or already a ghost. Callers treat all of these as offline.
TPlayObject* MasterOnline(const std::string& name) {
  if (name.empty() || !SocialWorld().PlayerByName) return nullptr;
  TPlayObject* o = SocialWorld().PlayerByName(name);
  return o && ValidCret(o) && !o->MsgIsGhost() ? o : nullptr;
}

// The master's reward for one graduate. It changes the master's money and bonus points, so it
// belongs on his thread; without a loaded config nothing is paid.
void PayMaster(TPlayObject& master) {
  const TGameConfig* cfg = g_DataConfig.Get();
  if (!cfg) return;
  if (cfg->nMasterOKCreditPoint > 0)
    master.ChangeMoney(kPrestigeMoney, '+', static_cast<std::uint64_t>(cfg->nMasterOKCreditPoint), 0,
                       kMasterCreditReason, true);
  master.m_nBonusPoint += cfg->nMasterOKBonusPoint;
  // Queued after the points are added, so that the handler finds the new total.
  master.QueueMsg(RM_ADJUST_BONUS, 0, 0, 0, 0, {}, 0);
}

void AddApprentice(TPlayObject& master, const std::string& sApprenticeID) {
  auto& l = master.m_MasterList;
  // The list holds user ids without duplicates, so repeated greetings do not lengthen it.
  if (std::find(l.begin(), l.end(), sApprenticeID) == l.end()) l.push_back(sApprenticeID);
}

// The graduate's master's side, on the master's thread.
void MasterGraduation(TPlayObject& master, const TObjNodeInfor& graduate, const std::string& sName,
                      const std::string& sUserID, const std::string& sMasterName, TNameListFile* unMaster) {
  // A dead master is handled like an absent one: the graduation goes to UnMasterNoted, and his
  // name, list and reward are left alone. The graduate is told on his own thread in either case.
  if (master.m_boDeath) {
    UnMasterNoted(unMaster, sName, sMasterName);
    OnPlayerThread(graduate, [](TPlayObject& g) { g.SysMsg(kYouAreUnMasterOKMsg, c_Red, t_Hint); });
    return;
  }
  master.SysMsg(MasterText(kYourMasterListUnMasterOKMsg, sName, master.m_sCharName, nullptr), c_Red, t_Hint);
  OnPlayerThread(graduate, [](TPlayObject& g) { g.SysMsg(kYouAreUnMasterOKMsg, c_Red, t_Hint); });
  // The master carries the name of one apprentice only. It is cleared just when that one
  // graduates; another apprentice's name stays.
  if (master.m_sMasterName == sName) {
    master.m_sMasterName.clear();
    master.RefShowName();
  }
  std::erase(master.m_MasterList, sUserID);
  PayMaster(master);
}

void StepCheckDenyLogon(TPlayObject& p) { CheckDenyLogon(p); }
void StepCheckMaster(TPlayObject& p) { CheckMaster(p); }
void HookMapEvent(TPlayObject& p, std::int32_t nKind) { CheckMapEvent(p, nKind); }

}  // namespace

void CheckMaster(TPlayObject& p) {
  TSideLists* lists = ServiceSideLists();
  // Without the service's lists both pointers are null; the steps that need a list then find
  // nothing and the others still run.
  CheckMaster(p, lists ? &lists->UnForceMasterList() : nullptr, lists ? &lists->UnMasterList() : nullptr);
}

// The order counts, because each step reads m_sMasterName as the steps before it left it. A
// relation dissolved in step 1 can neither graduate in step 2 nor be greeted at the end. The
// relation ends by clearing that name.
void CheckMaster(TPlayObject& p, TNameListFile* unForce, TNameListFile* unMaster) {
  const TGameConfig* cfg = g_DataConfig.Get();
  // 1. Dissolved by force while offline.
  if (TakeOneName(unForce, p.m_sCharName)) {
    p.SysMsg(MasterText(p.m_boMaster ? kUnMasterLoginMsg : kUnMasterListLoginMsg, p.m_sMasterName, p.m_sMasterName,
                        nullptr),
             c_Red, t_Hint);
    p.m_sMasterName.clear();
    p.RefShowName();
  }
  // 2. The apprentice graduates; the master's side on the master's thread.
  if (!p.m_sMasterName.empty() && !p.m_boMaster && cfg && p.Abil().GetLevel() >= cfg->nMasterOKLevel) {
    if (TPlayObject* master = MasterOnline(p.m_sMasterName)) {
      // Names and ids are captured by value because m_sMasterName is cleared below, perhaps before
      // the master's thread runs this. The list is captured as a bare pointer and must outlive the
      // queued call.
      OnPlayerThread(*master, [me = p.MsgIdentity(), name = p.m_sCharName, id = p.m_sUserID,
                               masterName = p.m_sMasterName, unMaster](TPlayObject& m) {
        MasterGraduation(m, me, name, id, masterName, unMaster);
      });
    } else {
      UnMasterNoted(unMaster, p.m_sCharName, p.m_sMasterName);
      p.SysMsg(kYouAreUnMasterOKMsg, c_Red, t_Hint);
    }
    p.m_sMasterName.clear();
    p.RefShowName();
  }
  // 3. An apprentice graduated while this master was offline.
  if (TakeOneName(unMaster, p.m_sCharName) && p.m_boMaster) {
    p.SysMsg(kUnMasterOKLoginMsg, c_Red, t_Hint);
    p.m_sMasterName.clear();
    p.RefShowName();
    PayMaster(p);
  }
  // No relation, or one that ended in the steps above: there is nobody to greet.
  if (p.m_sMasterName.empty()) return;
  TPlayObject* other = MasterOnline(p.m_sMasterName);
  // The greetings: the other's place is read, and his fields changed, on
  // his thread; the text for this player comes back here.
  if (!other) {
    p.SysMsg(p.m_boMaster ? kMasterNotOnlineMsg : kMasterListNotOnlineMsg, c_Red, t_Hint);
    return;
  }
  p.m_MasterHuman = other->m_sUserID;
  if (p.m_boMaster) AddApprentice(p, other->m_sUserID);
  const bool master = p.m_boMaster;
  // Built here and not in the lambda, because it reads this player's map and position.
  const std::string toOther =
      MasterText(master ? kMasterOnlineMasterListMsg : kMasterListOnlineMasterMsg, p.m_sMasterName, p.m_sCharName, &p);
  OnPlayerThread(*other, [me = p.MsgIdentity(), id = p.m_sUserID, name = p.m_sCharName,
                          masterName = p.m_sMasterName, master, toOther](TPlayObject& o) {
    const std::string toMe = MasterText(master ? kMasterOnlineSelfMsg : kMasterListOnlineSelfMsg, masterName, name, &o);
    // Second hop: the text with the other's place was made on his thread and is now shown on this
    // player's own. The identity is passed instead of a reference, as this player may have left by
    // then.
    OnPlayerThread(me, [toMe](TPlayObject& self) { self.SysMsg(toMe, c_Blue, t_Hint); });
    if (master) {
      o.m_MasterHuman = id;  // 4. a master's greeting
    } else {
      // The apprentice's link is set only if this master's own record names him; a master with
      // several apprentices holds one name, yet each of them enters his list below.
      if (o.m_sMasterName == name) o.m_MasterHuman = id;  // 5. an apprentice's greeting
      AddApprentice(o, id);
    }
    o.SysMsg(toOther, c_Blue, t_Hint);
  });
}

bool CheckDenyLogon(TPlayObject& p) {
  TSideLists* lists = ServiceSideLists();
  if (!lists || !lists->GetDenyChrNameList(p.m_sCharName)) return false;
  p.SysMsg(kYourCharNameDenyLogon, c_Red, t_Hint);
  p.SetEmergencyClose(kDenyCloseCode);
  return true;
}

// Every condition that fails passes on to the next event, so the order of the table decides
// between events that overlap.
void CheckMapEvent(TPlayObject& p, std::int32_t nKind) {
  const std::vector<TMapEventInfo> events = MapSideTables().MapEvents();
  for (const TMapEventInfo& e : events) {
    if (e.btEventID != nKind || !p.m_PEnvir || e.sMapName != p.m_PEnvir->sMapName) continue;
    // The range is a square around the point: with nX 100 and nRange 3, columns 97 to 103 match,
    // and rows likewise. An nX of -1 takes the whole map, whatever nY holds.
    if (e.nX != -1 && (std::abs(p.m_nCurrX - e.nX) > e.nRange || std::abs(p.m_nCurrY - e.nY) > e.nRange)) continue;
    if (e.nFlagID != -1 && p.GetQuestFalgStatus(e.nFlagID) != e.btFlag) continue;
    // An event item of "*" asks for no item; any other name must be in the bag.
    if (e.sEventItem != "*" && !p.Bagt().GetItemsByStdName(e.sEventItem)) continue;
    if (e.btGroup != 0 && GroupOwnerOf(GroupOf(p)).empty()) continue;
    // A larger nRate makes the event rarer: nRate 9 rolls GameRandom(10) and only a 0 passes. The
    // roll comes after the other conditions, so events that do not apply use up no random number.
    if (GameRandom(e.nRate + 1) != 0) continue;
    if (e.btNpcFlag == 1) {
      p.FuncNpcCall(e.sNpcLable, std::vector<std::string>{});
      return;
    }
  }
}

// Compares user ids, not pointers, so an apprentice who has logged on again as a new object is
// still found.
bool InMasterList(TPlayObject& p, const TBaseObject* other) {
  if (!other) return false;
  return std::find(p.m_MasterList.begin(), p.m_MasterList.end(), other->m_sUserID) != p.m_MasterList.end();
}

void InstallMasterChecks() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterLogonStep(TLogonStep::DenyLogon, "CheckDenyLogon", &StepCheckDenyLogon);
    RegisterLogonStep(TLogonStep::Master, "CheckMaster", &StepCheckMaster);
    SetPlayMapEventCheck(&HookMapEvent);
  });
}

}  // namespace quarn
