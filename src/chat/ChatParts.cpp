/*
 * Ties the chat processor to the server's start-up and shutdown and gives it its access to the
 * user engine and the world threads. A relay around the inner services picks out the object name
 * "g_AssistThread": creating it builds the processor, its commands and their dispatcher and
 * publishes the pointer last, and freeing it withdraws the pointer first. Other names pass through
 * to the inner services. Each world tick loads the published pointer to drain its own queue.
 */
#include "chat/ChatParts.h"

#include <atomic>

#include "chat/AssistThread.h"
#include "chat/ChatServices.h"
#include "chat/CmdGmCommands.h"
#include "chat/CmdFamilyKit.h"
#include "chat/CommandDispatch.h"
#include "chat/CommandEditorConsole.h"
#include "chat/GameCommand.h"
#include "engine/startup/MainRunThread.h"
#include "engine/startup/OtherServicesRelay.h"
#include "engine/startup/Placeholders.h"
#include "engine/user/UserEngine.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/PlayManager.h"
#include "world/thread/WorldPlayer.h"

namespace quarn {

namespace {

// Does not own the processor, which belongs to TChatServices. It is atomic because world threads
// load it while another thread may store or clear it.
std::atomic<TAssistThread*> g_AssistThread{nullptr};

// The chat's view of the user engine and the world threads.
class TChatWorldLinks final : public IChatWorld {
 public:
  // Keeps the lookup function rather than an engine pointer, and asks it again on each call. With
  // no engine, the counts are 0, a name finds nobody and the sends do nothing.
  explicit TChatWorldLinks(std::function<TUserEngine*()> users) : m_users(std::move(users)) {}

  IWorldPlayer* PlayerByName(const std::string& sName) override {
    TUserEngine* u = m_users ? m_users() : nullptr;
    if (!u) return nullptr;
    // A null lookup result stays null through the cast, and so does an object that does not
    // implement IWorldPlayer.
    return dynamic_cast<IWorldPlayer*>(u->GetPlayObjectFromName(sName));
  }
  std::int32_t UserCount() override {
    TUserEngine* u = m_users ? m_users() : nullptr;
    return u ? u->GetUserCount() : 0;
  }
  std::int32_t FreeListCount() override {
    TUserEngine* u = m_users ? m_users() : nullptr;
    return u ? u->FreeListCount() : 0;
  }
  void SendWorldMsg(const std::string& sCoded) override {
    if (TUserEngine* u = m_users ? m_users() : nullptr) u->SendWorldMsg(sCoded);
  }
  void CryCry(IWorldPlayer* speaker, std::uint8_t btFColor, std::uint8_t btBColor, const std::string& sMsg,
              const std::string& sMt) override {
    // A shout on a map without a play manager is dropped without a message to the speaker.
    if (TPlayManager* pm = PlayManageOf(speaker->Envir()))
      pm->CryCry(RM_CRY, speaker->CurrX(), speaker->CurrY(), 50, btFColor, btBColor, sMsg, sMt, speaker);
  }
  bool OnPlayerThread(IWorldPlayer* player) override {
    TEnvirThread* t = EnvirThreadOf(player->Envir());
    // A map with no thread of its own counts as the current thread, so the caller goes on directly
    // instead of posting.
    return !t || t->IsCurrentThread();
  }
  bool PostToPlayerThread(IWorldPlayer* player, std::function<void()> fn) override {
    TEnvirThread* t = EnvirThreadOf(player->Envir());
    // False means that fn was neither queued nor run. True means only that it was queued, so
    // whatever it captures must stay valid until the player's thread runs it.
    if (!t) return false;
    t->Async(std::move(fn));
    return true;
  }
  void RunOnMainLoop(std::function<void()> fn) override {
    // Without a main loop fn runs at once on the calling thread, so it may be finished before this
    // returns or may start later. Callers must not depend on either order.
    if (TMainRunThread* m = MainRunThread)
      m->Async(std::move(fn));
    else
      fn();
  }
  void KickOffAll(const std::string& sExceptUserID) override {
    if (TUserEngine* u = m_users ? m_users() : nullptr) u->KickOffAll(sExceptUserID);
  }
  void KickPlayObjectEx(const std::string& sUserID, std::int32_t nType) override {
    if (TUserEngine* u = m_users ? m_users() : nullptr) u->KickPlayObjectEx(sUserID, nType);
  }
  void SendQuestMsg(const std::string& sQuestName) override {
    if (TUserEngine* u = m_users ? m_users() : nullptr) u->SendQuestMsg(sQuestName);
  }

