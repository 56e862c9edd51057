// The merchant sheet "cfg_npclist.xls": placement at start (LoadMerchant),
// the merge into the live world (ReLoadMerchants, reload group 99) and the
// NPC icon files (LoadIcons).
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "config/ConfigStore.h"
#include "engine/user/EngineRegistries.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/ThreadPool.h"
#include "foundation/files/TextLines.h"
#include "foundation/globals/DelayFree.h"
#include "foundation/globals/NumberText.h"
#include "foundation/wire/HUtil32.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "items/client/JsonText.h"
#include "items/sheet/KRExcel.h"
#include "monsters/MapMonsters.h"
#include "monsters/MonManage.h"
#include "monsters/NpcManage.h"
#include "monsters/npc/NormNpc.h"
#include "script/loaders/FrmDB.h"
#include "script/loaders/LoaderPaths.h"
#include "script/loaders/MerchantStateFiles.h"
#include "script/loaders/SheetCells.h"
#include "world/creature/BaseObject.h"
#include "world/maps/DataPath.h"
#include "world/maps/Envir.h"
#include "world/maps/EnvirThread.h"
#include "world/maps/MapManager.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/WorldContext.h"
#include "world/thread/WorldMsgRecords.h"
#include "world/thread/WorldSubsystems.h"

