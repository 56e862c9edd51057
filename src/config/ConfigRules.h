#pragma once
// The read rules and the write forms of the setting keys.
#include <cstdint>
#include <string>

#include "config/ConfigKey.h"
#include "config/ConfigRegistry.h"

namespace quarn {

class TCfgReader;

// Reads one key into its field by the key's rule (the load of LoadConfig).
void ApplyReadRule(TCfgReader& r, const TCfgKeyRef& ref, TGameConfig& c);

// The text a save writes for the key, in the given form.
std::string CfgSaveText(const TCfgKeyRef& ref, const TGameConfig& c, TCfgForm form = TCfgForm::Standard);

// The field's value as the file's integer (uint32 as the signed 32-bit
// value of its bits, uint64 as signed 64-bit, Booleans 0/1).
std::int64_t CfgFieldAsInt(const TCfgKey& k, const void* field);
// The field as the file's number: CfgFieldAsInt, or for a key kept in
// units (TCfgKey::scale) the field divided by the unit.
std::int64_t CfgFieldUnits(const TCfgKey& k, const void* field);
// Stores a number read from the file, keeping the field's low-order bits.
void CfgStoreInt(const TCfgKey& k, void* field, std::int64_t v);
bool CfgIsInteger(TCfgValType t);
bool CfgIs64(const TCfgKey& k);  // read and written with 64 bits

// A text read into a short text(N) field: through the legacy code page and
// cut to N bytes there (never inside a character).
std::string CfgShortText(const std::string& utf8, std::uint16_t n);

}  // namespace quarn
