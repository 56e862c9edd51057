/*
 * Holds a player's variables in three stores: numbered slots in fixed arrays, named integers and
 * texts in maps, and typed rows that can go to the database, keyed by upper-cased name. One
 * non-recursive mutex guards them, and calls to the watcher and the database are made on copies
 * after it is released. T and Z texts exist twice, as an array slot and as a row, so a write to
 * either side also reaches the other. Stored rows come in through AddVar until SetLoadFinished;
 * names declared before that are remembered, so that a stored value can still replace the
 * placeholder.
 */
#include "player/PlayVar.h"

#include <atomic>
#include <charconv>

#include "engine/startup/Placeholders.h"
#include "foundation/Clock.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/globals/TimeHelpers.h"

namespace quarn {

namespace {

// Null until a database is set; rows are then kept in memory and not saved. The pointer is not
// owned here, so the object must outlive its last use.
std::atomic<IPlayerVarDb*> g_PlayerVarDb{nullptr};

// Half-open range: first 100 with count 10 takes 100 to 109 and refuses 110.
bool InRange(int nID, TPlayVarRange r) { return nID >= r.nFirst && nID < r.nFirst + r.nCount; }

// "T12" / "Z400": the numbered text a saved row stands for, or -1.
int NumberedTextOfName(std::string_view sName) {
  // A letter and one to three digits. The letter is compared in upper case, so callers pass the
  // upper-cased key.
  if (sName.size() < 2 || sName.size() > 4) return -1;
  const char c = sName[0];
  if (c != 'T' && c != 'Z') return -1;
  int n = 0;
  auto [p, ec] = std::from_chars(sName.data() + 1, sName.data() + sName.size(), n);
  // The number must fill the rest of the name: "T1x" stops early and is refused. from_chars
  // accepts a minus sign, so "T-1" parses and is turned away only by the lower bound below.
  if (ec != std::errc() || p != sName.data() + sName.size()) return -1;
  const TPlayVarRange r = c == 'T' ? kVarT : kVarZ;
  return n >= 0 && n < r.nCount ? r.nFirst + n : -1;
}

}  // namespace

void SetPlayerVarDb(IPlayerVarDb* db) { g_PlayerVarDb.store(db); }
IPlayerVarDb* PlayerVarDb() { return g_PlayerVarDb.load(); }

// Accepts a whole decimal number with an optional leading plus: "+5" gives 5, while "", "+" and
// "2147483648" (out of range) give false. After a false the content of out is not to be relied on:
// "12x" has already put 12 there.
bool ParseVarInt32(std::string_view s, std::int32_t& out) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

void TPlayVar::SetLoadFinished() {
  std::lock_guard<std::mutex> g(m_Lock);
  // Every stored row is in: a row that holds only its declaration now is
  // that variable's first value.
  m_DeclaredOnly.clear();
  // Set under the same lock that DefSaveVar holds while it reads the flag, so no name can enter
  // m_DeclaredOnly after the clear above.
  m_boLoadFinished.store(true, std::memory_order_release);
}

void TPlayVar::SetOwner(std::string sUserID, std::string sUserName) {
  std::lock_guard<std::mutex> g(m_Lock);
  m_sUserID = std::move(sUserID);
  m_sUserName = std::move(sUserName);
}

bool TPlayVar::IsIntNo(int nID) {
  return InRange(nID, kVarP) || InRange(nID, kVarD) || InRange(nID, kVarM) || InRange(nID, kVarN) ||
         InRange(nID, kVarU) || InRange(nID, kVarB) || InRange(nID, kVarJ) || nID == kVarNamedInt;
}

bool TPlayVar::IsTextNo(int nID) {
  return InRange(nID, kVarS) || InRange(nID, kVarT) || InRange(nID, kVarZ) || nID == kVarNamedText;
}

void TPlayVar::LogBadNo(const char* what, int nID) {
  OutScriptLog(std::string("[TPlayVar] ") + what + ": variable number " + std::to_string(nID) +
               " is not a player variable");
}

// Needs m_Lock held, for the lookup and for as long as the pointer is used. The named integer
// number has no slot and yields nullptr, so callers deal with it first.
std::int64_t* TPlayVar::IntSlot(int nID) {
  auto at = [nID](auto& arr, TPlayVarRange r) { return &arr[static_cast<std::size_t>(nID - r.nFirst)]; };
  if (InRange(nID, kVarP)) return at(m_nVal, kVarP);
  if (InRange(nID, kVarD)) return at(m_nDVal, kVarD);
  if (InRange(nID, kVarM)) return at(m_nMVal, kVarM);
  if (InRange(nID, kVarN)) return at(m_nNVal, kVarN);
  if (InRange(nID, kVarU)) return at(m_nUval, kVarU);
  if (InRange(nID, kVarB)) return at(m_nBVal, kVarB);
  if (InRange(nID, kVarJ)) return at(m_nJVal, kVarJ);
  return nullptr;
}

std::string* TPlayVar::TextSlot(int nID) {
  auto at = [nID](auto& arr, TPlayVarRange r) { return &arr[static_cast<std::size_t>(nID - r.nFirst)]; };
  if (InRange(nID, kVarS)) return at(m_sSVal, kVarS);
  if (InRange(nID, kVarT)) return at(m_sTVal, kVarT);
  if (InRange(nID, kVarZ)) return at(m_sZVal, kVarZ);
  return nullptr;
}

// Zeroes the D integers and leaves the other stores as they are.
void TPlayVar::ResetDayVals() {
  std::lock_guard<std::mutex> g(m_Lock);
  m_nDVal.fill(0);
}

// An unknown name reads as 0 without a log line; a number outside the integer ranges also reads as
// 0 but is logged.
std::int64_t TPlayVar::GetVar(int nID, std::string_view sVarName) {
  std::lock_guard<std::mutex> g(m_Lock);
  if (nID == kVarNamedInt) {
    auto it = m_NamedInt.find(UpperAscii(sVarName));
    return it == m_NamedInt.end() ? 0 : it->second;
  }
  if (std::int64_t* p = IntSlot(nID)) return *p;
  LogBadNo("GetVar", nID);
  return 0;
}

void TPlayVar::SetVar(int nID, std::int64_t nValue, std::string_view sVarName, bool boBF) {
  {
    std::lock_guard<std::mutex> g(m_Lock);
    if (!SetVarLocked(nID, nValue, sVarName)) return;
  }
  // Told after the lock is gone, so the watcher may read variables back without blocking on
  // m_Lock. The cast matches what was stored: 4294967297 is kept and reported as 1. boBF
  // suppresses the report.
  if (!boBF && m_Watch && InRange(nID, kVarU)) m_Watch->UValSet(nID, static_cast<std::int32_t>(nValue));
}

// The result says whether a numbered slot was written, not whether the call succeeded: a named
// integer that was stored returns false too, as it has nothing to report to the watcher.
bool TPlayVar::SetVarLocked(int nID, std::int64_t nValue, std::string_view sVarName) {
  if (nID == kVarNamedInt) {
    if (sVarName.empty() || sVarName.size() > kMaxVarNameBytes) {
      OutScriptLog("[TPlayVar] SetVar: named integer refused (empty or over-long name)");
      return false;
    }
    m_NamedInt[UpperAscii(sVarName)] = nValue;
    return false;
  }
  std::int64_t* p = IntSlot(nID);
  if (!p) {
    LogBadNo("SetVar", nID);
    return false;
  }
  // U and J are 32-bit in the saved record: keep what will be saved.
  if (InRange(nID, kVarU) || InRange(nID, kVarJ)) nValue = static_cast<std::int32_t>(nValue);
  *p = nValue;
  return true;
}

std::string TPlayVar::GetStringVal(int nID, std::string_view sVarName) {
  std::lock_guard<std::mutex> g(m_Lock);
  if (nID == kVarNamedText) {
    auto it = m_NamedText.find(UpperAscii(sVarName));
    return it == m_NamedText.end() ? std::string() : it->second;
  }
  if (std::string* p = TextSlot(nID)) return *p;
  LogBadNo("GetStringVal", nID);
  return {};
}

// Over-long text is refused whole, never cut, and the old value stays.
void TPlayVar::SetStringVal(int nID, std::string_view sValue, std::string_view sVarName) {
  if (sValue.size() > kMaxVarTextBytes) {
    OutScriptLog("[TPlayVar] SetStringVal: over-long text refused for variable " + std::to_string(nID));
    return;
  }
  std::string copy;
  {
    std::lock_guard<std::mutex> g(m_Lock);
    if (nID == kVarNamedText) {
      if (sVarName.empty() || sVarName.size() > kMaxVarNameBytes) {
        OutScriptLog("[TPlayVar] SetStringVal: named text refused (empty or over-long name)");
        return;
      }
      m_NamedText[UpperAscii(sVarName)] = std::string(sValue);
      return;
    }
    std::string* p = TextSlot(nID);
    if (!p) {
      LogBadNo("SetStringVal", nID);
      return;
    }
    *p = std::string(sValue);
    // S texts and named texts end here, in memory; T and Z texts go on to become saved rows.
    if (InRange(nID, kVarS)) return;
    copy = *p;
  }
  // SetSaveVar takes m_Lock itself, so this must run after the block above has released it.
  SaveNumberedText(nID, copy);
}

// T and Z texts live as saved rows named "T<n>" / "Z<n>".
void TPlayVar::SaveNumberedText(int nID, const std::string& sValue) {
  const bool isT = InRange(nID, kVarT);
  const std::string name = (isT ? "T" : "Z") + std::to_string(nID - (isT ? kVarT.nFirst : kVarZ.nFirst));
  // The name is the offset in its range: kVarT.nFirst + 12 becomes "T12", which NumberedTextOfName
  // maps back to the same slot. Passing false for boNew lets the watcher hear of the change.
  SetSaveVar(name, sValue, true, VString, false);
}

// Returns a copy, usable after the lock is released; no value means there is no such row, which
// differs from a row with empty text.
std::optional<TVarInfo> TPlayVar::GetSaveVar(std::string_view sName) {
  std::lock_guard<std::mutex> g(m_Lock);
  auto it = m_VarList.find(UpperAscii(sName));
  if (it == m_VarList.end()) return std::nullopt;
  return it->second;
}

void TPlayVar::SetSaveVar(std::string_view sName, std::string_view sValue, bool boSave, TVarType btType,
                          bool boNew) {
  if (sName.empty() || sName.size() > kMaxVarNameBytes || sValue.size() > kMaxVarTextBytes) {
    OutScriptLog("[TPlayVar] SetSaveVar: refused (empty or over-long name or value)");
    return;
  }
  TVarInfo copy;
  {
    std::lock_guard<std::mutex> g(m_Lock);
    const std::string key = UpperAscii(sName);
    auto it = m_VarList.find(key);
    if (it == m_VarList.end()) {
      TVarInfo row;
      row.sName = key;
      row.btType = VarTypeByte(btType);
      it = m_VarList.emplace(key, std::move(row)).first;
    }
    // A written value is no longer a placeholder, so a stored row that arrives later is dropped by
    // AddVar instead of overwriting it.
    m_DeclaredOnly.erase(key);
    TVarInfo& row = it->second;
    // The type of the row decides, not btType, which counts only when the row is created. Integer
    // rows are normalised: "+007" is stored as "7".
    if (row.btType == VarTypeByte(VInteger)) {
      std::int32_t n = 0;
      // Reset because a failed parse can leave a partial number in n; text that is no number is
      // stored as "0".
      if (!ParseVarInt32(sValue, n)) n = 0;
      row.sValue = std::to_string(n);
    } else {
      row.sValue = std::string(sValue);
    }
    row.bUse = true;
    row.sUserID = m_sUserID;
    row.sUserName = m_sUserName;
    row.tUpdateTime = UnixToLocalDateTime(GetUnixTime());
    const int numbered = NumberedTextOfName(key);
    // Keeps the array slot equal to the row when a row such as "T12" is written by name. The slot
    // exists, since a result of 0 or more comes from the T or Z range.
    if (numbered >= 0) *TextSlot(numbered) = row.sValue;
    // The watcher and the database work from this copy once the lock is released. The watcher is
    // told even when boSave is false.
    copy = row;
  }
  // A new row and a changed one are written alike; a changed one is
  // also reported (a player away on the cross server sends it there).
  if (!boNew && m_Watch) m_Watch->SavedVarChanged(copy);
  SaveVarList(copy, boSave);
}

// Takes in a stored row without writing it back to the database. A row already present wins,
// unless it holds nothing but a declaration.
void TPlayVar::AddVar(const TVarInfo& row) {
  std::lock_guard<std::mutex> g(m_Lock);
  const std::string key = UpperAscii(row.sName);
  if (key.empty()) return;
  auto it = m_VarList.find(key);
  auto declared = m_DeclaredOnly.find(key);
  if (it != m_VarList.end() && declared == m_DeclaredOnly.end()) return;
  TVarInfo r = row;
  r.sName = key;
  // The declared type is kept over the stored one, because the script that declared the name goes
  // by it.
  if (it != m_VarList.end()) {
    // The declaration came first: the stored value takes its place.
    r.btType = it->second.btType;
    r.bUse = true;
    m_DeclaredOnly.erase(declared);
  }
  const int numbered = NumberedTextOfName(key);
  if (numbered >= 0) *TextSlot(numbered) = r.sValue;
  if (it != m_VarList.end())
    it->second = std::move(r);
  else
    m_VarList.emplace(key, std::move(r));
}

void TPlayVar::SaveVarList(const TVarInfo& row, bool boSave) {
  if (!boSave) return;
  IPlayerVarDb* db = PlayerVarDb();
  if (!db) {
    NotPresent("game database workers", "TM_UPDATEVAR (player variables are not saved)");
    return;
  }
  db->UpdateVar(row);
}

// Resets the values but keeps the rows with their names and types: integers become "0", texts
// empty, and T and Z slots are emptied along with their rows. The watcher is not told.
void TPlayVar::ClearSysVar(bool boSave) {
  std::vector<TVarInfo> changed;
  {
    std::lock_guard<std::mutex> g(m_Lock);
    m_DeclaredOnly.clear();  // each row is written now
    const double now = UnixToLocalDateTime(GetUnixTime());
    for (auto& [key, row] : m_VarList) {
      row.sValue = row.btType == VarTypeByte(VInteger) ? "0" : "";
      row.tUpdateTime = now;
      const int numbered = NumberedTextOfName(key);
      if (numbered >= 0) TextSlot(numbered)->clear();
      changed.push_back(row);
    }
  }
  // Saved from copies after the lock is released, so the database call does not hold up other
  // users of the variables.
  for (const TVarInfo& row : changed) SaveVarList(row, boSave);
}

std::size_t TPlayVar::SaveVarCount() {
  std::lock_guard<std::mutex> g(m_Lock);
  return m_VarList.size();
}

// Hands out a pointer to a member without taking m_Lock; it is valid only as long as this object
// lives.
IScriptKeyValueStore* TPlayVar::ScripKeyValue() { return &m_ScripKeyValue; }

// True when the name is new or its row was not yet in use; such a row keeps its value and takes
// the declared type. False for a bad name or a row in use. Nothing is written to the database
// here.
bool TPlayVar::DefSaveVar(std::string_view sName, TVarType btType) {
  if (sName.empty() || sName.size() > kMaxVarNameBytes) return false;
  std::lock_guard<std::mutex> g(m_Lock);
  const std::string key = UpperAscii(sName);
  auto it = m_VarList.find(key);
  if (it != m_VarList.end()) {
    if (it->second.bUse) return false;
    it->second.btType = VarTypeByte(btType);
    it->second.bUse = true;
    return true;
  }
  TVarInfo row;
  row.sName = key;
  row.btType = VarTypeByte(btType);
  row.sValue = btType == VInteger ? "0" : "";
  row.bUse = true;
  row.sUserID = m_sUserID;
  row.sUserName = m_sUserName;
  m_VarList.emplace(key, std::move(row));
  // Before the stored rows are all in, this row holds no value of the
  // player's: the stored one may still come, and must not be lost to it.
  if (!m_boLoadFinished.load(std::memory_order_acquire)) m_DeclaredOnly.insert(key);
  return true;
}

bool TPlayVar::DeclaredOnly(std::string_view sName) {
  std::lock_guard<std::mutex> g(m_Lock);
  return m_DeclaredOnly.count(UpperAscii(sName)) != 0;
}

// U and J are narrowed to 32 bits, which loses nothing from values set through SetVar, as it
// narrows them first; B keeps its 64 bits.
void TPlayVar::GetRecordVals(std::int32_t (&uval)[255], std::vector<std::int64_t>& bval,
                             std::vector<std::int32_t>& jval) {
  std::lock_guard<std::mutex> g(m_Lock);
  for (std::size_t i = 0; i < 255; ++i) uval[i] = static_cast<std::int32_t>(m_nUval[i]);
  bval.assign(m_nBVal.begin(), m_nBVal.end());
  jval.resize(m_nJVal.size());
  for (std::size_t i = 0; i < m_nJVal.size(); ++i) jval[i] = static_cast<std::int32_t>(m_nJVal[i]);
}

// Replaces U, B and J from the record without telling the watcher. Lists of another length are
// accepted: missing entries become 0, surplus ones are ignored.
void TPlayVar::SetRecordVals(const std::int32_t (&uval)[255], const std::vector<std::int64_t>& bval,
                             const std::vector<std::int32_t>& jval) {
  std::lock_guard<std::mutex> g(m_Lock);
  for (std::size_t i = 0; i < 255; ++i) m_nUval[i] = uval[i];
  m_nBVal.fill(0);
  for (std::size_t i = 0; i < bval.size() && i < m_nBVal.size(); ++i) m_nBVal[i] = bval[i];
  m_nJVal.fill(0);
  for (std::size_t i = 0; i < jval.size() && i < m_nJVal.size(); ++i) m_nJVal[i] = jval[i];
}

}  // namespace quarn
