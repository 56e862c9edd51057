#pragma once
// The rows of a guild whose founding has not committed yet (GuildMoves.h):
// every row the guild makes meanwhile (its saves, member operations,
// variables, a rename or its deletion) waits here in the order it was
// made. The founding's own transaction writes the rows held when it runs,
// with the founder's ledger row; once it has committed, the rest go to the
// game database's workers in order and every later row goes straight on.
// A founding that is refused drops them: nothing of the guild is written.
//
// A save held here carries no moves: they go back to the guild's next save
// at once (a storage move is written with a save of the guild's own).
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "database/worker/DbGuilds.h"

namespace quarn {

class TGuildHeldRows final : public IGuildStore {
 public:
  TGuildHeldRows(std::string sMoveId, std::string sFounderID)
      : m_sMoveId(std::move(sMoveId)), m_sFounderID(std::move(sFounderID)) {}
  void PostSave(std::unique_ptr<TGuildInfo> info) override;
  void PostMember(TGuildMemOp op, std::unique_ptr<TGuildNewMem> mem) override;
  void PostDelete(const std::string& sGuildID) override;
  void PostRename(const std::string& sGuildID, const std::string& sNewName) override;
  void PostVar(std::unique_ptr<TVarInfo> info) override;
  // The rows a revolt or a leader change reads are not written yet.
  std::optional<std::string> RevoltGuild(const std::string& sGuildID,
                                         const std::vector<std::string>& backers) override;
  bool ChangeGuildLeader(const std::string& sGuildID, const std::string& sNewLeaderID) override;

  // Hands a copy of every row held now to `to` (the founding's
  // transaction), in order; the number handed. The rows stay held: a
  // transaction asked again (a lost connection) writes them again.
  std::size_t WriteHeld(IGuildStore& to) const;
  // The founding committed, with the first `written` rows: the rest go to
  // `store` in order, and every later row goes straight on (the ones made
  // meanwhile wait for them). False when released or dropped before.
  bool Release(IGuildStore* store, std::size_t written = 0);
  // The founding was refused: nothing of the guild is written.
  void Drop();
  bool Holding() const;

  const std::string m_sMoveId, m_sFounderID;

 private:
  void Add(std::function<void(IGuildStore&)> f);
  enum TState { kHolding, kReleased, kDropped };
  mutable std::mutex m_mu;
  TState m_state = kHolding;
  IGuildStore* m_store = nullptr;
  std::vector<std::function<void(IGuildStore&)>> m_rows;
};

}  // namespace quarn
