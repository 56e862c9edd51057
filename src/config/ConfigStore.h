#pragma once
// The settings store: owns the published settings object and its files.
//
// Readers: `g_DataConfig->field` reads the current copy; a thread that
// reads many settings in one pass (a world tick) takes the pointer once,
// `const TGameConfig* cfg = g_DataConfig.Get();`, or pins it for longer,
// `auto cfg = g_DataConfig.Pin();`. A published copy never changes.
//
// Writers (reload, editors, script actions, the data loader) never change
// a published copy: they build a new one aside and publish it whole, so a
// reader never sees a half-done reload. A replaced copy is kept for a
// grace period before it is freed (pinned copies live as long as a pin):
// a raw pointer from Get() or -> is sound for one tick or one message, and
// must not be kept across a blocking wait; Pin() for that.
// Writers are serialised; each load or save rewrites each file at most
// once, atomically.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "config/ConfigType.h"
#include "config/GameConfig.h"
#include "foundation/Clock.h"

namespace quarn {

class TIniDoc;
class TDummyUserIni;

class TConfigStore {
 public:
  // Grace period of a replaced copy before it is freed.
  static constexpr Tick kRetireGraceMs = 10'000;

  TConfigStore();   // holds a copy with the built-in values until Create
  ~TConfigStore();  // frees without writing anything (see Stop)
  TConfigStore(const TConfigStore&) = delete;
  TConfigStore& operator=(const TConfigStore&) = delete;

  // Builds the settings object with every built-in value for the program
  // directory `programDir`, loads the two variable lists and publishes it.
  void Create(const std::string& programDir = ".");

  // The start's load: .\Setup.json, then (only when it exists) every key of
  // .\!Setup.txt and String.ini, the command table and the dummy number.
  // A missing .\Setup.json is logged as an error and the built-in values
  // stay. False (logged) when the start must stop: an unreadable or
  // malformed file, a file that cannot be written, or an unusable endpoint.
  bool Load();
  // Reads every key of .\!Setup.txt and String.ini again into a new copy
  // (`reload`: the running name, addresses, ports and directories stay).
  // On failure the current copy stays and the reason is logged.
  bool LoadConfig(bool reload);
  // Writes one group's keys from the current copy; nMonSay writes nothing.
  bool SaveConfig(TConfigType group);
  // The groups whose values in force differ from the files: an editor's
  // change marks its group; a written group, a load or a reload of the
  // files clears the marks. Held by the store, not by an editor, so that
  // every editor of a group (a form opened again, another tab) sees them.
  void MarkUnsaved(TConfigType group);
  bool Unsaved(TConfigType group) const;
  // Clears the group's mark (an editor whose edits were all undone).
  void ClearUnsaved(TConfigType group);
  // True when a key of the group holds in force another text than the one
  // the files hold for it: what the last load or reload read, or the last
  // save of a group that writes the key wrote, whichever came later (also
  // true when none has happened yet). An editor's value typed back to the
  // file's, or a key the save of another group wrote, leaves its group the
  // same as the file.
  bool DiffersFromFile(TConfigType group);
  // Writes one key of .\!Setup.txt at once.
  bool SetConfig(std::string_view section, std::string_view key, std::int32_t v);
  bool SetConfig(std::string_view section, std::string_view key, bool v);
  // A text would turn into a flag: not a form of this call.
  bool SetConfig(std::string_view section, std::string_view key, const char* v) = delete;
  // Copies the current settings, lets `edit` change the copy and publishes
  // it. False (nothing published) when there is no current copy.
  bool Modify(const std::function<void(TGameConfig&)>& edit);

  // [Kuafu] "OpenKuafu" of .\!Setup.txt, read afresh (-1 when missing).
  std::int32_t GetOpenKuafu() const;

  bool SaveRedVar();
  bool SaveHumCacheVar();
  // The stop step: writes the cached-variable and red-point lists (errors
  // are logged), then frees the settings: Get() is null afterwards, so
  // every reader must be gone.
  bool Stop();

  // --- reading ---
  const TGameConfig* operator->() const noexcept { return m_cur.load(std::memory_order_acquire); }
  const TGameConfig& operator*() const noexcept { return *m_cur.load(std::memory_order_acquire); }
  const TGameConfig* Get() const noexcept { return m_cur.load(std::memory_order_acquire); }
  std::shared_ptr<const TGameConfig> Pin() const;
  explicit operator bool() const noexcept { return Get() != nullptr; }

