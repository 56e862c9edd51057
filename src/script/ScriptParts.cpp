#include "script/ScriptParts.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/startup/Placeholders.h"
#include "engine/startup/ServiceParts.h"
#include "foundation/Log.h"
#include "script/FuncLableList.h"
#include "script/ScriptWords.h"
#include "script/VariablesList.h"

namespace quarn {

namespace {

class TScriptServices final : public IOtherServices {
 public:
  explicit TScriptServices(std::unique_ptr<IOtherServices> inner) : m_inner(std::move(inner)) {}
  void Create(std::string_view object) override { m_inner->Create(object); }
  void Free(std::string_view object) override {
    if (object == "g_VariablesList")
      FreeVariablesList();
    else if (object == "g_FuncLableList")
      FreeFuncLableList();
    else
      m_inner->Free(object);
  }
  void InitTxtLuaFunc() override {
    InitTxtFunc();
    m_inner->InitTxtLuaFunc();  // the Lua half
  }
  void InitVariablesList() override {
    quarn::InitVariablesList();
    // The trigger label table is made right after; every start makes it
    // whole (fixed and worn-slot labels) so that a second start never
    // leaves it empty. The load of the function NPCs builds it again with
    // the magic and item labels.
    InitFuncLableList({});
    const TVariablesList* v = g_VariablesList.load();
    const TFuncLableList* l = g_FuncLableList.load();
    OutDebugLog("[Script] variable names: " + std::to_string(v ? v->Count() : 0) +
                ", trigger labels: " + std::to_string(l ? l->Count() : 0));
  }
  void CreateNonePlayObject() override { m_inner->CreateNonePlayObject(); }
  void StartWorkers() override { m_inner->StartWorkers(); }
  void StopWorkers() override { m_inner->StopWorkers(); }
  void PaimaiRun() override { m_inner->PaimaiRun(); }
  void KuaFuAbilRun() override { m_inner->KuaFuAbilRun(); }
  void ReloadCastle() override { m_inner->ReloadCastle(); }
  bool ConsoleStart(int port) override { return m_inner->ConsoleStart(port); }
  void ConsoleServerBegin() override { m_inner->ConsoleServerBegin(); }
  void ConsoleStop() override { m_inner->ConsoleStop(); }
  void RequestGiftList() override { m_inner->RequestGiftList(); }
  void GetGateInfo() override { m_inner->GetGateInfo(); }
  void FetchTitles() override { m_inner->FetchTitles(); }
  void SaveDummyUidNum() override { m_inner->SaveDummyUidNum(); }
  bool InitMemShared() override { return m_inner->InitMemShared(); }
  void UnInitMemShared() override { m_inner->UnInitMemShared(); }

 private:
  std::unique_ptr<IOtherServices> m_inner;
};

// The user engine's Lua lists are published whole here, with their name
// index; the rest of the loader is the inner one.
class TScriptLoader final : public IDataLoader {
 public:
  explicit TScriptLoader(std::unique_ptr<IDataLoader> inner) : m_inner(std::move(inner)) {}
  int RunLoad(TLoadId id) override { return m_inner->RunLoad(id); }
  int LoadedCount(TLoadId id, int code) override { return m_inner->LoadedCount(id, code); }
  int ReloadExcle(int n) override { return m_inner->ReloadExcle(n); }
  int LoadLuaList(bool cond, std::vector<std::string>& list) override { return m_inner->LoadLuaList(cond, list); }
  void SwapLuaList(bool cond, std::vector<std::string> list) override { PublishLuaList(cond, std::move(list)); }

 private:
  std::unique_ptr<IDataLoader> m_inner;
};

}  // namespace

void WireScriptParts(TServiceParts& parts) {
  parts.Other = std::make_unique<TScriptServices>(parts.Other ? std::move(parts.Other) : MakePlaceholderOther());
  parts.Loader = std::make_unique<TScriptLoader>(parts.Loader ? std::move(parts.Loader) : MakePlaceholderLoader());
}

}  // namespace quarn
