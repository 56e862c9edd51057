#include "admin/magic/MagicDataManager.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include <sys/stat.h>

#include "admin/magic/MagicSheetCells.h"
#include "foundation/Log.h"
#include "items/sheet/Biff8Writer.h"
#include "items/sheet/KRExcel.h"

namespace quarn::magicedit {

namespace {

constexpr const char* kMissingOnLoad = "不存在，无法加载技能数据！";
constexpr const char* kMissingOnSave = "不存在，无法保存技能数据！";
// The temporary file a save writes before it replaces the sheet.
constexpr const char* kSavingSuffix = ".saving~";
// A written chain ends with this link.
constexpr std::int32_t kChainEnd = -1;
// The job value that stands for every job, and its value in groups.
constexpr std::uint8_t kEveryJob = 99;
constexpr std::uint8_t kEveryJobGroup = 3;

template <class T>
void ReadColumns(const TXlsSheet& s, int row, T& rec, const std::vector<TMagicColumn<T>>& cols, int fromCol) {
  for (const auto& c : cols)
    if (c.col >= fromCol) ReadMagicCell(s, c.col - 1, row, c.kind, c.field(rec));
}

template <class T>
void WriteColumns(TXlsSheet& s, int row, T& rec, const std::vector<TMagicColumn<T>>& cols, int fromCol) {
  for (const auto& c : cols)
    if (c.col >= fromCol) WriteMagicCell(s, c.col - 1, row, c.kind, c.field(rec));
}

// The identity of a file's content: which file (device, inode) and its
// size and change times. Each replacement of a sheet is a new inode, an
// edit in place moves the times or the size.
struct TFileStamp {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  timespec mtime{}, ctime{};
  bool operator==(const TFileStamp& o) const {
    return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
           mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
  }
};

bool StampOf(const std::string& path, TFileStamp& out) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  out.dev = st.st_dev;
  out.ino = st.st_ino;
  out.size = st.st_size;
  out.mtime = st.st_mtim;
  out.ctime = st.st_ctim;
  return true;
}

// Reads a workbook and the stamp its file had while it was read: `stamped`
// false when the file changed during the read (the workbook is then not
// kept for later).
bool ReadStamped(TKRExcel& book, const std::string& path, TFileStamp& stamp, bool& stamped) {
  TFileStamp before;
  stamped = StampOf(path, before);
  book.Filename = path;
  if (!book.Read()) return false;
  stamped = stamped && StampOf(path, stamp) && stamp == before;
  return true;
}

// One opened sheet: its workbook and path.
struct TOpenSheet {
  const char* file = nullptr;
  std::string path;
  std::unique_ptr<TKRExcel> book = std::make_unique<TKRExcel>();
  bool* backupFlag = nullptr;
  bool dirty = false;
  bool replaced = false;  // the written workbook was put in place
  TFileStamp stamp;       // of the file as it was read
  bool stamped = false;
  TXlsSheet& Sheet() { return book->Sheets(0); }
};

}  // namespace

// The workbooks the model holds between its reads and writes, by path.
struct TMagicBookCache {
  struct TEntry {
    TFileStamp stamp;
    std::unique_ptr<TKRExcel> book;
  };
  std::unordered_map<std::string, TEntry> byPath;

  // The held workbook of `path` when the file is still the one it was
  // read from or written to; null otherwise. The entry leaves the cache
  // either way (the caller puts it back when it still matches).
  std::unique_ptr<TKRExcel> Take(const std::string& path, TFileStamp& stamp) {
    auto it = byPath.find(path);
    if (it == byPath.end()) return nullptr;
    TEntry e = std::move(it->second);
    byPath.erase(it);
    TFileStamp now;
    if (!StampOf(path, now) || !(now == e.stamp)) return nullptr;
    stamp = e.stamp;
    return std::move(e.book);
  }
  void Put(const std::string& path, const TFileStamp& stamp, std::unique_ptr<TKRExcel> book) {
    book->Filename = path;
    byPath[path] = TEntry{stamp, std::move(book)};
  }
};

