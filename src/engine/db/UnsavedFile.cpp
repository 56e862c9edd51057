/*
 * Turns the records a stop could not get stored into lines of hex text, and reads such files back.
 * StopFrontEngineKeepingUnsaved drains the link first, then hands what is left to the write
 * functions; ReadRecoveryFiles gathers the character files for TFrontEngine to send again.
 * Characters and pets share the two templates, which leave the conversion to the record type. The
 * file name ties both ends together: its prefix tells pets from characters, its stamp gives the
 * order.
 */
#include "engine/db/UnsavedFile.h"

#include <algorithm>
#include <filesystem>

#include "engine/db/FrontEngine.h"
#include "foundation/Clock.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/globals/ProgramDir.h"
#include "foundation/wire/HexCoding.h"

namespace quarn {

namespace {

std::string NewUnsavedPath(const char* kind) {
  // tm_year counts from 1900 and tm_mon from 0, hence the shifts. The zero-padded fields, largest
  // unit first, make the names sort by time as plain text, which ReadRecoveryFiles relies on.
  std::tm t = LocalTime(GetUnixTime());
  std::string stem = StrFormat("Log/%s-%04d%02d%02d-%02d%02d%02d", kind, t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                               t.tm_hour, t.tm_min, t.tm_sec);
  // Never replaces an earlier recovery file.
  std::string path = ProgramPath(stem + ".txt").string();
  // A second file within the same second gets "-2", the next "-3"; the plain name counts as the
  // first.
  for (int i = 2; std::filesystem::exists(path); ++i) path = ProgramPath(stem + "-" + std::to_string(i) + ".txt").string();
  return path;
}

// One record a line, as the upper-case hexadecimal text of its bytes.
template <class TRec>
bool WriteRecordLines(const std::vector<TRec>& records, const char* kind, const char* what, std::string& path,
                      std::string (*describe)(const TRec&)) {
  // Set before the write, so the caller's path names the intended file even when false is
  // returned.
  path = NewUnsavedPath(kind);
  std::string text;
  for (const TRec& r : records) {
    text += StrEncodestring(r.asstring());
    text += "\r\n";
  }
  std::string err;
  // The whole text is built first and written in one call; 0600 lets only the owner read it. If
  // that fails, the log lines below are the only trace this function leaves of the records.
  if (!WriteFileAtomic(path, text, 0600, &err)) {
    OutErrorLogF("[TFrontEngine] the recovery file of unsaved %s cannot be written: %s", what, err.c_str());
    for (const TRec& r : records) OutErrorLog("[TFrontEngine] unsaved and lost: " + describe(r));
    return false;
  }
  return true;
}

template <class TRec>
bool ReadRecordLines(const std::string& path, const char* what, std::vector<TRec>& records,
                     std::size_t* damaged = nullptr) {
  std::string bytes, err;
  if (!ReadFileBytes(path, bytes, &err)) {
    OutErrorLog("recovery file cannot be read: " + err);
    return false;
  }
  // Blank lines are counted too, so the number in the log matches the line an editor shows.
  std::size_t pos = 0, line = 0;
  while (pos < bytes.size()) {
    std::size_t end = bytes.find('\n', pos);
    // A last line without a line feed is still read; pos then passes the end and the loop stops.
    if (end == std::string::npos) end = bytes.size();
    std::string_view l(bytes.data() + pos, end - pos);
    pos = end + 1;
    ++line;
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    if (l.empty()) continue;
    TRec r;
    // Each byte takes two hex digits, so an odd length means a cut line and is turned away before
    // decoding.
    if (l.size() % 2 != 0 || !r.fromstring(StrDecodestring(l))) {
      OutErrorLogF("recovery file %s: line %zu is not a %s record; skipped", path.c_str(), line, what);
      if (damaged) ++*damaged;
      continue;
    }
    records.push_back(std::move(r));
  }
  return true;
}

std::string DescribeHum(const THumData& r) { return r.DescribeForLog(); }
std::string DescribePet(const TPetData& r) { return "pet " + r.sPetGUID.Get() + " of " + r.sOwnerUserID.Get(); }

}  // namespace

bool WriteUnsavedFile(const std::vector<THumData>& records, std::string& path) {
  return WriteRecordLines(records, "unsaved", "characters", path, &DescribeHum);
}

bool ReadUnsavedFile(const std::string& path, std::vector<THumData>& records, std::size_t* damaged) {
  return ReadRecordLines(path, "character", records, damaged);
}

std::vector<TRecoveryFile> ReadRecoveryFiles() {
  std::vector<std::string> paths;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(ProgramPath("Log"), ec)) {
    // The suffix test also passes over files that FinishRecoveryFile renamed to end in ".refused"
    // or ".damaged", so they are not sent again. The length test (8 for the prefix, 4 for ".txt")
    // keeps the two from overlapping.
    const std::string name = e.path().filename().string();
    // "unsaved-<stamp>[-n].txt"; the pets' files are "unsaved-pets-...".
    if (name.rfind("unsaved-", 0) != 0 || name.rfind("unsaved-pets-", 0) == 0 || name.size() < 12 ||
        name.compare(name.size() - 4, 4, ".txt") != 0)
      continue;
    std::error_code fec;
    if (e.is_regular_file(fec)) paths.push_back(e.path().string());
  }
  // The stamp in the name orders them by time.
  std::sort(paths.begin(), paths.end());
  std::vector<TRecoveryFile> files;
  for (const std::string& path : paths) {
    TRecoveryFile f;
    f.sPath = path;
    std::size_t damaged = 0;
    if (!ReadUnsavedFile(path, f.Records, &damaged)) continue;  // logged; it stays for the operator
    f.boDamaged = damaged > 0;
    OutErrorLogF("[TFrontEngine] recovery file %s: %zu character records to send again to the database server%s",
                 path.c_str(), f.Records.size(), f.boDamaged ? " (some lines could not be read)" : "");
    // A file without a single readable record is handed on as well: TakeRecoveredRecords finds
    // nothing left to send and finishes it at once.
    files.push_back(std::move(f));
  }
  return files;
}

bool WriteUnsavedPetFile(const std::vector<TPetData>& records, std::string& path) {
  return WriteRecordLines(records, "unsaved-pets", "pets", path, &DescribePet);
}

bool ReadUnsavedPetFile(const std::string& path, std::vector<TPetData>& records) {
  return ReadRecordLines(path, "pet", records);
}

int StopFrontEngineKeepingUnsaved(TFrontEngine& front, unsigned long long waitMs) {
  if (front.StopAndDrain(waitMs)) return 0;
  int kept = 0;
  std::vector<THumData> left = front.UnsavedRecords();
  std::string path;
  // The empty test comes first, so no empty file is made. Only records that reached a file count:
  // with 3 characters written and 2 pets whose write failed, the result is 3.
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
