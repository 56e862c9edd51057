// The sample world end to end: a client stands in its own view set, so the
// area messages about its own body reach it. Shot by the town archer, it
// sees its own hit points fall (SM_STRUCK and SM_HEALTHSPELLCHANGED about
// itself), and its quitting save keeps the wounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/SampleWorldKit.h"
#include "foundation/records/HumData.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/GateIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "support/ServerProcess.h"
#include "support/TestPaths.h"

namespace quarn::test {
namespace selfview {

using namespace std::chrono_literals;

// The hit points Enter writes into the record (the maximum the level
// gives is lower).
constexpr std::int64_t kRecordHp = 60;

struct HpSeen {
  std::int64_t hp = 0, maxHp = 0;
};

// An area frame addressed to that connection.
bool AddressedTo(const WorldMsg& m, std::int32_t socket) {
  const std::string want = "/" + std::to_string(socket);
  for (std::size_t at = m.sockets.find(want); at != std::string::npos; at = m.sockets.find(want, at + 1)) {
    const std::size_t end = at + want.size();
    if (end == m.sockets.size() || m.sockets[end] == '/') return true;
  }
  return false;
}

// The hit points an SM_STRUCK carries (its 158-byte record) when it is
// about the creature of that identity.
bool StruckAbout(const WorldMsg& m, const std::string& uid, HpSeen& out) {
  if (m.head.Ident != SM_STRUCK) return false;
  const std::string rec = DecodeBytes(m.raw);
  if (rec.size() < 158) return false;
  const std::size_t len = static_cast<std::uint8_t>(rec[48]);
  if (len > 50 || rec.compare(49, len, uid) != 0 || len != uid.size()) return false;
  std::memcpy(&out.hp, rec.data(), 8);
  std::memcpy(&out.maxHp, rec.data() + 8, 8);
  return true;
}

// The hit points of an SM_HEALTHSPELLCHANGED about that identity
// ("id&HP&MaxHP&MP&MaxMP&amount").
bool HealthAbout(const WorldMsg& m, const std::string& uid, HpSeen& out) {
  if (m.head.Ident != SM_HEALTHSPELLCHANGED || m.text.rfind(uid + "&", 0) != 0) return false;
  std::vector<std::int64_t> f;
  std::size_t at = uid.size();
  while (at < m.text.size() && m.text[at] == '&') {
    const std::size_t next = m.text.find('&', at + 1);
    f.push_back(std::stoll(m.text.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1)));
    at = next == std::string::npos ? m.text.size() : next;
  }
  if (f.size() < 2) return false;
  out.hp = f[0];
  out.maxHp = f[1];
  return true;
}

// A client whose saved record carries 200 PK points stands in the town
// archer's reach: each shot it takes is shown to its own client, the hit
// points in the struck record and in the health change falling below its
// maximum.
TEST_F(SampleWorldE2E, TheShotClientSeesItsOwnHitPointsFall) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(30, 12, [](THumData& r) { r.nPKPoint = 200; })) << world.Logs();

  // The struck record comes in an area frame that lists the client's own
  // connection; its hit points are the client's, below its maximum.
  std::vector<HpSeen> struck;
  ASSERT_TRUE(Await([&](const std::vector<WorldMsg>& v) {
    struck.clear();
    for (const WorldMsg& m : v) {
      HpSeen s;
      if (StruckAbout(m, "u1", s) && AddressedTo(m, sock) && s.hp < s.maxHp) struck.push_back(s);
    }
    return !struck.empty();
  })) << Dump();
  EXPECT_GT(struck.front().maxHp, 0);
  EXPECT_GE(struck.front().hp, 0);

  // The health change about itself reaches its client with the same fall.
  HpSeen health;
  ASSERT_TRUE(Await([&](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [&](const WorldMsg& m) {
      return m.socket == sock && HealthAbout(m, "u1", health) && health.hp < health.maxHp;
    });
  })) << Dump();
  EXPECT_EQ(health.maxHp, struck.front().maxHp);

  // Shot after shot: the hit points it is shown keep falling.
  EXPECT_TRUE(Await([&](const std::vector<WorldMsg>& v) {
    std::int64_t lowest = struck.front().maxHp;
    int falls = 0;
    for (const WorldMsg& m : v) {
      HpSeen s;
      if (StruckAbout(m, "u1", s) && s.hp < lowest) {
        lowest = s.hp;
        ++falls;
      }
    }
    return falls >= 2;
  })) << Dump();

  // The quitting save keeps the live hit points: at most the maximum the
  // client was shown, never the 60 its record came in with.
  gate.SendFrame(GM_CLOSE, sock);
  ASSERT_TRUE(WaitUntil([&] { return world.db.QuitSaveCount("u1") >= 1; })) << world.Logs();
  THumData saved;
  ASSERT_TRUE(world.db.SavedRecord("u1", saved));
  EXPECT_LE(saved.Abil.HP, struck.front().maxHp);
  EXPECT_NE(saved.Abil.HP, kRecordHp);
}

}  // namespace selfview
}  // namespace quarn::test
