// The database-server link's work for dummy players and pets, and the game
// time that its idle tick keeps.
#include <string>
#include <utility>
#include <vector>

#include "engine/db/DBFrames.h"
#include "engine/db/FrontEngine.h"
#include "engine/net/TcpClient.h"
#include "engine/user/UserHeroes.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/HumData.h"
#include "foundation/records/PetData.h"
#include "foundation/wire/HexCoding.h"
#include "foundation/wire/idents/DBIdents.h"

namespace quarn {

namespace {

// The text of a DB_QUERYCHRNAME request: the user id and "&" (together at
// most this many GBK bytes), then the name.
constexpr std::size_t kQueryIdRoom = 51;
constexpr const char* kDummyAddr = "127.0.0.1";
// DBR_LOADHERORCD's Recog: 1 a record follows, 2 a save was stored, 0 none.
constexpr std::int32_t kHeroReplyRecord = 1, kHeroReplySaved = 2;

// Gives the text without blanks, tabs and line ends at both ends: " ab \r\n" becomes "ab". A text
// of blanks alone gives an empty one, and that early return keeps npos out of substr.
std::string TrimBlanks(std::string s) {
  const char* ws = " \t\r\n";
  const auto b = s.find_first_not_of(ws);
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

}  // namespace

// Runs on the caller's thread: the record is built here and its raw pointer travels in the
// message, so the pending list is touched on the link's thread only.
void TFrontEngine::AddToLoadDummyRcdList(const TDummyLogon& DummyLogon) {
  auto* info = new TLoadDBInfo();
  try {
    info->sAccount = CutGbk(DummyLogon.sAccount, kAccountRoom);
    info->sUserID = CutGbk(DummyLogon.sUserID, kUserIdRoom);
    info->sIPaddr = kDummyAddr;
    info->nGSocketIdx = -1;
    info->nGateIdx = -1;
    // This mark is what TakePendingLoad looks for when a name reply arrives, since that reply
    // brings no account to search by.
    info->boDummy = true;
    info->DummyLogon = DummyLogon;
    info->sChrName = DummyLogon.sCharName;
    info->dwNewUserTick = static_cast<std::int64_t>(GetTickCount64());
  } catch (const std::exception&) {
    OutDebugLogF(">>Login: 3-1 AddToLoadRcdList  %s - %s", DummyLogon.sAccount.c_str(), DummyLogon.sUserID.c_str());
  }
  PostMsg(TM_AddToLoadRcd, 0, info);
}

void TFrontEngine::AddToLoadPetRcdList(std::string_view sOwnerUserID, std::int32_t nType, std::string_view sPetGUID) {
  auto* load = new TLoadPet();
  try {
    load->sOwnerUserID = CutGbk(sOwnerUserID, kUserIdRoom);
    load->sPetGUID = CutGbk(sPetGUID, kUserIdRoom);
    load->nType = nType;
  } catch (const std::exception&) {
    OutDebugLogF(">>Login: 3-1 AddToLoadPetRcdList  %s ", std::string(sOwnerUserID).c_str());
  }
  PostMsg(TM_LoadPetRcd, 0, load);
}

// A null record is ignored. The count rises here and falls only in ReleaseProvedPetSaves, so it
// covers queued saves as well as those sent and still held.
void TFrontEngine::AddToSavePetRcdList(std::unique_ptr<TSavePetRcd> SaveRcd) {
  if (!SaveRcd) return;
  std::size_t n;
  {
    std::lock_guard<std::mutex> g(m_DBCriticalSection);
    m_SavePetRcdList.push_back(std::move(SaveRcd));
    n = m_SavePetRcdList.size();
    ++m_SavePetCount;
  }
  OutDebugLogF(">>LoadHumFromDB AddToSavePetRcdList: 3-4 %zu", n);
  Wake();  // a resting link sends it at once
}

void TFrontEngine::AddPendingPetLoad(std::unique_ptr<TLoadPet> load) {
  if (!load) return;
  // The key is copied first because the record that holds it is moved in the same call. When the
  // owner already has an entry, try_emplace leaves the new record alone and it is freed on return.
  std::lock_guard<std::mutex> g(m_DBCriticalSection);
  // One request per owner at a time; a second one while it is pending goes.
  std::string key = load->sOwnerUserID;
  m_LoadPetList.try_emplace(std::move(key), std::move(load));
}

// Hands the pending load over to the caller and removes it from the list; false leaves out
// untouched. A null sAccount selects the search for a dummy player's load.
bool TFrontEngine::TakePendingLoad(const std::string& sUserID, const std::string* sAccount,
                                   std::unique_ptr<TLoadDBInfo>& out) {
  std::lock_guard<std::mutex> g(m_DBCriticalSection);
  auto it = m_LoadHumTempList.end();
  if (sAccount) {
    it = m_LoadHumTempList.find({sUserID, *sAccount});
  } else {
    // Keys sort by user id, then account, and an empty account sorts first, so this starts at the
    // user's first entry. With keys (a,x), (b,x), (b,y), (c,x) a search for b visits (b,x) and
    // (b,y) and stops at (c,x). Entries of real logins are passed over.
    for (auto i = m_LoadHumTempList.lower_bound({sUserID, std::string()});
         i != m_LoadHumTempList.end() && i->first.first == sUserID; ++i) {
      if (i->second->boDummy) {
        it = i;
        break;
      }
    }
  }
  if (it == m_LoadHumTempList.end()) return false;
  out = std::move(it->second);
  m_LoadHumTempList.erase(it);
  return true;
}

// Does nothing when no such load is pending.
void TFrontEngine::DropPendingLoad(const std::string& sUserID, const std::string& sAccount) {
  std::lock_guard<std::mutex> g(m_DBCriticalSection);
  m_LoadHumTempList.erase({sUserID, sAccount});
}

// True means no question was sent and the name counts as free at once. False means the request is
// on its way and DoQueryChrName carries on when the reply comes.
bool TFrontEngine::QueryChrName(const TLoadDBInfo& LoadUser, const std::string& sCharName) {
  if (m_Set.boCheckDummyName) return true;
  const std::string head(CutGbk(LoadUser.sUserID + "&", kQueryIdRoom));
  SendDBSockMsg(DB_QUERYCHRNAME, 0, 0, 0, 0, head + sCharName);
  return false;
}

void TFrontEngine::CreateDummyPlayer(std::unique_ptr<TLoadDBInfo> LoadUser) {
  if (!LoadUser) return;
  auto info = std::make_unique<TUserOpenInfo>();
  // The id must be copied before the next line moves the whole load away.
  info->sUserID = LoadUser->sUserID;
  info->LoadUser = std::move(*LoadUser);
  if (m_Users) m_Users->AddUserOpenInfo(std::move(info));
}

// Dummy players and heroes ask with the same request, so the reply is matched here: a pending
// dummy load of that user id takes it, and otherwise it goes to the online master as a hero
// result.
void TFrontEngine::DoQueryChrName(const TDBMsgHeader& head, std::string_view body) {
  const std::string user = GbkToUtf8(DBBodyText(body));
  std::unique_ptr<TLoadDBInfo> load;
  if (!TakePendingLoad(user, nullptr, load)) {
    DoHeroResult(head, body, 3);  // a master's hero name check
    return;
  }
  // The load has already left the pending list, so any other result ends this dummy's login
  // without a player.
  if (head.nRecog == 1) CreateDummyPlayer(std::move(load));
}

// Each pet comes in its own frame, with nTag as its number and nSeries as the count. For three
// pets, frame 1 is passed on as the first of the set, and frame 3 settles the held request and
// marks the pets as loaded.
void TFrontEngine::DoLoadPetData(const TDBMsgHeader& head, std::string_view body) {
  OutDebugLogF(">>DoLoadPetData: new 5_1 datalen %zu", body.size());
  if (head.nRecog == 0) {
    // The owner has no pets: the body names the owner.
    const std::string owner = TrimBlanks(GbkToUtf8(DBBodyText(body)));
    PetLoadAnswered(owner);
    if (m_Pets && !owner.empty()) m_Pets->SetLoadPetFinish(owner);
    return;
  }
  body = DBRecordBody(body, kPetDataSize);
  TPetDataInfo rec;
  if (!rec.Data.fromstring(body)) {
    OutErrorLog("[TFrontEngine] loaded pet record refused (damaged)");
    return;
  }
  const std::string owner = rec.Data.sOwnerUserID.Get();
  // Made signed to match nSeries; a mixed comparison would turn a negative nSeries into a huge
  // number.
  const auto nTag = static_cast<std::int64_t>(head.nTag);
  // Settled whether or not the owner is still online, so that a reconnect does not ask again for
  // an answered set.
  if (nTag >= head.nSeries) PetLoadAnswered(owner);
  if (m_Pets && m_Pets->InitPlayerPet(owner, rec, nTag == 1) && nTag >= head.nSeries) m_Pets->SetLoadPetFinish(owner);
}

void TFrontEngine::PetLoadAnswered(const std::string& sOwnerUserID) {
  std::lock_guard<std::mutex> g(m_DBCriticalSection);
  m_LoadPetSent.erase(sOwnerUserID);
}

// Saves are sent before loads, so a load asked for after a save of the same owner follows it on
// the connection.
void TFrontEngine::ProcessPets() {
  // Kept while the database server is away: sent when it is back.
  if (!LinkReady()) return;
  std::vector<std::pair<std::uint64_t, std::string>> frames;
  {
    std::lock_guard<std::mutex> g(m_DBCriticalSection);
    // Save numbers start at 1, so an acknowledged number of 0 matches none and only the time proof
    // can release a save here.
    ReleaseProvedPetSaves(GetTickCount64(), 0);
    m_SavePetRcdList.swap(m_SavePetRcdTempList);
    // Held before the send, so the write report cannot come first; only
    // this thread removes held saves.
    while (!m_SavePetRcdTempList.empty()) {
      std::unique_ptr<TSavePetRcd> r = std::move(m_SavePetRcdTempList.front());
      m_SavePetRcdTempList.pop_front();
      // The record travels as it is (a binary text form), with its zero byte.
      frames.emplace_back(++m_SaveSeq, BuildDBFrame(DB_SAVEPETRCD, r->nSessionID, 0, 0, 0,
                                                     DBTextBody(r->PetRcd.Data.asstring())));
      // The final 0 means not yet written; the proof time cannot start until the write report sets
      // a tick.
      m_SavePetInFlight.push_back({std::move(r), m_SaveSeq, 0});
    }
  }
  // Sent after the lock is released. The callback keeps its own copy of the number and only posts
  // a message, so the write is recorded on the link's thread.
  for (auto& [seq, frame] : frames)
    m_DBSocket->Send(std::move(frame), [this, n = seq] { PostMsg(TM_SaveWritten, n, nullptr); });
  std::vector<TLoadPet*> loads;
  {
    std::lock_guard<std::mutex> g(m_DBCriticalSection);
    for (auto& [owner, load] : m_LoadPetList) {
      // The address is taken before the owner pointer moves; moving a unique_ptr leaves the object
      // where it is.
      loads.push_back(load.get());
      // Held until answered; a newer request for the owner replaces it.
      m_LoadPetSent[owner] = std::move(load);
    }
    m_LoadPetList.clear();
  }
  // Only this thread removes held loads, so the pointers stay sound.
  for (TLoadPet* l : loads) LoadPetRcd(*l);
}

// Example: a save numbered 5 goes once number 6 is acknowledged, but not on 5 itself. One written
// at tick 7000 goes at tick 10000, when the full 3000 ms have passed.
void TFrontEngine::ReleaseProvedPetSaves(Tick now, std::uint64_t nAckedSeq) {
  for (auto it = m_SavePetInFlight.begin(); it != m_SavePetInFlight.end();) {
    const bool answeredAfter = it->nSeq < nAckedSeq;
    // The test for 0 comes first, since an unwritten save would otherwise seem to have been up
    // since tick 0.
    const bool stayedUp = it->dwWrittenTick != 0 && TickSince(now, it->dwWrittenTick) >= kPetSaveProofMs;
    if (answeredAfter || stayedUp) {
      it = m_SavePetInFlight.erase(it);
      --m_SavePetCount;
    } else {
      ++it;
    }
  }
}

void TFrontEngine::RequeuePetsInFlight() {
  std::size_t saves, loads;
  {
    std::lock_guard<std::mutex> g(m_DBCriticalSection);
    // Both sizes are read before the lists are emptied, for the log line below.
    saves = m_SavePetInFlight.size();
    loads = m_LoadPetSent.size();
    // Taken from the back and put in front, which keeps the order: with 4 and 5 held and 6 queued,
    // 5 goes in first, then 4, giving 4, 5, 6.
    while (!m_SavePetInFlight.empty()) {
      m_SavePetRcdList.push_front(std::move(m_SavePetInFlight.back().Rcd));
      m_SavePetInFlight.pop_back();
    }
    // A request made again meanwhile stands; the lost one goes.
    for (auto& [owner, load] : m_LoadPetSent) m_LoadPetList.try_emplace(owner, std::move(load));
    m_LoadPetSent.clear();
  }
  if (saves + loads > 0)
    OutErrorLogF("[TFrontEngine] %zu pet saves and %zu pet loads not yet taken at disconnect; queued again", saves,
                 loads);
}

// Oldest first follows from the order of the three lists: sent, being sent, queued. The data is
// copied and the lists stay as they are. A sent save without proof is included, although the
// database server may already have it.
std::vector<TPetData> TFrontEngine::UnsavedPetRecords() {
  std::vector<TPetData> out;
  std::lock_guard<std::mutex> g(m_DBCriticalSection);
  for (auto& p : m_SavePetInFlight) out.push_back(p.Rcd->PetRcd.Data);
  for (auto& r : m_SavePetRcdTempList) out.push_back(r->PetRcd.Data);
  for (auto& r : m_SavePetRcdList) out.push_back(r->PetRcd.Data);
  return out;
}

void TFrontEngine::LoadPetRcd(const TLoadPet& load) {
  OutDebugLogF(">>Login Pet: 5_0 %s", load.sOwnerUserID.c_str());
  SendDBBuffer(DB_LOADPETRCD, 0, 0, 0, 0, EncodeLoadPet(load));
}

// ---- heroes ----------------------------------------------------------------------

void TFrontEngine::SendHeroRequest(const TSaveRcd& r) {
  switch (r.nHeroFlag) {
    case kHeroRcdNew:
      SendDBBuffer(DB_NEWHERORCD, r.nSessionID, 0, 0, 0, DBTextBody(r.HumanRcd.Data.asstring()));
      break;
    case kHeroRcdDelete: SendDBSockMsg(DB_DELHERORCD, r.nSessionID, 0, 0, 0, r.sAccount + "&" + r.sUserID); break;
    // The answer to this comes to DoQueryChrName, which passes it to DoHeroResult when no dummy
    // load matches.
    case kHeroRcdCheckName: SendDBSockMsg(DB_QUERYCHRNAME, 0, 0, 0, 0, r.sAccount + "&" + r.sUserID); break;
    case kHeroRcdSave:
      SendDBBuffer(DB_SAVEHERORCD, r.nSessionID, 0, 0, 0, DBTextBody(r.HumanRcd.Data.asstring()));
      break;
    case kHeroRcdLoad: SendDBSockMsg(DB_LOADHERORCD, r.nSessionID, 0, 0, 0, r.sAccount); break;
    default: OutErrorLogF("[TFrontEngine] hero request of kind %d dropped", r.nHeroFlag); break;
  }
}

// nState tells the player's side which kind of request is answered, and nRecog is the database
// server's result. The result is logged and dropped if the body names nobody or the master is not
// online.
void TFrontEngine::DoHeroResult(const TDBMsgHeader& head, std::string_view body, std::int32_t nState) {
  const std::string master = TrimBlanks(GbkToUtf8(DBBodyText(body)));
  if (master.empty() || !m_Users ||
      !m_Users->QueueToPlayer(master, RM_HERODBRESULT, nState, head.nRecog, {}))
    OutDebugLogF("[TFrontEngine] hero result %d/%d for %s dropped: not online", nState, head.nRecog,
                 master.c_str());
}

void TFrontEngine::DoLoadHeroData(const TDBMsgHeader& head, std::string_view body) {
  if (head.nRecog == kHeroReplySaved) {  // a hero save was stored
    const std::string master = TrimBlanks(GbkToUtf8(DBBodyText(body)));
    // The callbacks are moved out under the lock and run after it is released; one that called
    // back into a method taking this mutex would otherwise lock up, as it is not recursive.
    std::vector<std::function<void()>> stored;
    {
      std::lock_guard<std::mutex> g(m_DBCriticalSection);
      // One reply settles one save, the oldest held for this master; two held saves need two
      // replies.
      for (auto it = m_HeroSaveHeld.begin(); it != m_HeroSaveHeld.end(); ++it)
        if ((*it)->HumanRcd.Data.sUserID.Get() == master) {
          stored = std::move((*it)->OnStored);
          m_HeroSaveHeld.erase(it);
          break;
        }
    }
    for (auto& f : stored) f();
    return;
  }
  if (head.nRecog != kHeroReplyRecord) {
    const std::string master = TrimBlanks(GbkToUtf8(DBBodyText(body)));
    // A recovery load may be waiting for this answer, so it is asked first; only an answer it does
    // not claim is logged.
    if (!RecoveredNoHero(master)) OutDebugLogF("[TFrontEngine] no hero record for %s", master.c_str());
    return;
  }
  body = DBRecordBody(body, kHumDataSize);
  THumData rec;
  if (!rec.fromstring(body)) {
    OutErrorLog("[TFrontEngine] loaded hero record refused (damaged)");
    return;
  }
  // Such an answer is used up here and never reaches the player.
  if (RecoveredLoadAnswer(rec, true)) return;  // the answer of a recovered hero's load
  const std::string master = rec.sUserID.Get();
  // The record bytes go as hexadecimal text (see RM_HERORCDLOADED).
  if (!m_Users || !m_Users->QueueToPlayer(master, RM_HERORCDLOADED, 0, 0, StrEncodestring(body)))
    OutDebugLogF("[TFrontEngine] hero record of %s dropped: its master is not online", master.c_str());
}

void TFrontEngine::GetGameTime() {
  if (!m_Set.DayLightOf) return;
  // The hour changes only with the second: look once per second.
  const std::int64_t now = GetUnixTime();
  if (now == m_GameTimeSecond) return;
  // Stored before the lookup, so an hour without a known value is also tried only once per second.
  m_GameTimeSecond = now;
  const int light = m_Set.DayLightOf(LocalTime(now).tm_hour);
  // An unknown hour leaves the last value standing.
  if (light < 0) return;
  const auto v = static_cast<std::uint8_t>(light);
  if (g_nGameTime.load() != v) g_nGameTime.store(v);
}

}  // namespace quarn
