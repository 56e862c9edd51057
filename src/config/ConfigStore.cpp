#include "config/ConfigStore.h"

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "config/CfgReader.h"
#include "config/ConfigRegistry.h"
#include "config/ConfigRules.h"
#include "config/SetupJson.h"
#include "config/VarLists.h"
#include "foundation/FileUtil.h"
#include "foundation/IniDoc.h"
#include "foundation/Log.h"
#include "foundation/files/DummyUser.h"

namespace quarn {

TConfigStore g_DataConfig;

namespace {

const char* FileName(TCfgFile f) {
  switch (f) {
    case TCfgFile::Setup: return "!Setup.txt";
    case TCfgFile::String: return "String.ini";
    case TCfgFile::Command: return "Command.ini";
    case TCfgFile::Dummy: return "DummyUser.ini";
    case TCfgFile::Json: return "Setup.json";
  }
  return "";
}

unsigned FileMode(TCfgFile f) { return CfgFileHoldsSecret(f) ? 0600 : 0644; }

// A file holding secrets that others may read gets a warning (never its content).
void WarnIfShared(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && (st.st_mode & 0077))
    OutErrorLog(path + " holds secrets but other users may read it; make it private (chmod 600)");
}

// One INI file loaded for a pass.
struct TPassFile {
  TCfgFile file;
  std::string path;
  TIniDoc doc;
  bool loaded = false;
};

bool LoadDoc(TPassFile& pf) {
  std::string err;
  pf.doc.RecordChanges(true);
  if (!pf.doc.LoadFile(pf.path, &err) && !err.empty()) {
    OutErrorLog("settings file cannot be read: " + err);
    return false;
  }
  pf.doc.ClearDirty();
  pf.loaded = true;
  if (CfgFileHoldsSecret(pf.file)) WarnIfShared(pf.path);
  return true;
}

// Writes the pass's changes into the file as it is now, not the copy read
// at the pass's start: a key an administrator edited by hand meanwhile keeps
// the edit (as with the profile functions, which write key by key).
bool SaveDoc(TPassFile& pf) {
  if (!pf.loaded || !pf.doc.Dirty()) return true;
  std::string err;
  TIniDoc now;
  if (!now.LoadFile(pf.path, &err)) {
    if (!err.empty()) {
      OutErrorLog("settings file cannot be read: " + err);
      return false;
    }
    now.SetEncoding(pf.doc.Encoding());  // gone meanwhile: written anew
  }
  pf.doc.ApplyChangesTo(now);
  if (!now.SaveFile(pf.path, FileMode(pf.file), &err)) {
    OutErrorLog("settings file cannot be written: " + err);
    return false;
  }
  pf.doc.ClearDirty();
  return true;
}

}  // namespace

bool CfgFileHoldsSecret(TCfgFile f) {
  static const auto secret = [] {
    std::vector<bool> s(static_cast<size_t>(TCfgFile::Json) + 1, false);
    for (auto& r : TConfigRegistry::Instance().All())
      if (r.desc->secret) s[static_cast<size_t>(r.desc->file)] = true;
    return s;
  }();
  return secret[static_cast<size_t>(f)];
}

// Built-in values are readable from the start, before Create runs.
TConfigStore::TConfigStore() : m_owner(std::make_shared<TGameConfig>()) {
  m_cur.store(m_owner.get(), std::memory_order_release);
}

const TConfigRegistry& TConfigStore::Reg() const { return m_reg ? *m_reg : TConfigRegistry::Instance(); }

TConfigStore::~TConfigStore() {
  m_cur.store(nullptr);
}

std::string TConfigStore::PathOf(TCfgFile f) const {
  std::string out;
  if (!ResolveUnderRoot(m_dir, FileName(f), out, "settings file")) return m_dir + "/" + FileName(f);
  return out;
}

std::string TConfigStore::EnvirPath(std::string_view name) const {
  std::string out;
  std::string rel = "Envir/" + std::string(name);
  if (!ResolveUnderRoot(m_dir, rel, out, "variable list")) return m_dir + "/" + rel;
  return out;
}

