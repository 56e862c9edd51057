#pragma once
// The warehouse's constants and the installation of its rows and steps.
#include <cstdint>

namespace quarn {

// m_SysVal entry with the extra warehouse cells a script granted.
inline constexpr int kSysValStorage = 25;
// Item log idents of the warehouse.
inline constexpr std::int32_t LOG_StoreAdd = 3123;
inline constexpr std::int32_t LOG_StoreDec = 3124;

}  // namespace quarn
