// The fixture of the kill-and-restart end-to-end tests: the running
// sample server killed (SIGKILL) between the steps of a move and started
// again on the same program directory; the players' last saves are held by
// the database-server double, which outlives the process, and the game
// database is the SQLite file.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "database/GameSchema.h"
#include "database/sql/SqlConnection.h"
#include "support/ServerProcess.h"  // (before the kit, which uses it)
#include "engine/SampleWorldKit.h"
#include "foundation/TextCoding.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/ExtMsgObjs.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/GateIdents.h"
#include "foundation/wire/idents/ServerIdents.h"

namespace quarn::test {

using namespace std::chrono_literals;

constexpr std::uint64_t kStartGold = 1000;
constexpr std::uint64_t kMovedGold = 300;

class SampleWorldKill : public SampleWorldE2E {
 protected:
  // Every text of the first column of a query on the game database file
  // (an empty list when the file cannot be read).
  std::vector<std::string> Rows(const std::string& sql) {
    std::vector<std::string> out;
    auto c = MakeSqliteConnection((world.dir.path() / kGameDbFileName).string());
    if (!c->Open() || !PrepareGameDb(*c)) return out;
    c->Exec(sql, {}, [&](const TSqlRow& r) {
      out.push_back(r.Text(0));
      return true;
    });
    return out;
  }
  std::string Db(const std::string& sql) {
    const std::vector<std::string> rows = Rows(sql);
    return rows.empty() ? "<none>" : rows.front();
  }
  // Logs the character in with its last saved record (or, the first
  // time, the record `first` makes).
  bool Login(const std::string& uid, const std::string& acc, const std::string& name, int sockBase, int x, int y,
             const std::function<void(THumData&)>& first = {}) {
    THumData saved;
    const bool has = world.db.SavedRecord(uid, saved);
    return EnterAs(uid, acc, name, ++m_session, sockBase, x, y, [&](THumData& r) {
      if (has)
        r = saved;
      else if (first)
        first(r);
      m_put.emplace(uid, r);
    });
  }
  // The record a load would be served now: the last save, else the
  // record put at the first login.
  THumData Record(const std::string& uid) {
    THumData r;
    if (world.db.SavedRecord(uid, r)) return r;
    auto it = m_put.find(uid);
    return it == m_put.end() ? THumData{} : it->second;
  }
  // Waits for a save of `uid` whose record `pred` accepts.
  bool AwaitSave(const std::string& uid, const std::function<bool(const THumData&)>& pred) {
    return WaitUntil([&] {
      THumData r;
      return world.db.SavedRecord(uid, r) && pred(r);
    });
  }
  static std::uint64_t Gold(const THumData& r) { return r.MoneyArr[0]; }
  static int Potions(const THumData& r) { return Pieces(r, kPotionIndex); }
  static int Pieces(const THumData& r, int wIndex) {
    THumanDBExtObj ext;
    if (r.AppendString.empty() || ext.Fromstring(r.AppendString, true) <= 0) return 0;
    int n = 0;
    for (int i = 0; i < ext.BagItems.Count(); ++i)
      if (auto* it = ext.BagItems.At<TUserItem>(i); it && it->_wIndex == wIndex)
        n += std::max<int>(it->GetnOverLap(), 1);
    return n;
  }
  // Gold (currency 1) waiting in mails not taken yet.
  std::uint64_t MailedGold() {
    std::uint64_t sum = 0;
    for (const std::string& item : Rows("SELECT Item FROM Tbl_Mail WHERE RecvFlag = 0 AND Deleted = 0")) {
      const nlohmann::json list = nlohmann::json::parse(item, nullptr, false);
      if (!list.is_array()) continue;
      for (const nlohmann::json& e : list)
        if (e.is_object() && e.value("Index", 0) == 1) sum += e.value("Count", std::uint64_t{0});
    }
    return sum;
  }
  bool GotOn(std::int32_t socket, std::int32_t ident, const std::string& text = {}) {
    return Await([&](const std::vector<WorldMsg>& v) {
      return std::any_of(v.begin(), v.end(), [&](const WorldMsg& m) {
        return m.To(socket) && m.head.Ident == ident && m.text.find(text) != std::string::npos;
      });
    });
  }
  // SIGKILL, then a new server on the same program directory.
  void Kill(std::optional<ServerProcess>& server) {
    server->Signal(SIGKILL);
    int status = -1;
    ASSERT_TRUE(server->WaitExit(status, 60s));
    ASSERT_EQ(status, 128 + SIGKILL);
    server.reset();
  }
  ::testing::AssertionResult Restart(std::optional<ServerProcess>& server) {
    got.clear();
    gate.Close();
    return StartWorld(server);
  }
  void SetUp() override {
    // Trades may be confirmed at once; listings may be bought at once; a
    // guild is founded with a potion and no gold, and its storage costs
    // nothing to take from.
    std::string ini = world.dir.Read("!Setup.txt");
    const std::string head = "[Setup]";
    const auto at = ini.find(head);
    ASSERT_NE(at, std::string::npos);
    ini.insert(at + head.size(),
               "\r\nDealOKTime=0\r\nTryDealTime=0\r\nPaimaiShowTime=0\r\nBuildGuild=0\r\nGuildStorageBackRate=0");
    ini += "\r\n[Names]\r\nWomaHorn=" + Utf8ToGbk("金创药") + "\r\n";
    world.dir.Write("!Setup.txt", ini);
  }

  int m_session = 10;
  std::map<std::string, THumData> m_put;  // each character's record of its first login
};

}  // namespace quarn::test
