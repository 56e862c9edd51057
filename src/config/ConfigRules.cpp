/*
 * Applies a key's read rule to a settings field: fetch the file's value through the reader, decide
 * whether it counts as missing, write back if the rule says so, store it by the field's type, then
 * adjust it. ApplyReadRule is the entry and picks a helper per rule. Fields travel as untyped
 * pointers, so the descriptor's type must match the field. CfgSaveText goes the other way, from
 * field to file text.
 */
#include "config/ConfigRules.h"

#include <algorithm>
#include <cstdint>

#include "config/CfgReader.h"
#include "config/GameConfig.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"

namespace quarn {

bool CfgIsInteger(TCfgValType t) {
  switch (t) {
    case TCfgValType::Int32: case TCfgValType::UInt32: case TCfgValType::Int16:
    case TCfgValType::UInt16: case TCfgValType::Byte: case TCfgValType::Int64:
    case TCfgValType::UInt64:
      return true;
    default:
      return false;
  }
}

bool CfgIs64(const TCfgKey& k) {
  return !k.read32 && (k.type == TCfgValType::Int64 || k.type == TCfgValType::UInt64);
}

std::int64_t CfgFieldAsInt(const TCfgKey& k, const void* f) {
  switch (k.type) {
    case TCfgValType::Int32: return *static_cast<const std::int32_t*>(f);
    // The 32-bit file functions are signed, so 4294967295 comes out as -1; PostAdjust and
    // ApplyFloor load the field again as unsigned before comparing.
    case TCfgValType::UInt32: return static_cast<std::int32_t>(*static_cast<const std::uint32_t*>(f));
    case TCfgValType::Int16: return *static_cast<const std::int16_t*>(f);
    case TCfgValType::UInt16: return *static_cast<const std::uint16_t*>(f);
    case TCfgValType::Byte: return *static_cast<const std::uint8_t*>(f);
    case TCfgValType::Int64: {
      std::int64_t v = *static_cast<const std::int64_t*>(f);
      return k.read32 ? static_cast<std::int32_t>(v) : v;
    }
    case TCfgValType::UInt64: {
      auto v = static_cast<std::int64_t>(*static_cast<const std::uint64_t*>(f));
      return k.read32 ? static_cast<std::int32_t>(v) : v;
    }
    case TCfgValType::Bool: return *static_cast<const bool*>(f) ? 1 : 0;
    default: return 0;
  }
}

// Stores by plain narrowing and checks no range: 300 into a Byte leaves 44. StoreRead and
// StoreScaled do their range checks before calling this.
void CfgStoreInt(const TCfgKey& k, void* f, std::int64_t v) {
  switch (k.type) {
    case TCfgValType::Int32: *static_cast<std::int32_t*>(f) = static_cast<std::int32_t>(v); break;
    case TCfgValType::UInt32: *static_cast<std::uint32_t*>(f) = static_cast<std::uint32_t>(v); break;
    case TCfgValType::Int16: *static_cast<std::int16_t*>(f) = static_cast<std::int16_t>(v); break;
    case TCfgValType::UInt16: *static_cast<std::uint16_t*>(f) = static_cast<std::uint16_t>(v); break;
    case TCfgValType::Byte: *static_cast<std::uint8_t*>(f) = static_cast<std::uint8_t>(v); break;
    case TCfgValType::Int64: *static_cast<std::int64_t*>(f) = v; break;
    case TCfgValType::UInt64: *static_cast<std::uint64_t*>(f) = static_cast<std::uint64_t>(v); break;
    case TCfgValType::Bool: *static_cast<bool*>(f) = v != 0; break;
    default: break;
  }
}

// The text goes through GBK and back even when it is short, so the field holds what that code page
// can give back; n counts GBK bytes, not characters.
std::string CfgShortText(const std::string& utf8, std::uint16_t n) {
  std::string round = GbkToUtf8(Utf8ToGbk(utf8));
  return std::string(CutGbk(round, n));
}

// Division drops the remainder: a field of 150 with scale 60 is saved as 2 and loads as 120.
// Unsigned types are divided unsigned, otherwise a UInt32 of 4000000000 would turn negative first.
std::int64_t CfgFieldUnits(const TCfgKey& k, const void* f) {
  if (k.scale == 0) return CfgFieldAsInt(k, f);
  switch (k.type) {
    case TCfgValType::UInt64: return static_cast<std::int64_t>(*static_cast<const std::uint64_t*>(f) / k.scale);
    case TCfgValType::UInt32: return *static_cast<const std::uint32_t*>(f) / k.scale;
    default: return CfgFieldAsInt(k, f) / static_cast<std::int64_t>(k.scale);
  }
}

std::string CfgSaveText(const TCfgKeyRef& ref, const TGameConfig& c, TCfgForm form) {
  const TCfgKey& k = *ref.desc;
  const void* f = ref.Field(c);
  switch (k.type) {
    case TCfgValType::Text: return *static_cast<const std::string*>(f);
    case TCfgValType::Double: return FormatIniFloat(*static_cast<const double*>(f));
    case TCfgValType::Bool: {
      bool b = *static_cast<const bool*>(f);
      // The Standard form follows the read rule, so a BoolText key is saved in the words
      // ReadBoolText expects; an explicit form comes before the rule.
      if (form == TCfgForm::BoolText || (form == TCfgForm::Standard && k.rule == TCfgRule::BoolText))
        return b ? "True" : "False";
      if (form == TCfgForm::BoolUpper) return b ? "TRUE" : "FLASE";
      return b ? "1" : "0";
    }
    default: return std::to_string(CfgFieldUnits(k, f));
  }
}

namespace {

std::int64_t ReadInt(TCfgReader& r, const TCfgKey& k, const std::string& name, std::int64_t def) {
  if (CfgIs64(k)) return r.ReadInt64(k.section, name, def);
  return r.ReadInteger(k.section, name, static_cast<std::int32_t>(def));
}

void WriteInt(TCfgReader& r, const TCfgKey& k, const std::string& name, std::int64_t v) {
  if (k.type == TCfgValType::Bool) r.WriteBool(k.section, name, v != 0);
  else if (CfgIs64(k)) r.WriteInt64(k.section, name, v);
  else r.WriteInteger(k.section, name, static_cast<std::int32_t>(v));
}

void PostAdjust(const TCfgKey& k, void* f) {
  if (!CfgIsInteger(k.type)) return;
  std::int64_t v = CfgFieldAsInt(k, f);
  // Without this a large UInt32 would be clamped as a negative number.
  if (k.type == TCfgValType::UInt32) v = *static_cast<std::uint32_t*>(f);
  std::int64_t n = v;
  // ZeroTo runs before the clamp, so its value is clamped too: ZeroTo(5) with Clamp(1, 3) turns 0
  // into 3.
  if (k.hasZeroTo && n == 0) n = k.zeroTo;
  if (k.hasClamp) n = std::clamp(n, k.clampLo, k.clampHi);
  if (n != v) CfgStoreInt(k, f, n);
}

// The bounds of an integer field's type.
void TypeBounds(TCfgValType t, std::int64_t& lo, std::uint64_t& hi) {
  // Stays for the unsigned types, whose cases set only hi; hi is unsigned because the top of
  // UInt64 exceeds int64.
  lo = 0;
  switch (t) {
    case TCfgValType::Int32: lo = INT32_MIN; hi = INT32_MAX; break;
    case TCfgValType::UInt32: hi = UINT32_MAX; break;
    case TCfgValType::Int16: lo = INT16_MIN; hi = INT16_MAX; break;
    case TCfgValType::UInt16: hi = UINT16_MAX; break;
    case TCfgValType::Byte: hi = UINT8_MAX; break;
    case TCfgValType::Int64: lo = INT64_MIN; hi = INT64_MAX; break;
    default: hi = UINT64_MAX; break;
  }
}

// Stores `units` × scale, saturating at the bounds of the field's type.
void StoreScaled(const TCfgKeyRef& ref, void* f, std::int64_t units) {
  const TCfgKey& k = *ref.desc;
  std::int64_t lo;
  std::uint64_t hi;
  TypeBounds(k.type, lo, hi);
  // The limits are worked out in units, since checking the product would come too late for a
  // 64-bit field. For an Int32 with scale 1000 the top is 2147483 units, so 3000000 is stored as
  // 2147483000.
  const auto maxUnits = static_cast<std::int64_t>(hi / k.scale);
  const std::int64_t minUnits = lo / static_cast<std::int64_t>(k.scale);
  if (units > maxUnits || units < minUnits) {
    const std::int64_t used = units > maxUnits ? maxUnits : minUnits;
    OutErrorLog(StrFormat("settings: [%s] %s: %s does not fit the setting; %lld is used", k.section,
                          ref.name.c_str(), k.secret ? "the value" : std::to_string(units).c_str(),
                          static_cast<long long>(used)));
    units = used;
  }
  if (k.type == TCfgValType::UInt64)
    *static_cast<std::uint64_t*>(f) = static_cast<std::uint64_t>(units) * k.scale;
  else
    CfgStoreInt(k, f, units * static_cast<std::int64_t>(k.scale));
}

// Stores a number read from the file. A key marked Saturate cuts a value
// that a field narrower than 32 bits cannot hold to the nearest bound, with
// a warning; others keep the low-order bits.
void StoreRead(const TCfgKeyRef& ref, void* f, std::int64_t v) {
  const TCfgKey& k = *ref.desc;
  const bool narrow = k.type == TCfgValType::Int16 || k.type == TCfgValType::UInt16 || k.type == TCfgValType::Byte;
  // 70000 for a UInt16 becomes 65535 with Saturate and 4464 (70000 - 65536) without.
  if (k.saturate && narrow) {
    std::int64_t lo;
    std::uint64_t hi;
    TypeBounds(k.type, lo, hi);
    const std::int64_t top = static_cast<std::int64_t>(hi);
    if (v < lo || v > top) {
      const std::int64_t used = v < lo ? lo : top;
      OutErrorLog(StrFormat("settings: [%s] %s: %lld does not fit the setting; %lld is used", k.section,
                            ref.name.c_str(), static_cast<long long>(v), static_cast<long long>(used)));
      v = used;
    }
  }
  CfgStoreInt(k, f, v);
}

// A key kept in units of k.scale: the standard integer rule on the units.
void ReadScaled(TCfgReader& r, const TCfgKeyRef& ref, void* f) {
  const TCfgKey& k = *ref.desc;
  std::int64_t units = ReadInt(r, k, ref.name, k.probe);
  // Probe, bound and write-back value are in file units. With 150 in the field and scale 60, a
  // missing key is written as 2 and the field becomes 120, so file and running value agree.
  if (units < k.writeBelow) {
    units = k.hasWriteValue ? k.writeValue : CfgFieldUnits(k, f);
    WriteInt(r, k, ref.name, units);
  }
  StoreScaled(ref, f, units);
}

// Reads with the sentinel as default, so a missing key, unreadable text and a stored number below
// writeBelow take the same path and are replaced in the file. With probe -1 and bound 0, a stored
// -5 is overwritten too. The sentinel has to lie below the bound; otherwise a missing key would
// store the sentinel as a value.
void ReadNumber(TCfgReader& r, const TCfgKeyRef& ref, void* f) {
  const TCfgKey& k = *ref.desc;
  if (k.scale != 0 && CfgIsInteger(k.type)) return ReadScaled(r, ref, f);
  const std::string& name = ref.name;
  const bool boolOne = k.rule == TCfgRule::BoolOne;
  std::int64_t probe = ReadInt(r, k, name, k.probe);
  if (probe < k.writeBelow) {
    std::int64_t w = k.hasWriteValue ? k.writeValue : CfgFieldAsInt(k, f);
    WriteInt(r, k, name, w);
    // Read back: the field becomes what was written.
    if (k.type == TCfgValType::Bool) *static_cast<bool*>(f) = boolOne ? w == 1 : w != 0;
    else CfgStoreInt(k, f, w);
    return;
  }
  // A stored 2 is true for an ordinary Boolean and false under BoolOne.
  if (k.type == TCfgValType::Bool) *static_cast<bool*>(f) = boolOne ? probe == 1 : probe != 0;
  else StoreRead(ref, f, probe);
}

void ReadDouble(TCfgReader& r, const TCfgKeyRef& ref, void* f) {
  double& d = *static_cast<double*>(f);
  // A 0 in the file is overwritten with the field's value, so this rule cannot load 0 over a
  // non-zero setting; ReadOnly can.
  double v = r.ReadFloat(ref.desc->section, ref.name, 0);
  if (v != 0) d = v;
  else r.WriteFloat(ref.desc->section, ref.name, d);
}

void ReadText(TCfgReader& r, const TCfgKeyRef& ref, void* f) {
  const TCfgKey& k = *ref.desc;
  std::string& s = *static_cast<std::string*>(f);
  std::string v = r.ReadString(k.section, ref.name, "");
  if (v.empty()) {
    r.WriteString(k.section, ref.name, s);
    v = s;
  }
  // The cut applies to the field alone; the file keeps the longer text, even one just written
  // back.
  s = k.shortLen ? CfgShortText(v, k.shortLen) : v;
}

void ReadStandard(TCfgReader& r, const TCfgKeyRef& ref, void* f) {
  switch (ref.desc->type) {
    case TCfgValType::Text: ReadText(r, ref, f); break;
    case TCfgValType::Double: ReadDouble(r, ref, f); break;
    default: ReadNumber(r, ref, f); break;
  }
}

void ReadOnly(TCfgReader& r, const TCfgKeyRef& ref, void* f) {
  const TCfgKey& k = *ref.desc;
  switch (k.type) {
    case TCfgValType::Text: {
      std::string& s = *static_cast<std::string*>(f);
      std::string v = r.ReadString(k.section, ref.name, s);
      s = k.shortLen ? CfgShortText(v, k.shortLen) : v;
      break;
    }
    case TCfgValType::Double: {
      double& d = *static_cast<double*>(f);
      d = r.ReadFloat(k.section, ref.name, k.hasReadDefault ? static_cast<double>(k.readDefault) : d);
      break;
    }
    case TCfgValType::Bool: {
      bool& b = *static_cast<bool*>(f);
      b = r.ReadBool(k.section, ref.name, k.hasReadDefault ? k.readDefault != 0 : b);
      break;
    }
    default:
      StoreRead(ref, f, ReadInt(r, k, ref.name, k.hasReadDefault ? k.readDefault : CfgFieldAsInt(k, f)));
      break;
  }
}

void ReadBoolText(TCfgReader& r, const TCfgKeyRef& ref, void* f) {
  const TCfgKey& k = *ref.desc;
  bool& b = *static_cast<bool*>(f);
  std::string v = r.ReadString(k.section, ref.name, "");
  if (v.empty()) {
    v = b ? "True" : "False";
    r.WriteString(k.section, ref.name, v);
  }
  // A stored "1" is false here, and stays in the file as it is.
  b = SameTextAscii(v, "TRUE");
}

void ReadCp936Once(TCfgReader& r, const TCfgKeyRef& ref, void* f) {
  const TCfgKey& k = *ref.desc;
  std::string& s = *static_cast<std::string*>(f);
  // The default decides what a missing key does. With writeMissing it is empty and leads to the
  // write-back below; otherwise a non-empty field is its own default and the file stays untouched.
  std::string v = r.ReadString(k.section, ref.name, k.writeMissing ? std::string() : s);
  std::string gbk = Utf8ToGbk(v);
  if (!gbk.empty()) s = GbkToUtf8(gbk);
  else r.WriteString(k.section, ref.name, s);
}

// A value below the key's floor (a divisor of the game rules) is raised to
// it with a warning; the file keeps what the administrator wrote.
void ApplyFloor(const TCfgKeyRef& ref, void* f) {
  const TCfgKey& k = *ref.desc;
  if (!k.hasAtLeast || !CfgIsInteger(k.type)) return;
  std::int64_t v = CfgFieldAsInt(k, f);
  if (k.type == TCfgValType::UInt32) v = *static_cast<std::uint32_t*>(f);
  // Such a value looks negative as int64 but lies above any floor an int64 can name.
  if (k.type == TCfgValType::UInt64 && !k.read32 && *static_cast<std::uint64_t*>(f) > INT64_MAX) return;
  if (v >= k.atLeast) return;
  OutErrorLog(StrFormat("settings: [%s] %s: %lld is below %lld; %lld is used", k.section, ref.name.c_str(),
                        static_cast<long long>(v), static_cast<long long>(k.atLeast),
                        static_cast<long long>(k.atLeast)));
  CfgStoreInt(k, f, k.atLeast);
}

// Writes the Standard form: a scaled field in units, a KeptOnReload Boolean as "1" or "0", which
// ReadStandard can parse.
void WriteCurrent(TCfgReader& r, const TCfgKeyRef& ref, const TGameConfig& c) {
  r.WriteString(ref.desc->section, ref.name, CfgSaveText(ref, c));
}

}  // namespace

void ApplyReadRule(TCfgReader& r, const TCfgKeyRef& ref, TGameConfig& c) {
  const TCfgKey& k = *ref.desc;
  void* f = ref.Field(c);
  switch (k.rule) {
    case TCfgRule::Standard: ReadStandard(r, ref, f); break;
    case TCfgRule::KeptOnReload:
      // Must come before the read: an edit made in the file since the start is replaced by the
      // running value, and the read then finds that value.
      if (r.Reload()) WriteCurrent(r, ref, c);
      ReadStandard(r, ref, f);
      break;
    case TCfgRule::ReadOnly: ReadOnly(r, ref, f); break;
    case TCfgRule::BoolText: ReadBoolText(r, ref, f); break;
    case TCfgRule::BoolOne: ReadNumber(r, ref, f); break;
    case TCfgRule::Cp936Once: ReadCp936Once(r, ref, f); break;
    case TCfgRule::WriteOnly: return;
    case TCfgRule::Custom:
      // A custom read sets the field itself; the return skips the clamp and floor below.
      if (k.customRead) k.customRead(r, ref, c);
      return;
  }
  // The floor comes last and wins: with Clamp(0, 10) and AtLeast(1), a stored 0 passes the clamp
  // and becomes 1.
  PostAdjust(k, f);
  ApplyFloor(ref, f);
}

}  // namespace quarn
