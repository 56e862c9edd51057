#pragma once
// ".\DummyUser.ini" in the program folder: the counter of dummy player
// numbers ([Setup] DummyNumber) and, per dummy player name (a section), the
// account id handed to it (sUserID). The file is read and written on each
// call, like a profile-string file, under a lock; writes are atomic.
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace quarn {

inline constexpr std::int32_t kDummyNumberFloor = 288888;
inline constexpr std::int32_t kDummyNumberMax = 1073741822;

class TDummyUserIni {
 public:
  // `programDir` is the folder of the process's own files.
  explicit TDummyUserIni(const std::string& programDir);

  const std::string& Path() const { return m_path; }

  // At settings load: when the stored number is 288888 or less (or absent),
  // the current number is stored first; then the number is taken from the
  // file.
  void LoadDummyUidNum(std::int32_t& nDummyNumber);
  // Writes the counter to the file. False (logged) on a write failure.
  bool SaveDummyUidNum(std::int32_t nDummyNumber);
  // The account id stored for a dummy player's name, storing sUserID first
  // when none is stored; the empty text for an empty name. A name that
  // cannot be a section name (holds "]" or a line break) is logged and
  // sUserID is returned unstored.
  std::string LoadDummyUid(std::string_view sUserName, std::string_view sUserID);

  // The next dummy number: past 1073741822 the count starts again at 288888;
  // then it is incremented and returned.
  static std::int32_t GetDummyUidNum(std::int32_t& nDummyNumber);

 private:
  std::string m_path;
  std::mutex m_lock;
};

}  // namespace quarn
