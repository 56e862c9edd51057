#pragma once
// The small hand-edited side lists of the environment folder and the line
// notices of the notice folder.
//
//   MonDropLimitList.txt   item name, separator, count limit
//   DisableTakeOffList.txt item name, separator, item definition index
//   UnMaster.txt, UnForceMaster.txt, DenyChrNameList.txt   one name a line
//   DummyNameList.txt      one name a line, ";" starts a comment line
//   LineNotice.txt         (notice folder) one notice a line
//
// For the two "name, number" files each line is trimmed; empty lines and
// lines starting with ";" are skipped; fields are separated by blanks, "/",
// "," or tabs; a row is kept when the name is not empty and the number is 0
// or more. Saved as name, tab, number. Every list has its own lock; the line
// notices are replaced whole, so readers keep a consistent copy.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/TextCoding.h"
#include "foundation/files/NameListFile.h"

namespace quarn {

// One monster drop limit.
struct TMonDrop {
  std::string sItemName;   // the item name cut to 14 GBK bytes
  std::int32_t nDropCount = 0;
  std::int32_t nNoDropCount = 0;
  std::int32_t nCountLimit = 0;
};

inline constexpr std::size_t kMonDropNameBytes = 14;

// Splits a "name, number" line; false for a skipped line (empty, comment,
// no name, missing or negative number).
bool ParseNameNumberLine(std::string_view line, std::string& name, std::int32_t& number);

// Line classification for table rows: 1 blank, 2 comment ("//" as the first
// two characters, untrimmed), 0 content.
int IsValidLine(std::string_view s);

class TSideLists {
 public:
  // Folders end with or without a separator; both are given by the caller.
  TSideLists(std::string envirDir, std::string noticeDir);

  // ---- monster drop limits ----
  bool LoadMonDropLimitList();
  bool SaveMonDropLimitList() const;
  // Entries as (full item name, record), in file order.
  std::vector<std::pair<std::string, TMonDrop>> MonDropLimitList() const;
  void SetMonDropLimitList(std::vector<std::pair<std::string, TMonDrop>> list);
  // Runs `fn` on the record of the item (first entry, letter case ignored)
  // under the list's lock; false when the item has no limit.
  bool WithMonDrop(std::string_view itemName, const std::function<void(TMonDrop&)>& fn);

  // ---- items that cannot be taken off ----
  bool LoadDisableTakeOffList();
  bool SaveDisableTakeOffList() const;
  std::vector<std::pair<std::string, std::int32_t>> DisableTakeOffList() const;
  void SetDisableTakeOffList(std::vector<std::pair<std::string, std::int32_t>> list);
  bool InDisableTakeOffList(std::int32_t nItemIdx) const;

  // ---- name lists ----
  bool LoadUnMasterList() { return m_UnMasterList.Load(); }
  bool SaveUnMasterList() const { return m_UnMasterList.Save(); }
  bool LoadUnForceMasterList() { return m_UnForceMasterList.Load(); }
  bool SaveUnForceMasterList() const { return m_UnForceMasterList.Save(); }
  bool LoadDenyChrNameList() { return m_DenyChrNameList.Load(); }
  bool SaveDenyChrNameList() const { return m_DenyChrNameList.Save(); }
  bool GetDenyChrNameList(std::string_view sChrName) const { return m_DenyChrNameList.Contains(sChrName); }
  TNameListFile& UnMasterList() { return m_UnMasterList; }
  TNameListFile& UnForceMasterList() { return m_UnForceMasterList; }
  TNameListFile& DenyChrNameList() { return m_DenyChrNameList; }

  // ---- line notices ----
  // Loads the notices from a file (normally NoticeFile("LineNotice.txt"));
  // false when the file is missing or unreadable (the list is unchanged).
  bool LoadLineNotice(const std::string& fileName);
  // The current notices; a reload replaces the list, never this copy.
  std::shared_ptr<const std::vector<std::string>> LineNoticeList() const;

  // ---- dummy player names ----
  // Appends the names of the file (not emptied first); returns how many.
  int LoadDummyName();
  std::vector<std::string> DummyNameList() const;

  std::string EnvirFile(std::string_view name) const;
  std::string NoticeFile(std::string_view name) const;

 private:
  std::string m_envirDir;
  std::string m_noticeDir;

  mutable std::mutex m_dropLock;
  std::vector<std::pair<std::string, TMonDrop>> m_MonDropLimitList;
  TTextEncoding m_dropEncoding = TTextEncoding::Gbk;

  mutable std::mutex m_takeOffLock;
  std::vector<std::pair<std::string, std::int32_t>> m_DisableTakeOffList;
  TTextEncoding m_takeOffEncoding = TTextEncoding::Gbk;

  TNameListFile m_UnMasterList;
  TNameListFile m_UnForceMasterList;
  TNameListFile m_DenyChrNameList;

  mutable std::mutex m_noticeLock;
  std::shared_ptr<const std::vector<std::string>> m_LineNoticeList;

  mutable std::mutex m_dummyLock;
  std::vector<std::string> m_sDummyNameList;
};

// The service's TSideLists while the service runs (set by the start, cleared
// before the stop frees it); nullptr otherwise. Read from any thread.
TSideLists* ServiceSideLists();
void SetServiceSideLists(TSideLists* p);

}  // namespace quarn
