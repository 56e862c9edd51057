#pragma once
// The account change of a character (4419, TM_CHANGEACCOUNT, from the
// back-office console), a request of the game database worker: the
// character row's FLD_ACCOUNT takes the new account (exactly one row), then
// the database server is told (DB_CHANGEACCOUNT, "<user id>&<account>").
// The request carries a TThreadMsgEx: sUserId the character, sParam the
// account. A lost connection keeps it queued for the worker's retry.
#include <functional>
#include <string>

namespace quarn {

class TDbThread;

struct TChangeAccountHooks {
  // Sends DB_CHANGEACCOUNT with the text to the database server (any thread).
  std::function<void(const std::string& text)> tellDbServer;
};

void InstallChangeAccount(TDbThread& db, TChangeAccountHooks hooks);

}  // namespace quarn
