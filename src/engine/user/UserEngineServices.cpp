/*
 * Turns the engine and the caller's links into the smaller link set each service takes, then
 * builds the services from them. Whatever needs the online table or the login queue becomes a
 * lambda that calls the engine, while the other links are copied through unchanged. The lambdas
 * hold the engine by reference, so it must outlive the services.
 */
#include "engine/user/UserEngineServices.h"

#include "engine/user/UserEngine.h"
#include "foundation/wire/idents/ServerIdents.h"

namespace quarn {

namespace {

TKuafuLinks KuafuLinksOf(TUserEngine& e, const TUserEngineServiceLinks& l) {
  return TKuafuLinks{[&e](std::vector<IEnginePlayer*>& out) { e.GetPlayerList(out); },
                     [&e](std::unique_ptr<TUserOpenInfo> info) { e.AddUserOpenInfo(std::move(info)); },
                     l.SendSysMsg,
                     l.PostToWorld0,
                     l.PostToFirstWorld,
                     l.PostToGateSlots,
                     l.FindGuildFromName,
                     l.KuafuServer};
}

TMailLinks MailLinksOf(TUserEngine& e, const TUserEngineServiceLinks& l) {
  // The result tells the mail sender whether the player is online here; the notice itself has an
  // empty body.
  return TMailLinks{[&e](const std::string& sUserID) {
                      IEnginePlayer* p = e.GetPlayObject(sUserID);
                      if (!p) return false;
                      p->SendDefMessage(SM_NEWMAIL, 0, 0, 0, 0, "");
                      return true;
                    },
                    l.StoreMail, l.ForwardHome, l.KuafuServer};
}

TDummyLinks DummyLinksOf(TUserEngine& e, const TUserEngineServiceLinks& l) {
  return TDummyLinks{[&e](std::vector<IEnginePlayer*>& out) { e.GetPlayerList(out); },
                     [&e](std::string_view n) { return e.GetPlayObjectFromName(n); },
                     l.AddToLoadDummyRcdList,
                     l.MakeDummyUid,
                     l.DummyNameList,
                     l.IDSocketConnected,
                     l.FindMap,
                     {}};
}

}  // namespace

// Members are built in the order the class declares them, so Registries exists before Drops
// receives its address. The links are copied rather than moved because later initializers still
// read them. Without links.Items, the drops use DropItemsHost().
TUserEngineServices::TUserEngineServices(TUserEngine& engine, TUserEngineServiceLinks links,
                                         TUserEngineServiceSettings settings)
    : Drops(&Registries, links.Items ? links.Items : DropItemsHost(), links.Random),
      Heroes(links.Companions, links.AddToSaveRcdList, settings.Heroes, links.Random),
      Dummies(links.Companions, DummyLinksOf(engine, links), settings.Dummies, links.Random),
      Kuafu(KuafuLinksOf(engine, links)),
      Mail(MailLinksOf(engine, links)) {
  Drops.SetSettings(settings.Drops);
}

}  // namespace quarn
