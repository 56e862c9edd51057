#pragma once
// Shared pieces of the settings tests: a store over a temporary folder,
// started from a few values of !Setup.txt, and the registry look-ups the
// group-order tests compare with.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "config/ConfigRegistry.h"
#include "config/ConfigStore.h"
#include "foundation/IniDoc.h"
#include "support/CaptureLog.h"
#include "support/TempDir.h"

namespace quarn::test {

// The smallest Setup.json a store starts with.
inline constexpr const char* kSetupJson = R"({"Server": {"ServerName": "一区", "ServerId": 1}})";

// One value of !Setup.txt.
struct TSetupRow {
  const char* section;
  const char* key;
  const char* value;
};

class TSetupStoreTest : public ::testing::Test {
 protected:
  using TRow = TSetupRow;

  // Writes Setup.json and the rows into !Setup.txt, then creates and loads
  // the store.
  void Start(const std::vector<TSetupRow>& rows = {}) {
    dir.Write("Setup.json", kSetupJson);
    if (!rows.empty()) Put(rows);
    if (HasFatalFailure()) return;
    store.Create(dir.path().string());
    ASSERT_TRUE(store.Load());
  }
  // Sets the rows in !Setup.txt, keeping everything else it holds.
  void Put(const std::vector<TSetupRow>& rows) {
    EditSetup([&](TIniDoc& d) {
      for (auto& r : rows) d.Set(r.section, r.key, r.value);
    });
  }
  // Reads !Setup.txt, lets `edit` change it and writes it back.
  void EditSetup(const std::function<void(TIniDoc&)>& edit) {
    TIniDoc d = SetupIni();
    edit(d);
    ASSERT_TRUE(d.SaveFile(SetupPath()));
  }
  // !Setup.txt as it is on disk (empty when missing).
  TIniDoc SetupIni() const {
    TIniDoc d;
    d.LoadFile(SetupPath());
    return d;
  }
  std::string SetupPath() const { return (dir / "!Setup.txt").string(); }

  TempDir dir;
  CaptureLog log;
  TConfigStore store;
};

// The keys a save group writes, in order.
inline std::vector<std::string> GroupKeys(TConfigType g) {
  std::vector<std::string> out;
  for (auto& s : TConfigRegistry::Instance().Group(g)) out.push_back(s.ref.name);
  return out;
}

// True when some table registers the key.
inline bool Registered(const std::string& key) {
  const auto& all = TConfigRegistry::Instance().All();
  return std::any_of(all.begin(), all.end(), [&](const TCfgKeyRef& r) { return r.name == key; });
}

}  // namespace quarn::test
