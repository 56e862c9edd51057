// The monster manager's spawn entries, run tables, spawn windows and
// batches, and the release of the monsters it owns.
#include "monsters/MonManage.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <vector>

#include "config/ConfigStore.h"
#include "engine/user/EngineRegistries.h"
#include "foundation/Backtrace.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/ThreadPool.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/globals/DelayFree.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "monsters/MapMonsters.h"
#include "monsters/NpcManage.h"
#include "world/creature/BaseObject.h"
#include "world/maps/Envir.h"
#include "world/maps/EnvirThread.h"
#include "world/thread/WorldNpc.h"
#include "world/thread/WorldPlayer.h"
#include "world/thread/WorldSubsystems.h"
#include "world/thread/EnvirThread.h"

namespace quarn {

namespace {

// The holder is built on the first call, so a source can be installed at any point of start-up
// without depending on the order in which statics are constructed.
std::function<TEngineRegistries*()>& RegistriesSource() {
  static std::function<TEngineRegistries*()> source;
  return source;
}

// Seconds a freed monster waits on the delayed-free list.
constexpr int kMonsterFreeDelaySec = 30;

// The types the run tables accept. AddRunMon logs any other type, with the call stack, and leaves
// it out.
bool RunsAsMonster(const TBaseObject* o) {
  const int t = o->m_nType;
  return t == CRET_MON || t == CRET_CARMON || t == CRET_PICKUPMON || t == CRET_PLAYMON || t == CRET_GUARD;
}

// "yyyy/mm/dd" after the date normaliser; false when it does not read.
bool ReadDate(const std::string& text, int& y, int& m, int& d) {
  // Rewrites the text to slashes before scanning: "2024年3月5日" and "2024-3-5" both become
  // "2024/3/5". Each of the three characters is taken once; a repeated one is copied as it stands
  // and makes the scan fail.
  std::string s;
  s.reserve(text.size());
  bool year = false, month = false, day = false;
  for (std::size_t i = 0; i < text.size();) {
    auto is = [&](const char* u) { return text.compare(i, std::char_traits<char>::length(u), u) == 0; };
    if (!year && is("年")) {
      s += '/';
      // The character is three bytes long in UTF-8, so the index must pass all three.
      i += 3;
      year = true;
    } else if (!month && is("月")) {
      s += '/';
      i += 3;
      month = true;
    } else if (!day && is("日")) {
      i += 3;
      day = true;
    } else {
      const char c = text[i++];
      s += (c == '.' || c == '-' || c == '\\') ? '/' : c;
    }
  }
  char tail = 0;
  // The trailing %c catches leftovers: "2024/3/5x" converts four items and is refused. Month and
  // day ranges are not tested here; the callers treat a negative LocalToUnix result as invalid.
  return std::sscanf(s.c_str(), "%d/%d/%d%c", &y, &m, &d, &tail) == 3;
}

bool ReadTime(const std::string& text, int& h, int& mi, int& sec) {
  // Seconds are optional: "8:30" converts two items and leaves this zero in place, while "8:30:15"
  // converts three.
  sec = 0;
  char tail = 0;
  const int n = std::sscanf(text.c_str(), "%d:%d:%d%c", &h, &mi, &sec, &tail);
  return (n == 2 || n == 3) && h >= 0 && h < 24 && mi >= 0 && mi < 60 && sec >= 0 && sec < 60;
}

// Throws on unreadable text instead of returning a marker, so a mistyped window reaches the log
// with the offending text in the message.
std::int64_t DateOf(const std::string& text) {
  int y = 0, m = 0, d = 0;
  if (!ReadDate(text, y, m, d)) throw std::runtime_error("'" + text + "' is not a valid date");
  const std::int64_t t = LocalToUnix(y, m, d);
  if (t < 0) throw std::runtime_error("'" + text + "' is not a valid date");
  return t;
}

std::int64_t DateTimeOf(const std::string& date, const std::string& time) {
  int y = 0, m = 0, d = 0, h = 0, mi = 0, s = 0;
  if (!ReadDate(date, y, m, d) || !ReadTime(time, h, mi, s))
    throw std::runtime_error("'" + date + " " + time + "' is not a valid date and time");
  const std::int64_t t = LocalToUnix(y, m, d, h, mi, s);
  if (t < 0) throw std::runtime_error("'" + date + " " + time + "' is not a valid date and time");
  return t;
}

// Seconds since midnight by the clock face: "08:30" gives 8 * 3600 + 30 * 60 = 30600.
std::int64_t SecondOfDay(const std::string& time) {
  int h = 0, mi = 0, s = 0;
  if (!ReadTime(time, h, mi, s)) throw std::runtime_error("'" + time + "' is not a valid time");
  return h * 3600 + mi * 60 + s;
}

}  // namespace

void SetMonsterRegistriesSource(std::function<TEngineRegistries*()> source) {
  RegistriesSource() = std::move(source);
}
// Wraps a fixed pointer in a source. The table is not owned here and must outlive its use; nullptr
// removes the source altogether.
void SetMonsterRegistries(TEngineRegistries* registries) {
  if (registries)
    SetMonsterRegistriesSource([registries] { return registries; });
  else
    SetMonsterRegistriesSource(nullptr);
}
TEngineRegistries* MonsterRegistries() {
  const auto& f = RegistriesSource();
  // Calling an empty std::function throws, so a source that is not set has to be tested for first.
  return f ? f() : nullptr;
}

// Callers take the monster off its run table and its spawn entry first (delMon, delMonGen),
// because both need links that this function cuts or an object that is still alive.
void FreeMonsterLater(TBaseObject* obj) {
  if (!obj) return;
  try {
    if (obj->m_PEnvir && obj->m_PEnvir->ValidEnvir()) {
      // Leaving the views and the cell needs the map, so both come before m_PEnvir is cleared. If
      // either throws, the error is logged and the release still goes on.
      obj->SearchViewRangeNew(ViewOpt(SVO_Select_Dispear_All) | ViewOpt(SVO_NoMsg));
      obj->m_PEnvir->DeleteFromMap(obj->m_nCurrX, obj->m_nCurrY, OS_MOVINGOBJECT, obj);
    }
  } catch (const std::exception& e) {
    OutErrorLog("[Exception] FreeMonsterLater", e);
  }
  obj->m_VisibleActors.Clear();
  obj->Setm_boGhost(true);
  // References read as none from here on; the memory goes later.
  obj->EndLife();
  obj->m_PEnvir = nullptr;
  // The list keeps a plain void*, so the deleter casts back to the very type that was passed in.
  // The delay keeps the memory in place for raw pointers still held for a moment.
  AddDelayFreeObject(obj, [](void* p) { delete static_cast<TBaseObject*>(p); }, kMonsterFreeDelaySec);
}

TMonManage::TMonManage(TEnvirnoment* envir) : m_pEnvir(envir) {
  // Index 0 is taken for good, so real entries start at 1. Its sMonName stays empty, which makes
  // the spawning stage skip it.
  m_MonGenList.push_back(std::make_unique<TMonGenInfo>());  // the placeholder entry
  m_MonGenList[0]->Envir = envir;
}

TMonManage::~TMonManage() {
  // The free monsters (made under an empty owner reference) and those made
  // under an owner (a clone, a summoned one, a tamed one) belong to no spawn
  // entry: those of this map still here (the free list, the run tables) go
  // with the map as the entries' own do. An entry may outlive its monster
  // (freed elsewhere, its memory perhaps another's by now): only a live
  // object under its own id counts.
  std::vector<TBaseObject*> owned;
  // ValidCret must come first, since the other tests read the object's memory. The m_MonGen test
  // leaves monsters held by an entry to the last loop, and the search through owned prevents a
  // second deletion.
  for (const auto& [o, id] : m_FreeMonList)
    if (ValidCret(o) && o->m_sUserID == id && o->m_BaseObjectFlag == OBJ_BUILT_FLAG && o->m_MonGen == nullptr &&
        o->m_PEnvir == m_pEnvir && std::find(owned.begin(), owned.end(), o) == owned.end())
      owned.push_back(o);
  m_FreeMonList.clear();
  // A free monster that is awake is in the free list and in a run table as well, hence the same
  // search for duplicates. The map test leaves out monsters that now stand on another map.
  for (auto* list : {&m_MonRunList, &m_GateMonRunList})
    for (int i = 0; i < list->Count(); ++i) {
      TBaseObject* o = list->GetV(i);
      if (ValidCret(o) && o->m_sUserID == list->GetK(i) && o->m_BaseObjectFlag == OBJ_BUILT_FLAG &&
          o->m_MonGen == nullptr && o->m_PEnvir == m_pEnvir &&
          (o->CheckMon() || o->CheckPlayMon() || o->CheckGuild()) &&
          std::find(owned.begin(), owned.end(), o) == owned.end())
        owned.push_back(o);
    }
  // The tables and their records are emptied before any deletion, so neither holds a pointer to
  // freed memory.
  m_MonRunList.Clear();
  m_GateMonRunList.Clear();
  m_MonRunRecs.clear();
  m_GateMonRunRecs.clear();
  for (TBaseObject* o : owned) {
    try {
      o->m_PEnvir = nullptr;  // the map is going
      delete o;
    } catch (...) {
    }
  }
  for (auto& e : m_MonGenList) {
    for (TBaseObject* o : e->CertList) {
      // One that no longer lives went to the delayed-free list already.
      if (!ValidCret(o) || o->m_BaseObjectFlag != OBJ_BUILT_FLAG) continue;
      try {
        // Only a monster still on this map loses its map pointer; one that moved elsewhere keeps
        // the map it is on while it is deleted.
        if (o->m_PEnvir == m_pEnvir) o->m_PEnvir = nullptr;  // the map is going
        delete o;
      } catch (...) {
      }
    }
    e->CertList.clear();
  }
}

TMonGenInfo* TMonManage::addMonGen(std::unique_ptr<TMonGenInfo> entry) {
  if (!entry) return nullptr;
  entry->Envir = m_pEnvir;
  std::lock_guard<TMyLock> g(m_MonGenLock);
  m_MonGenList.push_back(std::move(entry));
  // The pointer stays good when the list grows, because the vector moves the unique_ptrs and not
  // the entries themselves.
  return m_MonGenList.back().get();
}

std::int32_t TMonManage::MonGenCount() {
  std::lock_guard<TMyLock> g(m_MonGenLock);
  return static_cast<std::int32_t>(m_MonGenList.size());
}

TMonGenInfo* TMonManage::MonGenAt(std::int32_t i) {
  std::lock_guard<TMyLock> g(m_MonGenLock);
  return i >= 0 && i < static_cast<std::int32_t>(m_MonGenList.size()) ? m_MonGenList[static_cast<std::size_t>(i)].get()
                                                                      : nullptr;
}

// Copies definitions, not state: CertList stays empty and dwStartTick stays 0, so the new entries
// count as not started. The source's placeholder comes along as an ordinary entry, which its empty
// name keeps idle.
void TMonManage::Assinge(TMonManage& source) {
  std::vector<std::unique_ptr<TMonGenInfo>> copies;
  {
    std::lock_guard<TMyLock> g(source.m_MonGenLock);
    for (auto& s : source.m_MonGenList) {
      auto c = std::make_unique<TMonGenInfo>();
      c->sMapName = s->sMapName;
      c->nX = s->nX;
      c->nY = s->nY;
      c->sMonName = s->sMonName;
      c->nRange = s->nRange;
      c->nCount = s->nCount;
      c->dwZenTime = s->dwZenTime;
      c->nMissionGenRate = s->nMissionGenRate;
      c->nRace = s->nRace;
      c->bShowRefreshTime = s->bShowRefreshTime;
      c->MapnColor = s->MapnColor;
      c->sQFField = s->sQFField;
      c->nEffectId = s->nEffectId;
      c->nDeadEffect = s->nDeadEffect;
      c->nDeadEffectX = s->nDeadEffectX;
      c->nDeadEffectY = s->nDeadEffectY;
      copies.push_back(std::move(c));
    }
  }
  // Added only after the source's lock is released, so this method never holds the locks of two
  // managers together and cannot deadlock with a copy the other way.
  for (auto& c : copies) addMonGen(std::move(c));
}

void TMonManage::AddRunMon(TBaseObject* obj) {
  if (!obj) return;
  // Pets are turned away silently; without this line the type test below would log each of them.
  if (obj->m_nType == CRET_PET) return;
  if (!RunsAsMonster(obj)) {
    OutErrorLog(StrFormat(">>AddRunMon=is not mon [%s,%s]\r\n", obj->m_sCharName.c_str(), obj->m_sMapName.c_str()) +
                CurrentStackText());
    return;
  }
  IEnvirThread* mine = m_pEnvir ? m_pEnvir->m_ehr : nullptr;
  IEnvirThread* its = obj->m_PEnvir ? obj->m_PEnvir->m_ehr : nullptr;
  // Compares world threads, not maps: a monster on another map served by the same thread is not
  // reported.
  const bool foreignMap = obj->m_PEnvir && its != mine;
  const bool foreignThread = mine && !mine->IsCurrentThread();
  // Both cases are logged, but only a foreign thread with a pool to post to hands the work over. A
  // mismatched map seen from the right thread, or a map without a pool, goes on to the insertion
  // below.
  if (foreignMap || foreignThread) {
    TThreadPool* cur = TThreadPool::CurrentPool();
    OutErrorLog(StrFormat("Run线程不一致 [%s-%s]:%d-%d-%u", obj->m_sCharName.c_str(), obj->m_sUserID.c_str(),
                          its ? its->Tid() : -1, mine ? mine->Tid() : -1, cur ? cur->ThreadId() : 0u) +
                "\r\n" + CurrentStackText());
    // The run tables belong to the map's world thread: the wake-up goes
    // there as a message (its handler finds the monster by registry).
    TThreadPool* pool = mine ? mine->WorkerPool() : nullptr;
    if (foreignThread && pool) {
      pool->PostMsg(TM_ADDMON, reinterpret_cast<std::uint64_t>(m_pEnvir), obj);
      return;
    }
  }
  std::lock_guard<TMyLock> g(m_Lock);
  if (obj->MonRun) return;
  const bool gate = dynamic_cast<IGateMonster*>(obj) != nullptr;
  auto& list = gate ? m_GateMonRunList : m_MonRunList;
  // The table is keyed by id, so a second object under an id already present is left out and its
  // MonRun stays false.
  if (list.ContainsKey(obj->m_sUserID)) return;
  // The pair and its record are appended under one lock, so slot i of the list and slot i of the
  // records describe the same creature. The record is filled first, because MonsterStage relies on
  // it to pass over idle monsters.
  list.Add(obj->m_sUserID, obj);
  obj->FillRunRec();
  (gate ? m_GateMonRunRecs : m_MonRunRecs).push_back(obj->RunRec());
  obj->MonRun = true;
}

// Needs the id and the map still set, so it runs before FreeMonsterLater, which clears m_PEnvir.
// An object in neither table only has its flags reset.
void TMonManage::delMon(TBaseObject* obj) {
  if (!obj) return;
  std::lock_guard<TMyLock> g(m_Lock);
  const bool gate = dynamic_cast<IGateMonster*>(obj) != nullptr;
  auto& list = gate ? m_GateMonRunList : m_MonRunList;
  const int slot = list.RemoveSlotOf(obj->m_sUserID);
  if (slot >= 0) {
    auto& recs = gate ? m_GateMonRunRecs : m_MonRunRecs;
    // Repeats the list's own move: with A, B, C, D, removing B from slot 1 leaves A, D, C in both.
    // Skipping this would pair later monsters with the wrong records.
    recs[static_cast<std::size_t>(slot)] = recs.back();
    recs.pop_back();
  }
  // A wake-up round it finds it again.
  if (obj->MonRun && obj->m_PEnvir && obj->m_PEnvir->ValidEnvir())
    obj->m_PEnvir->GridWakeNeeded(obj->m_nCurrX, obj->m_nCurrY);
  // AddRunMon ignores an object whose MonRun is set, so a sleeper could not be woken again without
  // this.
  obj->MonRun = false;
  obj->m_boStepPutOff = false;
}

void TMonManage::delMonGen(TBaseObject* obj) {
  if (!obj) return;
  // A monster without an entry can only be in the free list; if it is not there either, nothing
  // happens.
  if (!obj->m_MonGen) {
    std::lock_guard<TMyLock> g(m_MonGenLock);
    std::erase_if(m_FreeMonList, [obj](const auto& f) { return f.first == obj; });
    return;
  }
  TMonGenInfo* e = obj->m_MonGen;
  obj->m_MonGen = nullptr;
  std::lock_guard<TMyLock> g(m_MonGenLock);
  auto it = std::find(e->CertList.begin(), e->CertList.end(), obj);
  // The entry must forget the object before its memory goes, since GetGenMonCount and the
  // destructor walk CertList.
  if (it != e->CertList.end()) e->CertList.erase(it);
}

std::int32_t TMonManage::RunCount() {
  std::lock_guard<TMyLock> g(m_Lock);
  return m_MonRunList.Count() + m_GateMonRunList.Count();
}

bool TMonManage::InRunList(TBaseObject* obj) {
  std::lock_guard<TMyLock> g(m_Lock);
  return obj && (m_MonRunList.ContainsKey(obj->m_sUserID) || m_GateMonRunList.ContainsKey(obj->m_sUserID));
}

// Counts the living only. With ten held and three of them dead the result is 7, so a refill need
// not wait until the bodies are freed.
std::int32_t TMonManage::GetGenMonCount(TMonGenInfo* entry) {
  if (!entry) return 0;
  std::lock_guard<TMyLock> g(m_MonGenLock);
  std::int32_t n = 0;
  for (TBaseObject* o : entry->CertList)
    if (ValidCret(o) && !o->m_boDeath && !o->m_boGhost) ++n;
  return n;
}

// Tests the entry's window; an empty field sets no limit, and both ends are inclusive. A field
// that does not read makes this throw.
bool TMonManage::CanGenMon(const TMonGenInfo* e) {
  if (!e) return false;
  const std::int64_t now = GetUnixTime();
  const std::int64_t today = LocalDayStart(now);
  if (!e->sStartDate.empty() && today < DateOf(e->sStartDate)) return false;
  if (!e->sEndDate.empty() && today > DateOf(e->sEndDate)) return false;
  const std::int64_t secOfDay = now - today;
  if (!e->sStartTime.empty()) {
    // A time joins the date of its own end. Start 2024/3/5 20:00 and end 2024/3/7 22:00 make one
    // unbroken stretch, whereas the same times without dates mean 20:00 to 22:00 daily.
    if (!e->sStartDate.empty()) {
      if (now < DateTimeOf(e->sStartDate, e->sStartTime)) return false;
    } else if (secOfDay < SecondOfDay(e->sStartTime)) {
      return false;
    }
  }
  if (!e->sEndTime.empty()) {
    if (!e->sEndDate.empty()) {
      if (now > DateTimeOf(e->sEndDate, e->sEndTime)) return false;
    } else if (secOfDay > SecondOfDay(e->sEndTime)) {
      return false;
    }
  }
  return true;
}

// Without registries, a table or a definition the answer is false, so the spawning stage treats
// the entry as ordinary: its count is multiplied by the global rate and it is cleared on an empty
// map.
bool TMonManage::MonsterIsBoss(const std::string& sName) {
  TEngineRegistries* r = MonsterRegistries();
  if (!r) return false;
  auto table = r->MonsterList();
  const TMonInfo* info = table ? table->Find(sName) : nullptr;
  return info && info->IsBoss();
}

std::int32_t TMonManage::RegenMonsters(TMonGenInfo* entry, std::int32_t count) {
  // The window test stands outside the try below, so a date that does not read passes to the
  // caller; SpawnStage catches it, and that round ends there.
  if (!entry || count <= 0 || !CanGenMon(entry) || entry->nRace <= 0 || !m_pEnvir) return 0;
  const Tick start = GetTickCount64();
  const TGameConfig* cfg = g_DataConfig.Get();
  const Tick limit = cfg ? cfg->dwZenLimit : 5;
  std::int32_t made = 0;
  auto spawnPoint = [&](std::int32_t& x, std::int32_t& y) {
    if (entry->nX != 0 || entry->nY != 0) {
      // With nRange 3, a roll of 0 to 6 less 3 gives an offset of -3 to 3, so the point lies in a
      // square around the entry's position.
      x = entry->nX + GameRandom(2 * entry->nRange + 1) - entry->nRange;
      y = entry->nY + GameRandom(2 * entry->nRange + 1) - entry->nRange;
    } else {
      m_pEnvir->GetRandCanMovePoint(x, y);
    }
  };
  try {
    // One roll decides for the whole batch, with nMissionGenRate as a percentage: 0 never gathers
    // the monsters around one centre.
    const bool cluster = GameRandom(100) < entry->nMissionGenRate;
    std::int32_t cx = 0, cy = 0;
    if (cluster) spawnPoint(cx, cy);
    for (std::int32_t i = 0; i < count; ++i) {
      std::int32_t x = 0, y = 0;
      if (cluster) {
        // The offset runs from -10 to 9 around the shared centre; nRange has already been used in
        // choosing that centre.
        x = cx + GameRandom(20) - 10;
        y = cy + GameRandom(20) - 10;
      } else {
        spawnPoint(x, y);
      }
      TBaseObject* obj = AddBaseObject(x, y, entry->nRace, entry->sMonName);
      if (ValidCret(obj)) {
        // Gate monsters join their run table at once, with the flag set beforehand so that their
        // first step sees it. This method adds no other kind to a table.
        if (auto* gate = dynamic_cast<IGateMonster*>(obj)) {
          gate->SetGateMonUseQF(entry->bGateMonUseQF);
          AddRunMon(obj);
        }
        {
          // SpawnStage already holds this lock, which works because it is re-entrant; taking it
          // here covers other callers.
          std::lock_guard<TMyLock> g(m_MonGenLock);
          entry->CertList.push_back(obj);
        }
        ++made;
        // The link back to the entry goes with the place in CertList: delMonGen uses it to find
        // the list to remove the monster from.
        obj->m_MonGen = entry;
        if (obj->m_boGoMonHome) {
          // Home is where the monster actually stands after placing, which may differ from the
          // point asked for.
          obj->m_nGoMonHomeX = obj->m_nCurrX;
          obj->m_nGoMonHomeY = obj->m_nCurrY;
          obj->m_dwCheckHomeTick = GetTickCount64();
        }
      }
      // Tested after an attempt, so even a tiny budget tries one monster per call. On a first fill
      // SpawnStage leaves dwStartTick at 0 until the target is met, so the remainder follows
      // without waiting for the respawn interval.
      if (TickSince(GetTickCount64(), start) > limit) break;
    }
    if (made > 0 && !entry->sQFField.empty()) RunLabelAfterBatch(*entry);
  } catch (const std::exception& e) {
    OutErrorLog("[Exception] TUserEngine::RegenMonsters", e);
  }
  // May be less than count, through failed placements, the time limit or an exception; monsters
  // made before an exception stay and are counted.
  return made;
}

void TMonManage::RunLabelAfterBatch(TMonGenInfo& entry) {
  auto* thread = dynamic_cast<TEnvirThread*>(m_pEnvir->m_ehr);
  IWorldNpc* npc = thread ? thread->FunctionNPC : nullptr;
  if (!ValidNpc(npc)) return;
  IWorldPlayer* none = WorldSubsystems().NonePlayObject();
  if (!none) return;
  std::string name = entry.sMonName;
  // Cuts the name at the first digit or hyphen, so "Wolf12" and "Wolf-2" both reach the script as
  // "Wolf".
  const std::size_t cut = name.find_first_of("0123456789-");
  if (cut != std::string::npos) name.resize(cut);
  none->SetEnvir(m_pEnvir);
  // The script reads the batch's monster, map and position from this shared player object, so they
  // must be set before GotoLable.
  none->SetLabelActor(name, m_pEnvir->sMapName, entry.nX, entry.nY);
  npc->GotoLable(none, entry.sQFField);
  // Puts neutral values back, so that a later label run with the same object does not see this
  // batch's monster.
  none->SetLabelActor("", "0", -1, -1);
}

}  // namespace quarn
