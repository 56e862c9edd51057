#pragma once
// The named notice files ("Notice" is the welcome notice sent at login):
// 100 slots, each taking a name the first time a notice of that name whose
// file exists is asked for, and keeping it for the life of the service. The
// notice named N is the file N + ".txt" in the notice folder, resolved under
// that folder (a name that would leave it is refused and logged).
//
// Players' threads ask for notices while the main thread reloads them: the
// slot table is guarded by a lock, and a reload replaces a slot's lines
// whole.
#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace quarn {

struct TNoticeMsg {
  std::string sMsg;  // the notice's name; empty while the slot is free
  std::shared_ptr<const std::vector<std::string>> sList;  // nullptr until first loaded
  bool bo0C = true;
};

class TNoticeManager {
 public:
  static constexpr int kSlotCount = 100;

  explicit TNoticeManager(std::string noticeDir);

  // Start-up load: every slot whose file exists is (re)loaded; errors ignored.
  void LoadingNotice();
  // Rereads every named, loaded notice; the first failure (a missing or
  // unreadable file) ends the reload with false, later slots keep their lines.
  bool ReloadNotice();
  // Appends the lines of the notice named sStr (letter case ignored) to
  // LoadList, loading it into a free slot on first use. False when the file
  // is missing (no slot taken) or every slot is taken.
  bool GetNoticeMsg(std::string_view sStr, std::vector<std::string>& LoadList);

  // A copy of a slot (for inspection); an empty slot outside 0..99.
  TNoticeMsg Slot(int index) const;

 private:
  bool NoticePath(std::string_view name, std::string& path) const;

  std::string m_noticeDir;
  mutable std::mutex m_lock;
  std::array<TNoticeMsg, kSlotCount> NoticeList;
};

// The service's TNoticeManager while the service runs (set by the start, cleared
// before the stop frees it); nullptr otherwise. Read from any thread.
TNoticeManager* ServiceNoticeManager();
void SetServiceNoticeManager(TNoticeManager* p);

}  // namespace quarn
