/*
 * Plays the database server for tests: it listens on a loopback port, cuts the incoming bytes into
 * frames and answers character, hero, pet and name requests from maps in memory. One io thread
 * runs the chain of accept, read, handle and write for a single current client, while the public
 * methods are called from the test's thread. Records, counters and switches are shared under one
 * mutex. The socket, the splitter and the outboxes belong to the io thread, and other threads
 * reach the socket by posting work to it and waiting.
 */
#ifndef ASIO_STANDALONE
#define ASIO_STANDALONE
#endif
#include "support/DBServerDouble.h"
#include "foundation/ThreadName.h"

#include <asio.hpp>
#include <cstring>
#include <deque>
#include <map>
#include <future>
#include <thread>

#include "foundation/TextCoding.h"
#include "foundation/wire/FrameHeaders.h"
#include "foundation/wire/FrameSplitter.h"
#include "foundation/wire/idents/DBIdents.h"
#include "foundation/wire/idents/GameConstants.h"

namespace quarn::test {

using asio::ip::tcp;

// Fills in just the names and a position; the other fields keep what THumData starts with, so a
// test sets whatever else it needs on the result.
THumData MakeHumRecord(const std::string& sUserID, const std::string& sAccount, const std::string& sChrName) {
  THumData r;
  r.sUserID.Set(sUserID);
  r.sAccount.Set(sAccount);
  r.sChrName.Set(sChrName);
  r.sCurMap.Set("3");
  r.wCurX = 330;
  r.wCurY = 330;
  return r;
}

namespace {
std::string Frame(std::int32_t ident, std::int32_t recog, const std::string& body, std::uint64_t tag = 0,
                  std::int64_t series = 0) {
  TDBMsgHeader h;
  h.dwCode = RUNGATECODE;
  h.nIdent = ident;
  h.nRecog = recog;
  h.nTag = tag;
  h.nSeries = series;
  // The length counts the body alone, without the header: a body of "u1" and its zero byte gives
  // 3.
  h.nLength = static_cast<std::int32_t>(body.size());
  std::string out(sizeof(h), '\0');
  StoreHead(out.data(), h);
  return out + body;
}

// A loaded record's body: the record's bytes as they are (a binary body is
// its exact size), or as a text body with one zero byte behind.
std::string RecordBody(std::string rec, bool asText) {
  if (asText) rec.push_back('\0');
  return rec;
}
}  // namespace

// Each handler keeps a shared pointer to this object, so it outlives every operation still pending
// on its sockets and buffers.
struct DBServerDouble::TImpl : std::enable_shared_from_this<TImpl> {
  asio::io_context io;
  // Port 0 lets the system pick a free port, so several doubles can run side by side; Port() reads
  // back the one chosen.
  tcp::acceptor acc{io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)};
  // The newest connection, or null. It is touched on the io thread only and is not covered by mu.
  std::shared_ptr<tcp::socket> client;
  std::thread th;
  mutable std::mutex mu;
  // `records` is what loads are answered from, `saved` only what arrived as a save. An accepted
  // save goes into both, so a later load returns it, while a record put there by a test never
  // passes for a saved one.
  std::map<std::string, THumData> records, saved;
  std::map<std::string, int> quitSaves;  // saves marked as the player's quit, by user id
  std::vector<DBServerDouble::TSaveSeen> saveLog;  // every save stored, in order
  int saves = 0, loads = 0;
  bool available = true, ackSaves = false;
  bool swallow = false;  // frames are read and lost, as by a server closing the connection
  int swallowed = 0;
  int swallowedLoads = 0;  // of them, character loads
  int refuse = 0;
  std::set<std::string> lostSaves;  // users whose saves are read and lost, unanswered
  int lostSaveCount = 0;
  std::string lastAccount, lastAddr;
  std::vector<std::string> changeAccounts;  // DB_CHANGEACCOUNT texts
  // Loads are answered from `pets`, which PutPet alone fills. A saved pet goes to `savedPets` and
  // does not change what a later load returns.
  std::map<std::string, std::vector<TPetData>> pets;  // by owner
  std::map<std::string, TPetData> savedPets;           // by GUID
  std::set<std::string> refusedNames;
  int petSaves = 0, petLoads = 0, nameQueries = 0;
  std::string lastNameQuery;
  std::map<std::string, THumData> heroes;  // by master user id
  bool recordsAsText = false;  // load answers' records followed by one zero byte
  int heroSaves = 0, heroLoads = 0, heroNews = 0, heroDeletes = 0;
  TFrameSplitter split{TFrameFormat::DB(), 16 * 1024 * 1024, "DBServerDouble"};
  char buf[65536];