void TConfigStore::Create(const std::string& programDir) {
  std::lock_guard<std::recursive_mutex> w(m_writeMu);
  m_dir = programDir.empty() ? "." : programDir;
  m_created = true;
  m_unsaved.store(0);
  for (auto& f : m_filed) f.reset();
  for (auto& at : m_filedAt) at = 0;
  m_dummyIni = std::make_unique<TDummyUserIni>(m_dir);
  auto c = std::make_shared<TGameConfig>();
  LoadRedVar(*c);
  LoadHumCacheVar(*c);
  Publish(std::move(c));
}

std::shared_ptr<const TGameConfig> TConfigStore::Pin() const {
  std::lock_guard<std::mutex> g(m_pubMu);
  return m_owner;
}

std::shared_ptr<TGameConfig> TConfigStore::CopyCurrent() const {
  auto cur = Pin();
  if (!cur) return nullptr;
  return std::make_shared<TGameConfig>(*cur);
}

void TConfigStore::Publish(std::shared_ptr<TGameConfig> next) {
  std::shared_ptr<const TGameConfig> published = next;
  {
    std::lock_guard<std::mutex> g(m_pubMu);
    if (next) {
      // The live rates follow a copy that changes them (a load, an edit),
      // and keep what a script set while the copies leave them alone.
      TConfigRuntime& rt = next->Runtime();
      const TGameConfig* before = m_owner.get();
      if (!before || before->nGlobalMonGenRate != next->nGlobalMonGenRate)
        rt.nGlobalMonGenRate.store(next->nGlobalMonGenRate);
      if (!before || before->nGlobalMonDropRate != next->nGlobalMonDropRate)
        rt.nGlobalMonDropRate.store(next->nGlobalMonDropRate);
    }
    const Tick now = GetTickCount64();
    if (m_owner) m_retired.push_back(TRetired{now, std::move(m_owner)});
    m_owner = std::move(next);
    m_cur.store(m_owner.get(), std::memory_order_release);
    const Tick grace = m_graceMs.load();
    std::erase_if(m_retired, [&](const TRetired& r) { return TickSince(now, r.at) >= grace; });
  }
  // Writers hold m_writeMu here, so the hook sees the copies in order.
  if (m_publishHook && published) m_publishHook(*published);
}

void TConfigStore::SetPublishHook(TPublishHook hook) {
  std::lock_guard<std::recursive_mutex> w(m_writeMu);
  m_publishHook = std::move(hook);
}

std::size_t TConfigStore::ReclaimRetired(Tick graceMs) {
  std::lock_guard<std::mutex> g(m_pubMu);
  const Tick now = GetTickCount64();
  std::erase_if(m_retired, [&](const TRetired& r) { return TickSince(now, r.at) >= graceMs; });
  return m_retired.size();
}

std::size_t TConfigStore::RetiredCount() const {
  std::lock_guard<std::mutex> g(m_pubMu);
  return m_retired.size();
}

void TConfigStore::SetCommandLoader(TIniHook hook, std::function<void()> onWritten) {
  std::lock_guard<std::recursive_mutex> w(m_writeMu);
  m_commandLoader = std::move(hook);
  m_commandWritten = std::move(onWritten);
}

bool TConfigStore::RunIniHook(TCfgFile f, const TIniHook& hook, const std::function<void()>& onWritten) {
  if (!hook) return true;
  TPassFile pf{f, PathOf(f), {}, false};
  if (!LoadDoc(pf)) return false;
  if (!hook(pf.doc)) {
    OutErrorLog(std::string("settings: loading ") + FileName(f) + " failed");
    return false;
  }
  if (!SaveDoc(pf)) return false;
  if (onWritten) onWritten();
  return true;
}

bool TConfigStore::LoadCommand() {
  std::lock_guard<std::recursive_mutex> w(m_writeMu);
  return RunIniHook(TCfgFile::Command, m_commandLoader, m_commandWritten);
}

