// The merchant sheet "cfg_npclist.xls": placement at start (LoadMerchant),
// the merge into the live world (ReLoadMerchants, reload group 99) and the
// NPC icon files (LoadIcons).
#include <cstring>
#include <filesystem>
#include <string>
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

std::string ClientCopyEntry(const TMerchant& m, const TMerchantRow& row) {
  TJsonObjText o(true);
  o.Int("Idx", m.m_nIdx);
  o.Str("MapName", m.m_sMapName);
  o.Int("CurrX", m.m_nCurrX);
  o.Int("CurrY", m.m_nCurrY);
  o.Str("CharName", row.sClientName);
  return o.Take();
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
    if (m->m_sMapName == sMapName && m->m_sCharName == sName && m->m_sScript == sScript && !m->m_boGhost &&
        m->m_nCurrX == nX && m->m_nCurrY == nY && !boFixedDir) {
      found = m;
      m->m_nFlag = 0;
    }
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
  for (const TIconFileLine& l : ReadIconFile(sFileName, "LoadIcons")) {
    TIcon& b = npc.m_Icons[static_cast<std::size_t>(l.nSlot)];
    b.iEffType = l.iEffType;
    b.iX = l.iX;
    b.iY = l.iY;
    b.sEffSrc.Set(l.sEffSrc);
    b.iDrop = l.iDrop;
    b.iSelfSee = 0;
  }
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
    if (row.boListed) AppendCopyEntry(value, ClientCopyEntry(*m, row));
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
    for (IEngineMerchant* e : list)
      if (TMerchant* m = AsLiveMerchant(e); m && !m->m_boIsSys) m->m_nFlag = -1;
    ScanTableRows(s, [&](int r) {
      TMerchantRow row;
      if (!ReadMerchantRow(s, r, row)) return;
      const std::string homeMap = row.sMapName;
      bool moved = false;
      TMerchant* m = LoadMerchantList(list, row.nIdx, row.sMapName, row.sName, row.sScript, row.nX, row.nY,
                                      row.boFixedDir, moved);
      const bool isNew = m == nullptr;
      if (isNew) m = new TMerchant(0);
      if (moved) {
        m->m_sOldMapName = homeMap;
        m->m_bo316 = true;
      }
      FillMerchant(*m, row);
      if (m->m_boIsQuest) LoadIcons("NpcIcons\\" + row.sScript + "-" + homeMap + ".txt", *m);
      if (row.boListed) AppendCopyEntry(value, ClientCopyEntry(*m, row));
      if (!isNew) return;
      TEnvirnoment* envir = maps ? maps->FindMap(m->m_sMapName) : nullptr;
      if (envir) m->m_PEnvir = envir;
      // The world thread places and registers it (or frees it).
      if (!envir) OutErrorLog(t.Where(r, "merchant " + row.sName + ": map " + row.sMapName + " is not loaded"));
      if (!envir || !PostToMapThread(envir, TM_NPCINIT, static_cast<IWorldNpc*>(m))) {
        m->m_nFlag = -1;
        FreeMerchantLater(m);
      }
    });
    for (std::size_t i = list.size(); i-- > 0;) {
      TMerchant* m = AsLiveMerchant(list[i]);
      if (!m || m->m_nFlag != -1 || m->m_boIsSys || m->m_dwRevivalTick != 0) continue;
      if (!PostToMapThread(m->m_PEnvir, TM_DELNPC, static_cast<IWorldNpc*>(m)))
        OutErrorLog("[ReLoadMerchants] merchant " + m->m_sCharName + " has no world thread; left in place");
      else
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    }
  });
  value += "]";
  const std::string copy = ClientCopyText(t.sLabel, t.sVersion, value);
  StoreTableVersion(t.sLabel, t.sVersion, &copy);
}

}  // namespace quarn

namespace quarn {

void TFrmDB::ReloadMerchantGroup() {
  if (TMapManager* maps = EnvirMapManager()) {
    TMerchantSaveBatch batch;  // one flush for every merchant's files
    for (TEnvirnoment* envir : maps->Maps())
      if (TNpcManage* npcs = NpcManageOf(envir)) npcs->MerchantSave();
  }
  ReLoadMerchants();
  for (TEnvirThread* t : EnvirThreadList().List()) t->PostMsg(TM_RELOADNPC, 2, nullptr);
}

}  // namespace quarn
