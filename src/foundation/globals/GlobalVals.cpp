#include "foundation/globals/GlobalVals.h"

#include <memory>

#include "foundation/Log.h"
#include "foundation/globals/NumberText.h"
#include "foundation/globals/ProgramDir.h"
#include "foundation/globals/SmallIni.h"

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
std::unique_ptr<TSmallIni> g_ConfigGlobalVal;

TSmallIni& FileLocked() {
  if (!g_ConfigGlobalVal) {
    g_ConfigGlobalVal = std::make_unique<TSmallIni>(ProgramPath(".\\GlobalVal.ini"));
    g_ConfigGlobalVal->Load();
  }
  return *g_ConfigGlobalVal;
}
}  // namespace

void OpenGlobalValFile() {
  std::lock_guard<std::mutex> g(g_fileMu);
  g_ConfigGlobalVal.reset();
  FileLocked();
}

void CloseGlobalValFile() {
  std::lock_guard<std::mutex> g(g_fileMu);
  g_ConfigGlobalVal.reset();
}

bool LoadGrobalConfig() {
  std::lock_guard<std::mutex> g(g_fileMu);
  TSmallIni& ini = FileLocked();
  ini.Load();
  TGlobalValues& vals = GlobalValues();
  for (int i = 0; i < kGlobalValCount; ++i) {
    const std::string key = "GlobalVal" + std::to_string(i);
    auto text = ini.Read(kSection, key);
    std::optional<std::int64_t> v;
    if (text) {
      v = ParseInt64(*text);
      if (!v)
        OutErrorLog("GlobalVal.ini: " + key + "=\"" + *text + "\" is not a number, kept " +
                    std::to_string(vals.GetGlobalVal(i)));
    }
    if (v)
      vals.SetGlobalVal(i, *v);
    else
      ini.WriteString(kSection, key, std::to_string(vals.GetGlobalVal(i)));
  }
  for (int i = 0; i < kGlobalAValCount; ++i) {
    const std::string key = "GlobalStrVal" + std::to_string(i);
    std::string text = ini.ReadString(kSection, key, "");
    if (text.empty()) ini.WriteString(kSection, key, "");
    vals.SetGlobalAVal(i, std::move(text));
  }
  return ini.Save();
}

bool SaveGrobalConfig() {
  std::lock_guard<std::mutex> g(g_fileMu);
  TSmallIni& ini = FileLocked();
  TGlobalValues& vals = GlobalValues();
  for (int i = 0; i < kGlobalValCount; ++i)
    ini.WriteString(kSection, "GlobalVal" + std::to_string(i), std::to_string(vals.GetGlobalVal(i)));
  for (int i = 0; i < kGlobalAValCount; ++i)
    ini.WriteString(kSection, "GlobalStrVal" + std::to_string(i), vals.GetGlobalAVal(i));
  return ini.Save();
}

}  // namespace quarn