TMagicDataManager::TMagicDataManager() : m_books(std::make_unique<TMagicBookCache>()) {}
TMagicDataManager::~TMagicDataManager() = default;

// ---- TMagicData ----

std::unique_ptr<TMagicData> TMagicData::CopyMagic(std::int32_t iNewMagicID, TMagicDataManager& model) const {
  auto copy = std::make_unique<TMagicData>();
  copy->iMagicID = iNewMagicID;
  copy->Magic = Magic;
  copy->MagicInfo = MagicInfo;
  copy->MagicCustom = MagicCustom;
  copy->Magic.MagID = iNewMagicID;
  copy->MagicInfo.MagID = iNewMagicID;
  copy->MagicInfo.SkillGroup = iNewMagicID;
  copy->MagicCustom.MagID = iNewMagicID;
  for (std::size_t k = 0; k < SkillGroup.size(); ++k) {
    const std::int32_t id = model.NewSkillGroupID(iNewMagicID, k == 0);
    if (id < 0) return nullptr;
    auto g = std::make_unique<TSkillTable>(*SkillGroup[k]);
    g->id = id;
    copy->SkillGroup.push_back(std::move(g));
  }
  return copy;
}

// ---- TMagicDataManager: ids ----

TMagicData* TMagicDataManager::TryGetMagicData(std::int32_t iMagicId) const {
  for (const auto& m : MagicDataList)
    if (m->iMagicID == iMagicId) return m.get();
  return nullptr;
}

TMagicData* TMagicDataManager::Add(std::unique_ptr<TMagicData> magic) {
  if (!magic) return nullptr;
  MagicDataList.push_back(std::move(magic));
  return MagicDataList.back().get();
}

std::int32_t TMagicDataManager::NewMagicID() const {
  std::unordered_set<std::int32_t> held;
  for (const auto& m : MagicDataList) held.insert(m->iMagicID);
  std::int32_t id = m_iMaxMagicID + 1;
  while (held.count(id) || SkillGroupUsed.count(id)) ++id;
  return id;
}

std::int32_t TMagicDataManager::NewSkillGroupID(std::int32_t iMagicID, bool bFirst) {
  std::int64_t id = -1;
  if (bFirst) {
    if (!SkillGroupUsed.count(iMagicID)) id = iMagicID;
  } else {
    for (std::int64_t n = 1;; ++n) {
      const std::int64_t v = static_cast<std::int64_t>(iMagicID) * 100 + n;
      if (v > INT32_MAX) break;  // no id left in 32 bits
      if (!SkillGroupUsed.count(static_cast<std::int32_t>(v))) {
        id = v;
        break;
      }
    }
  }
  if (id >= 0) SkillGroupUsed.insert(static_cast<std::int32_t>(id));
  return static_cast<std::int32_t>(id);
}

TSkillTable* TMagicDataManager::NewSkillGroup(TMagicData& magic) {
  const std::int32_t id = NewSkillGroupID(magic.iMagicID, magic.SkillGroup.empty());
  if (id < 0) return nullptr;
  auto g = std::make_unique<TSkillTable>();
  g->id = id;
  g->name = magic.Magic.MagName;
  g->jobtype = magic.Magic.Job == kEveryJob ? kEveryJobGroup : magic.Magic.Job;
  magic.SkillGroup.push_back(std::move(g));
  return magic.SkillGroup.back().get();
}

void TMagicDataManager::ShowMessage(std::string text, std::string caption) {
  OutErrorLog("magic editor [" + caption + "]: " + text);
  m_messages.push_back({std::move(text), std::move(caption)});
}

// ---- loads ----

namespace {

// What a load builds aside before it replaces the model.
struct TLoadAside {
  std::vector<std::unique_ptr<TMagicData>> list;
  std::unordered_map<std::int32_t, TMagicData*> byId;
  std::set<std::int32_t> used;
  std::int32_t maxId = 0;
};

class TMagicLoader {
 public:
  TMagicLoader(TMagicDataManager& model, TLoadAside& aside, TMagicBookCache& books)
      : m_model(model), m_a(aside), m_books(books) {}

