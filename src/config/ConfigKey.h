#pragma once
// One descriptor per setting key. A settings group is a static table of
// these (see keys/KeyTables.h); the store reads, writes back, saves and
// shows every key from its descriptor alone.
//
//   Key<&TGameConfig::nMonGenRate>(kSecSetup, "GenMonRate").Save(nSrvValueSet, 60),
//   Key<&TGameConfig::sGateAddr>(kSecServer, "GateAddr").Short(15).Rule(TCfgRule::KeptOnReload),
//   Arr<&TGameConfig::nPaimaiCount>(kSecSetup, "Stem").Range(0, 2),      // Stem0, Stem1
//   Row<&TGameConfig::SkeletonArray, &TSkeletonRow::nLevel>(kSecSetup, "SkeletonLevel"),
//   Elem<&TGameConfig::nPaimaiCount, 1>(kSecSetup, "PaimaiCount2").FixedDefault(4),
//   Member<&TGameConfig::BonusAbilofWarr, &TNakedAbility::DC>(kSecSetup, "BonusAbilofWarrDC"),
//
// The value type follows the field's C++ type: int32_t, uint32_t, int16_t,
// uint16_t, uint8_t (byte), int64_t, uint64_t, bool, double, std::string.
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

#include "config/ConfigType.h"