  // Takes connections one after another until the acceptor is closed. While the double is
  // unavailable a connection is still accepted but closed at once, so the client sees a connect
  // followed by a close.
  void Accept() {
    auto self = shared_from_this();
    auto s = std::make_shared<tcp::socket>(io);
    acc.async_accept(*s, [this, self, s](const asio::error_code& e) {
      if (e) return;
      bool ok;
      {
        std::lock_guard<std::mutex> g(mu);
        ok = available;
      }
      if (!ok) {
        asio::error_code ig;
        s->close(ig);
      } else {
        // A new connection takes the place of the old one. The splitter is reset with it, or half
        // a frame left from the old stream would be joined to the first bytes of the new one.
        if (client) {
          asio::error_code ig;
          client->close(ig);
        }
        client = s;
        split.Reset();
        Read(s);
      }
      Accept();
    });
  }

  void Read(std::shared_ptr<tcp::socket> s) {
    auto self = shared_from_this();
    s->async_read_some(asio::buffer(buf), [this, self, s](const asio::error_code& e, std::size_t n) {
      // The end of a read on a socket that was replaced or dropped is ignored. Without this check
      // the aborted read of the old connection would reset the new client.
      if (s != client) return;
      if (e) {
        client.reset();
        return;
      }
      split.Feed(buf, n);
      TFrame f;
      while (split.Next(f)) {
        {
          std::lock_guard<std::mutex> g(mu);
          // Checked for each frame, so the switch takes effect even between two frames of one
          // read. A swallowed frame is counted and dropped while the connection stays open.
          if (swallow) {
            ++swallowed;
            if (f.Head<TDBMsgHeader>().nIdent == DB_LOADHUMANRCD) ++swallowedLoads;
            continue;
          }
        }
        // Called with mu released, because Handle locks it again and a std::mutex cannot be locked
        // twice by one thread.
        Handle(s, f.Head<TDBMsgHeader>(), std::string(reinterpret_cast<const char*>(f.Body), f.BodyLen));
      }
      Read(s);
    });
  }

  // One write at a time on a socket: a second async_write started while
  // the first is still under way (a full socket buffer, a burst of
  // replies) would interleave their bytes on the stream. All on the io
  // thread.
  struct TOutbox {
    std::deque<std::string> queue;
    bool busy = false;
  };
  // An entry exists only while its socket has bytes to write, and the pending write holds that
  // socket, so the address used as key cannot pass to another socket in the meantime.
  std::map<tcp::socket*, TOutbox> outboxes;

  // Queues the bytes and starts a write if none is running. It takes no lock, so Handle may call
  // it while holding mu.
  void Send(const std::shared_ptr<tcp::socket>& s, std::string bytes) {
    TOutbox& box = outboxes[s.get()];
    box.queue.push_back(std::move(bytes));
    if (!box.busy) WriteNext(s);
  }

  void WriteNext(const std::shared_ptr<tcp::socket>& s) {
    auto it = outboxes.find(s.get());
    if (it == outboxes.end()) return;
    if (it->second.queue.empty()) {
      outboxes.erase(it);
      return;
    }
    it->second.busy = true;
    auto self = shared_from_this();
    // The buffer only refers to the string, so the front element stays in the queue until its
    // write has ended. Replies appended to the deque meanwhile do not move it.
    asio::async_write(*s, asio::buffer(it->second.queue.front()),
                      [this, self, s](const asio::error_code& e, std::size_t) {
                        auto box = outboxes.find(s.get());
                        if (box == outboxes.end()) return;
                        // After a failed write the rest of the queue is dropped too, since the
                        // stream may have been cut in the middle of a frame.
                        if (e) {
                          outboxes.erase(box);
                          return;
                        }
                        box->second.queue.pop_front();
                        box->second.busy = false;
                        WriteNext(s);
                      });
  }

  void HandleCompanion(const std::shared_ptr<tcp::socket>& s, const TDBMsgHeader& h, const std::string& body);
  void HandleHero(const std::shared_ptr<tcp::socket>& s, const TDBMsgHeader& h, const std::string& body);

