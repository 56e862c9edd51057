#pragma once
// TPlayVar: a player's script variables (its m_Vart), by number:
//
//   integers  0-99 P, 200-299 D, 300-399 M, 500-599 N, 1000-1254 U (saved in
//             the character record), 2400-2499 B and 2500-2999 J (saved in
//             the record's extension), 100001 a named integer;
//   texts     600-699 S, 1300-1554 T and 3000-3499 Z (saved variables),
//             100000 a named text;
//
// and its saved named variables (TVarInfo rows kept by the game database
// worker). Every access holds the store's lock, so the script actions of
// the player's own thread and the database worker's load may meet here.
//
// A number outside these ranges reads 0 (or empty) and writes nothing; each
// such use writes one script-log line.
//
// This header must stay free of the creature headers (see PlayVarActor).
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/globals/ScriptKeyValue.h"
#include "foundation/globals/SysVars.h"
#include "player/PlayVarWatch.h"

namespace quarn {

// Where saved variables go and come from: the game database worker's
// variable queue (TM_UPDATEVAR, TM_DB_LOADPLAYERVAR). Installed at start-up;
// tests install a double.
class IPlayerVarDb {
 public:
  virtual ~IPlayerVarDb() = default;
  // Queues a copy of the row for writing.
  virtual void UpdateVar(const TVarInfo& row) = 0;
  // Asks for the saved rows of a player; the worker answers through
  // `deliver` (any thread), then `done`.
  virtual void LoadPlayerVar(const std::string& sUserID, std::function<void(const TVarInfo&)> deliver,
                             std::function<void()> done) = 0;
};
void SetPlayerVarDb(IPlayerVarDb* db);  // nullptr: none (saves are logged once as missing)
IPlayerVarDb* PlayerVarDb();

// Variable number ranges of the player store.
struct TPlayVarRange {
  int nFirst;
  int nCount;
};
inline constexpr TPlayVarRange kVarP{0, 100}, kVarD{200, 100}, kVarM{300, 100}, kVarN{500, 100},
    kVarU{1000, 255}, kVarB{2400, 100}, kVarJ{2500, 500};
inline constexpr TPlayVarRange kVarS{600, 100}, kVarT{1300, 255}, kVarZ{3000, 500};
inline constexpr int kVarNamedText = 100000;
inline constexpr int kVarNamedInt = 100001;
// A named integer or text longer than this, or a text value longer than
// kMaxVarTextBytes, is refused.
inline constexpr std::size_t kMaxVarNameBytes = 64;
inline constexpr std::size_t kMaxVarTextBytes = 8000;

class TPlayVar final : public IPlayerVarStore {
 public:
  TPlayVar() = default;
  TPlayVar(const TPlayVar&) = delete;
  TPlayVar& operator=(const TPlayVar&) = delete;

  // Owner identity for saved rows (m_sUserID, display name).
  void SetOwner(std::string sUserID, std::string sUserName);
  // The owner's watch (set with the owner, before any script runs).
  void SetWatch(IPlayVarWatch* watch) { m_Watch = watch; }
  // The database worker has delivered every saved row (set on its thread).
  void SetLoadFinished();
  bool LoadFinished() const { return m_boLoadFinished.load(std::memory_order_acquire); }

  // ---- IPlayerVarStore ----
  std::int64_t GetVar(int nID, std::string_view sVarName) override;
  void SetVar(int nID, std::int64_t nValue, std::string_view sVarName) override {
    SetVar(nID, nValue, sVarName, false);
  }
  // boBF: the value came from the other server of a trip; it is not
  // reported back (no watch call).
  void SetVar(int nID, std::int64_t nValue, std::string_view sVarName, bool boBF);
  std::string GetStringVal(int nID, std::string_view sVarName) override;
  void SetStringVal(int nID, std::string_view sValue, std::string_view sVarName) override;
  std::optional<TVarInfo> GetSaveVar(std::string_view sName) override;
  void SetSaveVar(std::string_view sName, std::string_view sValue) override {
    SetSaveVar(sName, sValue, true, VString, false);
  }
  IScriptKeyValueStore* ScripKeyValue() override;
  // Resets every saved variable (integer ones to "0", the others empty),
  // each handed to the database worker when boSave is set.
  void ClearSysVar(bool boSave);
  // Sets the day variables (D, 200-299) to 0.
  void ResetDayVals();
  // Declares a saved variable of that type (VAR ... HUMAN): a loaded row
  // keeps its value and comes into use; false when the name is empty or
  // over-long, or the variable is already declared and in use. A row made
  // while the saved rows are still on their way holds only the declaration
  // (DeclaredOnly) until something writes it or its stored row arrives.
  bool DefSaveVar(std::string_view sName, TVarType btType);
  // True while the named variable holds nothing but a declaration made
  // before the saved rows had all arrived: nothing has written it since,
  // no stored row has taken its place, and the load has not ended. Its
  // value is then the declaration's "0" or empty text, not the player's.
  bool DeclaredOnly(std::string_view sName);

