// The sample world's end-to-end kit: the server's program directory, the
// client's reading of the gate double's frames and the client's requests.
#include "engine/SampleWorldKit.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <thread>

#include "database/GameSchema.h"
#include "database/sql/SqlConnection.h"
#include "foundation/TextCoding.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/ExtMsgObjs.h"
#include "foundation/wire/FrameHeaders.h"
#include "foundation/wire/Frames.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/GateIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "support/SampleProgramDir.h"
#include "support/ServerProcess.h"
#include "support/TestPaths.h"

namespace quarn::test {

bool WorldMsg::To(std::int32_t nSocket) const {
  if (socket == nSocket) return true;
  const std::string want = "/" + std::to_string(nSocket);
  for (std::size_t at = sockets.find(want); at != std::string::npos; at = sockets.find(want, at + 1)) {
    const std::size_t end = at + want.size();
    if (end == sockets.size() || sockets[end] == '/') return true;
  }
  return false;
}

using namespace std::chrono_literals;

// The records of a "/"-separated list of coded ground items.
std::vector<GroundItem> GroundItems(std::string_view coded) {
  constexpr std::size_t kShowItemBytes = 208;
  std::vector<GroundItem> out;
  while (!coded.empty() && coded.back() == '\0') coded.remove_suffix(1);
  std::size_t at = 0;
  while (at <= coded.size()) {
    const std::size_t slash = coded.find('/', at);
    const std::string_view piece = coded.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
    std::uint8_t rec[kShowItemBytes] = {};
    if (DecodeBuffer(piece, rec, sizeof rec) == sizeof rec && rec[16] <= 50) {
      GroundItem g;
      std::memcpy(&g.id, rec, 8);
      g.x = rec[12] | (rec[13] << 8);
      g.y = rec[14] | (rec[15] << 8);
      g.name = GbkToUtf8(std::string_view(reinterpret_cast<const char*>(rec + 17), rec[16]));
      out.push_back(std::move(g));
    }
    if (slash == std::string::npos) break;
    at = slash + 1;
  }
  return out;
}

// The ground items of an SM_ITEMSHOW message. The records come coded inside
// the coded body (the body text is itself the coded list).
std::vector<GroundItem> ShownItems(const WorldMsg& m) {
  if (m.head.Ident != SM_ITEMSHOW) return {};
  std::vector<GroundItem> out = GroundItems(m.text);
  return out.empty() ? GroundItems(m.raw) : out;
}

// A record change that puts one stack of the potion into the bag (server 1).
std::function<void(THumData&)> PotionsInTheBag(std::int64_t makeIndex, int count) {
  return [makeIndex, count](THumData& r) {
    THumanDBExtObj ext;
    auto potion = std::make_unique<TUserItem>();
    potion->SetwIndex(kPotionIndex);
    potion->ResetMakeIndex(makeIndex, 1);
    potion->SetnOverLap(count);
    ext.BagItems.Add(std::move(potion));
    r.AppendString = ext.asstring(true);
  };
}

bool IsDescAt(const WorldMsg& m, int x, int y) {
  if (m.head.Ident != SM_TURN || m.head.Param != x || m.head.Tag != y) return false;
  if (m.head.nLength != static_cast<std::int32_t>(kDescBytes) || m.raw.size() != kDescBytes) return false;
  const std::size_t idLen = static_cast<std::uint8_t>(m.raw[0]);
  return idLen > 0 && idLen <= 50;
}
int DescRace(const WorldMsg& m) { return static_cast<std::uint8_t>(m.raw[51]) | (static_cast<std::uint8_t>(m.raw[52]) << 8); }
std::string DescName(const WorldMsg& m) {
  return GbkToUtf8(std::string_view(m.raw).substr(300, static_cast<std::uint8_t>(m.raw[299])));
}

// An appear message (SM_TURN) of a monster standing at (x, y).
bool IsMonsterAt(const WorldMsg& m, int x, int y) { return IsDescAt(m, x, y) && m.raw[53] == 0 && DescRace(m) >= 50; }

// An appear message of an NPC standing at (x, y).
bool IsNpcAt(const WorldMsg& m, int x, int y) { return IsDescAt(m, x, y) && m.raw[53] == 0 && DescRace(m) == 10; }

// The direction of a one-cell step: 0 north, then clockwise.
int DirOf(int dx, int dy) {
  static constexpr int kDirs[3][3] = {{7, 6, 5}, {0, -1, 4}, {1, 2, 3}};  // [dx + 1][dy + 1]
  return kDirs[dx + 1][dy + 1];
}

SampleWorld::SampleWorld() { MakeSampleProgramDir(dir, SourceDir() / "sample", gatePort, db.Port(), ids.Port()); }

std::string SampleWorld::Logs() const {
  std::string all;
  std::error_code ec;
  for (auto& f : std::filesystem::recursive_directory_iterator(dir / "Log", ec))
    if (f.is_regular_file()) all += dir.Read(std::filesystem::relative(f.path(), dir.path()).string());
  return all;
}

// Reads the server's frames until `pred` holds for what the client got.
::testing::AssertionResult SampleWorldE2E::StartWorld(std::optional<ServerProcess>& server) {
  server.emplace(ServerBinary().string(), world.dir.path(), std::vector<std::string>{});
  if (!WaitForListen(world.gatePort, 60s))
    return ::testing::AssertionFailure() << "gate port never listened\n" << world.Logs();
  if (!WaitUntil([&] { return world.db.HasClient() && world.ids.HasClient(); }))
    return ::testing::AssertionFailure() << "the server never linked to its peers\n" << world.Logs();
  if (!gate.Connect(static_cast<std::uint16_t>(world.gatePort)))
    return ::testing::AssertionFailure() << "the gate double could not connect";
  // A gateway says something soon after it connects (its keep-alive): the
  // server closes a gate connection that stays silent.
  gate.SendFrame(GM_CHECKCLIENT, 0);
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult SampleWorldE2E::KillWorld(std::optional<ServerProcess>& server) {
  if (!server) return ::testing::AssertionFailure() << "no server runs";
  server->Signal(SIGKILL);
  int status = -1;
  if (!server->WaitExit(status, 60s)) return ::testing::AssertionFailure() << "the killed server did not end";
  server.reset();
  if (status != 128 + SIGKILL) return ::testing::AssertionFailure() << "the server ended with " << status;
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult SampleWorldE2E::RestartWorld(std::optional<ServerProcess>& server) {
  got.clear();
  gate.Close();
  return StartWorld(server);
}

bool SampleWorldE2E::Await(const WorldPred& pred, int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    if (pred(got)) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    TMsgHeader h;
    std::string body;
    if (!gate.ReadFrame(h, body, static_cast<int>(left.count()))) return pred(got);
    if (h.wIdent == GM_SENDREFMSG) {
      // One area frame for many sockets: coded head, coded body, "/s1/s2".
      if (!body.empty() && body.back() == '\0') body.pop_back();
      WorldMsg m;
      if (body.size() < 48 || !DecodeMessage(std::string_view(body).substr(0, 48), m.head)) continue;
      const std::size_t slash = body.find('/', 48);
      m.raw = body.substr(48, slash == std::string::npos ? std::string::npos : slash - 48);
      if (slash != std::string::npos) m.sockets = body.substr(slash);
      m.text = DeCodeString(m.raw);
      got.push_back(std::move(m));
      continue;
    }
    if (h.wIdent == GM_SENDMSG) {
      // A message to every client: a head and a coded body, as GM_DATA.
      WorldMsg m;
      std::string_view rest;
      if (!ReadClientMessage(body.data(), body.size(), m.head, rest)) continue;
      while (!rest.empty() && rest.back() == '\0') rest.remove_suffix(1);
      m.raw = std::string(rest);
      m.text = DeCodeString(rest);
      got.push_back(std::move(m));
      continue;
    }
    if (h.wIdent != GM_DATA) continue;
    WorldMsg m;
    m.socket = h.nSocket;
    std::string_view rest;
    if (!ReadClientMessage(body.data(), body.size(), m.head, rest)) continue;
    m.raw = std::string(rest);
    m.text = DeCodeString(rest);
    got.push_back(std::move(m));
  }
}
bool SampleWorldE2E::AwaitIdent(std::int32_t ident) {
  return Await([&](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [&](const WorldMsg& m) { return m.head.Ident == ident; });
  });
}
void SampleWorldE2E::SendClient(std::int32_t ident, std::int32_t recog, std::int32_t param, std::int32_t tag, const std::string& text) {
  TDefaultMessage h{};
  h.Ident = ident;
  h.Recog = recog;
  h.Param = param;
  h.Tag = tag;
  std::string coded = EncodeString(text);
  h.nLength = static_cast<std::int32_t>(coded.size());
  gate.SendFrame(GM_DATA, sock, GateDouble::DataBody(h, coded));
}
void SampleWorldE2E::SendWithSeries(std::int32_t ident, std::int32_t recog, std::int32_t tag, std::int32_t series,
                    const std::string& text) {
  TDefaultMessage h{};
  h.Ident = ident;
  h.Recog = recog;
  h.Tag = tag;
  h.Series = series;
  const std::string coded = EncodeString(text);
  h.nLength = static_cast<std::int32_t>(coded.size());
  gate.SendFrame(GM_DATA, sock, GateDouble::DataBody(h, coded));
}
// The last message of that ident the client got; null when none.
const WorldMsg* SampleWorldE2E::Last(std::int32_t ident) const {
  for (auto it = got.rbegin(); it != got.rend(); ++it)
    if (it->head.Ident == ident) return &*it;
  return nullptr;
}
// Logs "Hero" in at (x, y) of the sample's map; true once the play set-up came.
bool SampleWorldE2E::Enter(int x, int y, const std::function<void(THumData&)>& edit) {
  return EnterAs("u1", "acc", "Hero", 7, 1, x, y, edit);
}
// Logs a character in on connections from sockBase up (an onlooker uses
// other ids than "Hero"); `sock` is its connection afterwards.
bool SampleWorldE2E::EnterAs(const std::string& uid, const std::string& acc, const std::string& name, int session, int sockBase,
             int x, int y, const std::function<void(THumData&)>& edit) {
  THumData r = MakeHumRecord(uid, acc, name);
  r.sCurMap.Set("0");
  r.wCurX = static_cast<std::uint16_t>(x);
  r.wCurY = static_cast<std::uint16_t>(y);
  r.sHomeMap.Set("0");
  r.wHomeX = 20;
  r.wHomeY = 20;
  r.Abil.Level = 5;
  r.Abil.HP = 60;
  r.Abil.MaxHP = 60;
  if (editRecord) editRecord(r);
  if (edit) edit(r);
  world.db.PutRecord(r);
  return EnterStored(uid, acc, session, sockBase);
}

bool SampleWorldE2E::EnterStored(const std::string& uid, const std::string& acc, int session, int sockBase) {
  const std::size_t from = got.size();
  world.ids.Admit(acc, session, "127.0.0.1");
  // The admission reaches the server over its session link some time
  // later; a login before it is refused and its connection closed, so
  // each try comes on a new connection of the gate.
  // A slow machine may answer an earlier try after the next one was
  // sent (and refused, its session taken): the notice on any try counts,
  // and the player is on that try's connection.
  std::int32_t noticed = 0;
  auto noticeOn = [&noticed, from](const std::vector<WorldMsg>& v) {
    for (std::size_t i = from; i < v.size(); ++i)
      if (v[i].head.Ident == SM_SENDNOTICE) noticed = v[i].socket;
    return noticed != 0;
  };
  const std::string login = "#1*#" + acc + "/" + uid + "/" + uid + "/" + std::to_string(session) +
                            "/20240101/a/b/c/0/1/0!" + std::string(1, '\0');
  for (int i = 0; i < 40 && noticed == 0; ++i) {
    sock = sockBase + i;
    gate.SendFrame(GM_OPEN, sock, std::string("127.0.0.1") + '\0');
    gate.SendFrame(GM_DATA, sock, login);
    Await(noticeOn, 500);
  }
  if (noticed == 0 && !Await(noticeOn, kWorldWaitMs)) return false;
  sock = noticed;
  m_socketUser[noticed] = uid;
  SendClient(CM_LOGINNOTICEOK, 0, 0, 0, "{}");
  return Await([&](const std::vector<WorldMsg>& v) {
    for (std::size_t i = from; i < v.size(); ++i)
      if (v[i].head.Ident == SM_PLAYSETUP && v[i].socket == noticed) return true;
    return false;
  });
}

// One step to (x, y) facing dir; a step the server refused (too early)
// is sent again. The walker gets no answer for a step that was taken, so
// each step is followed by a query of the walker's own state, which the
// server handles after the step and always answers (the query's number
// comes back as its panel): no refusal before that answer means the step
// was taken.
bool SampleWorldE2E::Step(int x, int y, int dir) {
  const auto user = m_socketUser.find(sock);
  if (user == m_socketUser.end()) {
    ADD_FAILURE() << "Step: nobody logged in on connection " << sock;
    return false;
  }
  // A refused step is sent again until the world's wait runs out: the
  // server counts it too early (after the log-on or the step before), or a
  // creature passing by stands on the cell for a moment. Every creature of
  // the sample keeps to its own corner of the map, none by the start point
  // (a monster posted off the map would be placed at random, that corner
  // among the cells drawn): a cell refused for the whole wait is a fault.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWorldWaitMs);
  int refused = 0;
  for (;;) {
    const auto fails = FailCount();
    if (!StepOnce(user->second, x, y, dir)) return false;
    if (FailCount() == fails) return true;
    ++refused;
    if (std::chrono::steady_clock::now() >= until) {
      ADD_FAILURE() << "Step: the step to " << x << "," << y << " was refused " << refused
                    << " times until the wait ran out; " << ShownOn(x, y);
      return false;
    }
  }
}

bool SampleWorldE2E::StepOnce(const std::string& user, int x, int y, int dir) {
  std::this_thread::sleep_until(m_stepAnswered + std::chrono::milliseconds(kStepPaceMs));
  const int query = ++m_stepQueries;
  const std::int32_t on = sock;
  SendClient(CM_WALK, (y << 16) | x, 0, dir, "");
  SendClient(CM_QUERYUSERSTATE, query, 0, 0, user);
  const bool answered = Await([&](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [&](const WorldMsg& m) {
      return m.socket == on && m.head.Ident == SM_SENDUSERSTATE && m.head.Param == query;
    });
  });
  m_stepAnswered = std::chrono::steady_clock::now();
  if (!answered) ADD_FAILURE() << "Step: the query behind the step to " << x << "," << y << " went unanswered";
  return answered;
}