  // Called with Command.ini at the end of every load (the command table),
  // and with DummyUser.ini at the end of the start's load (the dummy-player
  // number). The document is written back when the hook changed it.
  using TIniHook = std::function<bool(TIniDoc& doc)>;
  // `onWritten` runs after the document reached the disk (or needed no
  // write): the loader publishes what it read only then.
  void SetCommandLoader(TIniHook hook, std::function<void()> onWritten = {});
  // Runs the command loader alone on Command.ini (the command-reload
  // message); false (logged) when the file cannot be read or written.
  bool LoadCommand();
  // Loads one settings file, lets `edit` change it and writes the changes
  // at once (one rewrite); false (logged) when it cannot be read, `edit`
  // refuses or the write fails. Serialised with the other writers.
  bool EditIni(TCfgFile f, const TIniHook& edit);
  // .\DummyUser.ini of the program directory (the dummy-player number and
  // the account ids of dummy players); null before Create. The start's
  // load ends by loading the dummy-player number from it into
  // Runtime().nDummyNumber.
  TDummyUserIni* DummyIni() const { return m_dummyIni.get(); }

  // Called with every newly published copy (the start's load, LoadConfig,
  // Modify, the fix-ups of SaveConfig), after it became current, one writer
  // at a time. The program hands the settings on to the copies other layers
  // keep (maps, abilities). Set before the store is used.
  using TPublishHook = std::function<void(const TGameConfig& published)>;
  void SetPublishHook(TPublishHook hook);

  const std::string& ProgramDir() const { return m_dir; }
  std::string PathOf(TCfgFile f) const;
  std::string EnvirPath(std::string_view name) const;

  // The key tables the store reads and writes (nullptr: every registered
  // table). Tests and benchmarks give their own.
  void UseRegistry(const class TConfigRegistry* reg) { m_reg = reg; }

  // Frees replaced copies older than `graceMs`; returns how many remain.
  std::size_t ReclaimRetired(Tick graceMs);
  // The grace period that publishing applies (kRetireGraceMs by default).
  void SetRetireGrace(Tick graceMs) { m_graceMs.store(graceMs); }
  std::size_t RetiredCount() const;

 private:
  bool LoadPass(TGameConfig& c, bool reload, bool startUp);
  void Publish(std::shared_ptr<TGameConfig> next);
  std::shared_ptr<TGameConfig> CopyCurrent() const;
  bool WriteOneKey(std::string_view section, std::string_view key, const std::string& text);
  void LoadRedVar(TGameConfig& c);
  void LoadHumCacheVar(TGameConfig& c);
  bool SaveRedVarOf(const TGameConfig& c);
  bool SaveHumCacheVarOf(const TGameConfig& c);

  std::atomic<const TGameConfig*> m_cur{nullptr};
  mutable std::mutex m_pubMu;  // m_owner, m_retired
  std::shared_ptr<const TGameConfig> m_owner;
  struct TRetired {
    Tick at;
    std::shared_ptr<const TGameConfig> cfg;
  };
  std::vector<TRetired> m_retired;
  std::recursive_mutex m_writeMu;  // one writer at a time
  std::string m_dir = ".";
  std::atomic<Tick> m_graceMs{kRetireGraceMs};
  static constexpr std::uint64_t GroupBit(TConfigType g) { return std::uint64_t{1} << static_cast<int>(g); }
  static_assert(kConfigTypeCount <= 64, "one bit per settings group");
  std::atomic<std::uint64_t> m_unsaved{0};
  // Per group, the copy whose keys the files hold (the last load, reload or
  // save of the group); under m_writeMu.
  std::shared_ptr<const TGameConfig> m_filed[kConfigTypeCount];
  // When each group was filed (m_filings counts the loads and saves).
  std::uint64_t m_filedAt[kConfigTypeCount] = {};
  std::uint64_t m_filings = 0;
  void Filed();
  const class TConfigRegistry* m_reg = nullptr;
  bool m_created = false;
  const class TConfigRegistry& Reg() const;
  TIniHook m_commandLoader;
  std::function<void()> m_commandWritten;
  bool RunIniHook(TCfgFile f, const TIniHook& hook, const std::function<void()>& onWritten);
  TPublishHook m_publishHook;
  std::unique_ptr<TDummyUserIni> m_dummyIni;
};

extern TConfigStore g_DataConfig;

// True when some registered key of the file is a secret (the file is then
// created readable by the server's user only).
bool CfgFileHoldsSecret(TCfgFile f);

}  // namespace quarn
