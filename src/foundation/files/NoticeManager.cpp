/*
 * Serves notice texts from a table of named slots that fills on demand. A request first looks for
 * its name in the table and, failing that, reads the file into the first free slot. Stored line
 * vectors are not changed in place; a reload puts a new vector in the slot, so a copy handed out
 * by Slot keeps its old lines.
 */
#include "foundation/files/NoticeManager.h"

#include <atomic>

#include "foundation/FileUtil.h"
#include "foundation/files/TextLines.h"

namespace quarn {
namespace {

using TLines = std::shared_ptr<const std::vector<std::string>>;

TLines ReadLines(const std::string& path, TTextLoad* result) {
  auto lines = std::make_shared<std::vector<std::string>>();
  *result = LoadTextLines(path, *lines);
  if (*result != TTextLoad::Ok) return nullptr;
  return lines;
}

}  // namespace

TNoticeManager::TNoticeManager(std::string noticeDir) : m_noticeDir(FolderPath(noticeDir)) {}

bool TNoticeManager::NoticePath(std::string_view name, std::string& path) const {
  return ResolveUnderRoot(m_noticeDir, std::string(name) + ".txt", path, "notice file");
}

void TNoticeManager::LoadingNotice() {
  std::lock_guard<std::mutex> g(m_lock);
  for (auto& slot : NoticeList) {
    std::string path;
    if (!NoticePath(slot.sMsg, path) || !FileExists(path)) continue;
    TTextLoad r;
    if (TLines lines = ReadLines(path, &r)) slot.sList = std::move(lines);
  }
}

bool TNoticeManager::ReloadNotice() {
  struct Job {
    int index;
    std::string name;
  };
  std::vector<Job> jobs;
  {
    std::lock_guard<std::mutex> g(m_lock);
    // Only names and indexes are collected under the lock; the files are read without it so that
    // requests can go on. The index still fits later because a slot's name, once set, is not
    // changed.
    for (int i = 0; i < kSlotCount; ++i)
      if (!NoticeList[i].sMsg.empty() && NoticeList[i].sList) jobs.push_back({i, NoticeList[i].sMsg});
  }
  for (auto& j : jobs) {
    std::string path;
    TTextLoad r = TTextLoad::Failed;
    TLines lines = NoticePath(j.name, path) ? ReadLines(path, &r) : nullptr;
    if (!lines) return false;
    std::lock_guard<std::mutex> g(m_lock);
    NoticeList[j.index].sList = std::move(lines);
  }
  return true;
}

bool TNoticeManager::GetNoticeMsg(std::string_view sStr, std::vector<std::string>& LoadList) {
  bool result = false, found = false;
  // Held through the file read as well, so two first requests for one name cannot take two slots.
  std::lock_guard<std::mutex> g(m_lock);
  for (auto& slot : NoticeList) {
    if (!SameTextAscii(slot.sMsg, sStr)) continue;
    found = true;
    if (slot.sList) {
      LoadList.insert(LoadList.end(), slot.sList->begin(), slot.sList->end());
      result = true;
    }
  }
  if (found) return result;
  std::string path;
  if (sStr.empty() || !NoticePath(sStr, path) || !FileExists(path)) return false;
  for (auto& slot : NoticeList) {
    if (!slot.sMsg.empty()) continue;
    TTextLoad r;
    TLines lines = ReadLines(path, &r);
    // A file that exists but cannot be read still takes the slot, with no lines: the insert below
    // needs a list, and ReloadNotice picks up only slots that have one.
    if (!lines && !slot.sList) lines = std::make_shared<const std::vector<std::string>>();
    if (lines) slot.sList = std::move(lines);
    LoadList.insert(LoadList.end(), slot.sList->begin(), slot.sList->end());
    slot.sMsg = std::string(sStr);
    return true;
  }
  return false;
}

TNoticeMsg TNoticeManager::Slot(int index) const {
  if (index < 0 || index >= kSlotCount) return {};
  std::lock_guard<std::mutex> g(m_lock);
  return NoticeList[static_cast<size_t>(index)];
}

namespace {
std::atomic<TNoticeManager*> g_ServiceNoticeManager{nullptr};
}  // namespace

// The acquire load pairs with the release store in the setter, so a thread that sees the pointer
// also sees the manager as built before it was published.
TNoticeManager* ServiceNoticeManager() { return g_ServiceNoticeManager.load(std::memory_order_acquire); }
void SetServiceNoticeManager(TNoticeManager* p) { g_ServiceNoticeManager.store(p, std::memory_order_release); }

}  // namespace quarn