namespace quarn {

struct TGameConfig;
class TCfgReader;
struct TCfgKey;
struct TCfgKeyRef;

// A section of one of the store's files.
struct TCfgSection {
  TCfgFile file;
  const char* name;
};
inline constexpr TCfgSection kSecSetup{TCfgFile::Setup, "Setup"};
inline constexpr TCfgSection kSecServer{TCfgFile::Setup, "Server"};
inline constexpr TCfgSection kSecShare{TCfgFile::Setup, "Share"};
inline constexpr TCfgSection kSecKuafu{TCfgFile::Setup, "Kuafu"};
inline constexpr TCfgSection kSecNames{TCfgFile::Setup, "Names"};
inline constexpr TCfgSection kSecCustom{TCfgFile::Setup, "Custom"};
inline constexpr TCfgSection kSecBornMapPoint{TCfgFile::Setup, "BornMapPoint"};
inline constexpr TCfgSection kSecArrHumDrop{TCfgFile::Setup, "arrHumDrop"};
inline constexpr TCfgSection kSecMacConfig{TCfgFile::Setup, "MacConfig"};
inline constexpr TCfgSection kSecCustUserItem{TCfgFile::Setup, "CustUserItem"};
inline constexpr TCfgSection kSecMarrySet{TCfgFile::Setup, "MarrySet"};
inline constexpr TCfgSection kSecStrString{TCfgFile::String, "String"};
inline constexpr TCfgSection kSecStrServer{TCfgFile::String, "Server"};
inline constexpr TCfgSection kSecStrGuild{TCfgFile::String, "Guild"};
// Sections of .\Setup.json.
inline constexpr TCfgSection kJsonIocp{TCfgFile::Json, "Iocp-Service"};
inline constexpr TCfgSection kJsonServer{TCfgFile::Json, "Server"};
inline constexpr TCfgSection kJsonDGate{TCfgFile::Json, "DGate-Service"};
inline constexpr TCfgSection kJsonSsid{TCfgFile::Json, "Ssid-Service"};
inline constexpr TCfgSection kJsonQuarnDB{TCfgFile::Json, "QuarnDB-Config"};
inline constexpr TCfgSection kJsonConsole{TCfgFile::Json, "Console-Service"};
inline constexpr TCfgSection kJsonLogger{TCfgFile::Json, "Logger-Service"};
inline constexpr TCfgSection kJsonWeb{TCfgFile::Json, "Web-Service"};

// How the load reads a key. Every rule reads the file's value as its type
// reads (numbers: decimal or 0x hex; Booleans: a number, not 0 is true).
enum class TCfgRule : std::uint8_t {
  // Probe with the sentinel (-1; texts: ""). A probe below WriteBelow (0;
  // texts: empty) writes the write-back value (the field's value, or the
  // WriteValue) and the field becomes that value; otherwise the field takes
  // the file's value. Doubles: a stored 0 counts as missing.
  Standard,
  // Standard at start; on a reload the field's value is written first,
  // whatever the file holds, so the running value stays.
  KeptOnReload,
  // The file's value, or the read default (the field's value, or the
  // FixedDefault) when the key is missing or unusable. Never written back.
  ReadOnly,
  // A Boolean kept as the text "True"/"False": an empty value writes the
  // field's text; the field is true exactly when the text is "TRUE" in any
  // letter case.
  BoolText,
  // A Boolean kept as an integer of which only 1 is true: a probe below
  // WriteBelow writes the write-back value as "1"/"0" and the field keeps it.
  BoolOne,
  // A text read once through the legacy code page: a non-empty value is
  // taken (cut to what GBK holds); an empty value writes the field back; a
  // missing key is written back only with WriteMissing(true).
  Cp936Once,
  // Written by its save groups, never read.
  WriteOnly,
  // Read by the descriptor's own function (CustomRead).
  Custom,
};

// When the load reads a key: every LoadConfig (start and reload), or only
// the first load at start (the player texts and the pet settings).
enum class TCfgPhase : std::uint8_t { Config, StartUp };

// How a save group writes a key.
enum class TCfgForm : std::uint8_t {
  Standard,   // the type's form: decimal, "1"/"0", the text
  BoolText,   // "True" / "False"
  BoolUpper,  // "TRUE" / "FLASE" (the form one editor has always written)
  NonEmpty,   // a text written only when it is not empty
};

struct TCfgSave {
  TConfigType group = nMonSay;
  std::uint16_t order = 0;                // position within the group (lower first)
  TCfgForm form = TCfgForm::Standard;
  const char* section = nullptr;          // written under this section name instead
};

// A custom read: it reads and writes through the reader and sets the field
// (ref.name is the key, ref.Field(c) the field).
using TCfgReadFn = void (*)(TCfgReader& r, const TCfgKeyRef& ref, TGameConfig& c);
// The address of the field (of element `index` for arrays).
using TCfgFieldFn = void* (*)(TGameConfig& c, int index);

struct TCfgKey {
  TCfgFile file = TCfgFile::Setup;
  const char* section = "";
  const char* key = "";               // the key, or the stem of an array's keys
  TCfgFieldFn field = nullptr;
  TCfgValType type = TCfgValType::Int32;
  TCfgRule rule = TCfgRule::Standard;
  TCfgPhase phase = TCfgPhase::Config;
  std::uint16_t shortLen = 0;         // short text(N): cut to N GBK bytes
  // Arrays: `count` keys "stem<keyFirst+i>" for elements elemFirst+i.
  std::uint16_t count = 0;            // 0: a single key
  std::int32_t keyFirst = 0;
  std::int32_t elemFirst = 0;
  std::uint16_t extent = 0;           // elements of the array field
  // Rule parameters.
  std::int64_t probe = -1;            // sentinel of the first read
  std::int64_t writeBelow = 0;        // a probe below this is "missing"
  bool hasWriteValue = false;         // write this instead of the field's value
  std::int64_t writeValue = 0;
  bool hasReadDefault = false;        // ReadOnly: this default instead of the field's value
  std::int64_t readDefault = 0;
  bool writeMissing = false;          // Cp936Once: a missing key is written back
  bool read32 = false;                // a 64-bit field kept as a 32-bit number in the file
  bool secret = false;                // never logged or shown; its file is private
  bool port = false;                  // endpoints file: a missing or zero port keeps the default
  // The file holds the field in units of `scale` (0: as it stands): a value
  // read is multiplied (saturating, with a warning), a value written is
  // the field divided, remainder dropped.
  std::uint32_t scale = 0;
  // Consecutive array descriptors marked with the same run number (not 0)
  // are walked element by element (key 1 of each, then key 2 of each...)
  // when read and saved; give them one save order.
  std::uint8_t interleaved = 0;
  // Applied to the field after the read (not written back).
  bool hasClamp = false;
  std::int64_t clampLo = 0, clampHi = 0;
  bool hasZeroTo = false;
  std::int64_t zeroTo = 0;
  // A number below atLeast becomes atLeast, with a warning (divisors of
  // the game rules); not written back.
  bool hasAtLeast = false;
  std::int64_t atLeast = 0;
  // A number read that does not fit a field narrower than 32 bits is cut
  // to the nearest bound, with a warning, instead of keeping its low bits.
  bool saturate = false;
  TCfgReadFn customRead = nullptr;
  static constexpr int kMaxSaves = 3;
  TCfgSave saves[kMaxSaves] = {};
  std::uint8_t saveCount = 0;

  constexpr bool IsArray() const { return count > 0; }
  constexpr int Keys() const { return count > 0 ? count : 1; }