  bool Run() {
    return Sheet(kMagicSheet, [this](const TSheetRows& rows, const TXlsSheet& s) { Magic(rows, s); }) &&
           Sheet(kMagicInfoSheet, [this](const TSheetRows& rows, const TXlsSheet& s) { Info(rows, s); }) &&
           Sheet(kMagicCustomSheet, [this](const TSheetRows& rows, const TXlsSheet& s) { Custom(rows, s); }) &&
           Sheet(kSkillPresentSheet, [this](const TSheetRows& rows, const TXlsSheet& s) { Groups(rows, s); });
  }

 private:
  template <class F>
  bool Sheet(const char* file, F&& body) {
    std::string path;
    std::error_code ec;
    if (!DataFilePath(file, path) || !std::filesystem::is_regular_file(path, ec)) {
      m_model.ShowMessage(std::string("文件") + path + kMissingOnLoad, kMagicWarnCaption);
      return false;
    }
    auto book = std::make_unique<TKRExcel>();
    TFileStamp stamp;
    bool stamped = false;
    if (!ReadStamped(*book, path, stamp, stamped)) {
      m_model.ShowMessage("文件" + path + kMagicBusyTail, kMagicWarnCaption);
      return false;
    }
    const TXlsSheet& s = book->Sheets(0);
    m_row = 0;
    try {
      const TSheetRows rows = IndexSheetRows(s);
      body(rows, s);
    } catch (const std::exception& e) {
      OutErrorLog(std::string("magic editor: ") + file + " row " + std::to_string(m_row + 1) + ": " + e.what());
      m_model.ShowMessage(std::string("加载") + file + "数据出错！出错行数： " + std::to_string(m_row + 1), kMagicHintCaption);
      return false;
    }
    // Held for the saves: they need not read the file again while it
    // stays as read.
    if (stamped) m_books.Put(path, stamp, std::move(book));
    return true;
  }

  TMagicData* Find(std::int32_t id) const {
    auto it = m_a.byId.find(id);
    return it == m_a.byId.end() ? nullptr : it->second;
  }

  void Magic(const TSheetRows& rows, const TXlsSheet& s) {
    for (const auto& [row, key] : rows.content) {
      m_row = row;
      if (key <= 0 || Find(key)) continue;
      auto m = std::make_unique<TMagicData>();
      m->iMagicID = key;
      m->bSys = key < TMagicDataManager::kFirstCustomID;
      ReadColumns(s, row, m->Magic, MagicColumns(), 2);
      m->Magic.MagID = key;
      m_a.byId[key] = m.get();
      m_a.list.push_back(std::move(m));
      m_a.maxId = std::max(m_a.maxId, key);
    }
  }

  void Info(const TSheetRows& rows, const TXlsSheet& s) {
    for (const auto& [row, key] : rows.content) {
      m_row = row;
      TMagicData* m = Find(key);
      if (!m) continue;
      ReadColumns(s, row, m->MagicInfo, MagicInfoColumns(), 2);
      m->MagicInfo.MagID = m->iMagicID;
    }
  }

  void Custom(const TSheetRows& rows, const TXlsSheet& s) {
    for (const auto& [row, key] : rows.content) {
      m_row = row;
      if (key < TMagicDataManager::kFirstCustomRowKey) continue;
      TMagicData* m = Find(key);
      if (!m) continue;
      ReadColumns(s, row, m->MagicCustom, MagicCustomColumns(), 2);
      m->MagicCustom.MagID = m->iMagicID;
    }
  }