namespace quarn {

namespace {

// The release delay of merchants a reload drops or cannot place.
constexpr int kMerchantFreeSeconds = 30;

std::string MerchantCellText(const TXlsSheet& s, int col, int row) { return std::string(TrimBlanks(s.GetAsString(col, row))); }
std::int32_t MerchantCellDec(const TXlsSheet& s, int col, int row) { return StrToIntDef(MerchantCellText(s, col, row), 0); }

// One row of the merchant sheet.
struct TMerchantRow {
  std::int32_t nIdx = 0;
  std::string sScript, sMapName, sName, sEffect, sClientName;
  std::int32_t nX = 0, nY = 0, nFlag = 0, nAppr = 0, nCastle = 0, nMove = 0, nMoveTime = 0;
  std::int32_t nColorMode = 0, nColor = 0, nBuff = 0;
  bool boListed = false;
  bool boFixedDir = false;
  std::uint8_t btFixedDir = 0;
  bool boCross = false;
};

// False when the row makes no merchant (missing fields, the server's role).
bool ReadMerchantRow(const TXlsSheet& s, int r, TMerchantRow& m) {
  m.nIdx = s.GetAsInteger(0, r);
  if (m.nIdx == 0) return false;
  m.sScript = MerchantCellText(s, 1, r);
  m.sMapName = MerchantCellText(s, 2, r);
  if (m.sScript.empty() || m.sMapName.empty()) return false;
  if (MerchantCellText(s, 7, r).empty()) return false;
  m.nX = MerchantCellDec(s, 3, r);
  m.nY = MerchantCellDec(s, 4, r);
  m.sName = MerchantCellText(s, 5, r);
  if (!m.sName.empty() && m.sName[0] == '"') {
    const auto close = m.sName.find('"', 1);
    m.sName = m.sName.substr(1, close == std::string::npos ? std::string::npos : close - 1);
  }
  m.nFlag = MerchantCellDec(s, 6, r);
  m.nAppr = MerchantCellDec(s, 7, r);
  m.nCastle = MerchantCellDec(s, 8, r);
  m.nMove = MerchantCellDec(s, 9, r);
  m.nMoveTime = MerchantCellDec(s, 10, r);
  m.nColorMode = MerchantCellDec(s, 11, r);
  m.nColor = MerchantCellDec(s, 12, r);
  m.sEffect = MerchantCellText(s, 13, r);
  m.nBuff = s.GetAsInteger(13, r);
  m.boListed = s.GetAsInteger(14, r) == 1;
  if (auto dir = ParseInt32(MerchantCellText(s, 15, r)); dir && *dir >= 0 && *dir <= 7) {
    m.boFixedDir = true;
    m.btFixedDir = static_cast<std::uint8_t>(*dir);
  }
  m.sClientName = s.GetAsString(16, r);
  m.boCross = s.GetAsInteger(17, r) == 1;
  const std::int32_t role = g_DataConfig->nKuafuServer;
  return role == 0 || (role == 1 && m.boCross);
}

void FillMerchant(TMerchant& m, const TMerchantRow& row) {
  m.m_nIdx = row.nIdx;
  m.m_sScript = row.sScript;
  m.m_sMapName = row.sMapName;
  m.m_nCurrX = row.nX;
  m.m_nCurrY = row.nY;
  m.m_sCharName = row.sName;
  m.m_nFlag = static_cast<std::int8_t>(row.nFlag);
  m.m_btDirection = static_cast<std::uint8_t>(row.nFlag & 0xFF);
  m.m_wAppr = row.nAppr;
  m.m_dwMoveTime = row.nMoveTime;
  m.m_boCastle = row.nCastle != 0;
  m.m_boCanMove = false;
  m.m_FixedDir = row.boFixedDir;
  m.m_sEffect = row.sEffect;
  m.m_nBronBuffID = row.nBuff;
  m.m_boScriptKF = row.boCross;
  if (row.boFixedDir) m.m_btDirection = row.btFixedDir;
  if (row.nMove != 0 && m.m_dwMoveTime > 0) m.m_boCanMove = true;
  if (row.nColor >= 0) {
    if (row.nColorMode == 1) m.m_boAutoChangeColor = true;
    if (row.nColorMode == 2) {
      m.m_boFixColor = true;
      m.m_nFixColorIdx = row.nColor;
    }
  }
}

// The row's entry of the client copy (the merchant takes the same values).
std::string ClientCopyEntry(const TMerchantRow& row) {
  TJsonObjText o(true);
  o.Int("Idx", row.nIdx);
  o.Str("MapName", row.sMapName);
  o.Int("CurrX", row.nX);
  o.Int("CurrY", row.nY);
  o.Str("CharName", row.sClientName);
  return o.Take();
}

void ApplyIconLines(const std::vector<TIconFileLine>& lines, TBaseObject& npc) {
  for (const TIconFileLine& l : lines) {
    TIcon& b = npc.m_Icons[static_cast<std::size_t>(l.nSlot)];
    b.iEffType = l.iEffType;
    b.iX = l.iX;
    b.iY = l.iY;
    b.sEffSrc.Set(l.sEffSrc);
    b.iDrop = l.iDrop;
    b.iSelfSee = 0;
  }
}

void AppendCopyEntry(std::string& array, const std::string& obj) {
  if (array.size() > 1) array += ",";
  array += obj;
}

void FreeMerchantLater(TMerchant* m) {
  AddDelayFreeObject(static_cast<IWorldNpc*>(m), [](void* p) { delete static_cast<IWorldNpc*>(p); },
                     kMerchantFreeSeconds);
}

// Posts to the map's world thread; false when the map has none.
bool PostToMapThread(TEnvirnoment* envir, std::uint32_t n, void* p) {
  TThreadPool* pool = envir && envir->m_ehr ? envir->m_ehr->WorkerPool() : nullptr;
  if (!pool) return false;
  pool->PostMsg(n, reinterpret_cast<std::uint64_t>(envir), p);
  return true;
}

// Hands work on a map's objects to the map's world thread, in order with
// its other messages; false (nothing done) when the map has none.
bool CallOnMapThread(TEnvirnoment* envir, std::function<void()> proc) {
  auto call = std::make_unique<TWorldCall>();
  call->proc = std::move(proc);
  if (!PostToMapThread(envir, TM_WORLDCALL, call.get())) return false;
  call.release();
  return true;
}

TMerchant* AsLiveMerchant(IEngineMerchant* e) {
  auto* m = dynamic_cast<TMerchant*>(e);
  return m && ValidCret(m) ? m : nullptr;
}

// The live merchant a row keeps, or none; a merchant of the row's number
// that has moved to another map hands its place to the row.
TMerchant* LoadMerchantList(std::vector<IEngineMerchant*>& list, std::int32_t nIdx, std::string& sMapName,
                            const std::string& sName, const std::string& sScript, std::int32_t& nX,
                            std::int32_t& nY, bool boFixedDir, bool& boMoved) {
  TMerchant* found = nullptr;
  for (IEngineMerchant* e : list) {
    TMerchant* m = AsLiveMerchant(e);
    if (!m) {
      OutScriptLog(StrFormat("LoadMerchantList Err:%s,%s,%s", sMapName.c_str(), sName.c_str(), sScript.c_str()));
      return nullptr;
    }
    // The ghost flag as its thread publishes it (set without the list's lock).
    if (m->m_sMapName == sMapName && m->m_sCharName == sName && m->m_sScript == sScript && !m->MsgIsGhost() &&
        m->m_nCurrX == nX && m->m_nCurrY == nY && !boFixedDir)
      found = m;
    if (m->m_nIdx == nIdx && m->m_bo316) {
      sMapName = m->m_sMapName;
      nX = m->m_nCurrX;
      nY = m->m_nCurrY;
      boMoved = true;
      break;
    }
    if (found) break;
  }
  return found;
}

}  // namespace

void TFrmDB::LoadIcons(const std::string& sFileName, TBaseObject& npc) {
  ApplyIconLines(ReadIconFile(sFileName, "LoadIcons"), npc);
}

int TFrmDB::LoadMerchant() {
  std::lock_guard<std::recursive_mutex> g(m_loadMu);
  TSheetTable t;
  if (!OpenDataTable("cfg_npclist.xls", t, true)) return -1;
  const TXlsSheet& s = t.Sheet();
  TMapManager* maps = EnvirMapManager();
  TEngineRegistries* reg = MonsterRegistries();
  std::string value = "[";
  ScanTableRows(s, [&](int r) {
    TMerchantRow row;
    if (!ReadMerchantRow(s, r, row)) return;
    auto m = std::make_unique<TMerchant>(0);
    FillMerchant(*m, row);
    if (m->m_boIsQuest) LoadIcons("NpcIcons\\" + row.sScript + "-" + row.sMapName + ".txt", *m);
    if (row.boListed) AppendCopyEntry(value, ClientCopyEntry(row));
    TEnvirnoment* envir = maps ? maps->FindMap(row.sMapName) : nullptr;
    TNpcManage* npcs = envir ? NpcManageOf(envir) : nullptr;
    if (!npcs) {  // no such map: the merchant goes
      OutErrorLog(t.Where(r, "merchant " + row.sName + ": map " + row.sMapName + " is not loaded"));
      return;
    }
    m->m_PEnvir = envir;
    TMerchant* placed = m.release();
    npcs->AddMerchant(placed);
    if (reg) reg->AddMerchant(placed);
  });
  value += "]";
  const std::string copy = ClientCopyText(t.sLabel, t.sVersion, value);
  StoreTableVersion(t.sLabel, t.sVersion, &copy);
  return 1;
}

// The reload runs on the caller's thread while the world threads run the
// merchants: it only reads what names a live merchant (map, name, script,
// cell) under the merchant list's lock; every change to a merchant (a kept
// one's new values, a removal, a new one's placing) goes to the merchant's
// own world thread as a message.
void TFrmDB::ReLoadMerchants() {
  std::lock_guard<std::recursive_mutex> g(m_loadMu);
  TSheetTable t;
  if (!OpenDataTable("cfg_npclist.xls", t, true)) return;
  TEngineRegistries* reg = MonsterRegistries();
  if (!reg) {
    OutErrorLog("[ReLoadMerchants] the merchant list does not exist");
    return;
  }
  const TXlsSheet& s = t.Sheet();
  TMapManager* maps = EnvirMapManager();
  std::string value = "[";
  reg->WithMerchantList([&](std::vector<IEngineMerchant*>& list) {
    // The merchants some row keeps; the others go.
    std::unordered_set<const TMerchant*> kept;
    // New merchants are placed after the sweep: a new one often takes the
    // very cell of the one it replaces (a fixed-direction row, a merchant
    // that moved), which must have left it first (one queue per map thread,
    // in order).
    std::vector<TMerchant*> fresh;
    ScanTableRows(s, [&](int r) {
      TMerchantRow row;
      if (!ReadMerchantRow(s, r, row)) return;
      const std::string homeMap = row.sMapName;
      bool moved = false;
      TMerchant* m = LoadMerchantList(list, row.nIdx, row.sMapName, row.sName, row.sScript, row.nX, row.nY,
                                      row.boFixedDir, moved);
      if (row.boListed) AppendCopyEntry(value, ClientCopyEntry(row));
      std::vector<TIconFileLine> icons;
      const std::string iconFile = "NpcIcons\\" + row.sScript + "-" + homeMap + ".txt";
      if (m) {
        kept.insert(m);
        if (m->m_boIsQuest) icons = ReadIconFile(iconFile, "LoadIcons");
        const bool posted = CallOnMapThread(m->m_PEnvir, [m, row, moved, homeMap, icons = std::move(icons)] {
          if (!ValidCret(m) || m->m_boGhost) return;
          // Under the list's lock: a later reload reads what names the
          // merchant (its number, map, name, script and cell) under it.
          auto fill = [&] {
            if (moved) {
              m->m_sOldMapName = homeMap;
              m->m_bo316 = true;
            }
            FillMerchant(*m, row);
          };
          if (TEngineRegistries* r = MonsterRegistries())
            r->WithMerchantList([&](std::vector<IEngineMerchant*>&) { fill(); });
          else
            fill();
          if (m->m_boIsQuest) ApplyIconLines(icons, *m);
        });
        if (!posted) OutErrorLog("[ReLoadMerchants] merchant " + row.sName + " has no world thread; not updated");
        return;
      }
      m = new TMerchant(0);
      if (moved) {
        m->m_sOldMapName = homeMap;
        m->m_bo316 = true;
      }
      FillMerchant(*m, row);
      if (m->m_boIsQuest) LoadIcons(iconFile, *m);
      TEnvirnoment* envir = maps ? maps->FindMap(m->m_sMapName) : nullptr;
      if (envir) m->m_PEnvir = envir;
      if (!envir) {
        OutErrorLog(t.Where(r, "merchant " + row.sName + ": map " + row.sMapName + " is not loaded"));
        m->m_nFlag = -1;
        FreeMerchantLater(m);
        return;
      }
      fresh.push_back(m);
    });
    // The sweep: a merchant no row kept leaves on its own thread, unless it
    // is a system NPC (never marked) or waits for its revival there; the
    // world thread takes it off this list too.
    for (std::size_t i = list.size(); i-- > 0;) {
      TMerchant* m = AsLiveMerchant(list[i]);
      if (!m || m->m_boIsSys || kept.count(m) != 0) continue;
      const bool posted = CallOnMapThread(m->m_PEnvir, [m] {
        // A ghost is already going (an earlier reload's sweep).
        if (!ValidCret(m) || m->m_boGhost || m->m_boIsSys) return;
        m->m_nFlag = -1;
        if (m->m_dwRevivalTick != 0) return;
        // Off the list first (under its lock), so that no reload reads the
        // merchant while it turns into a ghost.
        if (TEngineRegistries* r = MonsterRegistries()) r->DelMerchant(m);
        IWorldNpc* npc = m;
        npc->MakeGhost();
        WorldSubsystems().DelNpc(npc);
        FreeMerchantLater(m);
      });
      if (!posted) OutErrorLog("[ReLoadMerchants] merchant " + m->m_sCharName + " has no world thread; left in place");
    }
    // The world thread places and registers each new one (or frees it).
    for (TMerchant* m : fresh) {
      if (!PostToMapThread(m->m_PEnvir, TM_NPCINIT, static_cast<IWorldNpc*>(m))) {
        m->m_nFlag = -1;
        FreeMerchantLater(m);
      }
    }
  });
  value += "]";
  const std::string copy = ClientCopyText(t.sLabel, t.sVersion, value);
  StoreTableVersion(t.sLabel, t.sVersion, &copy);
}

}  // namespace quarn

