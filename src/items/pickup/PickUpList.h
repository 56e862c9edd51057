#pragma once
// The pick-up list (`g_PickUpItemList`): four switches per item that the
// client applies to items lying on the ground (announce as a precious
// drop, pick up automatically, show the name, pick up in hands-free play).
// Kept in "Envir/QuarnPickUpList.txt" under the program directory (one line
// per item: index, JPMsg, AutoPick, ShowName, HideMode) and given to clients
// as the table "cfg_serverItemCfg".
//
// A list is built aside (load), converted for the clients and then
// published whole; a replaced list is released later through the delayed
// release list. Readers take PickUpItemList() and never lock.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/TextCoding.h"

namespace quarn {

class TItem;

struct TPickUpListInfo {
  std::int32_t w_Index = 0;
  std::uint8_t ItemType = 0;  // shown only
  std::string Name;           // shown only; at most 32 characters
  std::uint8_t StdMode = 0;   // shown only
  std::uint32_t Shape = 0;    // shown only
  std::int32_t nJPMsg = 0;
  std::int32_t nAutoPick = 0;
  std::int32_t nShowName = 0;
  std::int32_t nHideMode = 0;
};

// The client table's name.
inline constexpr const char* kPickUpClientTable = "cfg_serverItemCfg";
// The list's file, under the program directory.
inline constexpr const char* kPickUpListFile = "Envir/QuarnPickUpList.txt";

// Result of one AddNewItemInfo.
enum class TPickUpAdd { Added, UnknownItem, DuplicateKey };

class TPickUpList {
 public:
  // The item definitions, by index and by name (default: the process's item
  // manager).
  struct TItemLookup {
    const TItem* (*byIndex)(std::int32_t) = nullptr;
    const TItem* (*byName)(std::string_view) = nullptr;
  };
  TPickUpList();
  explicit TPickUpList(TItemLookup lookup) : m_items(lookup) {}

  TPickUpAdd AddNewItemInfo(std::int32_t nIndex, std::int32_t nJPMsg, std::int32_t nAutoPick, std::int32_t nShowName,
                            std::int32_t nHideMode);
  TPickUpAdd AddNewItemInfo(std::string_view sName, std::int32_t nJPMsg, std::int32_t nAutoPick,
                            std::int32_t nShowName, std::int32_t nHideMode);
  const TPickUpListInfo* GetItemInfo(std::int32_t nIndex) const;
  TPickUpListInfo* GetItemInfo(std::int32_t nIndex);
  void DeleteItemInfo(std::int32_t nIndex);
  void ClearPickUpList();
  // kind 1 JPMsg, 2 AutoPick, 3 ShowName, 4 HideMode; anything else false.
  bool CheckItemCanPick(std::int32_t nIndex, std::int32_t nKind) const;
  // From the table's last entry to its first: the order of the file and
  // of the client copy. A new entry is the table's first, the last one
  // here: a list loaded and saved writes its file's order back, and the
  // editor shows an added entry where it shows it after a refill.
  const std::vector<TPickUpListInfo>& Entries() const { return m_list; }
  std::size_t Count() const { return m_list.size(); }

  // Reads the file (nothing when it does not exist). A line that is not
  // five integers, or that repeats an index, is logged with its number and
  // skipped; the load goes on. Returns the number of entries added.
  int LoadDataFromFile(const std::string& path);
  // Writes one line per entry, last entry first, atomically and in the
  // encoding the list was read in, keeping the file's lines that are no
  // entry. Nothing when the folder is missing or the list is empty. True
  // when written.
  bool SaveDatatoFile(const std::string& path) const;

  // The client table's text and version (built without any lock).
  struct TClientCopy {
    std::string sVersion;  // MD5 of the text without "Ver", lower-case hex
    std::string sText;     // the compact JSON with "Ver"
  };
  TClientCopy BuildClientCopy(std::int32_t nPickEffectColor) const;
  // Builds the copy, then stores it under the client tables' monitor.
  void ReLoadDataForClient(std::int32_t nPickEffectColor) const;

 private:
  TItemLookup m_items;
  std::vector<TPickUpListInfo> m_list;
  std::unordered_map<std::int32_t, std::size_t> m_index;
  TTextEncoding m_encoding = TTextEncoding::Gbk;
};

// True for a line of the file that the loader reads an entry from (five
// whole numbers); the file's other lines are notes a save keeps.
bool IsPickUpRecordLine(const std::string& line);

// The published list (nullptr before the service start and after its stop).
TPickUpList* PickUpItemList();
// Publishes a list; the replaced one is released later. nullptr: frees at
// once (service stop).
void PublishPickUpList(std::unique_ptr<TPickUpList> list);
// The list file's path under the program directory.
std::string PickUpListPath();
// Builds a new list from the file, converts it for the clients and
// publishes it; the number of entries.
int LoadPickUpList();

}  // namespace quarn
