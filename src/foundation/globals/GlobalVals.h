#pragma once
// The server-wide script values: 500 integers (`GlobalVal`), 100 dynamic
// integers (`GlobaDyMval`) and 500 texts (`GlobalAVal`), and their file
// ".\GlobalVal.ini" (section "Setup", keys "GlobalVal<n>" and "GlobalStrVal<n>").
// Every element may be read and written from any thread.
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace quarn {

constexpr int kGlobalValCount = 500;
constexpr int kGlobaDyMvalCount = 100;
constexpr int kGlobalAValCount = 500;

class TGlobalValues {
 public:
  // Out-of-range indexes read 0 / the empty text and are not written.
  std::int64_t GetGlobalVal(int i) const;
  void SetGlobalVal(int i, std::int64_t v);
  std::int64_t GetGlobaDyMval(int i) const;
  void SetGlobaDyMval(int i, std::int64_t v);
  std::string GetGlobalAVal(int i) const;
  void SetGlobalAVal(int i, std::string v);
  void Clear();

  // The integer elements themselves, for atomic steps such as fetch_add.
  using TIntSlots = std::array<std::atomic<std::int64_t>, kGlobalValCount>;
  using TDynSlots = std::array<std::atomic<std::int64_t>, kGlobaDyMvalCount>;
  TIntSlots& GlobalValSlots() { return m_val; }
  TDynSlots& GlobaDyMvalSlots() { return m_dyn; }

 private:
  std::array<std::atomic<std::int64_t>, kGlobalValCount> m_val{};
  std::array<std::atomic<std::int64_t>, kGlobaDyMvalCount> m_dyn{};
  mutable std::mutex m_textMu;
  std::array<std::string, kGlobalAValCount> m_text;
};

TGlobalValues& GlobalValues();

// ".\GlobalVal.ini" in memory (`g_ConfigGlobalVal`): opened (read completely)
// at unit start, closed at unit end.
void OpenGlobalValFile();
void CloseGlobalValFile();

// Loads every integer and text from the file (read again from disk). A key
// that is absent, or whose value is not a whole 64-bit decimal number, keeps
// the current value, which is written back (a malformed value is logged).
// Negative values load like any other. Finally the file is written.
bool LoadGrobalConfig();
// Writes every integer (whole 64-bit value) and text to the file, atomically.
// The older file format kept only the low 32 bits of each integer, which
// lost any value past 2^31 - 1 at every stop; the whole value is written
// now, and such a file still reads the same.
bool SaveGrobalConfig();

}  // namespace quarn