bool SampleWorldE2E::StepOnce(int x, int y, int dir) {
  const auto user = m_socketUser.find(sock);
  if (user == m_socketUser.end()) {
    ADD_FAILURE() << "Step: nobody logged in on connection " << sock;
    return false;
  }
  return StepOnce(user->second, x, y, dir);
}

std::string SampleWorldE2E::ShownOn(int x, int y) const {
  // The last creature shown standing on, or moving onto, the cell.
  for (auto it = got.rbegin(); it != got.rend(); ++it) {
    const WorldMsg& m = *it;
    if (IsDescAt(m, x, y))
      return "last shown there: \"" + DescName(m) + "\" (race " + std::to_string(DescRace(m)) + ", number " +
             std::to_string(m.head.Recog) + ")";
    if ((m.head.Ident == SM_WALK || m.head.Ident == SM_RUN) && m.head.Param == x && m.head.Tag == y)
      return "last moved there: " + m.text;
  }
  return "no creature was shown there";
}

std::size_t SampleWorldE2E::FailCount() const {
  return static_cast<std::size_t>(
      std::count_if(got.begin(), got.end(), [](const WorldMsg& m) { return m.head.Ident == SM_MOVEFAIL; }));
}
WorldPred SampleWorldE2E::Shown(const char* name, int cx, int cy) {
  return [name, cx, cy](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [&](const WorldMsg& m) {
      for (const GroundItem& g : ShownItems(m))
        if (g.name == name && std::abs(g.x - cx) <= 2 && std::abs(g.y - cy) <= 2) return true;
      return false;
    });
  };
}

