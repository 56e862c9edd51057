#include "engine/db/UnsavedFile.h"

#include <filesystem>

#include "engine/db/FrontEngine.h"
#include "foundation/Clock.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/globals/ProgramDir.h"
#include "foundation/wire/HexCoding.h"

namespace quarn {

namespace {

std::string NewUnsavedPath(const char* kind = "unsaved") {
  std::tm t = LocalTime(GetUnixTime());
  std::string stem = StrFormat("Log/%s-%04d%02d%02d-%02d%02d%02d", kind, t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                               t.tm_hour, t.tm_min, t.tm_sec);
  // Never replaces an earlier recovery file.
  std::string path = ProgramPath(stem + ".txt").string();
  for (int i = 2; std::filesystem::exists(path); ++i) path = ProgramPath(stem + "-" + std::to_string(i) + ".txt").string();
  return path;
}

}  // namespace

bool WriteUnsavedFile(const std::vector<THumData>& records, std::string& path) {
  path = NewUnsavedPath();
  std::string text;
  for (const THumData& r : records) {
    text += StrEncodestring(r.asstring());
    text += "\r\n";
  }
  std::string err;
  if (!WriteFileAtomic(path, text, 0600, &err)) {
    OutErrorLog("[TFrontEngine] the recovery file of unsaved characters cannot be written: " + err);
    for (const THumData& r : records) OutErrorLog("[TFrontEngine] unsaved and lost: " + r.DescribeForLog());
    return false;
  }
  return true;
}

bool ReadUnsavedFile(const std::string& path, std::vector<THumData>& records) {
  std::string bytes, err;
  if (!ReadFileBytes(path, bytes, &err)) {
    OutErrorLog("recovery file cannot be read: " + err);
    return false;
  }
  std::size_t pos = 0, line = 0;
  while (pos < bytes.size()) {
    std::size_t end = bytes.find('\n', pos);
    if (end == std::string::npos) end = bytes.size();
    std::string_view l(bytes.data() + pos, end - pos);
    pos = end + 1;
    ++line;
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    if (l.empty()) continue;
    THumData r;
    if (l.size() % 2 != 0 || !r.fromstring(StrDecodestring(l))) {
      OutErrorLogF("recovery file %s: line %zu is not a character record; skipped", path.c_str(), line);
      continue;
    }
    records.push_back(std::move(r));
  }
  return true;
}

bool WriteUnsavedPetFile(const std::vector<TPetData>& records, std::string& path) {
  path = NewUnsavedPath("unsaved-pets");
  std::string text;
  for (const TPetData& r : records) {
    text += StrEncodestring(r.asstring());
    text += "\r\n";
  }
  std::string err;
  if (!WriteFileAtomic(path, text, 0600, &err)) {
    OutErrorLog("[TFrontEngine] the recovery file of unsaved pets cannot be written: " + err);
    for (const TPetData& r : records)
      OutErrorLog("[TFrontEngine] unsaved and lost: pet " + r.sPetGUID.Get() + " of " + r.sOwnerUserID.Get());
    return false;
  }
  return true;
}

bool ReadUnsavedPetFile(const std::string& path, std::vector<TPetData>& records) {
  std::string bytes, err;
  if (!ReadFileBytes(path, bytes, &err)) {
    OutErrorLog("recovery file cannot be read: " + err);
    return false;
  }
  std::size_t pos = 0, line = 0;
  while (pos < bytes.size()) {
    std::size_t end = bytes.find('\n', pos);
    if (end == std::string::npos) end = bytes.size();
    std::string_view l(bytes.data() + pos, end - pos);
    pos = end + 1;
    ++line;
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    if (l.empty()) continue;
    TPetData r;
    if (l.size() % 2 != 0 || !r.fromstring(StrDecodestring(l))) {
      OutErrorLogF("recovery file %s: line %zu is not a pet record; skipped", path.c_str(), line);
      continue;
    }
    records.push_back(std::move(r));
  }
  return true;
}

int StopFrontEngineKeepingUnsaved(TFrontEngine& front, unsigned long long waitMs) {
  if (front.StopAndDrain(waitMs)) return 0;
  int kept = 0;
  std::vector<THumData> left = front.UnsavedRecords();
  std::string path;
  if (!left.empty() && WriteUnsavedFile(left, path)) {
    OutErrorLogF("[TFrontEngine] %zu character records were not saved by the database server; they are kept in %s",
                 left.size(), path.c_str());
    for (const THumData& r : left)
      OutErrorLog("[TFrontEngine] unsaved, kept in the recovery file: " + r.DescribeForLog());
    kept += static_cast<int>(left.size());
  }
  std::vector<TPetData> pets = front.UnsavedPetRecords();
  if (!pets.empty() && WriteUnsavedPetFile(pets, path)) {
    OutErrorLogF("[TFrontEngine] %zu pet records were not sent to the database server; they are kept in %s",
                 pets.size(), path.c_str());
    kept += static_cast<int>(pets.size());
  }
  return kept;
}

}  // namespace quarn
