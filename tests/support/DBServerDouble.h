#pragma once
// A database server double for the database-server link: listens on an
// ephemeral loopback port, serves character loads from the records it was
// given and stores the saves it receives, sending nothing back for a save
// (as the database server does); acknowledgements (DBR_SAVEHUMANRCD2) are
// an option a test turns on. It can go away (drop the connection and
// refuse new ones) and come back.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "foundation/records/HumData.h"
#include "foundation/records/PetData.h"

namespace quarn::test {

class DBServerDouble {
 public:
  DBServerDouble();
  ~DBServerDouble();

  int Port() const;
  // The record served for a load of this user id.
  void PutRecord(const THumData& rec);
  // The last save stored for a user id (false when none).
  bool SavedRecord(const std::string& sUserID, THumData& out) const;
  int SaveCount() const;   // saves stored
  // Every character save stored, in the order received.
  struct TSaveSeen {
    std::string sUserID;
    std::int64_t DataVer = 0;
    bool Quit = false;
  };
  std::vector<TSaveSeen> SaveLog() const;
  int QuitSaveCount(const std::string& sUserID) const;  // of them, saves marked as the quit
  int LoadCount() const;   // load requests seen
  // Off: drops the connection and closes every new one at once.
  void SetAvailable(bool on);
  // On: acknowledges each stored save (DBR_SAVEHUMANRCD2); off (the
  // default, as the database server): a save is stored and not answered.
  void SetAckSaves(bool on);
  // On: every frame received is read and lost, unanswered (a server that
  // is closing the connection); counted.
  void SetSwallow(bool on);
  int SwallowedCount() const;
  int SwallowedLoadCount() const;  // of them, character loads
  // Sends n bytes that never start a frame.
  void SendGarbage(std::size_t n);
  // Sends a character record as the answer of a load, unasked (the answer
  // of a request it swallowed).
  void SendLoadReply(const THumData& rec);
  // Load answers (character, hero, pet) carry each record as it is, its
  // exact size; on, as a text body: the record and one zero byte.
  void SetRecordsAsText(bool on);
  // Refuses (answers with nRecog 0, stores nothing) the next n saves.
  void RefuseSaves(int n);
  // On: the saves of that user id are read and lost, unanswered (a server
  // failing after it stored one record of a pair and before the other);
  // the other frames are served. Counted.
  void LoseSavesOf(const std::string& sUserID, bool on);
  int LostSaveCount() const;
  bool HasClient() const;
  // Pets: served in order for a load of their owner's pets (an owner
  // without pets is answered with its name); saves are stored by GUID.
  void PutPet(const TPetData& pet);
  bool SavedPet(const std::string& sPetGUID, TPetData& out) const;
  // The last save of every pet stored so far.
  std::vector<TPetData> SavedPets() const;
  int PetSaveCount() const;
  int PetLoadCount() const;
  // Name queries of dummy players: a refused name is answered with nRecog
  // 0, any other with 1.
  void RefuseName(const std::string& sCharName);
  int NameQueryCount() const;
  std::string LastNameQuery() const;  // the request's text
  // Heroes, stored by their master's user id: a new hero (refused with -3
  // when the master has one), deletion, load and save.
  void PutHeroRecord(const THumData& rec);
  bool HeroRecord(const std::string& sMasterUserID, THumData& out) const;
  int HeroSaveCount() const;
  int HeroLoadCount() const;
  int HeroNewCount() const;
  int HeroDeleteCount() const;
  // The account the last load request named, and its address.
  std::string LastLoadAccount() const;
  std::string LastLoadAddr() const;
  // The texts of the account notices (DB_CHANGEACCOUNT, "<user id>&<account>"), in order.
  std::vector<std::string> ChangeAccounts() const;

 private:
  struct TImpl;
  std::shared_ptr<TImpl> m;
};

// A character record for the doubles.
THumData MakeHumRecord(const std::string& sUserID, const std::string& sAccount, const std::string& sChrName);

}  // namespace quarn::test