  void Handle(const std::shared_ptr<tcp::socket>& s, const TDBMsgHeader& h, const std::string& body) {
    // The request holds three fields of fixed size, each a length byte and its text: account at 0
    // (up to 128 bytes), user id at 129 (up to 50), address at 180 (up to 15). With body[129] = 6
    // the user id is bytes 130 to 135. Capping each length at its field's size keeps a larger one
    // from reading into the next field. A shorter body matches no branch and gets no answer.
    if (h.nIdent == DB_LOADHUMANRCD && body.size() >= 204) {
      auto n = static_cast<std::uint8_t>(body[129]);
      std::string user = GbkToUtf8(body.substr(130, std::min<std::size_t>(n, 50)));
      auto an = static_cast<std::uint8_t>(body[0]);
      auto dn = static_cast<std::uint8_t>(body[180]);
      std::string rec;
      bool asText;
      {
        std::lock_guard<std::mutex> g(mu);
        asText = recordsAsText;
        ++loads;
        lastAccount = GbkToUtf8(body.substr(1, std::min<std::size_t>(an, 128)));
        lastAddr = body.substr(181, std::min<std::size_t>(dn, 15));
        auto it = records.find(user);
        if (it != records.end()) rec = it->second.asstring();
      }
      // No record: nothing follows the header. A record goes as it is.
      if (rec.empty())
        Send(s, Frame(DBR_LOADHUMANRCD, 0, std::string()));
      else
        Send(s, Frame(DBR_LOADHUMANRCD, 1, RecordBody(std::move(rec), asText)));
    } else if (h.nIdent == DB_NEWHERORCD || h.nIdent == DB_DELHERORCD || h.nIdent == DB_LOADHERORCD ||
               h.nIdent == DB_SAVEHERORCD) {
      HandleHero(s, h, body);
    } else if (h.nIdent == DB_QUERYCHRNAME || h.nIdent == DB_LOADPETRCD || h.nIdent == DB_SAVEPETRCD) {
      HandleCompanion(s, h, body);
    } else if (h.nIdent == DB_CHANGEACCOUNT) {
      std::string text = body;
      while (!text.empty() && text.back() == '\0') text.pop_back();
      std::lock_guard<std::mutex> g(mu);
      changeAccounts.push_back(GbkToUtf8(text));
    } else if (h.nIdent == DB_SAVEHUMANRCD2) {
      std::string bytes = body;
      if (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
      THumData rec;
      // A save that cannot be decoded is refused with an empty name, whether or not saves are
      // acknowledged.
      if (!rec.fromstring(bytes)) {
        Send(s, Frame(DBR_SAVEHUMANRCD2, 0, std::string(1, '\0')));
        return;
      }
      std::string user = rec.sUserID.Get();
      bool ack;
      {
        std::lock_guard<std::mutex> g(mu);
        // Tested before the refusals, so a lost save is neither answered nor uses one up: after
        // RefuseSaves(1), a lost save leaves the refusal for the next user's save.
        if (lostSaves.count(user) != 0) {
          ++lostSaveCount;
          return;
        }
        // A refused save changes no record and no save counter, and its answer is sent even when
        // acknowledgements are off.
        if (refuse > 0) {
          --refuse;
          Send(s, Frame(DBR_SAVEHUMANRCD2, 0, Utf8ToGbk(user) + std::string(1, '\0')));
          return;
        }
        saved[user] = rec;
        records[user] = rec;
        ++saves;
        if (h.nParam != 0) ++quitSaves[user];
        saveLog.push_back({user, rec.DataVer, h.nParam != 0});
        // Acknowledgements are off by default: the save is stored and nothing is sent back. The
        // flag is copied under the lock and used after it.
        ack = ackSaves;
      }
      if (ack) Send(s, Frame(DBR_SAVEHUMANRCD2, 1, Utf8ToGbk(user) + std::string(1, '\0')));
    }
  }
};

void DBServerDouble::TImpl::HandleCompanion(const std::shared_ptr<tcp::socket>& s, const TDBMsgHeader& h,
                                            const std::string& body) {
  std::string text = body;
  if (!text.empty() && text.back() == '\0') text.pop_back();
  if (h.nIdent == DB_QUERYCHRNAME) {
    text = GbkToUtf8(text);
    // The text is "user&name". Without an '&' all of it is the user and the name is empty. The
    // answer depends on the refused names alone; names already in the records are not looked at.
    const std::size_t amp = text.find('&');
    const std::string user = text.substr(0, amp), name = amp == std::string::npos ? "" : text.substr(amp + 1);
    bool refused;
    {
      std::lock_guard<std::mutex> g(mu);
      ++nameQueries;
      lastNameQuery = text;
      refused = refusedNames.count(name) > 0;
    }
    Send(s, Frame(DBR_QUERYCHRNAME, refused ? 0 : 1, Utf8ToGbk(user) + std::string(1, '\0')));
  } else if (h.nIdent == DB_LOADPETRCD && body.size() >= 108) {
    const auto n = static_cast<std::uint8_t>(body[0]);
    const std::string owner = GbkToUtf8(body.substr(1, std::min<std::size_t>(n, 50)));
    std::vector<TPetData> set;
    bool asText;
    {
      std::lock_guard<std::mutex> g(mu);
      asText = recordsAsText;
      ++petLoads;
      if (auto it = pets.find(owner); it != pets.end()) set = it->second;
    }
    // An owner without pets gets a single answer with result 0. Otherwise each pet goes in its own
    // frame with its place from 1 in the tag and the total in the series: three pets give tags 1,
    // 2, 3, all with series 3.
    if (set.empty()) Send(s, Frame(DBR_LOADPETRCD, 0, Utf8ToGbk(owner) + std::string(1, '\0')));
    for (std::size_t i = 0; i < set.size(); ++i)
      Send(s, Frame(DBR_LOADPETRCD, 1, RecordBody(set[i].asstring(), asText), i + 1,
                    static_cast<std::int64_t>(set.size())));
  } else if (h.nIdent == DB_SAVEPETRCD) {
    TPetData rec;
    // Pet saves are never answered, and one that cannot be decoded is not counted either.
    if (!rec.fromstring(text)) return;
    std::lock_guard<std::mutex> g(mu);
    savedPets[rec.sPetGUID.Get()] = rec;
    ++petSaves;
  }
}

void DBServerDouble::TImpl::HandleHero(const std::shared_ptr<tcp::socket>& s, const TDBMsgHeader& h,
                                       const std::string& body) {
  std::string bytes = body;
  if (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
  const auto text = [](const std::string& t) { return Utf8ToGbk(t) + std::string(1, '\0'); };
  if (h.nIdent == DB_NEWHERORCD || h.nIdent == DB_SAVEHERORCD) {
    THumData rec;
    if (!rec.fromstring(bytes)) return;
    // A hero's record carries its master's user id in sUserID, and that is the key here, so each
    // master has at most one hero.
    const std::string master = rec.sUserID.Get();
    int result = 1;
    {
      std::lock_guard<std::mutex> g(mu);
      if (h.nIdent == DB_NEWHERORCD) {
        ++heroNews;
        // Creating a hero for a master who has one gives -3 and keeps the old record. A save makes
        // no such check: it replaces the record or creates it.
        if (heroes.count(master))
          result = -3;
        else
          heroes[master] = rec;
      } else {
        ++heroSaves;
        heroes[master] = rec;
      }
    }
    if (h.nIdent == DB_NEWHERORCD)
      Send(s, Frame(DBR_NEWHERORCD, result, text(master)));
    else
      Send(s, Frame(DBR_SAVEHERORCD, 2, text(master)));
    return;
  }
  const std::string req = GbkToUtf8(bytes);
  // The master's id is the text before the '&', or the whole text when there is none.
  const std::string master = req.substr(0, req.find('&'));
  if (h.nIdent == DB_DELHERORCD) {
    int result;
    {
      std::lock_guard<std::mutex> g(mu);
      ++heroDeletes;
      result = heroes.erase(master) > 0 ? 1 : 0;
    }
    Send(s, Frame(DBR_DELHERORCD, result, text(master)));
    return;
  }
  std::string rec;
  bool asText;
  {
    std::lock_guard<std::mutex> g(mu);
    asText = recordsAsText;
    ++heroLoads;
    if (auto it = heroes.find(master); it != heroes.end()) rec = it->second.asstring();
  }
  // Unlike the answer for an unknown character, which has no body, the answer for an unknown hero
  // names the master.
  if (rec.empty())
    Send(s, Frame(DBR_LOADHERORCD, 0, text(master)));
  else
    Send(s, Frame(DBR_LOADHERORCD, 1, RecordBody(std::move(rec), asText)));
}

void DBServerDouble::PutHeroRecord(const THumData& rec) {
  std::lock_guard<std::mutex> g(m->mu);
  m->heroes[rec.sUserID.Get()] = rec;
}
// Returns false and leaves `out` as it was when the master has no hero.
bool DBServerDouble::HeroRecord(const std::string& sMasterUserID, THumData& out) const {
  std::lock_guard<std::mutex> g(m->mu);
  auto it = m->heroes.find(sMasterUserID);
  if (it == m->heroes.end()) return false;
  out = it->second;
  return true;
}
int DBServerDouble::HeroSaveCount() const {
  std::lock_guard<std::mutex> g(m->mu);
  return m->heroSaves;
}
int DBServerDouble::HeroLoadCount() const {
  std::lock_guard<std::mutex> g(m->mu);
  return m->heroLoads;
}
int DBServerDouble::HeroNewCount() const {
  std::lock_guard<std::mutex> g(m->mu);
  return m->heroNews;
}
int DBServerDouble::HeroDeleteCount() const {
  std::lock_guard<std::mutex> g(m->mu);
  return m->heroDeletes;
}

DBServerDouble::DBServerDouble() : m(std::make_shared<TImpl>()) {
  // The first accept must be pending before the thread starts, since run() returns at once when it
  // has no work.
  m->Accept();
  NoteThreadStart();
  m->th = std::thread([im = m] { im->io.run(); });
}

DBServerDouble::~DBServerDouble() {
  // The sockets are closed on the io thread, which owns them. Their pending handlers then end
  // without starting new work, so run() returns and the join can finish.
  asio::post(m->io, [im = m] {
    asio::error_code ig;
    im->acc.close(ig);
    if (im->client) im->client->close(ig);
    im->client.reset();
  });
  m->th.join();  // the aborted handlers run and let go of the double
}

int DBServerDouble::Port() const { return m->acc.local_endpoint().port(); }

void DBServerDouble::PutRecord(const THumData& rec) {
  std::lock_guard<std::mutex> g(m->mu);
  m->records[rec.sUserID.Get()] = rec;
}

bool DBServerDouble::SavedRecord(const std::string& sUserID, THumData& out) const {
  std::lock_guard<std::mutex> g(m->mu);
  auto it = m->saved.find(sUserID);
  if (it == m->saved.end()) return false;
  out = it->second;
  return true;
}

int DBServerDouble::QuitSaveCount(const std::string& sUserID) const {
  std::lock_guard<std::mutex> g(m->mu);
  auto it = m->quitSaves.find(sUserID);
  return it == m->quitSaves.end() ? 0 : it->second;
}

int DBServerDouble::SaveCount() const {
  std::lock_guard<std::mutex> g(m->mu);
  return m->saves;
}

std::vector<DBServerDouble::TSaveSeen> DBServerDouble::SaveLog() const {
  std::lock_guard<std::mutex> g(m->mu);
  return m->saveLog;
}

int DBServerDouble::LoadCount() const {
  std::lock_guard<std::mutex> g(m->mu);
  return m->loads;
}

std::string DBServerDouble::LastLoadAccount() const {
  std::lock_guard<std::mutex> g(m->mu);
  return m->lastAccount;
}

std::vector<std::string> DBServerDouble::ChangeAccounts() const {
  std::lock_guard<std::mutex> g(m->mu);
  return m->changeAccounts;
}

std::string DBServerDouble::LastLoadAddr() const {
  std::lock_guard<std::mutex> g(m->mu);
  return m->lastAddr;
}

void DBServerDouble::SetAvailable(bool on) {
  {
    // The flag goes down before the client is closed, so a client that reconnects straight away is
    // already turned away.
    std::lock_guard<std::mutex> g(m->mu);
    m->available = on;
  }
  if (!on) {
    std::promise<void> done;
    auto f = done.get_future();
    asio::post(m->io, [im = m, &done] {
      if (im->client) {
        asio::error_code ig;
        im->client->close(ig);
        im->client.reset();
      }
      done.set_value();
    });
    // Waiting means the connection is gone when this returns, and it keeps `done`, captured by
    // reference, alive for the handler. Called from the io thread it would wait for itself
    // forever.
    f.wait();
  }
}

// Writes n bytes that form no frame, directly to the socket and past the outbox, so no queued
// reply should be under way. Without a client nothing is sent.
void DBServerDouble::SendGarbage(std::size_t n) {
  std::promise<void> done;
  auto f = done.get_future();
  asio::post(m->io, [im = m, n, &done] {
    if (im->client) {
      asio::error_code ig;
      asio::write(*im->client, asio::buffer(std::string(n, 'x')), ig);
    }
    done.set_value();
  });
  f.wait();
}

// Sends a load answer that nobody asked for. The records and the load counter are not touched.
void DBServerDouble::SendLoadReply(const THumData& rec) {
  std::promise<void> done;
  auto f = done.get_future();
  bool asText;
  {
    std::lock_guard<std::mutex> g(m->mu);
    asText = m->recordsAsText;
  }
  const std::string frame = Frame(DBR_LOADHUMANRCD, 1, RecordBody(rec.asstring(), asText));
  asio::post(m->io, [im = m, &frame, &done] {
    if (im->client) {
      asio::error_code ig;
      asio::write(*im->client, asio::buffer(frame), ig);
    }
    done.set_value();
  });
  f.wait();
}

void DBServerDouble::SetRecordsAsText(bool on) {
  std::lock_guard<std::mutex> g(m->mu);
  m->recordsAsText = on;
}

void DBServerDouble::LoseSavesOf(const std::string& sUserID, bool on) {
  std::lock_guard<std::mutex> g(m->mu);
  if (on)
    m->lostSaves.insert(sUserID);
  else
    m->lostSaves.erase(sUserID);
}

int DBServerDouble::LostSaveCount() const {
  std::lock_guard<std::mutex> g(m->mu);
  return m->lostSaveCount;
}

void DBServerDouble::RefuseSaves(int n) {
  std::lock_guard<std::mutex> g(m->mu);
  // Sets the number of saves still to be refused and does not add to it; 0 ends the refusals.
  m->refuse = n;
}

void DBServerDouble::SetAckSaves(bool on) {
  std::lock_guard<std::mutex> g(m->mu);
  m->ackSaves = on;
}

void DBServerDouble::SetSwallow(bool on) {
  std::lock_guard<std::mutex> g(m->mu);
  m->swallow = on;
}

int DBServerDouble::SwallowedCount() const {
  std::lock_guard<std::mutex> g(m->mu);
  return m->swallowed;
}


int DBServerDouble::SwallowedLoadCount() const {
  std::lock_guard<std::mutex> g(m->mu);
  return m->swallowedLoads;
}

bool DBServerDouble::HasClient() const {
  std::promise<bool> p;
  auto f = p.get_future();
  // The client pointer is not under mu, so the question is put to the io thread, behind the work
  // already queued there.
  asio::post(m->io, [im = m, &p] { p.set_value(im->client != nullptr); });
  return f.get();
}

}  // namespace quarn::test

namespace quarn::test {

void DBServerDouble::PutPet(const TPetData& pet) {
  std::lock_guard<std::mutex> g(m->mu);
  // Appends without comparing, so a pet put twice is sent twice.
  m->pets[pet.sOwnerUserID.Get()].push_back(pet);
}

bool DBServerDouble::SavedPet(const std::string& sPetGUID, TPetData& out) const {
  std::lock_guard<std::mutex> g(m->mu);
  auto it = m->savedPets.find(sPetGUID);
  if (it == m->savedPets.end()) return false;
  out = it->second;
  return true;
}

std::vector<TPetData> DBServerDouble::SavedPets() const {
  std::lock_guard<std::mutex> g(m->mu);
  std::vector<TPetData> out;
  // The order is that of the GUIDs, not of arrival, and a pet saved twice appears once with its
  // latest record, while PetSaveCount counts both.
  for (const auto& [guid, rec] : m->savedPets) out.push_back(rec);
  return out;
}

int DBServerDouble::PetSaveCount() const {
  std::lock_guard<std::mutex> g(m->mu);
  return m->petSaves;
}

int DBServerDouble::PetLoadCount() const {
  std::lock_guard<std::mutex> g(m->mu);
  return m->petLoads;
}

void DBServerDouble::RefuseName(const std::string& sCharName) {
  std::lock_guard<std::mutex> g(m->mu);
  m->refusedNames.insert(sCharName);
}

int DBServerDouble::NameQueryCount() const {
  std::lock_guard<std::mutex> g(m->mu);
  return m->nameQueries;
}

std::string DBServerDouble::LastNameQuery() const {
  std::lock_guard<std::mutex> g(m->mu);
  return m->lastNameQuery;
}

}  // namespace quarn::test