namespace quarn {

void TFrmDB::ReloadMerchantGroup() {
  // The goods are saved by the world thread that trades them, before it
  // takes the reload's changes and reloads its NPCs (one queue, in order).
  if (TMapManager* maps = EnvirMapManager()) {
    for (TEnvirnoment* envir : maps->Maps()) {
      if (!NpcManageOf(envir)) continue;
      const bool posted = CallOnMapThread(envir, [envir] {
        TMerchantSaveBatch batch;  // one flush for the map's merchants
        if (TNpcManage* npcs = NpcManageOf(envir)) npcs->MerchantSave();
      });
      if (!posted) OutErrorLog("[ReLoadMerchants] map " + envir->sMapName + " has no world thread; goods not saved");
    }
  }
  ReLoadMerchants();
  for (TEnvirThread* t : EnvirThreadList().List()) t->PostMsg(TM_RELOADNPC, 2, nullptr);
  // The goods come back on each map's next NPC update (after its thread has
  // reloaded the scripts), not up to 30 s later.
  if (TMapManager* maps = EnvirMapManager()) {
    for (TEnvirnoment* envir : maps->Maps()) {
      if (!NpcManageOf(envir)) continue;
      CallOnMapThread(envir, [envir] {
        if (TNpcManage* npcs = NpcManageOf(envir)) npcs->FUpdateTick = 0;
      });
    }
  }
}

}  // namespace quarn