  // --- modifiers (chain them in the table) ---
  constexpr TCfgKey Rule(TCfgRule r) const { TCfgKey k = *this; k.rule = r; return k; }
  constexpr TCfgKey StartUpOnly() const { TCfgKey k = *this; k.phase = TCfgPhase::StartUp; return k; }
  // short text(N)
  constexpr TCfgKey Short(std::uint16_t n) const { TCfgKey k = *this; k.shortLen = n; return k; }
  constexpr TCfgKey Save(TConfigType g, std::uint16_t order, TCfgForm f = TCfgForm::Standard,
                         const char* section = nullptr) const {
    TCfgKey k = *this;
    k.saves[k.saveCount++] = TCfgSave{g, order, f, section};
    return k;
  }
  // Sentinel of the first read and the bound below which it counts as missing.
  constexpr TCfgKey Probe(std::int64_t sentinel, std::int64_t below) const {
    TCfgKey k = *this; k.probe = sentinel; k.writeBelow = below; return k;
  }
  // A missing key is written with this value, whatever the field holds.
  constexpr TCfgKey WriteValue(std::int64_t v) const {
    TCfgKey k = *this; k.hasWriteValue = true; k.writeValue = v; return k;
  }
  // Read only, with a literal default instead of the field's value.
  constexpr TCfgKey FixedDefault(std::int64_t v) const {
    TCfgKey k = *this; k.rule = TCfgRule::ReadOnly; k.hasReadDefault = true; k.readDefault = v; return k;
  }
  constexpr TCfgKey WriteMissing(bool on = true) const { TCfgKey k = *this; k.writeMissing = on; return k; }
  constexpr TCfgKey Read32() const { TCfgKey k = *this; k.read32 = true; return k; }
  constexpr TCfgKey Secret() const { TCfgKey k = *this; k.secret = true; return k; }
  constexpr TCfgKey Port() const { TCfgKey k = *this; k.port = true; return k; }
  constexpr TCfgKey Scale(std::uint32_t unit) const { TCfgKey k = *this; k.scale = unit; return k; }
  constexpr TCfgKey Interleaved(std::uint8_t run = 1) const { TCfgKey k = *this; k.interleaved = run; return k; }
  constexpr TCfgKey Clamp(std::int64_t lo, std::int64_t hi) const {
    TCfgKey k = *this; k.hasClamp = true; k.clampLo = lo; k.clampHi = hi; return k;
  }
  constexpr TCfgKey ZeroTo(std::int64_t v) const { TCfgKey k = *this; k.hasZeroTo = true; k.zeroTo = v; return k; }
  constexpr TCfgKey AtLeast(std::int64_t v) const { TCfgKey k = *this; k.hasAtLeast = true; k.atLeast = v; return k; }
  constexpr TCfgKey Saturate() const { TCfgKey k = *this; k.saturate = true; return k; }
  constexpr TCfgKey CustomRead(TCfgReadFn fn) const {
    TCfgKey k = *this; k.rule = TCfgRule::Custom; k.customRead = fn; return k;
  }
  // Array keys "stem<keyFirst>".."stem<keyFirst+n-1>" for elements elemFirst...
  constexpr TCfgKey Range(std::int32_t keyFirst, std::uint16_t n, std::int32_t elemFirst = 0) const {
    TCfgKey k = *this; k.keyFirst = keyFirst; k.count = n; k.elemFirst = elemFirst; return k;
  }
};

namespace cfgdetail {

template <class T>
constexpr TCfgValType ValTypeOf() {
  if constexpr (std::is_same_v<T, bool>) return TCfgValType::Bool;
  else if constexpr (std::is_same_v<T, std::int32_t>) return TCfgValType::Int32;
  else if constexpr (std::is_same_v<T, std::uint32_t>) return TCfgValType::UInt32;
  else if constexpr (std::is_same_v<T, std::int16_t>) return TCfgValType::Int16;
  else if constexpr (std::is_same_v<T, std::uint16_t>) return TCfgValType::UInt16;
  else if constexpr (std::is_same_v<T, std::uint8_t>) return TCfgValType::Byte;
  else if constexpr (std::is_same_v<T, std::int64_t>) return TCfgValType::Int64;
  else if constexpr (std::is_same_v<T, std::uint64_t>) return TCfgValType::UInt64;
  else if constexpr (std::is_same_v<T, double>) return TCfgValType::Double;
  else {
    static_assert(std::is_same_v<T, std::string>, "unsupported setting field type");
    return TCfgValType::Text;
  }
}

template <class P>
struct MemberOf;
template <class C, class T>
struct MemberOf<T C::*> {
  using type = T;
};

template <auto M>
using FieldT = typename MemberOf<decltype(M)>::type;

template <auto M>
void* ScalarField(TGameConfig& c, int) { return &(c.*M); }
template <auto M>
void* ArrayField(TGameConfig& c, int i) { return &(c.*M)[i]; }
template <auto M, int I>
void* ElemField(TGameConfig& c, int) { return &(c.*M)[I]; }
template <auto A, auto M>
void* RowField(TGameConfig& c, int i) { return &((c.*A)[i].*M); }
template <auto R, auto M>
void* MemberField(TGameConfig& c, int) { return &((c.*R).*M); }

template <class Arr>
using ElemT = std::remove_cvref_t<decltype(std::declval<Arr&>()[0])>;

template <class Arr>
constexpr std::size_t Extent() {
  if constexpr (std::is_array_v<Arr>) return std::extent_v<Arr>;
  else return std::tuple_size<Arr>::value;
}

constexpr TCfgKey MakeKey(TCfgSection s, const char* key, TCfgFieldFn f, TCfgValType t) {
  TCfgKey k;
  k.file = s.file;
  k.section = s.name;
  k.key = key;
  k.field = f;
  k.type = t;
  return k;
}

}  // namespace cfgdetail

// One key for one field.
template <auto M>
constexpr TCfgKey Key(TCfgSection s, const char* key) {
  return cfgdetail::MakeKey(s, key, &cfgdetail::ScalarField<M>,
                            cfgdetail::ValTypeOf<cfgdetail::FieldT<M>>());
}

// One key for one element of an array field.
template <auto M, int I>
constexpr TCfgKey Elem(TCfgSection s, const char* key) {
  using A = cfgdetail::FieldT<M>;
  static_assert(I >= 0 && static_cast<std::size_t>(I) < cfgdetail::Extent<A>());
  return cfgdetail::MakeKey(s, key, &cfgdetail::ElemField<M, I>,
                            cfgdetail::ValTypeOf<cfgdetail::ElemT<A>>());
}

// One key per element: stem + index; the whole array unless Range narrows it.
template <auto M>
constexpr TCfgKey Arr(TCfgSection s, const char* stem) {
  using A = cfgdetail::FieldT<M>;
  TCfgKey k = cfgdetail::MakeKey(s, stem, &cfgdetail::ArrayField<M>,
                                 cfgdetail::ValTypeOf<cfgdetail::ElemT<A>>());
  k.count = k.extent = static_cast<std::uint16_t>(cfgdetail::Extent<A>());
  return k;
}

// One key per row of an array of records: stem + row, field M of the row.
template <auto A, auto M>
constexpr TCfgKey Row(TCfgSection s, const char* stem) {
  using RowsT = cfgdetail::FieldT<A>;
  TCfgKey k = cfgdetail::MakeKey(s, stem, &cfgdetail::RowField<A, M>,
                                 cfgdetail::ValTypeOf<cfgdetail::FieldT<M>>());
  k.count = k.extent = static_cast<std::uint16_t>(cfgdetail::Extent<RowsT>());
  return k;
}

// One key for member M of the record field R.
template <auto R, auto M>
constexpr TCfgKey Member(TCfgSection s, const char* key) {
  return cfgdetail::MakeKey(s, key, &cfgdetail::MemberField<R, M>,
                            cfgdetail::ValTypeOf<cfgdetail::FieldT<M>>());
}

// The key name of element i (0-based within the descriptor's range).
std::string CfgKeyName(const TCfgKey& k, int i);

// A change a save group makes to the fields before it writes them (for
// example cutting values to their upper bounds). The changed copy is
// published, then written.
using TCfgFixupFn = void (*)(TGameConfig& c);
struct TCfgGroupFixup {
  TConfigType group;
  TCfgFixupFn fn;
};

// A table of descriptors, one per settings group file.
struct TCfgKeyTable {
  const char* name;
  const TCfgKey* keys;
  std::size_t count;
  const TCfgGroupFixup* fixups = nullptr;
  std::size_t fixupCount = 0;
};

template <std::size_t N>
constexpr TCfgKeyTable MakeKeyTable(const char* name, const TCfgKey (&keys)[N]) {
  return TCfgKeyTable{name, keys, N};
}
template <std::size_t N, std::size_t M>
constexpr TCfgKeyTable MakeKeyTable(const char* name, const TCfgKey (&keys)[N], const TCfgGroupFixup (&fixups)[M]) {
  return TCfgKeyTable{name, keys, N, fixups, M};
}

}  // namespace quarn
