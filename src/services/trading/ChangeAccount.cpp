/*
 * Registers the handler that gives a character row its new account on the database worker's
 * thread. The database server is told only after the UPDATE has changed exactly one row.
 */
#include "services/trading/ChangeAccount.h"

#include <memory>
#include <utility>

#include "database/worker/DbThread.h"
#include "foundation/Log.h"
#include "foundation/records/SharedRecords.h"
#include "foundation/wire/idents/ThreadIdents.h"

namespace quarn {

void InstallChangeAccount(TDbThread& db, TChangeAccountHooks hooks) {
  // The handler shares ownership of the hooks, so they outlive this call and stay valid for as
  // long as the handler is kept.
  auto h = std::make_shared<TChangeAccountHooks>(std::move(hooks));
  db.Register(static_cast<std::uint32_t>(TM_CHANGEACCOUNT),
              {[h](TDbThread& t, std::uint64_t, void* p) {
                 auto* m = static_cast<TThreadMsgEx*>(p);
                 // A request without a character or an account ends here, as a retry could not
                 // complete it.
                 if (!m || m->sUserId.empty() || m->sParam.empty()) return TDbResult::Done;
                 std::int64_t changed = 0;
                 const TSqlStatus st =
                     t.Exec("UPDATE " + t.Dialect().Table("TBL_CHARACTER") + " SET FLD_ACCOUNT = ? WHERE FLD_USERID = ?",
                            {SqlText(m->sParam), SqlText(m->sUserId)}, {}, &changed);
                 // Only a lost connection is retried; a statement the database refused ends the
                 // request.
                 if (st == TSqlStatus::Lost) return TDbResult::Lost;
                 if (st != TSqlStatus::Ok) return TDbResult::Done;  // logged by the worker
                 if (changed != 1) {
                   OutErrorLogF("ChangeAccount: character %s has no row (%lld changed); account %s not set",
                                m->sUserId.c_str(), static_cast<long long>(changed), m->sParam.c_str());
                   return TDbResult::Done;
                 }
                 // Character u17 moved to account acc5 gives "u17&acc5".
                 const std::string text = m->sUserId + "&" + m->sParam;
                 if (h->tellDbServer) h->tellDbServer(text);
                 OutDataLog("ChangeAccount " + text);
                 return TDbResult::Done;
               },
               TDbRecord::Worker, &DbFreeRecord<TThreadMsgEx>});
}

}  // namespace quarn