bool TConfigStore::EditIni(TCfgFile f, const TIniHook& edit) {
  std::lock_guard<std::recursive_mutex> w(m_writeMu);
  return RunIniHook(f, edit, {});
}

bool TConfigStore::LoadPass(TGameConfig& c, bool reload, bool startUp) {
  TPassFile files[2] = {{TCfgFile::Setup, PathOf(TCfgFile::Setup), {}, false},
                        {TCfgFile::String, PathOf(TCfgFile::String), {}, false}};
  for (auto& pf : files)
    if (!LoadDoc(pf)) return false;
  TCfgReader readers[2] = {TCfgReader(files[0].doc, reload), TCfgReader(files[1].doc, reload)};
  const auto& all = Reg().All();
  // Every key of LoadConfig, then (at start) the keys read only then.
  for (TCfgPhase phase : {TCfgPhase::Config, TCfgPhase::StartUp}) {
    if (phase == TCfgPhase::StartUp && !startUp) break;
    for (const TCfgKeyRef& ref : all) {
      const TCfgKey& k = *ref.desc;
      if (k.phase != phase) continue;
      if (k.file == TCfgFile::Setup) ApplyReadRule(readers[0], ref, c);
      else if (k.file == TCfgFile::String) ApplyReadRule(readers[1], ref, c);
    }
  }
  bool ok = true;
  for (auto& pf : files) ok = SaveDoc(pf) && ok;
  if (!ok) return false;
  if (!RunIniHook(TCfgFile::Command, m_commandLoader, m_commandWritten)) return false;
  if (startUp && m_dummyIni) {
    std::int32_t n = c.Runtime().nDummyNumber.load();
    m_dummyIni->LoadDummyUidNum(n);
    c.Runtime().nDummyNumber.store(n);
  }
  return true;
}

bool TConfigStore::Load() {
  std::lock_guard<std::recursive_mutex> w(m_writeMu);
  auto next = CopyCurrent();
  if (!next) {
    OutErrorLog("settings: Load called before Create");
    return false;
  }
  const std::string jsonPath = PathOf(TCfgFile::Json);
  switch (ReadSetupJson(jsonPath, *next)) {
    case TSetupJsonResult::Missing:
      OutErrorLog(jsonPath + " not found: no settings file is read and the built-in settings stay");
      return ValidateEndpoints(*next);
    case TSetupJsonResult::Failed:
      OutErrorLog(jsonPath + ": the settings were not loaded; the start stops");
      return false;
    case TSetupJsonResult::Loaded:
      break;
  }
  if (CfgFileHoldsSecret(TCfgFile::Json)) WarnIfShared(jsonPath);
  if (!LoadPass(*next, false, true)) {
    OutErrorLog("settings: loading the settings files failed; the start stops");
    return false;
  }
  if (!ValidateEndpoints(*next)) return false;
  Publish(std::move(next));
  m_unsaved.store(0);
  Filed();
  return true;
}

bool TConfigStore::LoadConfig(bool reload) {
  std::lock_guard<std::recursive_mutex> w(m_writeMu);
  auto next = CopyCurrent();
  if (!next) {
    OutErrorLog("settings: LoadConfig called before Create");
    return false;
  }
  if (!LoadPass(*next, reload, false)) {
    OutErrorLog("settings: reading !Setup.txt failed; the running settings stay");
    return false;
  }
  Publish(std::move(next));
  m_unsaved.store(0);
  Filed();
  return true;
}

bool TConfigStore::Modify(const std::function<void(TGameConfig&)>& edit) {
  std::lock_guard<std::recursive_mutex> w(m_writeMu);
  auto next = CopyCurrent();
  if (!next) return false;
  edit(*next);
  Publish(std::move(next));
  return true;
}

