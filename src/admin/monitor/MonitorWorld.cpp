// The monitor forms' calls on the world threads (see MonitorWorld.h).
#include "admin/monitor/MonitorWorld.h"

#include <atomic>
#include <mutex>
#include <set>

#include "foundation/FileUtil.h"
#include "foundation/ThreadPool.h"
#include "foundation/records/ItemHelpers.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/GameMsgObjs.h"
#include "items/bag/Bagt.h"
#include "items/body/Body.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "player/PlayObject.h"
#include "world/abil/MyAbil.h"
#include "world/maps/Envir.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/WorldPlayer.h"

namespace quarn {

namespace {

TEnvirThread* CurrentWorldThread() { return dynamic_cast<TEnvirThread*>(TThreadPool::CurrentPool()); }

const char* KindOf(const TPlayObject& p) {
  if (p.CheckDummy()) return "Dummy";
  if (p.CheckPlayer()) return "Player";
  if (p.CheckHero()) return "Hero";
  return "";
}

TMonitorRow RowOf(TPlayObject& p) {
  TMonitorRow r;
  r.ident = p.MsgIdentity();
  r.name = p.m_sCharName;
  r.gender = p.m_btGender;
  r.job = p.m_btJob;
  r.level = p.Abil().GetLevel();
  r.map = p.m_sMapName;
  r.x = p.m_nCurrX;
  r.y = p.m_nCurrY;
  r.account = p.m_sAccount;
  r.userId = p.m_sUserID;
  r.ip = p.m_sIPaddr;
  r.permission = p.m_btPermission;
  r.payment = p.m_nPayMentPoint;
  r.kind = KindOf(p);
  return r;
}

// Walks the calling world thread's players or heroes.
void ForEachOwn(bool heroes, const std::function<void(TPlayObject&)>& f) {
  TEnvirThread* t = CurrentWorldThread();
  if (!t) return;
  auto each = [&](IWorldPlayer* w) {
    if (!ValidPlayer(w)) return;
    if (TPlayObject* p = w->AsPlayObject()) f(*p);
  };
  if (heroes)
    t->ForEachOwnHero(each);
  else
    t->ForEachOwnPlayer(each);
}

// The object of an identity when a map of the calling thread lists it (a
// player or a hero): found through the thread's own lists, never through
// a pointer another thread may be changing.
TPlayObject* OwnObject(const TObjNodeInfor& ident) {
  TPlayObject* hit = nullptr;
  for (bool heroes : {false, true}) {
    if (hit) break;
    ForEachOwn(heroes, [&](TPlayObject& p) {
      if (!hit && p.MsgIdentity() == ident) hit = &p;
    });
  }
  return hit;
}

std::string Pair(std::int64_t a, std::int64_t b, const char* sep) {
  return std::to_string(a) + sep + std::to_string(b);
}

// A worn item shows its definition's name; a bag or storage item its own
// display name (a custom name when it has one).
TItemRow ItemRowOf(const TUserItem* item, bool displayName) {
  TItemRow r;
  if (!item) return r;
  const TItemMagange* mgr = ItemManager();
  const TItem* def = mgr ? mgr->GetItem(item->GetwIndex()) : nullptr;
  if (!def) return r;
  r.present = true;
  // Without the item helpers' host the definition's name stands.
  const std::string shown = displayName ? GetItemName(*item) : std::string();
  r.cells[0] = shown.empty() ? def->Name : shown;
  r.cells[1] = item->MakeIndexEx();
  r.cells[2] = Pair(item->GetDura(), item->DuraMax, "/");
  for (int k = 0; k < 5; ++k)
    r.cells[3 + k] = Pair(def->GetItemAddValue(3 + 2 * k), def->GetItemAddValue(4 + 2 * k), "/");
  r.cells[8] = TExIntValObj::ListLog(item->FExIntValueList);
  return r;
}

void FillView(TPlayObject& p, TPlayerInfoView& v) {
  MyAbil& a = p.Abil();
  v.name = p.m_sCharName;
  v.map = p.m_sMapName;
  v.mapDesc = p.m_PEnvir ? p.m_PEnvir->sMapDesc : std::string();
  v.x = p.m_nCurrX;
  v.y = p.m_nCurrY;
  v.account = p.m_sAccount;
  v.userId = p.m_sUserID;
  v.ip = p.m_sIPaddr;
  v.logonUnix = p.m_dLogonTime;
  v.logonTick = p.m_dwLogonTick;
  v.level = a.GetLevel();
  v.pkPoint = a.m_nPkPoint.Get();
  v.exp = a.m_Abil.Exp;
  v.bonusPoint = p.m_nBonusPoint;
  const TNakedAbility& b = p.m_BonusAbil;
  v.bonusUsed = std::int64_t{b.DC} + b.MC + b.SC + b.AC + b.MAC + b.HP + b.MP + b.Hit + b.Speed + b.X2;
  v.money.clear();
  for (std::int32_t id = 1; id <= 6; ++id) v.money[id] = p.QueryMoney(id);
  if (const TItemMagange* mgr = ItemManager())
    if (const TItemTables* t = mgr->Tables())
      for (const TSysMoney& m : t->SysMoneyList) v.money[m.nID] = p.QueryMoney(m.nID);
  v.gm = p.m_boAdminMode;
  v.superMan = p.m_boSuperMan;
  v.observer = p.m_boObMode;
  v.death = p.m_boDeath;
  v.ghost = p.m_boGhost;
  v.isPlayer = p.CheckPlayer();
  v.dc = Pair(a.GetDc1(), a.GetDc2(), "-");
  v.mc = Pair(a.GetMc1(), a.GetMc2(), "-");
  v.sc = Pair(a.GetSc1(), a.GetSc2(), "-");
  v.ac = Pair(a.GetAc1(), a.GetAc2(), "-");
  v.mac = Pair(a.GetMAc1(), a.GetMAc2(), "-");
  v.hp = Pair(a.GetHP(), a.GetMaxHP(), "/");
  v.mp = Pair(a.GetMP(), a.GetMaxMP(), "/");
  v.worn.assign(151, TItemRow{});
  for (int s = 0; s < 151; ++s) v.worn[static_cast<std::size_t>(s)] = ItemRowOf(p.Bodyt().UseItem(s), false);
  v.bag.clear();
  {
    TBagt& bag = p.Bagt();
    std::lock_guard<std::recursive_mutex> g(bag.ListLock());
    for (const auto& item : bag.BagItemList()) v.bag.push_back(ItemRowOf(item.get(), true));
  }
  v.storage.clear();
  for (const auto& item : p.m_StorageItemList) v.storage.push_back(ItemRowOf(item.get(), true));
}

// One write or copy on the object's own thread, done once. An object that
// walks onto a map of another world thread is listed by neither while its
// hand-over waits in the new thread's queue; that hand-over was posted
// before its old thread answered, so a second round, posted after every
// answer of the first, comes behind it. Only an object that neither round
// finds has left the world.
constexpr int kObjectAskRounds = 2;

TWorldResult OnObjectThread(const TWorldAskSeams& seams, const TObjNodeInfor& ident,
                            const std::function<void(TPlayObject&)>& f) {
  if (ident.IsZero()) return TWorldResult::Gone;
  for (int round = 0; round < kObjectAskRounds; ++round) {
    std::atomic<bool> done{false};
    const bool answered = AskEachWorldThread(seams, [&](std::size_t) {
      // An object handed on within the round could be met twice: the first
      // thread that meets it acts.
      if (TPlayObject* p = OwnObject(ident); p && !done.exchange(true)) f(*p);
    });
    if (done) return TWorldResult::Done;
    if (!answered) return TWorldResult::NoAnswer;
  }
  return TWorldResult::Gone;
}

}  // namespace

std::vector<TMonitorRow> CopyOwnRows(bool heroes, std::size_t* listed) {
  std::vector<TMonitorRow> rows;
  rows.reserve(256);
  std::size_t count = 0;
  ForEachOwn(heroes, [&](TPlayObject& p) {
    ++count;
    if (!p.m_boGhost) rows.push_back(RowOf(p));
  });
  if (listed) *listed = count;
  return rows;
}

bool CopyOwnPlayerInfo(const TObjNodeInfor& ident, TPlayerInfoView& out) {
  TPlayObject* p = ident.IsZero() ? nullptr : OwnObject(ident);
  if (!p) return false;
  FillView(*p, out);
  return true;
}

TMonitorSnapshot TakeOnlineSnapshot(const TWorldAskSeams& seams, bool heroes) {
  // One list of threads for the posts and the parts.
  const std::vector<IWorldThreadView*> threads = seams.threads ? seams.threads() : std::vector<IWorldThreadView*>{};
  TWorldAskSeams fixed = seams;
  fixed.threads = [threads] { return threads; };
  const std::size_t n = threads.size();
  struct TPart {
    std::size_t count = 0;
    std::vector<TMonitorRow> rows;
  };
  auto parts = std::make_shared<std::vector<TPart>>(n);
  std::mutex mu;  // the parts are written by different threads, each its own slot
  TMonitorSnapshot out;
  out.answered = AskEachWorldThread(fixed, [&, parts](std::size_t i) {
    TPart part;
    part.rows = CopyOwnRows(heroes, &part.count);
    std::lock_guard<std::mutex> g(mu);
    if (i < parts->size()) (*parts)[i] = std::move(part);
  });
  if (!out.answered) return out;
  std::set<std::pair<std::int32_t, std::int32_t>> seen;
  for (TPart& part : *parts) {
    out.count += part.count;
    for (TMonitorRow& r : part.rows)
      if (seen.insert({r.ident.IdxInArray, r.ident.Ident}).second) out.rows.push_back(std::move(r));
  }
  return out;
}

TMonitorFind FindOnlineByName(const TWorldAskSeams& seams, const std::string& name, bool hero) {
  TMonitorFind out;
  std::mutex mu;
  // Two rounds, as for one object: a player between two world threads is
  // found by the second.
  for (int round = 0; round < kObjectAskRounds && !out.found; ++round) {
    out.answered = AskEachWorldThread(seams, [&](std::size_t) {
      TMonitorRow row;
      bool hit = false;
      ForEachOwn(hero, [&](TPlayObject& p) {
        if (hit) return;
        if (hero ? SameTextAscii(p.m_sCharName, name) : p.m_sCharName == name) {
          row = RowOf(p);
          hit = true;
        }
      });
      if (!hit) return;
      std::lock_guard<std::mutex> g(mu);
      if (!out.found) {
        out.found = true;
        out.row = std::move(row);
      }
    });
    if (!out.answered) break;
  }
  return out;
}

TWorldResult CopyPlayerInfo(const TWorldAskSeams& seams, const TObjNodeInfor& ident, TPlayerInfoView& out) {
  return OnObjectThread(seams, ident, [&](TPlayObject& p) { FillView(p, out); });
}

TWorldResult SavePlayerInfo(const TWorldAskSeams& seams, const TObjNodeInfor& ident, const TPlayerInfoSave& save,
                            TPlayerInfoView* after) {
  return OnObjectThread(seams, ident, [&](TPlayObject& p) {
    if (p.m_boGhost) {
      if (after) FillView(p, *after);
      return;
    }
    MyAbil& a = p.Abil();
    const std::int32_t oldLevel = a.GetLevel();
    if (save.level) {
      a.SetLevel(static_cast<std::uint16_t>(*save.level));
      if (a.GetLevel() != oldLevel) a.RecalcLevelAbilitys();  // the new level's own values
    }
    if (save.pkPoint) a.m_nPkPoint = *save.pkPoint;
    std::vector<std::int32_t> refused;
    if (p.CheckPlayer()) {
      for (const auto& [id, value] : save.money)
        if (!p.ChangeMoney(id, '=', static_cast<std::uint64_t>(value < 0 ? 0 : value), 0, "UI修改", true))
          refused.push_back(id);
      if (save.bonusPoint) p.m_nBonusPoint = *save.bonusPoint;
      if (save.gm) p.m_boAdminMode = *save.gm;
      if (save.observer) p.m_boObMode = *save.observer;
      if (save.superMan) p.m_boSuperMan = *save.superMan;
      p.SendMoney();
    }
    p.RecalcAbilitys(true);
    if (a.GetLevel() != oldLevel) p.HasLevelUp(0);
    p.HealthSpellChanged(0, 0, 0);
    p.SendAbility(true);
    if (after) {
      FillView(p, *after);
      after->moneyRefused = std::move(refused);
    }
  });
}

TWorldResult KickOnlineObject(const TWorldAskSeams& seams, const TObjNodeInfor& ident) {
  return OnObjectThread(seams, ident, [](TPlayObject& p) {
    if (!p.m_boGhost) p.m_boEmergencyClose.store(kAdminKickCode);
  });
}

const char* WornSlotName(int slot) {
  static const char* const kNames[] = {
      "衣服", "武器", "照明物", "项链", "头盔", "左手镯", "右手镯", "左戒指", "右戒指", "物品", "腰带", "鞋子",
      "宝石", "斗笠", "军鼓", "马牌", "盾牌",
      "时装衣服", "时装武器", "时装斗笠", "时装项链", "时装头盔", "时装左手镯", "时装右手镯", "时装左戒指",
      "时装右戒指", "时装勋章", "时装腰带", "时装靴子", "时装宝石",
      "生肖1", "生肖2", "生肖3", "生肖4", "生肖5", "生肖6", "生肖7", "生肖8", "生肖9", "生肖10", "生肖11",
      "生肖12",
      "时装马牌", "时装符印", "时装军鼓", "时装盾牌", "时装面巾", "左特戒指", "右特戒指"};
  constexpr int kNamed = static_cast<int>(sizeof(kNames) / sizeof(kNames[0]));
  static_assert(kNamed == 49);
  if (slot >= 0 && slot < kNamed) return kNames[slot];
  if (slot == 55) return "面巾";
  return "";
}

}  // namespace quarn
