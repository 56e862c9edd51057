#pragma once
// The two process-wide stores of the cross-server trips:
// - TKuaFuVal (g_KuaFuVal): the player variables whose values travel with
//   a player (filled once by the data loader, then only read);
// - TKuaFuAbil (g_KuaFuAbil): on the cross server, the extended item
//   attributes of visiting players, one record per item under the key
//   "<user id>_<make index>" (kept as the client's JSON of the record),
//   cleared five minutes after the visitor left.
// Each guards its lists with its own lock; every call may come from any
// thread.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/Clock.h"
#include "foundation/records/ItemExAbilRec.h"

namespace quarn {

class TRunDue;

// One shared value as it travels (TDiyValRecord): texts UTF-8, at most
// kKuaFuValNameBytes / kKuaFuValValueBytes GBK bytes.
struct TDiyValRecord {
  std::string sVarName;
  std::string sValue;
  std::int32_t nType = 0;
};
inline constexpr std::size_t kKuaFuValRecords = 100;
// A listed name keeps this many GBK bytes and is matched whole (letter
// case ignored): two names that begin alike stay two values.
inline constexpr std::size_t kKuaFuValNameBytes = 50;
inline constexpr std::size_t kKuaFuValValueBytes = 100;

class TKuaFuVal {
 public:
  // Registers a name (cut to kKuaFuValNameBytes, logged when cut); a name
  // already listed keeps its first type. True when it was added.
  bool AddVal(std::string_view sName, std::uint8_t btType);
  std::size_t NameCount();
  // True when the name is listed; its type in *btType.
  bool Listed(std::string_view sName, std::uint8_t* btType = nullptr);
  // The saved value of a name in a player's variables (empty when none).
  using TReadSaved = std::function<std::string(const std::string& sName)>;
  // Fills out with the current values of the listed names in registration
  // order (at most kKuaFuValRecords; the rest zeroed). read nullptr: the
  // player has no variable store. True when a record was written.
  bool GetVal(const TReadSaved* read, TDiyValRecord (&out)[kKuaFuValRecords]);
  // Nothing to clear: the list lives as long as the process.
  bool ClearValList() { return false; }

  std::mutex m_Lock;
  // The listed names and their types (1 or 2), in registration order.
  std::vector<std::pair<std::string, std::uint8_t>> m_Names;

 private:
  std::vector<std::string> m_LastVal;  // the value GetVal read last, per name
  std::ptrdiff_t IndexLocked(std::string_view sName) const;
};

class TKuaFuAbil {
 public:
  // A visitor's records live this long after the visitor left; the clear
  // pass runs at most once in kClearPassMs.
  static constexpr Tick kClearAfterMs = 300000;
  static constexpr Tick kClearPassMs = 1000;

  TKuaFuAbil() : m_dwClearTime(GetTickCount64()) {}

  static std::string Key(std::string_view sUserID, std::int32_t nMakeIndex);
  // Stores a record of the user's item under Key(user, rec.nMakeIndex);
  // false (nothing stored) for an empty user id, a make index not above 0
  // or a key already present.
  bool AddItemAdv(std::string_view sUserID, const TItemExAbilRec& rec);
  // Removes a record; true when it was there.
  bool DelItemAdv(std::string_view sUserID, std::int32_t nMakeIndex);
  // True when a record is kept under the key.
  bool HasItemAdv(std::string_view sKey);
  // The record of a key as the client's JSON; empty for an empty or unknown key.
  std::string GetExAbilToStr(std::string_view sKey);
  // Removes every record of a user.
  void ClearItemAdv(std::string_view sUserID);
  // Schedules a user's records for clearing (again: the wait restarts).
  void AddClearUserID(std::string_view sUserID);
  // Cancels a schedule.
  void DelClearUserID(std::string_view sUserID);
  // The clear pass.
  void Run() { Run(GetTickCount64()); }
  void Run(Tick now);
  // When Run next has work (nothing when no user is scheduled).
  void MainLoopDue(TRunDue& due);

  std::size_t Count();
  bool Scheduled(std::string_view sUserID);

 private:
  // A record is kept as what the item views read of it (its client JSON,
  // made once when it is stored): a full record is 2 KB in memory, and a
  // cross server holds the extras of every visitor's items. The records
  // are held per user (a key "<user>_<make index>" splits at its last
  // "_"), so that clearing a user frees one list.
  using TUserExtras = std::vector<std::pair<std::int32_t, std::string>>;
  TUserExtras* UserLocked(std::string_view sUserID);
  const std::string* FindLocked(std::string_view sKey);
  void ClearLocked(std::string_view sUserID);

  std::mutex m_Lock;
  std::unordered_map<std::string, TUserExtras> m_ByUser;
  std::size_t m_nCount = 0;
  Tick m_dwClearTime;
  std::map<std::string, Tick, std::less<>> m_ClearList;
};

}  // namespace quarn