// The NPC shown standing at (x, y) under that name; its number in `id`.
bool SampleWorldE2E::AwaitNpcAt(int x, int y, const std::string& name, std::int32_t& id) {
  if (!Await([x, y](const std::vector<WorldMsg>& v) {
        return std::any_of(v.begin(), v.end(), [x, y](const WorldMsg& m) { return IsNpcAt(m, x, y); });
      }))
    return false;
  for (const WorldMsg& m : got)
    if (IsNpcAt(m, x, y) && DescName(m) == name) id = m.head.Recog;
  return id != 0;
}

// The client leaves; true with the extension of its quitting save.
bool SampleWorldE2E::LeaveAndReadSave(THumanDBExtObj& ext) {
  gate.SendFrame(GM_CLOSE, sock);
  if (!WaitUntil([&] { return world.db.QuitSaveCount("u1") >= 1; })) return false;
  THumData saved;
  return world.db.SavedRecord("u1", saved) && ext.Fromstring(saved.AppendString, true) > 0;
}

std::string SampleWorldE2E::Dump() const {
  std::string o;
  for (const WorldMsg& m : got)
    o += std::to_string(m.head.Ident) + " r" + std::to_string(m.head.Recog) + " p" + std::to_string(m.head.Param) +
         " t" + std::to_string(m.head.Tag) + " s" + std::to_string(m.head.Series) + " " + m.text.substr(0, 120) + "\n";
  for (const WorldMsg& m : got)
    for (const GroundItem& g : ShownItems(m))
      o += "ground " + g.name + " " + std::to_string(g.x) + "," + std::to_string(g.y) + "\n";

  return o;
}