bool TConfigStore::SaveConfig(TConfigType group) {
  std::lock_guard<std::recursive_mutex> w(m_writeMu);
  if (static_cast<int>(group) >= kConfigTypeCount || group == nMonSay) return true;
  std::shared_ptr<const TGameConfig> cur = Pin();
  if (!cur) return false;
  if (const auto& fix = Reg().Fixups(group); !fix.empty()) {
    auto next = std::make_shared<TGameConfig>(*cur);
    for (TCfgFixupFn fn : fix) fn(*next);
    cur = next;
    Publish(std::move(next));
  }
  TPassFile files[2] = {{TCfgFile::Setup, PathOf(TCfgFile::Setup), {}, false},
                        {TCfgFile::String, PathOf(TCfgFile::String), {}, false}};
  bool ok = true;
  bool redDone = group != nOther;
  for (const TCfgSaveRef& s : Reg().Group(group)) {
    if (!redDone && s.save->order >= kSaveOrderRedVar) {
      ok = SaveRedVarOf(*cur) && ok;
      redDone = true;
    }
    const TCfgKey& k = *s.ref.desc;
    TPassFile* pf = k.file == TCfgFile::Setup ? &files[0] : k.file == TCfgFile::String ? &files[1] : nullptr;
    if (!pf) continue;
    if (!pf->loaded && !LoadDoc(*pf)) return false;
    std::string text = CfgSaveText(s.ref, *cur, s.save->form);
    if (s.save->form == TCfgForm::NonEmpty && text.empty()) continue;
    pf->doc.Set(s.save->section ? s.save->section : k.section, s.ref.name, text);
  }
  if (!redDone) ok = SaveRedVarOf(*cur) && ok;
  for (auto& pf : files) ok = SaveDoc(pf) && ok;
  if (ok) {
    m_unsaved.fetch_and(~GroupBit(group));
    m_filed[static_cast<std::size_t>(group)] = cur;
    m_filedAt[static_cast<std::size_t>(group)] = ++m_filings;
  }
  return ok;
}

void TConfigStore::Filed() {
  std::shared_ptr<const TGameConfig> cur = Pin();
  ++m_filings;
  for (auto& f : m_filed) f = cur;
  for (auto& at : m_filedAt) at = m_filings;
}

bool TConfigStore::DiffersFromFile(TConfigType group) {
  std::lock_guard<std::recursive_mutex> w(m_writeMu);
  if (static_cast<int>(group) < 0 || static_cast<int>(group) >= kConfigTypeCount) return false;
  const std::shared_ptr<const TGameConfig> cur = Pin();
  if (!m_filed[static_cast<std::size_t>(group)] || !cur) return true;  // no file read or written yet
  for (const TCfgSaveRef& s : Reg().Group(group)) {
    // A key that other groups write too holds in the file what the group
    // that wrote it last wrote (a save of either group settles it).
    const TCfgKey& k = *s.ref.desc;
    const std::string_view section = s.save->section ? s.save->section : k.section;
    const TCfgSave* last = s.save;
    std::uint64_t lastAt = m_filedAt[static_cast<std::size_t>(group)];
    for (std::uint8_t i = 0; i < k.saveCount; ++i) {
      const TCfgSave& o = k.saves[i];
      const auto g = static_cast<std::size_t>(o.group);
      if (g >= kConfigTypeCount || !m_filed[g] || m_filedAt[g] <= lastAt) continue;
      if ((o.section ? std::string_view(o.section) : std::string_view(k.section)) != section) continue;
      last = &o;
      lastAt = m_filedAt[g];
    }
    const TGameConfig& filed = *m_filed[static_cast<std::size_t>(last->group)];
    if (CfgSaveText(s.ref, *cur, s.save->form) != CfgSaveText(s.ref, filed, last->form)) return true;
  }
  return false;
}

void TConfigStore::ClearUnsaved(TConfigType group) {
  if (static_cast<int>(group) >= 0 && static_cast<int>(group) < kConfigTypeCount)
    m_unsaved.fetch_and(~GroupBit(group));
}

void TConfigStore::MarkUnsaved(TConfigType group) {
  if (static_cast<int>(group) >= 0 && static_cast<int>(group) < kConfigTypeCount) m_unsaved.fetch_or(GroupBit(group));
}

