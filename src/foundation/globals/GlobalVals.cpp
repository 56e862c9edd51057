/*
 * Keeps the script values in memory and carries the plain integers and the texts to and from their
 * ini file. Integers are atomics that need no lock, while the texts share one mutex. Loading and
 * saving both work on one in-memory document under g_fileMu: loading fills the values from it and
 * saving copies them back, and both end by writing the file. The dynamic integers take no part in
 * either. The lock order is g_fileMu first, then the text mutex inside the value calls.
 */
#include "foundation/globals/GlobalVals.h"

#include <memory>

#include "foundation/Log.h"
#include "foundation/globals/NumberText.h"
#include "foundation/globals/ProgramDir.h"
#include "foundation/IniDoc.h"

namespace quarn {

std::int64_t TGlobalValues::GetGlobalVal(int i) const {
  return i >= 0 && i < kGlobalValCount ? m_val[i].load() : 0;
}
void TGlobalValues::SetGlobalVal(int i, std::int64_t v) {
  if (i >= 0 && i < kGlobalValCount) m_val[i].store(v);
}
std::int64_t TGlobalValues::GetGlobaDyMval(int i) const {
  return i >= 0 && i < kGlobaDyMvalCount ? m_dyn[i].load() : 0;
}
void TGlobalValues::SetGlobaDyMval(int i, std::int64_t v) {
  if (i >= 0 && i < kGlobaDyMvalCount) m_dyn[i].store(v);
}
std::string TGlobalValues::GetGlobalAVal(int i) const {
  if (i < 0 || i >= kGlobalAValCount) return {};
  std::lock_guard<std::mutex> g(m_textMu);
  return m_text[i];
}
void TGlobalValues::SetGlobalAVal(int i, std::string v) {
  if (i < 0 || i >= kGlobalAValCount) return;
  std::lock_guard<std::mutex> g(m_textMu);
  m_text[i] = std::move(v);
}
// Not one atomic step: a thread reading meanwhile can see some values cleared and others not. The
// file is left as it is.
void TGlobalValues::Clear() {
  for (auto& v : m_val) v.store(0);
  for (auto& v : m_dyn) v.store(0);
  std::lock_guard<std::mutex> g(m_textMu);
  for (auto& t : m_text) t.clear();
}

TGlobalValues& GlobalValues() {
  static TGlobalValues values;
  return values;
}

namespace {
constexpr const char* kSection = "Setup";
std::mutex g_fileMu;  // guards g_ConfigGlobalVal and its file
std::unique_ptr<TIniDoc> g_ConfigGlobalVal;

std::string FilePath() { return ProgramPath(".\\GlobalVal.ini").string(); }

void ReadFileLocked(TIniDoc& ini) {
  std::string err;
  if (!ini.LoadFile(FilePath(), &err) && !err.empty()) OutErrorLog("GlobalVal.ini: " + err);
}

// Creates and reads the document on first use. After a failed read the document stays in place, so
// later calls return it without trying the disk again.
TIniDoc& FileLocked() {
  if (!g_ConfigGlobalVal) {
    g_ConfigGlobalVal = std::make_unique<TIniDoc>();
    ReadFileLocked(*g_ConfigGlobalVal);
  }
  return *g_ConfigGlobalVal;
}

// Saved every 10 s: a file that cannot be written (a full disk) is logged
// once, until a save goes through again (under g_fileMu).
bool g_saveFailSaid = false;

bool SaveLocked(const TIniDoc& ini) {
  std::string err;
  if (ini.SaveFile(FilePath(), 0644, &err)) {
    g_saveFailSaid = false;
    return true;
  }
  if (!g_saveFailSaid) OutErrorLog("GlobalVal.ini: " + err);
  g_saveFailSaid = true;
  return false;
}

// A text as stored in the file: line breaks become blanks (a value must not
// start new lines), and a text that reading would change (outer blanks,
// enclosing quotes) is wrapped in one pair of quotes, which reading removes.
std::string StoredText(std::string_view text) {
  std::string v(text);
  for (char& c : v)
    if (c == '\r' || c == '\n') c = ' ';
  // Line breaks were replaced first, so "hi\n" is by now "hi " and its outer blank gets the quotes
  // it needs.
  if (ProfileValue(v) != v) v = "\"" + v + "\"";
  return v;
}
}  // namespace

void OpenGlobalValFile() {
  std::lock_guard<std::mutex> g(g_fileMu);
  // Without the reset FileLocked would hand back the old document and read nothing.
  g_ConfigGlobalVal.reset();
  FileLocked();
}

// Drops the document without saving it; values changed since the last SaveGrobalConfig do not
// reach the file. A later load or save opens it anew.
void CloseGlobalValFile() {
  std::lock_guard<std::mutex> g(g_fileMu);
  g_ConfigGlobalVal.reset();
  g_saveFailSaid = false;
}

bool LoadGrobalConfig() {
  std::lock_guard<std::mutex> g(g_fileMu);
  TIniDoc& ini = FileLocked();
  ReadFileLocked(ini);
  TGlobalValues& vals = GlobalValues();
  for (int i = 0; i < kGlobalValCount; ++i) {
    const std::string key = "GlobalVal" + std::to_string(i);
    auto text = ini.Get(kSection, key);
    std::optional<std::int64_t> v;
    if (text) {
      v = ParseInt64(*text);
      if (!v)
        OutErrorLog("GlobalVal.ini: " + key + "=\"" + *text + "\" is not a number, kept " +
                    std::to_string(vals.GetGlobalVal(i)));
    }
    // Tests whether a number was parsed, not the number itself, so a stored 0 is loaded too. With
    // "12x" in the file and 5 in memory, 5 stays and "5" replaces the bad text.
    if (v)
      vals.SetGlobalVal(i, *v);
    else
      ini.Set(kSection, key, std::to_string(vals.GetGlobalVal(i)));
  }
  for (int i = 0; i < kGlobalAValCount; ++i) {
    const std::string key = "GlobalStrVal" + std::to_string(i);
    std::string text = ini.ReadString(kSection, key, "");
    if (text.empty()) ini.Set(kSection, key, "");
    vals.SetGlobalAVal(i, std::move(text));
  }
  return SaveLocked(ini);
}

bool SaveGrobalConfig() {
  std::lock_guard<std::mutex> g(g_fileMu);
  TIniDoc& ini = FileLocked();
  TGlobalValues& vals = GlobalValues();
  // Values are read one at a time while other threads may change them, so the file is not a
  // snapshot of a single moment.
  for (int i = 0; i < kGlobalValCount; ++i)
    ini.Set(kSection, "GlobalVal" + std::to_string(i), std::to_string(vals.GetGlobalVal(i)));
  for (int i = 0; i < kGlobalAValCount; ++i)
    ini.Set(kSection, "GlobalStrVal" + std::to_string(i), StoredText(vals.GetGlobalAVal(i)));
  return SaveLocked(ini);
}

}  // namespace quarn