  // Saved named variables: sets an existing row (integer rows keep the
  // value as a 32-bit number, 0 when it is none) or creates it with that
  // type; marks it in use; then SaveVarList.
  void SetSaveVar(std::string_view sName, std::string_view sValue, bool boSave, TVarType btType, bool boNew);
  // Adds a loaded row under its upper-cased name; a present name is kept
  // (it was written in this session, which is newer), except a row that
  // holds only its declaration: the loaded row takes its place, in use and
  // of the declared type, as if it had come before the declaration.
  // T and Z rows ("T12", "Z400") fill the numbered texts.
  void AddVar(const TVarInfo& row);
  // Hands a copy of the row to the database worker (unless boSave is off).
  void SaveVarList(const TVarInfo& row, bool boSave);
  std::size_t SaveVarCount();

  // ---- the record's arrays (GetHumData / MakeSaveRcd) ----
  void GetRecordVals(std::int32_t (&uval)[255], std::vector<std::int64_t>& bval, std::vector<std::int32_t>& jval);
  void SetRecordVals(const std::int32_t (&uval)[255], const std::vector<std::int64_t>& bval,
                     const std::vector<std::int32_t>& jval);

  // True when nID is a player integer (or text) number.
  static bool IsIntNo(int nID);
  static bool IsTextNo(int nID);

 private:
  std::atomic<bool> m_boLoadFinished{false};
  IPlayVarWatch* m_Watch = nullptr;
  std::int64_t* IntSlot(int nID);
  std::string* TextSlot(int nID);
  // SetVar under the lock; true when a numbered integer was stored.
  bool SetVarLocked(int nID, std::int64_t nValue, std::string_view sVarName);
  void SaveNumberedText(int nID, const std::string& sValue);
  static void LogBadNo(const char* what, int nID);

  std::mutex m_Lock;
  std::string m_sUserID, m_sUserName;
  std::array<std::int64_t, 100> m_nVal{}, m_nDVal{}, m_nMVal{}, m_nNVal{}, m_nBVal{};
  std::array<std::int64_t, 255> m_nUval{};  // stored as i32 in the record
  std::array<std::int64_t, 500> m_nJVal{};  // stored as i32 in the extension
  std::array<std::string, 100> m_sSVal;
  std::array<std::string, 255> m_sTVal;
  std::array<std::string, 500> m_sZVal;
  std::map<std::string, std::int64_t, std::less<>> m_NamedInt;  // 100001, upper-cased names
  std::map<std::string, std::string, std::less<>> m_NamedText;  // 100000
  std::map<std::string, TVarInfo, std::less<>> m_VarList;       // saved, upper-cased names
  // Rows of m_VarList that DefSaveVar made before the load ended and that
  // nothing has written since (the declaration's value only).
  std::set<std::string, std::less<>> m_DeclaredOnly;
  TScriptKeyValueStore m_ScripKeyValue;  // the player's key/value caches (locks itself)
};

// The object a variable name is resolved for: the player itself, or for a
// hero its master (decided by the owner function).
class TPlayVarActor final : public IVarActor {
 public:
  using TOwnerFn = std::function<IPlayerVarStore*()>;
  using TGuildFn = std::function<IGuildVarStore*()>;
  explicit TPlayVarActor(TOwnerFn owner, TGuildFn guild = {})
      : m_owner(std::move(owner)), m_guild(std::move(guild)) {}
  IPlayerVarStore* VarOwner() override { return m_owner ? m_owner() : nullptr; }
  IGuildVarStore* VarGuild() override { return m_guild ? m_guild() : nullptr; }

 private:
  TOwnerFn m_owner;
  TGuildFn m_guild;
};

// Reads a whole decimal integer; false for anything else (used for saved
// integer rows, which hold 32-bit numbers).
bool ParseVarInt32(std::string_view s, std::int32_t& out);

}  // namespace quarn
