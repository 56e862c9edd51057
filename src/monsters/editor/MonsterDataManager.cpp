/*
 * Turns the rows of two Excel sheets into lists of records and writes single records back. A
 * column table for each record type maps sheet positions to member pointers, so one template,
 * TSheetIo, loads and saves both sheets; TSheetKind hands it the file name, the message texts and
 * the backup flag. The manager's methods build both on the stack for one call and share a single
 * workbook, which is opened anew each time. Saving goes to the sheet first and touches the list
 * only afterwards, to drop a deleted record.
 */
#include "monsters/editor/MonsterDataManager.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include "foundation/Log.h"
#include "foundation/files/SideLists.h"

namespace quarn {

namespace {

using TMonCol = TSheetColumn<TMonsterData>;
using TAtkCol = TSheetColumn<TMonAttackData>;

// A cell's text as a whole 32-bit decimal number; `def` for an empty cell,
// a fraction or any other text.
std::int32_t CellToInt(const TXlsSheet& s, int col, int row, std::int32_t def) {
  std::string t = s.GetAsString(col, row);
  std::string_view v = t;
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
  bool neg = false;
  if (!v.empty() && (v.front() == '-' || v.front() == '+')) {
    neg = v.front() == '-';
    v.remove_prefix(1);
  }
  // Ten digits are enough for 2147483647 and keep n far inside 64 bits. Leading zeros count too,
  // so "00000000012" gives def.
  if (v.empty() || v.size() > 10) return def;
  std::int64_t n = 0;
  for (char c : v) {
    if (c < '0' || c > '9') return def;
    n = n * 10 + (c - '0');
  }
  if (neg) n = -n;
  // The sign is applied before the range test, so "-2147483648" is accepted while "2147483648"
  // gives def.
  if (n < INT32_MIN || n > INT32_MAX) return def;
  return static_cast<std::int32_t>(n);
}

// What differs between the two sheets.
template <class T>
struct TSheetKind {
  const char* file;
  const std::vector<TSheetColumn<T>>& columns;
  const char* missingOnLoad;  // tail of the missing-file message
  const char* missingOnSave;
  const char* rowError;  // head of the bad-row message
  // The manager's own flag, held by reference so that a backup made in one save is remembered by
  // the next.
  bool& backupFlag;
};

constexpr const char* kWarn = "警告";
constexpr const char* kHint = "提示";
constexpr const char* kBusyTail = "可能已经被其他程序占用，请确认该文件已经关闭！";

// Needs the first entry of the column table to be a number column; a text column there would mean
// a null member pointer.
template <class T>
std::int32_t Key(const T& r, const std::vector<TSheetColumn<T>>& cols) {
  return r.*(cols.front().num);
}

// Opens the workbook at `path` and reads its first cell as a probe.
bool OpenBook(TKRExcel& book, const std::string& path) {
  book.Clear(1);
  book.Filename = path;
  if (!book.Read()) return false;
  // An exception from the probe counts as a failed open, so the caller shows the same message for
  // both.
  try {
    (void)book.Sheets(0).GetAsString(0, 0);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

// The table index is the sheet column. With `from` 1 the id cell of an existing row is left alone;
// 0 writes it too, for an appended row.
template <class T>
void WriteColumns(TXlsSheet& s, int row, const T& r, const std::vector<TSheetColumn<T>>& cols, std::size_t from) {
  for (std::size_t c = from; c < cols.size(); ++c) {
    if (cols[c].num)
      s.SetAsInteger(static_cast<int>(c), row, r.*(cols[c].num));
    else
      s.SetAsString(static_cast<int>(c), row, r.*(cols[c].text));
  }
}

}  // namespace

// The order is the sheet's layout: Idx is column 0, Name column 1, Race column 2. Inserting or
// moving an entry shifts the later fields to other cells. Each entry sets exactly one pointer,
// since loading and saving test only `num`.
const std::vector<TMonCol>& MonsterColumns() {
  using M = TMonsterData;
  static const std::vector<TMonCol> cols{
      {"Idx", &M::Idx, nullptr},         {"Name", nullptr, &M::Name},
      {"Race", &M::Race, nullptr},       {"RaceImg", &M::RaceImg, nullptr},
      {"Appr", &M::Appr, nullptr},       {"Lvl", &M::Lvl, nullptr},
      {"Undead", &M::Undead, nullptr},   {"CoolEye", &M::CoolEye, nullptr},
      {"Exp", &M::Exp, nullptr},         {"Attribute", nullptr, &M::Attribute},
      {"SPEED", &M::SPEED, nullptr},     {"HIT", &M::HIT, nullptr},
      {"WALK_SPD", &M::WALK_SPD, nullptr}, {"WALKSTEP", &M::WALKSTEP, nullptr},
      {"WALKWAIT", &M::WALKWAIT, nullptr}, {"ATTACK_SPD", &M::ATTACK_SPD, nullptr},
      {"Desc", nullptr, &M::Desc},       {"Color", &M::Color, nullptr},
      {"RehealthCd", &M::RehealthCd, nullptr}, {"MonType", &M::MonType, nullptr},
      {"ViewRange", &M::ViewRange, nullptr}, {"DropType", &M::DropType, nullptr},
      {"Through", &M::Through, nullptr}, {"boIsBoss", &M::boIsBoss, nullptr},
      {"GuardRange", &M::GuardRange, nullptr}, {"sMonParam1", nullptr, &M::sMonParam1},
      {"Custommonster", nullptr, &M::Custommonster}};
  return cols;
}

const std::vector<TAtkCol>& MonAttackColumns() {
  using A = TMonAttackData;
  // Built on the first call and kept until the program ends, so TSheetKind can hold a reference to
  // it.
  static const std::vector<TAtkCol> cols{
      {"nID", &A::nID, nullptr},           {"Presenteffect", nullptr, &A::Presenteffect},
      {"sCondition", nullptr, &A::sCondition}, {"nType", &A::nType, nullptr},
      {"nFlag", &A::nFlag, nullptr},       {"nTargetType", &A::nTargetType, nullptr},
      {"nMutilEff", &A::nMutilEff, nullptr}, {"nDistance", &A::nDistance, nullptr},
      {"sRange", nullptr, &A::sRange},     {"sPower", nullptr, &A::sPower},
      {"nRealHarm", &A::nRealHarm, nullptr}, {"sPoison", nullptr, &A::sPoison},
      {"sEffect", nullptr, &A::sEffect},   {"sSuck", nullptr, &A::sSuck},
      {"sPush", nullptr, &A::sPush},       {"sRecall", nullptr, &A::sRecall},
      {"sAttr", nullptr, &A::sAttr},       {"sBuff", nullptr, &A::sBuff},
      {"sDesc", nullptr, &A::sDesc},       {"sDetailDesc", nullptr, &A::sDetailDesc}};
  return cols;
}

namespace {

// The load and save of one sheet; the model passes its list and flags.
template <class T>
class TSheetIo {
 public:
  using TShow = std::function<void(std::string, std::string)>;
  TSheetIo(const TSheetKind<T>& kind, TKRExcel& book, TShow show) : m_k(kind), m_book(book), m_show(std::move(show)) {}

  // Appends to `list` without emptying it, and a failure leaves the rows read so far in place.
  bool Load(std::vector<std::unique_ptr<T>>& list) {
    std::string path;
    std::error_code ec;
    if (!DataFilePath(m_k.file, path) || !std::filesystem::is_regular_file(path, ec)) {
      m_show(std::string("文件") + path + m_k.missingOnLoad, kWarn);
      return false;
    }
    if (!OpenBook(m_book, path)) {
      m_show("文件" + path + kBusyTail, kWarn);
      return false;
    }
    const TXlsSheet& s = m_book.Sheets(0);
    const auto& cols = m_k.columns;
    for (int r = 0;; ++r) {
      try {
        // 1 ends the sheet and 2 passes over the row. Save scans by the same rule, so both see the
        // same rows.
        const int kind = IsValidLine(s.GetAsString(0, r));
        if (kind == 1) break;
        if (kind == 2) continue;
        const std::int32_t id = CellToInt(s, 0, r, 0);
        // An empty cell, a word or "3.5" in the id column reads as 0 and ends the whole load, not
        // just this row.
        if (id <= 0) {
          m_show(m_k.rowError + std::to_string(r + 1), kHint);
          m_book.Clear(1);
          return false;
        }
        // The first row with an id wins. Save also changes the first match, so a record and its
        // row stay paired.
        if (std::any_of(list.begin(), list.end(), [&](const auto& p) { return Key(*p, cols) == id; })) continue;
        auto rec = std::make_unique<T>();
        for (std::size_t c = 0; c < cols.size(); ++c) {
          if (cols[c].num)
            (*rec).*(cols[c].num) = CellToInt(s, static_cast<int>(c), r, 0);
          else
            (*rec).*(cols[c].text) = s.GetAsString(static_cast<int>(c), r);
        }
        list.push_back(std::move(rec));
      } catch (const std::exception& e) {
        // The row's half-built record is gone with its scope.
        OutErrorLog(std::string("monster editor: ") + m_k.file + " row " + std::to_string(r + 1) + ": " + e.what());
        m_show(m_k.rowError + std::to_string(r + 1), kHint);
        m_book.Clear(1);
        return false;
      }
    }
    m_book.Clear(1);
    return true;
  }

  // Writes `rec` into the sheet; true when the file was saved.
  bool Save(const T& rec) {
    std::string path;
    std::error_code ec;
    if (!DataFilePath(m_k.file, path) || !std::filesystem::is_regular_file(path, ec)) {
      m_show(std::string("文件") + path + m_k.missingOnSave, kWarn);
      return false;
    }
    if (!m_k.backupFlag) {
      // Never over an older backup: then the copy fails and is tried again
      // on the next save.
      std::error_code cec;
      if (std::filesystem::copy_file(path, path + ".bak", std::filesystem::copy_options::none, cec))
        m_k.backupFlag = true;
      else
        OutErrorLog("monster editor: no backup of " + path + ": " + (cec ? cec.message() : "not copied"));
    }
    // The file is read again for each save, so other rows keep what the file holds now, not what
    // was loaded earlier.
    if (!OpenBook(m_book, path)) {
      m_show("文件" + path + kBusyTail, kWarn);
      return false;
    }
    TXlsSheet& s = m_book.Sheets(0);
    const auto& cols = m_k.columns;
    const std::int32_t id = Key(rec, cols);
    int r = 0;
    bool found = false;
    for (;; ++r) {
      const int kind = IsValidLine(s.GetAsString(0, r));
      if (kind == 1) break;
      if (kind == 2) continue;
      if (CellToInt(s, 0, r, 0) != id) continue;
      found = true;
      if (rec.bDelete)
        s.DeleteRow(r);
      else
        WriteColumns(s, r, rec, cols, 1);
      break;
    }
    // r now stands on the row that ended the scan, and a new record goes there. Deleting an id the
    // sheet lacks changes no row but still saves, so the caller can drop the record from its list.
    if (!found && !rec.bDelete) WriteColumns(s, r, rec, cols, 0);
    const bool saved = m_book.Save() > 0;
    m_book.Clear(1);
    if (!saved) m_show("文件" + path + kBusyTail, kWarn);
    return saved;
  }

 private:
  // Only a reference: the kind must outlive this object, so callers declare it first.
  const TSheetKind<T>& m_k;
  TKRExcel& m_book;
  TShow m_show;
};

// The returned pointer still belongs to the list and is valid only until that record is deleted or
// the list is cleared.
template <class T>
T* FindKey(const std::vector<std::unique_ptr<T>>& list, std::int32_t id, const std::vector<TSheetColumn<T>>& cols) {
  for (const auto& p : list)
    if (Key(*p, cols) == id) return p.get();
  return nullptr;
}

// Gives 0 for an empty list; loaded ids are all above 0.
template <class T>
std::int32_t MaxKey(const std::vector<std::unique_ptr<T>>& list, const std::vector<TSheetColumn<T>>& cols) {
  std::int32_t m = 0;
  for (const auto& p : list) m = std::max(m, Key(*p, cols));
  return m;
}

// Compares addresses, not ids: a copy with the same id removes nothing.
template <class T>
void RemoveRecord(std::vector<std::unique_ptr<T>>& list, const T* rec) {
  list.erase(std::remove_if(list.begin(), list.end(), [rec](const auto& p) { return p.get() == rec; }), list.end());
}

}  // namespace

TMonsterDataManager::TMonsterDataManager() = default;
TMonsterDataManager::~TMonsterDataManager() { Clear(); }

// Logs before the strings are moved into the list, since they can't be relied on afterwards. Loads
// and saves only add messages; the caller empties them with ClearMessages.
void TMonsterDataManager::ShowMessage(std::string text, std::string caption) {
  OutErrorLog("monster editor [" + caption + "]: " + text);
  m_messages.push_back({std::move(text), std::move(caption)});
}

bool TMonsterDataManager::LoadMonData() {
  Clear();
  // If this fails, the attack list stays empty, while monsters from rows before the bad one may
  // remain.
  if (!LoadMon()) return false;
  return LoadMonAttack();
}

bool TMonsterDataManager::LoadMon() {
  TSheetKind<TMonsterData> k{kMonsterSheet, MonsterColumns(), "不存在，无法加载怪物数据！", "",
                             "加载cfg_monster.xls数据出错！出错行数： ", m_bBackupMon};
  TSheetIo<TMonsterData> io(k, m_book, [this](std::string t, std::string c) { ShowMessage(std::move(t), std::move(c)); });
  const bool ok = io.Load(MonsterList);
  // Only a complete load is sorted by Idx; the attack list keeps its sheet order.
  if (ok)
    std::stable_sort(MonsterList.begin(), MonsterList.end(),
                     [](const auto& a, const auto& b) { return CompareMon(*a, *b) < 0; });
  return ok;
}

bool TMonsterDataManager::LoadMonAttack() {
  TSheetKind<TMonAttackData> k{kMonAttackSheet, MonAttackColumns(), "不存在，无法加载自定义怪物攻击数据！", "",
                               "加载cfg_monattack.xls数据出错！出错行数： ", m_bBackupMonAttack};
  TSheetIo<TMonAttackData> io(k, m_book,
                              [this](std::string t, std::string c) { ShowMessage(std::move(t), std::move(c)); });
  return io.Load(MonAttackList);
}

// bMod stays set after a successful save, and a new record is not added to MonsterList here; both
// are left to the caller.
bool TMonsterDataManager::SaveMon(TMonsterData* record) {
  if (!record || !(record->bMod || record->bDelete)) return false;
  if (CheckName(record)) {
    ShowMessage("怪物名称重复，请修改后保存！", kWarn);
    return false;
  }
  TSheetKind<TMonsterData> k{kMonsterSheet, MonsterColumns(), "", "不存在，无法保存怪物数据！", "", m_bBackupMon};
  TSheetIo<TMonsterData> io(k, m_book, [this](std::string t, std::string c) { ShowMessage(std::move(t), std::move(c)); });
  if (!io.Save(*record)) return false;
  // Must follow the save, which still reads the record. It is freed here, so the caller's pointer
  // is dead once a deletion returns true.
  if (record->bDelete) RemoveRecord(MonsterList, record);
  return true;
}

// Works like SaveMon, but without a check for duplicate names.
bool TMonsterDataManager::SaveMonAttack(TMonAttackData* record) {
  if (!record || !(record->bMod || record->bDelete)) return false;
  TSheetKind<TMonAttackData> k{kMonAttackSheet, MonAttackColumns(), "", "不存在，无法保存技能数据！", "",
                               m_bBackupMonAttack};
  TSheetIo<TMonAttackData> io(k, m_book,
                              [this](std::string t, std::string c) { ShowMessage(std::move(t), std::move(c)); });
  if (!io.Save(*record)) return false;
  if (record->bDelete) RemoveRecord(MonAttackList, record);
  return true;
}

TMonsterData* TMonsterDataManager::GetMonster(std::int32_t idx) const { return FindKey(MonsterList, idx, MonsterColumns()); }
TMonAttackData* TMonsterDataManager::GetMonAttack(std::int32_t id) const {
  return FindKey(MonAttackList, id, MonAttackColumns());
}
std::int32_t TMonsterDataManager::GetMonMaxIdx() const { return MaxKey(MonsterList, MonsterColumns()); }
std::int32_t TMonsterDataManager::GetMAttackMaxID() const { return MaxKey(MonAttackList, MonAttackColumns()); }

std::string TMonsterDataManager::GetMonAttackList(std::string_view ids, std::string_view separator) const {
  // Wrapping makes whole ids match: "13,5" becomes ",13,5,", which holds ",5," but not ",3,".
  // Blanks count, so "3, 5" does not select 5.
  const std::string wrapped = std::string(separator) + std::string(ids) + std::string(separator);
  std::string out;
  // The output follows the list's order, not the order of `ids`.
  for (const auto& a : MonAttackList) {
    if (!ids.empty()) {
      const std::string probe = std::string(separator) + std::to_string(a->nID) + std::string(separator);
      if (wrapped.find(probe) == std::string::npos) continue;
    }
    if (!out.empty()) out += ',';
    out += std::to_string(a->nID) + "." + a->sDesc;
  }
  return out;
}

// The record itself is skipped by address, so an unchanged name does not clash with itself.
bool TMonsterDataManager::CheckName(const TMonsterData* record) const {
  if (!record) return false;
  return std::any_of(MonsterList.begin(), MonsterList.end(),
                     [record](const auto& p) { return p.get() != record && p->Name == record->Name; });
}

// Frees the records, so pointers from GetMonster and GetMonAttack die here. Messages and backup
// flags stay.
void TMonsterDataManager::Clear() {
  MonsterList.clear();
  MonAttackList.clear();
}

int TMonsterDataManager::CompareMon(const TMonsterData& a, const TMonsterData& b) {
  // Compares instead of subtracting, because the difference of two 32-bit ids can overflow.
  return a.Idx < b.Idx ? -1 : (a.Idx > b.Idx ? 1 : 0);
}

namespace {
std::unique_ptr<TMonsterDataManager> g_MonData;
}  // namespace

TMonsterDataManager* MonData() { return g_MonData.get(); }
// A second call replaces the model and frees the old one with its records, so pointers from
// MonData must not be kept across it.
void CreateMonData() { g_MonData = std::make_unique<TMonsterDataManager>(); }
void FreeMonData() { g_MonData.reset(); }

}  // namespace quarn
