#include "foundation/files/DummyUser.h"

#include "foundation/IniDoc.h"
#include "foundation/Log.h"
#include "foundation/files/CsvReader.h"
#include "foundation/files/TextLines.h"

namespace quarn {
namespace {

bool LoadIni(const std::string& path, TIniDoc& doc) {
  std::string err;
  if (!doc.LoadFile(path, &err) && !err.empty()) {
    OutErrorLog("cannot read " + path + ": " + err);
    return false;
  }
  return true;
}

bool SaveIni(const std::string& path, const TIniDoc& doc) {
  std::string err;
  if (!doc.SaveFile(path, 0644, &err)) {
    OutErrorLog("cannot write " + path + ": " + err);
    return false;
  }
  return true;
}

}  // namespace

TDummyUserIni::TDummyUserIni(const std::string& programDir)
    : m_path(FileInFolder(FolderPath(programDir), "DummyUser.ini")) {}

void TDummyUserIni::LoadDummyUidNum(std::int32_t& nDummyNumber) {
  std::lock_guard<std::mutex> g(m_lock);
  TIniDoc doc;
  if (!LoadIni(m_path, doc)) return;  // unreadable: keep the current number, never overwrite the file
  std::int32_t stored = -1;
  if (auto v = doc.Get("Setup", "DummyNumber"); !v || !TryStrToInt32(*v, stored)) stored = -1;
  if (stored <= kDummyNumberFloor) {
    doc.Set("Setup", "DummyNumber", std::to_string(nDummyNumber));
    if (!SaveIni(m_path, doc)) return;
    stored = nDummyNumber;
  }
  nDummyNumber = stored;
}

bool TDummyUserIni::SaveDummyUidNum(std::int32_t nDummyNumber) {
  std::lock_guard<std::mutex> g(m_lock);
  TIniDoc doc;
  if (!LoadIni(m_path, doc)) return false;
  doc.Set("Setup", "DummyNumber", std::to_string(nDummyNumber));
  return SaveIni(m_path, doc);
}

std::string TDummyUserIni::LoadDummyUid(std::string_view sUserName, std::string_view sUserID) {
  if (sUserName.empty()) return {};
  if (sUserName.find_first_of("]\r\n") != std::string_view::npos || sUserID.find_first_of("\r\n") != std::string_view::npos) {
    OutErrorLog("dummy player name or id not storable in DummyUser.ini: " + std::string(sUserName));
    return std::string(sUserID);
  }
  std::lock_guard<std::mutex> g(m_lock);
  TIniDoc doc;
  if (!LoadIni(m_path, doc)) return std::string(sUserID);
  std::string stored = doc.ReadString(sUserName, "sUserID", "");
  if (!stored.empty()) return stored;
  doc.Set(sUserName, "sUserID", sUserID);
  SaveIni(m_path, doc);
  return std::string(sUserID);
}

std::int32_t TDummyUserIni::GetDummyUidNum(std::int32_t& nDummyNumber) {
  if (nDummyNumber > kDummyNumberMax) nDummyNumber = kDummyNumberFloor;
  return ++nDummyNumber;
}

}  // namespace quarn