 private:
  std::function<TUserEngine*()> m_users;
};

class TChatServices final : public TOtherServicesRelay {
 public:
  TChatServices(std::unique_ptr<IOtherServices> inner, std::function<TUserEngine*()> users, TCommandLinks links,
                IChatLog* chatLog, IChatBanList* bans)
      : TOtherServicesRelay(std::move(inner)),
        m_world(MakeChatWorldLinks(std::move(users))),
        m_links(std::move(links)),
        m_chatLog(chatLog),
        m_bans(bans) {
    // Every settings load ends with the command table.
    InstallCommandLoader();
  }
  // Covers the case where the services are destroyed without a Free call, so the global pointers
  // do not outlive the processor.
  ~TChatServices() override { FreeAssist(); }

  void Create(std::string_view object) override {
    if (object == "g_AssistThread") {
      // A second Create first takes down the earlier processor and dispatcher, so the global
      // pointers never refer to a replaced object.
      FreeAssist();
      m_assist = std::make_unique<TAssistThread>(*m_world);
      // The "@" commands: the dispatcher with the chat control family.
      InstallChatControlCommands();
      // The character, item, mode and reload commands with their target rows.
      InstallGmCommands(m_links);
      // Movement, recall and search; monsters; guilds and the castle.
      InstallMoveCommands();
      InstallMonsterCommands();
      InstallGuildCastleCommands();
      m_dispatch = std::make_unique<TCommandDispatcher>(*m_world, m_links);
      // The runner keeps this raw pointer, so the dispatcher has to outlive the processor that
      // holds the runner.
      TCommandDispatcher* d = m_dispatch.get();
      m_assist->ChatManage().SetCommandRunner(
          [d](IWorldPlayer* p, const std::string& w, const std::vector<std::string>& params, std::uint8_t level) {
            d->Run(p, w, params, level);
          });
      // Absent subsystems: their steps are skipped.
      if (m_bans)
        m_assist->ChatManage().SetBanList(m_bans);
      else
        NotPresent("chat bans", "g_NewBlackList (chat ban check skipped)");
      if (m_chatLog)
        m_assist->ChatManage().SetChatLog(m_chatLog);
      else
        NotPresent("game-log client", "TClientLogger.Chat (chat lines not shipped)");
      // Published only after the runner, ban list and log are set, so a thread that loads the
      // pointer finds them in place.
      g_AssistThread.store(m_assist.get());
      SetAssistChat(m_assist.get());
      return;
    }
    Inner().Create(object);
  }
  void Free(std::string_view object) override {
    if (object == "g_AssistThread") {
      FreeAssist();
      return;
    }
    Inner().Free(object);
  }

 private:
  // The order matters: both global pointers are cleared before anything is destroyed, and the
  // processor goes before the dispatcher its runner points to. It can run when nothing has been
  // created.
  void FreeAssist() {
    SetAssistChat(nullptr);
    g_AssistThread.store(nullptr);
    m_assist.reset();
    m_dispatch.reset();
  }

  // Declared before the dispatcher and the processor, which are both built on it. Members are
  // destroyed in reverse order, so it goes after them.
  std::unique_ptr<IChatWorld> m_world;
  TCommandLinks m_links;
  IChatLog* m_chatLog;  // the game log's chat records (nullptr: none)
  IChatBanList* m_bans;  // the chat bans (g_NewBlackList; nullptr: none)
  std::unique_ptr<TCommandDispatcher> m_dispatch;
  std::unique_ptr<TAssistThread> m_assist;
};

}  // namespace

std::unique_ptr<IChatWorld> MakeChatWorldLinks(std::function<TUserEngine*()> users) {
  return std::make_unique<TChatWorldLinks>(std::move(users));
}

std::unique_ptr<IOtherServices> MakeChatServices(std::unique_ptr<IOtherServices> inner,
                                                 std::function<TUserEngine*()> users, TCommandLinks links,
                                                 IChatLog* chatLog, IChatBanList* bans) {
  // The command editor's page on the web console (before the console starts).
  RegisterCommandEditorConsoleRoutes();
  return std::make_unique<TChatServices>(std::move(inner), std::move(users), std::move(links), chatLog, bans);
}

void ChatAssistRun() {
  // The pointer is loaded once, so the test and the call use the same value. Before Create and
  // after Free the tick skips chat.
  if (TAssistThread* a = g_AssistThread.load()) a->OnRun();
}

TAssistThread* AssistThread() { return g_AssistThread.load(); }

}  // namespace quarn