  // Two passes: every row keyed by a magic id becomes that magic's head
  // group (its link a placeholder after it); then each magic's chain is
  // followed from the groups not yet read.
  void Groups(const TSheetRows& rows, const TXlsSheet& s) {
    for (const auto& [row, key] : rows.content) {
      m_row = row;
      TMagicData* m = Find(key);
      if (!m) continue;
      auto g = std::make_unique<TSkillTable>();
      g->id = key;
      ReadColumns(s, row, *g, SkillPresentColumns(), 2);
      const std::int32_t link = g->linkSkill;
      m->SkillGroup.push_back(std::move(g));
      if (link > 0) {
        auto p = std::make_unique<TSkillTable>();
        p->id = link;
        m->SkillGroup.push_back(std::move(p));
      }
    }
    for (const auto& m : m_a.list) {
      const std::size_t n = m->SkillGroup.size();
      for (std::size_t i = 0; i < n; ++i)
        if (m->SkillGroup[i]->name.empty()) ReadChain(*m, i, rows, s);
    }
  }

  // Reads the group at `index` and follows its links; every key of the
  // rows scanned joins the taken group ids. A link to a group already in
  // the magic's list ends the chain (logged).
  void ReadChain(TMagicData& m, std::size_t index, const TSheetRows& rows, const TXlsSheet& s) {
    for (;;) {
      TSkillTable& g = *m.SkillGroup[index];
      auto at = rows.firstRow.find(g.id);
      const std::size_t reach = at == rows.firstRow.end() ? rows.content.size() : at->second.second + 1;
      for (; m_scanned < reach; ++m_scanned) m_a.used.insert(rows.content[m_scanned].second);
      if (at != rows.firstRow.end()) {
        m_row = at->second.first;
        ReadColumns(s, m_row, g, SkillPresentColumns(), 2);
        g.bDelete = false;
      }
      const std::int32_t link = g.linkSkill;
      if (link <= 0) return;
      if (std::any_of(m.SkillGroup.begin(), m.SkillGroup.end(), [link](const auto& x) { return x->id == link; })) {
        OutErrorLog("magic editor: " + std::string(kSkillPresentSheet) + ": the effect groups of magic " +
                    std::to_string(m.iMagicID) + " link to group " + std::to_string(link) +
                    ", already in its chain; the link is not followed again");
        return;
      }
      auto p = std::make_unique<TSkillTable>();
      p->id = link;
      m.SkillGroup.push_back(std::move(p));
      index = m.SkillGroup.size() - 1;
    }
  }

  TMagicDataManager& m_model;
  TLoadAside& m_a;
  TMagicBookCache& m_books;
  int m_row = 0;
  std::size_t m_scanned = 0;  // content rows whose keys joined the taken ids
};

}  // namespace

bool TMagicDataManager::LoadMagicData() {
  ClearMessages();
  TLoadAside aside;
  aside.used = SkillGroupUsed;
  aside.maxId = m_iMaxMagicID;
  TMagicLoader loader(*this, aside, *m_books);
  if (!loader.Run()) return false;
  MagicDataList = std::move(aside.list);
  SkillGroupUsed = std::move(aside.used);
  m_iMaxMagicID = aside.maxId;
  return true;
}

// ---- writes ----

namespace {

class TMagicSaver {
 public:
  TMagicSaver(TMagicDataManager& model, TMagicData& magic, TMagicBookCache& books)
      : m_model(model), m_m(magic), m_books(books) {}
  // The workbooks still as their files hold them go back to the cache: the
  // ones this save did not change, and the written ones once in place
  // (when a read of the written file gives the same cells).
  ~TMagicSaver() {
    for (auto& o : m_sheets) {
      if (!o.dirty) {
        if (o.stamped) m_books.Put(o.path, o.stamp, std::move(o.book));
      } else if (o.replaced && o.stamped) {
        bool same = true;
        for (int i = 0; i < o.book->SheetCount() && same; ++i) same = SheetReadsBackAsHeld(o.book->Sheets(i));
        if (same) m_books.Put(o.path, o.stamp, std::move(o.book));
      }
    }
  }

