/*
 * Creates maps, keeps them reachable by name and hands them to the world threads that run them.
 * Three structures describe the same set: the ordered list, the slot index into it and the
 * published name index; Register and DelMap change them together under m_Lock. A new map is filled
 * in before Register, because other threads can find it from that moment on. Until Register
 * accepts it the creating method owns it and must free it on refusal. Callers receive plain
 * pointers that do not keep a map alive.
 */
#include "world/maps/MapManager.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <limits>
#include <stdexcept>

#include "foundation/Log.h"
#include "foundation/globals/DelayFree.h"
#include "world/maps/DataPath.h"
#include "world/maps/Envir.h"
#include "world/maps/EnvirServices.h"
#include "world/maps/EnvirThread.h"
#include "world/maps/MapSettings.h"

namespace quarn {

namespace {

// Works byte by byte. The cast is needed because toupper is undefined for negative char values.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool MapEqualNoCase(const std::string& a, const std::string& b) { return Upper(a) == Upper(b); }

// The service is optional; without it the number is 0.
std::int32_t MiniMap(const std::string& name) {
  auto& fn = EnvirServices().MiniMapNumber;
  return fn ? fn(name) : 0;
}

}  // namespace

// Starts with an empty index rather than null, so FindMap can read it before the first map is
// registered.
TMapManager::TMapManager() : m_Names(new TNameIndex) {}

// No look-up may overlap this or follow it, since the name index is gone afterwards. Maps already
// taken out by DelMap are not in the list and are not freed here.
TMapManager::~TMapManager() {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  for (size_t i = m_EnvirList.size(); i-- > 0;) delete m_EnvirList[i].second;
  m_EnvirList.clear();
  m_Index.clear();
  delete m_Names.exchange(nullptr);
}

// The callers copy the current index, change the copy and pass it in. Without the lock around all
// of that, two changes could start from the same copy and one would be lost.
void TMapManager::PublishIndex(std::unique_ptr<TNameIndex> next) {
  // The release half makes the filled index visible to the acquire load in FindMap.
  TNameIndex* old = m_Names.exchange(next.release(), std::memory_order_acq_rel);
  // A reader may still be inside FindMap with the old index: it goes to the
  // delayed-free list, which frees it long after any such look-up ended.
  AddDelayFreeObject(std::unique_ptr<TNameIndex>(old));
}

std::int32_t TMapManager::GetCount() {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  return static_cast<std::int32_t>(m_EnvirList.size());
}

// The lock covers only the copying; a map may be unregistered while the caller still walks the
// result.
std::vector<TEnvirnoment*> TMapManager::Maps() {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  std::vector<TEnvirnoment*> v;
  for (auto& p : m_EnvirList) v.push_back(p.second);
  return v;
}

TEnvirnoment* TMapManager::FindMap(const std::string& sMapName) {
  const std::string key = Upper(sMapName);
  // Loaded once, so that find and end refer to the same index even if a new one is published in
  // between.
  const TNameIndex* names = m_Names.load(std::memory_order_acquire);
  auto it = names->find(key);
  return it == names->end() ? nullptr : it->second;
}

void TMapManager::DelMap(const std::string& sMapName) {
  const std::string key = Upper(sMapName);
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  auto it = m_Index.find(key);
  if (it == m_Index.end()) return;
  // Read before the erase, which invalidates the iterator.
  const size_t i = it->second;
  m_Index.erase(it);
  // The last pair moves into the hole.
  if (i + 1 != m_EnvirList.size()) {
    // With A, B and C in slots 0 to 2, removing A puts C into slot 0 and its index entry must
    // follow. The last slot is left out because assigning its entry would bring the erased key
    // back.
    m_EnvirList[i] = std::move(m_EnvirList.back());
    m_Index[m_EnvirList[i].first] = i;
  }
  m_EnvirList.pop_back();
  // Relaxed is enough: indexes are published under the same lock that is held here.
  auto next = std::make_unique<TNameIndex>(*m_Names.load(std::memory_order_relaxed));
  next->erase(key);
  PublishIndex(std::move(next));
}

// The key is fixed from sMapName at this moment. DelMap has to be given a name that folds to the
// same key, so the map's name must not change while it is registered.
bool TMapManager::Register(TEnvirnoment* envir) {
  const std::string key = Upper(envir->sMapName);
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  // Refused before anything is touched, and the map stays with the caller.
  if (m_Index.count(key)) return false;
  auto next = std::make_unique<TNameIndex>(*m_Names.load(std::memory_order_relaxed));
  next->emplace(key, envir);
  // The size before the append is the slot that the new pair gets; swapping these two lines would
  // make every slot off by one.
  m_Index.emplace(key, m_EnvirList.size());
  m_EnvirList.emplace_back(key, envir);
  PublishIndex(std::move(next));
  return true;
}

std::filesystem::path TMapManager::MapFilePath(const std::string& fileName, bool& ok) {
  std::filesystem::path dir, file;
  std::string err;
  // The map directory is resolved against the program directory, then the file against the result.
  // When the first step fails the second does not run, so err keeps the first reason. The returned
  // path counts only if ok is true.
  ok = ResolveDataPath(m_ProgramDir, MapSettings().sMapDir, dir, err) &&
       ResolveDataPath(dir, fileName + ".map", file, err);
  if (!ok) OutErrorLog("Map file name refused: " + err);
  return file;
}

TEnvirnoment* TMapManager::AddMapInfo(const std::string& sMapName, const std::string& sMainMapName,
                                      const std::string& sMapDesc, std::int32_t nServerNumber,
                                      const TMapFlag& MapFlag, TCellCreature* QuestNPC) {
  auto envir = std::make_unique<TEnvirnoment>();
  envir->sMapName = sMapName;
  // The name identifies the instance and the main name picks the file, so several maps can share
  // one: name "A1" with main name "A" loads "A.map".
  envir->sMapFileName = sMainMapName.empty() ? sMapName : sMainMapName;
  envir->sMapDesc = sMapDesc;
  envir->nServerIndex = nServerNumber;
  envir->Flag = MapFlag;
  envir->nMinMap = MiniMap(envir->sMapFileName);

  bool ok = false;
  const auto path = MapFilePath(envir->sMapFileName, ok);
  if (!ok || !envir->LoadMapData(path)) {
    // The path as the operator wrote the map directory, with or without a final separator.
    std::string dir = MapSettings().sMapDir;
    if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
    OutErrorLog("Failure: " + dir + envir->sMapFileName + ".map" + " could not be loaded.");
    return nullptr;
  }
  // The unique_ptr still owns the map here, so a refusal frees it on return.
  if (!Register(envir.get())) {
    OutErrorLog(StrFormat("已经存在该地图 %s", sMapName.c_str()));
    return nullptr;
  }
  // From here the registration holds the map, and the destructor frees it if it is still
  // registered then.
  TEnvirnoment* map = envir.release();
  // The quest NPC is linked only to a map that stays: a refused map is freed.
  if (Valid(QuestNPC)) {
    map->QuestNPC = QuestNPC;
    QuestNPC->m_PEnvir = map;
  }
  if (m_Threads) {
    IEnvirThread* thread = nullptr;
    // The server number doubles as the thread id: maps with the same number share a thread, and a
    // new one is created only for a number not seen yet.
    for (IEnvirThread* t : m_Threads->Threads())
      if (t->Tid() == nServerNumber) {
        thread = t;
        break;
      }
    if (!thread) thread = m_Threads->CreateThread(nServerNumber);
    if (thread) {
      // Known before the thread can run the map (AddMap publishes it).
      map->m_ehr = thread;
      try {
        thread->AddMap(map);
      } catch (...) {
        // Takes the link back before passing the exception on, so the map does not name a thread
        // that failed to accept it.
        map->m_ehr = nullptr;
        throw;
      }
    }
  }
  // A map with any effect power has its thunder, lava or spurts from the start.
  const TMapFlag& f = map->Flag;
  if (f.nTHUNDER != 0 || f.nGreatThunder != 0 || f.nLAVA != 0 || f.nSPURT != 0) map->SetMapEffect(true);
  return map;
}

bool TMapManager::AddMapRoute(const std::string& sSMapNO, std::int32_t nSMapX, std::int32_t nSMapY,
                              const std::string& sDMapNO, std::int32_t nDMapX, std::int32_t nDMapY,
                              const std::string& nTemIdx, std::uint32_t nDelTime, std::int32_t nMapConnectId) {
  // Both ends must already be registered, so maps have to be added before their routes.
  TEnvirnoment* src = FindMap(sSMapNO);
  TEnvirnoment* dst = FindMap(sDMapNO);
  if (!src || !dst) return false;
  auto* gate = new TGateObj;
  gate->DEnvir = dst;
  gate->nDMapX = nDMapX;
  gate->nDMapY = nDMapY;
  gate->nTemGateIdx = nTemIdx;
  gate->StartTime = GetTickCount64();
  gate->DelTick = nDelTime;
  gate->MapConnectId = nMapConnectId;
  // Null means the source map did not take the gate, which therefore still belongs to this method.
  if (src->AddToMap(nSMapX, nSMapY, OS_GATEOBJECT, gate) == nullptr) delete gate;
  return true;
}

TEnvirnoment* TMapManager::MakeMirror(TEnvirnoment* source, std::uint8_t copyKind, const std::string& copyId,
                                      std::int64_t lifetimeSec) {
  auto* m = new TEnvirnoment;
  // Comes first, so the values set below win over whatever it copies from the source.
  m->Assign(source, copyKind, copyId);
  m->m_boMirror = true;
  m->m_boMainMap = true;
  // Seconds become milliseconds: 60 gives 60000. The 64-bit type also holds the largest 32-bit
  // lifetime times 1000.
  m->m_nEndTime = lifetimeSec * 1000;
  m->m_StartTick.nTime = static_cast<std::int64_t>(GetTickCount64());
  return m;
}

bool TMapManager::AddCopyEnvir(const std::string& oldMapId, const std::string& newMapId, const std::string& mapName,
                               std::int32_t nTick, const std::string& sBackMapId) {
  TEnvirnoment* src = FindMap(oldMapId);
  if (!src) return false;
  // Saves building a copy under a taken name. Register checks again, because another thread may
  // take the name in the meantime.
  if (!newMapId.empty() && FindMap(newMapId)) return false;
  // The world thread that will run it: the only one, else the default one.
  // Without one the copy is not made at all: a registered map that no
  // thread runs would take players and never move them.
  IEnvirThread* t = nullptr;
  if (m_Threads) {
    auto threads = m_Threads->Threads();
    // A single thread is used whatever its id; the default id matters only when there are several.
    if (threads.size() == 1) {
      t = threads[0];
    } else {
      for (IEnvirThread* x : threads)
        if (x->Tid() == DEFAULT_ENVIR_THREAD) {
          t = x;
          break;
        }
    }
  }
  if (!t) {
    OutErrorLog(StrFormat("Mirror map %s of %s: no world thread runs it, not made",
                          newMapId.empty() ? "(COPY)" : newMapId.c_str(), oldMapId.c_str()));
    return false;
  }
  TEnvirnoment* m = MakeMirror(src, 0, std::string(), nTick);
  m->sMapDesc = mapName;
  // Without a wanted name a fresh number makes one, such as "COPY7".
  m->sMapName = newMapId.empty() ? "COPY" + std::to_string(GetCopyEnvirId()) : newMapId;
  // Makes the copy a member of the source's family, which FindMapToLimit searches by this field.
  m->sSourMapName = oldMapId;
  m->m_btCopyType = 0;
  m->m_BackHomeMap = sBackMapId;
  m->nMinMap = MiniMap(oldMapId);
  // Its thread is set before the map is registered: another thread that
  // finds it by name at once reads whose it is.
  m->m_ehr = t;
  if (!Register(m)) {
    OutErrorLog(StrFormat("Mirror map %s: name already registered", m->sMapName.c_str()));
    m->m_ehr = nullptr;  // never run: freed here
    delete m;
    return false;
  }
  // Comes after registration, so a refused map can be deleted above without any thread having
  // received it.
  t->AddMap(m);
  return true;
}

TEnvirnoment* TMapManager::AddCopyEnvir(TEnvirnoment* sourmap, std::int64_t nTick, std::uint8_t btType,
                                        std::uint8_t btIsGuild, bool /*boNotEnd*/, const std::string& sMapName) {
  if (!sourmap) return nullptr;
  // Drawn even when sMapName is given, because it also serves as the copy id passed to Assign.
  const std::string copyName = "COPY" + std::to_string(GetCopyEnvirId());
  TEnvirnoment* m = MakeMirror(sourmap, btIsGuild, copyName, nTick);
  m->sMapDesc = sourmap->sMapDesc;
  m->sMapName = sMapName.empty() ? copyName : sMapName;
  // A copy of a copy takes over the first source's name: copies of "3" and copies of those copies
  // all belong to the family "3".
  m->sSourMapName = sourmap->sSourMapName.empty() ? sourmap->sMapFileName : sourmap->sSourMapName;
  m->m_btCopyType = btType;
  m->nMinMap = sourmap->nMinMap;
  m->m_SourceEnvir = sourmap;
  m->m_ehr = sourmap->m_ehr;  // before it can be found (see above)
  if (!Register(m)) {
    OutErrorLog(StrFormat("Mirror map %s: name already registered", m->sMapName.c_str()));
    m->m_ehr = nullptr;
    delete m;
    return nullptr;
  }
  if (m->m_ehr) m->m_ehr->AddMap(m);
  return m;
}

TEnvirnoment* TMapManager::FindMapToLimit(TEnvirnoment* SourceMap) {
  if (!SourceMap) return nullptr;
  // Formed by the same rule as in AddCopyEnvir, otherwise the copies made below would not be found
  // by the next call.
  const std::string family = SourceMap->sSourMapName.empty() ? SourceMap->sMapFileName : SourceMap->sSourMapName;
  {
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    // Goes from the end of the list, where new maps are appended, towards the front. A map with an
    // empty sSourMapName does not belong to a named family and is passed over.
    for (size_t i = m_EnvirList.size(); i-- > 0;) {
      TEnvirnoment* m = m_EnvirList[i].second;
      if (!MapEqualNoCase(m->sSourMapName, family)) continue;
      if (m->GetHumCount() < m->Flag.nMaxPlayerCount) return m;
    }
  }
  // Reached with the lock released, so copying the map does not hold up other changes. The
  // lifetime of 2147483647 seconds is about 68 years, in effect no end.
  TEnvirnoment* copy = AddCopyEnvir(SourceMap, std::numeric_limits<std::int32_t>::max(), 0, 0, true, std::string());
  if (copy)
    OutDebugLog(StrFormat("创建镜像地图 Src:%s New:%s", SourceMap->sMapName.c_str(), copy->sMapName.c_str()));
  return copy;
}

std::string TMapManager::FreeMirrorMap(TEnvirnoment* envir) {
  if (!envir) return {};
  {
    // Only its own registration: a script may already have given its id
    // to a new mirror map.
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    auto it = m_Index.find(Upper(envir->sMapName));
    // DelMap takes the same lock again on this thread, which works because the mutex is recursive.
    if (it != m_Index.end() && m_EnvirList[it->second].second == envir) DelMap(envir->sMapName);
  }
  // The fresh number keeps retired maps of the same name apart, for example "COPY7@12" and
  // "COPY7@15".
  return Upper(envir->sMapName) + "@" + std::to_string(GetCopyEnvirId());
}

void TMapManager::Initialize() {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  // Runs under the lock: other threads cannot add or remove maps until every map is done, while
  // FindMap keeps working.
  for (size_t i = m_EnvirList.size(); i-- > 0;) m_EnvirList[i].second->Initialize();
}

}  // namespace quarn