::testing::AssertionResult SampleWorldE2E::SeedGameDb(const std::vector<std::string>& sqls) {
  return SeedGameDbIn(world, sqls);
}

::testing::AssertionResult SeedGameDbIn(const SampleWorld& w, const std::vector<std::string>& sqls) {
  auto c = MakeSqliteConnection((w.dir.path() / kGameDbFileName).string());
  if (!c->Open() || !PrepareGameDb(*c)) return ::testing::AssertionFailure() << "the game database file did not open";
  for (const std::string& s : sqls)
    if (c->Exec(s, {}) != TSqlStatus::Ok) return ::testing::AssertionFailure() << s << ": " << c->LastError();
  return ::testing::AssertionSuccess();
}

std::string GameDbText(const std::filesystem::path& dir, const std::string& sql, bool prepare) {
  auto c = MakeSqliteConnection((dir / kGameDbFileName).string());
  if (!c->Open() || (prepare && !PrepareGameDb(*c))) return "<no file>";
  std::string out = "<none>";
  if (c->Exec(sql, {}, [&](const TSqlRow& r) {
        out = r.Text(0);
        return false;
      }) != TSqlStatus::Ok)
    return "<error>";
  return out;
}

bool StandInSpoke(const std::string& logs, std::string_view word) {
  std::size_t start = 0;
  while (start < logs.size()) {
    std::size_t end = logs.find('\n', start);
    if (end == std::string::npos) end = logs.size();
    const std::string_view line(logs.data() + start, end - start);
    if (line.find("not present") != std::string_view::npos && line.find(word) != std::string_view::npos) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace quarn::test