  bool Run() {
    if (!Open(kMagicSheet, &m_model.m_bBackupMagic)) return false;
    if (!Open(kMagicInfoSheet, &m_model.m_bBackupMagicInfo)) return false;
    if (!m_m.bSys && !Open(kMagicCustomSheet, &m_model.m_bBackupMagicCustom)) return false;
    const bool groups = !m_m.SkillGroup.empty();
    if (groups && !Open(kSkillPresentSheet, &m_model.m_bBackupSkillPresent)) return false;

    std::size_t i = 0;
    TMagicTable magic = m_m.Magic;
    magic.MagID = m_m.iMagicID;
    Row(m_sheets[i++], magic, MagicColumns());
    TMagicInfoTable info = m_m.MagicInfo;
    Row(m_sheets[i++], info, MagicInfoColumns());
    if (!m_m.bSys) {
      TMagicCustomTable custom = m_m.MagicCustom;
      custom.MagID = m_m.Magic.MagID;
      custom.MagName = m_m.Magic.MagName;
      Row(m_sheets[i++], custom, MagicCustomColumns());
    }
    std::vector<std::int32_t> links;
    if (groups) links = Groups(m_sheets[i++]);
    if (!Commit()) return false;
    // Groups the editor deleted leave the magic once their rows are gone.
    if (!m_m.bDelete)
      std::erase_if(m_m.SkillGroup, [](const std::unique_ptr<TSkillTable>& g) { return g->bDelete; });
    for (std::size_t k = 0; k < links.size() && k < m_m.SkillGroup.size(); ++k) m_m.SkillGroup[k]->linkSkill = links[k];
    return true;
  }

 private:
  bool Open(const char* file, bool* backupFlag) {
    TOpenSheet o;
    o.file = file;
    o.backupFlag = backupFlag;
    std::error_code ec;
    if (!DataFilePath(file, o.path) || !std::filesystem::is_regular_file(o.path, ec)) {
      m_model.ShowMessage(std::string("文件") + o.path + kMissingOnSave, kMagicWarnCaption);
      return false;
    }
    if (auto held = m_books.Take(o.path, o.stamp)) {
      o.book = std::move(held);
      o.stamped = true;
    } else if (!ReadStamped(*o.book, o.path, o.stamp, o.stamped)) {
      m_model.ShowMessage("文件" + o.path + kMagicBusyTail, kMagicWarnCaption);
      return false;
    }
    m_sheets.push_back(std::move(o));
    return true;
  }

  // The magic's row: updated in place (column A kept), appended at the end
  // row, or deleted.
  template <class T>
  void Row(TOpenSheet& o, T& rec, const std::vector<TMagicColumn<T>>& cols) {
    TXlsSheet& s = o.Sheet();
    const TSheetRows rows = IndexSheetRows(s);
    auto at = rows.firstRow.find(m_m.iMagicID);
    if (at != rows.firstRow.end()) {
      if (m_m.bDelete)
        s.DeleteRow(at->second.first);
      else
        WriteColumns(s, at->second.first, rec, cols, 2);
      o.dirty = true;
    } else if (!m_m.bDelete) {
      WriteColumns(s, rows.endRow, rec, cols, 1);
      o.dirty = true;
    }
  }

  // The groups: the rows of a deleted magic's groups and of groups the
  // editor deleted (bDelete) removed; the chain of the others rebuilt in
  // list order (the head first, -1 last), each row updated or appended.
  // Returns the links of the kept groups (list order), which the model
  // takes once the save succeeded.
  std::vector<std::int32_t> Groups(TOpenSheet& o) {
    TXlsSheet& s = o.Sheet();
    TSheetRows rows = IndexSheetRows(s);
    std::unordered_set<std::int32_t> gone;
    std::vector<TSkillTable> groups;
    for (const auto& g : m_m.SkillGroup) {
      if (m_m.bDelete || g->bDelete)
        gone.insert(g->id);
      else
        groups.push_back(*g);
    }
    bool removed = false;
    for (auto it = rows.content.rbegin(); it != rows.content.rend(); ++it)
      if (gone.count(it->second)) {
        s.DeleteRow(it->first);
        removed = true;
      }
    if (removed) {
      o.dirty = true;
      rows = IndexSheetRows(s);
    }
    std::vector<std::int32_t> links;
    auto head = std::find_if(groups.begin(), groups.end(), [this](const auto& g) { return g.id == m_m.iMagicID; });
    if (head == groups.end()) return links;  // no head: the kept groups' rows stay as they are
    // A lone head that still links to a group (one deleted) ends the chain;
    // its 0 or -1 stays.
    if (groups.size() == 1 && head->linkSkill > 0) head->linkSkill = kChainEnd;
    TSkillTable* prev = &*head;
    for (auto& g : groups) {
      if (g.id == head->id) continue;
      prev->linkSkill = g.id;
      g.linkSkill = kChainEnd;
      prev = &g;
    }
    for (auto& g : groups) {
      auto at = rows.firstRow.find(g.id);
      if (at != rows.firstRow.end()) {
        WriteColumns(s, at->second.first, g, SkillPresentColumns(), 2);
      } else {
        WriteColumns(s, rows.endRow, g, SkillPresentColumns(), 1);
        ExtendSheetRows(s, rows);  // the rows below a new one may now belong to the table
      }
      o.dirty = true;
    }
    for (const auto& g : groups) links.push_back(g.linkSkill);
    return links;
  }

