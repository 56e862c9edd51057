#include "admin/magic/MagicCatalogues.h"

#include <algorithm>
#include <filesystem>

#include "admin/magic/MagicSheetCells.h"
#include "foundation/Log.h"
#include "foundation/wire/HUtil32.h"
#include "items/sheet/KRExcel.h"

namespace quarn::magicedit {

namespace {

// The columns read besides the key in column A (0-based): name, a buff's
// description.
constexpr int kColName = 1;
constexpr int kColBuffDesc = 10;

void Show(std::vector<TMagicDataMessage>& out, std::string text, std::string caption) {
  OutErrorLog("magic editor [" + caption + "]: " + text);
  out.push_back({std::move(text), std::move(caption)});
}

bool IsNpcBuff(const std::string& name) {
  if (name.find("光柱") != std::string::npos) return true;
  std::string up = name;
  for (char& ch : up)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return up.find("NPC") != std::string::npos;
}

void AddEntry(std::string& out, std::int32_t id, const std::string& name) {
  if (!out.empty()) out += ',';
  out += std::to_string(id) + "." + name;
}

}  // namespace

// ---- buffs ----

TBuffData* TBuffDataManager::GetBuff(std::int32_t iID) const {
  if (iID <= 0) return nullptr;
  for (const auto& b : BuffList)
    if (b->iBuffID == iID) return b.get();
  return nullptr;
}

std::int32_t TBuffDataManager::GetBuffId(std::string_view sBuffName) const {
  for (const auto& b : BuffList)
    if (b->sBuffName == sBuffName) return b->iBuffID;
  return 0;
}

int TBuffDataManager::CompareBuff(const TBuffData& a, const TBuffData& b) {
  return a.iBuffID < b.iBuffID ? -1 : (a.iBuffID > b.iBuffID ? 1 : 0);
}

bool TBuffDataManager::LoadBuffData() {
  m_messages.clear();
  std::string path;
  std::error_code ec;
  if (!DataFilePath(kBuffSheet, path) || !std::filesystem::is_regular_file(path, ec)) {
    Show(m_messages, "文件" + path + "不存在，无法加载Buff数据！", kMagicWarnCaption);
    return false;
  }
  Clear();
  TKRExcel book;
  book.Filename = path;
  if (!book.Read()) {
    Show(m_messages, "文件" + path + kMagicBusyTail, kMagicWarnCaption);
    return false;
  }
  const TXlsSheet& s = book.Sheets(0);
  for (const auto& [row, key] : IndexSheetRows(s).content) {
    if (GetBuff(key)) continue;
    auto b = std::make_unique<TBuffData>();
    b->iBuffID = key;
    b->sBuffName = s.GetAsString(kColName, row);
    b->sBuffDesc = s.GetAsString(kColBuffDesc, row);
    b->bNPC = IsNpcBuff(b->sBuffName);
    BuffList.push_back(std::move(b));
  }
  std::stable_sort(BuffList.begin(), BuffList.end(),
                   [](const auto& a, const auto& b) { return CompareBuff(*a, *b) < 0; });
  return true;
}

std::vector<const TBuffData*> TBuffDataManager::FindBuffs(std::string_view sKey, bool bHideNPC) const {
  std::vector<const TBuffData*> out;
  for (const auto& b : BuffList) {
    if (!sKey.empty() && b->sBuffName.find(sKey) == std::string::npos) continue;
    if (bHideNPC && b->bNPC) continue;
    out.push_back(b.get());
  }
  return out;
}

std::string TBuffDataManager::LoadBuffList(std::string_view sKey, bool bHideNPC) const {
  std::string out;
  for (const TBuffData* b : FindBuffs(sKey, bHideNPC)) AddEntry(out, b->iBuffID, b->sBuffName);
  return out;
}

std::string TBuffDataManager::LoadBuffListById(std::string_view sId) const {
  std::string out;
  std::string rest(sId), field;
  while (!rest.empty()) {
    rest = GetValidStr3(rest, field, "#");
    if (field.empty()) continue;
    if (const TBuffData* b = GetBuff(Str_ToInt(field, 0))) AddEntry(out, b->iBuffID, b->sBuffName);
  }
  return out;
}

// ---- attributes ----

TAttrData* TAttrDataManager::GetAttr(std::int32_t iID) const {
  if (iID <= 0) return nullptr;
  for (const auto& a : AttrList)
    if (a->iAttrID == iID) return a.get();
  return nullptr;
}

bool TAttrDataManager::LoadAttrData() {
  m_messages.clear();
  std::string path;
  std::error_code ec;
  if (!DataFilePath(kAttrSheet, path) || !std::filesystem::is_regular_file(path, ec)) {
    m_boNoData = true;
    return true;
  }
  TKRExcel book;
  book.Filename = path;
  if (!book.Read()) {
    Show(m_messages, "文件" + path + kMagicBusyTail, kMagicWarnCaption);
    return false;
  }
  const TXlsSheet& s = book.Sheets(0);
  for (const auto& [row, key] : IndexSheetRows(s).content) {
    if (key >= kAttrIdLimit || GetAttr(key)) continue;
    auto a = std::make_unique<TAttrData>();
    a->iAttrID = key;
    a->sAttrName = s.GetAsString(kColName, row);
    AttrList.push_back(std::move(a));
  }
  return true;
}

std::string TAttrDataManager::LoadAttrList(std::string_view sId, char c) const {
  if (m_boNoData) return std::string(sId);
  const std::string wrapped = sId.empty() ? std::string() : c + std::string(sId) + c;
  std::string out;
  for (const auto& a : AttrList) {
    if (!sId.empty() && wrapped.find(c + std::to_string(a->iAttrID) + c) == std::string::npos) continue;
    AddEntry(out, a->iAttrID, a->sAttrName);
  }
  return out;
}

namespace {
std::unique_ptr<TBuffDataManager> g_BuffData;
std::unique_ptr<TAttrDataManager> g_AttrData;
}  // namespace

TBuffDataManager* BuffData() { return g_BuffData.get(); }
TAttrDataManager* AttrData() { return g_AttrData.get(); }
void CreateMagicCatalogues() {
  g_BuffData = std::make_unique<TBuffDataManager>();
  g_AttrData = std::make_unique<TAttrDataManager>();
}
void FreeMagicCatalogues() {
  g_BuffData.reset();
  g_AttrData.reset();
}

}  // namespace quarn::magicedit
