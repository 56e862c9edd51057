// The recovery files of earlier stops: their records go to the database
// server again once the link is up, each only when the database server
// holds an older save of it.
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/db/DBFrames.h"
#include "engine/db/FrontEngine.h"
#include "engine/user/UserHeroes.h"
#include "foundation/Log.h"
#include "foundation/LogThrottle.h"
#include "foundation/records/HumDataVersion.h"
#include "foundation/wire/idents/DBIdents.h"

namespace quarn {

namespace {

// A recovered record's way: its load is to be asked for, has been asked
// for, or its save is queued. While it is asked for, a login of its
// character waits (it would load the older record); once its save is
// queued, the save queue holds the login until the save is out, as for any
// save. A database server that acknowledges no save leaves it queued for
// good: the next start finds it stored (not newer) and the file goes then.
// A record whose load went unanswered for the bound below is dropped: it
// holds no login, and the first record of its character the database
// server sends (a login's, or the late answer of its own load) settles it
// as the answer of its own load would. Until then it stays in its file.
constexpr int kRecoverAsk = 0, kRecoverAsked = 1, kRecoverSaving = 2, kRecoverDropped = 3;

// A recovered record's load names no session, and a database server may
// never answer it: it holds its character's logins for this many load
// time-outs at most. Then the logins go on, and the first of them that
// is answered settles it.
constexpr Tick kRecoverLoadTimeouts = 4;

std::string RecoveredName(const THumData& r) { return (r.boIsHero ? "hero of " : "") + r.DescribeForLog(); }

}  // namespace

void TFrontEngine::SetRecoveredRecords(std::vector<TRecoveryFile> files) {
  // Held from now on, before the link's thread takes them: an offline
  // write of the character's rows asked meanwhile would be overwritten.
  {
    std::lock_guard<std::mutex> g(m_DBCriticalSection);
    for (const TRecoveryFile& f : files)
      for (const THumData& r : f.Records)
        if (!r.boIsHero && !r.sUserID.Get().empty()) m_RecoveryPending.insert(r.sUserID.Get());
  }
  // Handed to the link's thread, ahead of any login.
  PostMsg(TM_RecoveredRecords, 0, new std::vector<TRecoveryFile>(std::move(files)));
}

void TFrontEngine::TakeRecoveredRecords(std::vector<TRecoveryFile>& files) {
  for (TRecoveryFile& f : files) {
    TRecoveryFileLeft left;
    left.sPath = f.sPath;
    left.boDamaged = f.boDamaged;
    for (THumData& r : f.Records) {
      const TRecoverKey key{r.boIsHero, r.sUserID.Get()};
      if (key.second.empty()) {
        OutErrorLog("[TFrontEngine] recovery file " + f.sPath + ": a record names no character; skipped");
        left.boDamaged = true;
        continue;
      }
      left.Left.insert(key);
      // One record per character: the newest of every file.
      auto [it, added] = m_Recovered.try_emplace(key);
      if (added || HumDataVersion(it->second.Rec) < HumDataVersion(r)) it->second.Rec = std::move(r);
    }
    m_RecoveryFiles.push_back(std::move(left));
  }
  // A file with nothing left to send is done now.
  RecoveredChanged();
}

void TFrontEngine::FinishRecoveryFile(const TRecoveryFileLeft& f) {
  TLogSourceScope whole(kLogUnthrottled);
  std::error_code ec;
  if (!f.boDamaged && !f.boRefused) {
    std::filesystem::remove(f.sPath, ec);
    if (ec)
      OutErrorLogF("[TFrontEngine] recovery file %s: every record is done, but it cannot be removed: %s",
                   f.sPath.c_str(), ec.message().c_str());
    else
      OutErrorLogF("[TFrontEngine] recovery file %s: every record is stored or was not newer; removed", f.sPath.c_str());
    return;
  }
  // Lines that could not be read, or records that must not be sent, stay
  // for the operator, out of the next start's way (a later start would
  // send them over what has been stored since).
  const std::string kept = f.sPath + (f.boRefused ? ".refused" : ".damaged");
  std::filesystem::rename(f.sPath, kept, ec);
  OutErrorLogF("[TFrontEngine] recovery file %s: every other record is stored or was not newer; %s are kept in %s",
               f.sPath.c_str(),
               f.boRefused ? "the records that are not sent (and any lines that could not be read)"
                           : "the lines that could not be read",
               ec ? f.sPath.c_str() : kept.c_str());
}

void TFrontEngine::RecoveredChanged() {
  int left = 0;
  for (const auto& [key, r] : m_Recovered) left += r.nState != kRecoverDropped;
  m_RecoveredLeft.store(left);
  TLogSourceScope whole(kLogUnthrottled);
  for (std::size_t i = 0; i < m_RecoveryFiles.size();) {
    TRecoveryFileLeft& f = m_RecoveryFiles[i];
    if (f.Left.empty()) {
      FinishRecoveryFile(f);
      m_RecoveryFiles.erase(m_RecoveryFiles.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    ++i;
    if (f.boLeftInFile) continue;
    bool dropped = true;
    for (const TRecoverKey& key : f.Left) {
      const auto it = m_Recovered.find(key);
      dropped = dropped && it != m_Recovered.end() && it->second.nState == kRecoverDropped;
    }
    if (!dropped) continue;
    // The file stays where it is; the next start reads it whole again:
    // what this one stored is then found not newer, and every other
    // record is weighed again.
    f.boLeftInFile = true;
    OutErrorLogF("[TFrontEngine] recovery file %s: records the database server did not answer for stay in it for "
                 "the next start, which weighs every record of it again (unless a record of their character that "
                 "the database server sends in this run settles them first)",
                 f.sPath.c_str());
  }
  Wake();  // logins that waited go on
}

void TFrontEngine::ProcessRecovered() {
  if (m_Recovered.empty() || !LinkReady()) return;
  const Tick now = GetTickCount64();
  const Tick bound = kRecoverLoadTimeouts * m_Set.dwLoadTimeout;
  bool dropped = false;
  for (auto& [key, r] : m_Recovered) {
    if (r.nState == kRecoverAsk) {
      // What the database server holds of it decides whether it is sent.
      r.nState = kRecoverAsked;
      r.dwAskedTick = now;
      if (key.first) {
        SendDBSockMsg(DB_LOADHERORCD, 0, 0, 0, 0, key.second);
      } else {
        TLoadHuman req;
        req.sAccount = r.Rec.sAccount.Get();
        req.sChrName = key.second;
        req.sUserAddr = "127.0.0.1";
        SendDBBuffer(DB_LOADHUMANRCD, 0, 0, 0, 0, EncodeLoadHuman(req));
      }
      OutDebugLog("[TFrontEngine] recovery: asked the database server for " + RecoveredName(r.Rec));
    } else if (r.nState == kRecoverAsked && TickSince(now, r.dwAskedTick) > bound) {
      r.nState = kRecoverDropped;
      dropped = true;
      TLogSourceScope whole(kLogUnthrottled);
      OutErrorLogF("[TFrontEngine] recovery: %s: the database server sent no record of it within %llu ms; %s",
                   RecoveredName(r.Rec).c_str(), static_cast<unsigned long long>(bound),
                   key.first ? "logins of its master wait for it no longer, and it stays in its recovery file for "
                               "the next start"
                             : "logins of the character wait for it no longer: the first record of the character "
                               "the database server sends settles it, and until then it stays in its recovery file "
                               "for the next start");
    }
  }
  if (dropped) RecoveredChanged();
}

bool TFrontEngine::RecoveredLoadAnswer(const THumData& loaded, bool boHero) {
  const TRecoverKey key{boHero, loaded.sUserID.Get()};
  auto it = m_Recovered.find(key);
  if (it == m_Recovered.end() || it->second.nState != kRecoverAsked) return false;
  SettleRecovered(key, loaded);
  return true;
}

void TFrontEngine::RecoveredLoginAnswer(const THumData& loaded) {
  const TRecoverKey key{false, loaded.sUserID.Get()};
  auto it = m_Recovered.find(key);
  if (it == m_Recovered.end() || (it->second.nState != kRecoverAsk && it->second.nState != kRecoverDropped)) return;
  // What the login loaded is what the database server holds: were the
  // recovered record newer and the player played on, his saves would
  // stay below its version, and a later start would send it over them.
  OutErrorLog("[TFrontEngine] recovery: " + RecoveredName(it->second.Rec) +
              ": weighed against the record a load of the character brought");
  SettleRecovered(key, loaded);
}

void TFrontEngine::SettleRecovered(const TRecoverKey& key, const THumData& loaded) {
  const bool boHero = key.first;
  TRecovered& r = m_Recovered.at(key);
  const std::string account = loaded.sAccount.Get();
  // The recovery's lines are its account of every record: none is held back.
  TLogSourceScope whole(kLogUnthrottled);
  // A stored record that names no account cannot tell whose it is: the
  // recovered record is not sent over it, whatever account it names.
  if (account.empty()) {
    RecoveredDone(key,
                  StrFormat("not sent: the database server's %s names no account, the recovered record names %s",
                            boHero ? "hero" : "character", r.Rec.sAccount.Get().c_str()),
                  TRecoveredEnd::Refused);
    return;
  }
  if (account != r.Rec.sAccount.Get()) {
    RecoveredDone(key,
                  StrFormat("not sent: the database server's %s belongs to account %s, the recovered record to %s",
                            boHero ? "hero" : "character", account.c_str(), r.Rec.sAccount.Get().c_str()),
                  TRecoveredEnd::Refused);
    return;
  }
  // The versions as a log-on of either record would take them.
  const std::int64_t held = HumDataVersion(loaded), recovered = HumDataVersion(r.Rec);
  if (held >= recovered) {
    RecoveredDone(key, StrFormat("not sent: the database server holds data version %lld, the recovered record has %lld",
                                 static_cast<long long>(held), static_cast<long long>(recovered)));
    return;
  }
  auto save = std::make_unique<TSaveRcd>();
  save->sAccount = r.Rec.sAccount.Get();
  save->sUserID = key.second;
  save->HumanRcd.Data = r.Rec;
  save->Quit = true;  // the player is not online
  save->nHeroFlag = boHero ? kHeroRcdSave : 0;
  save->OnStored.push_back([this, key] { RecoveredDone(key, "stored by the database server"); });
  r.nState = kRecoverSaving;
  OutErrorLogF("[TFrontEngine] recovery: %s sent to the database server (it held data version %lld)",
               RecoveredName(r.Rec).c_str(), static_cast<long long>(held));
  // The standalone world's own rows take it as they take every save.
  if (m_LoadCopy) m_LoadCopy(*save);
  AddToSaveRcdList(std::move(save));
  // Queued: the save queue holds the character's outside writes from now.
  if (!key.first) {
    std::lock_guard<std::mutex> g(m_DBCriticalSection);
    m_RecoveryPending.erase(key.second);
  }
  RecoveredChanged();  // counted again if it was dropped
}

bool TFrontEngine::RecoveredNoHero(const std::string& sMaster) {
  auto it = m_Recovered.find({true, sMaster});
  if (it == m_Recovered.end() || it->second.nState != kRecoverAsked) return false;
  const TRecoverKey key = it->first;  // (the entry goes)
  RecoveredDone(key, "not sent: the database server holds no hero of " + sMaster, TRecoveredEnd::Refused);
  return true;
}

void TFrontEngine::RecoveredLinkLost() {
  for (auto& [key, r] : m_Recovered)
    if (r.nState == kRecoverAsked) r.nState = kRecoverAsk;
}

bool TFrontEngine::RecoveryHolds(const std::string& sUserID) const {
  for (const bool hero : {false, true}) {
    const auto it = m_Recovered.find({hero, sUserID});
    if (it != m_Recovered.end() && (it->second.nState == kRecoverAsk || it->second.nState == kRecoverAsked))
      return true;
  }
  return false;
}

void TFrontEngine::RecoveredDue(TRunDue& due) const {
  if (m_Recovered.empty() || !LinkReady()) return;
  for (const auto& [key, r] : m_Recovered) {
    if (r.nState == kRecoverAsk) due.Now();
    if (r.nState == kRecoverAsked) due.Every(r.dwAskedTick, kRecoverLoadTimeouts * m_Set.dwLoadTimeout);
  }
}

void TFrontEngine::RecoveredDone(const TRecoverKey& key, const std::string& how, TRecoveredEnd end) {
  auto it = m_Recovered.find(key);
  if (it == m_Recovered.end()) return;
  TLogSourceScope whole(kLogUnthrottled);
  if (!key.first) {
    std::lock_guard<std::mutex> g(m_DBCriticalSection);
    m_RecoveryPending.erase(key.second);
  }
  OutErrorLog("[TFrontEngine] recovery: " + RecoveredName(it->second.Rec) + ": " + how +
              (end == TRecoveredEnd::Refused ? "; it is kept aside with its recovery file and not sent again" : ""));
  m_Recovered.erase(it);
  for (TRecoveryFileLeft& f : m_RecoveryFiles)
    if (f.Left.erase(key) > 0 && end == TRecoveredEnd::Refused) f.boRefused = true;
  RecoveredChanged();
}

}  // namespace quarn