  // Every changed sheet to its temporary file; once all are written, the
  // backups (first write of the run) and the replacement.
  bool Commit() {
    std::vector<TOpenSheet*> changed;
    for (auto& o : m_sheets)
      if (o.dirty) changed.push_back(&o);
    std::vector<std::string> written;
    for (TOpenSheet* o : changed) {
      o->book->Filename = o->path + kSavingSuffix;
      if (o->book->Save() <= 0) {
        for (const auto& t : written) {
          std::error_code ec;
          std::filesystem::remove(t, ec);
        }
        m_model.ShowMessage("文件" + o->path + kMagicBusyTail, kMagicWarnCaption);
        return false;
      }
      written.push_back(o->book->Filename);
    }
    for (TOpenSheet* o : changed) {
      if (!*o->backupFlag) {
        // Never over an older backup: the flag stays clear and the copy is
        // tried again at the next save.
        std::error_code ec;
        if (std::filesystem::copy_file(o->path, o->path + ".bak", std::filesystem::copy_options::none, ec))
          *o->backupFlag = true;
        else
          OutErrorLog("magic editor: no backup of " + o->path + ": " + (ec ? ec.message() : "one exists"));
      }
    }
    bool ok = true;
    for (TOpenSheet* o : changed) {
      std::error_code ec;
      // The written file's identity, checked again once in place (the
      // rename moves its change time).
      TFileStamp ours;
      o->stamped = StampOf(o->book->Filename, ours);
      std::filesystem::rename(o->book->Filename, o->path, ec);
      o->stamped = o->stamped && !ec && StampOf(o->path, o->stamp) && o->stamp.dev == ours.dev &&
                   o->stamp.ino == ours.ino && o->stamp.size == ours.size;
      o->replaced = !ec;
      if (ec) {
        ok = false;
        m_model.ShowMessage("文件" + o->path + kMagicBusyTail, kMagicWarnCaption);
        OutErrorLog("magic editor: " + o->path + " not replaced: " + ec.message());
      }
    }
    return ok;
  }

  TMagicDataManager& m_model;
  TMagicData& m_m;
  TMagicBookCache& m_books;
  std::vector<TOpenSheet> m_sheets;
};

}  // namespace

bool TMagicDataManager::SaveMagicData(TMagicData* magic) {
  ClearMessages();
  if (!magic || !(magic->bMod || magic->bDelete)) return false;
  {
    TMagicSaver saver(*this, *magic, *m_books);
    if (!saver.Run()) return false;
  }
  if (magic->bDelete)
    MagicDataList.erase(std::remove_if(MagicDataList.begin(), MagicDataList.end(),
                                       [magic](const auto& p) { return p.get() == magic; }),
                        MagicDataList.end());
  return true;
}

namespace {
std::unique_ptr<TMagicDataManager> g_MagicData;
}  // namespace

TMagicDataManager* MagicData() { return g_MagicData.get(); }
void CreateMagicData() { g_MagicData = std::make_unique<TMagicDataManager>(); }
void FreeMagicData() { g_MagicData.reset(); }

}  // namespace quarn::magicedit