bool TConfigStore::Unsaved(TConfigType group) const {
  return static_cast<int>(group) >= 0 && static_cast<int>(group) < kConfigTypeCount &&
         (m_unsaved.load() & GroupBit(group)) != 0;
}

bool TConfigStore::WriteOneKey(std::string_view section, std::string_view key, const std::string& text) {
  std::lock_guard<std::recursive_mutex> w(m_writeMu);
  TPassFile pf{TCfgFile::Setup, PathOf(TCfgFile::Setup), {}, false};
  if (!LoadDoc(pf)) return false;
  pf.doc.Set(section, key, text);
  return SaveDoc(pf);
}

bool TConfigStore::SetConfig(std::string_view s, std::string_view k, std::int32_t v) {
  return WriteOneKey(s, k, std::to_string(v));
}
bool TConfigStore::SetConfig(std::string_view s, std::string_view k, bool v) {
  return WriteOneKey(s, k, v ? "1" : "0");
}

std::int32_t TConfigStore::GetOpenKuafu() const {
  TIniDoc doc;
  std::string err;
  if (!doc.LoadFile(PathOf(TCfgFile::Setup), &err) && !err.empty()) OutErrorLog("settings file cannot be read: " + err);
  std::int32_t v;
  auto s = doc.Get("Kuafu", "OpenKuafu");
  return s && ParseIniInt32(*s, v) ? v : -1;
}

void TConfigStore::LoadRedVar(TGameConfig& c) {
  c.RedVarList.clear();
  if (LoadVarListFile(EnvirPath("RedVar.txt"), c.RedVarList, &c.RedVarEncoding)) return;
  // No list file yet: seed it from [Setup] "RedVarList" once.
  TIniDoc doc;
  std::string err;
  if (!doc.LoadFile(PathOf(TCfgFile::Setup), &err) && !err.empty()) {
    OutErrorLog("settings file cannot be read: " + err);
    return;
  }
  std::string v = doc.ReadString("Setup", "RedVarList", "");
  if (!v.empty()) c.RedVarList = SplitCommaText(v);
}

void TConfigStore::LoadHumCacheVar(TGameConfig& c) {
  c.HumCacheVarList.clear();
  LoadVarListFile(EnvirPath("HumCacheVar.txt"), c.HumCacheVarList, &c.HumCacheVarEncoding);
  for (auto& e : c.HumCacheVarList)
    for (char& ch : e)
      if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
}

bool TConfigStore::SaveRedVarOf(const TGameConfig& c) {
  return SaveVarListFile(EnvirPath("RedVar.txt"), c.RedVarList, c.RedVarEncoding);
}

bool TConfigStore::SaveHumCacheVarOf(const TGameConfig& c) {
  return SaveVarListFile(EnvirPath("HumCacheVar.txt"), c.HumCacheVarList, c.HumCacheVarEncoding);
}

bool TConfigStore::SaveRedVar() {
  std::lock_guard<std::recursive_mutex> w(m_writeMu);
  auto cur = Pin();
  return cur && SaveRedVarOf(*cur);
}

bool TConfigStore::SaveHumCacheVar() {
  std::lock_guard<std::recursive_mutex> w(m_writeMu);
  auto cur = Pin();
  return cur && SaveHumCacheVarOf(*cur);
}

bool TConfigStore::Stop() {
  std::lock_guard<std::recursive_mutex> w(m_writeMu);
  auto cur = Pin();
  bool ok = true;
  if (cur && m_created) {  // lists belong to a program directory only after Create
    ok = SaveHumCacheVarOf(*cur) && ok;
    ok = SaveRedVarOf(*cur) && ok;
  }
  std::lock_guard<std::mutex> g(m_pubMu);
  m_cur.store(nullptr, std::memory_order_release);
  m_owner.reset();
  m_retired.clear();
  m_created = false;
  return ok;
}

}  // namespace quarn
