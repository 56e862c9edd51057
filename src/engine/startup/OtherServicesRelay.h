/*
 * Forwards each IOtherServices call unchanged to one owned inner object, so relays can be stacked:
 * a call enters at the outermost and travels inward until some override answers without passing it
 * on.
 */
#pragma once
// A base for the upper layers' service objects: every operation goes to the
// services wrapped; a subsystem overrides the ones it answers for itself.
#include <memory>
#include <string_view>
#include <utility>

#include "engine/startup/ServiceParts.h"

namespace quarn {

class TOtherServicesRelay : public IOtherServices {
 public:
  // Takes sole ownership; inner must not be null, since the forwards dereference it.
  explicit TOtherServicesRelay(std::unique_ptr<IOtherServices> inner) : m_inner(std::move(inner)) {}
  void Create(std::string_view object) override { m_inner->Create(object); }
  void Free(std::string_view object) override { m_inner->Free(object); }
  void InitTxtLuaFunc() override { m_inner->InitTxtLuaFunc(); }
  void InitVariablesList() override { m_inner->InitVariablesList(); }
  void CreateNonePlayObject() override { m_inner->CreateNonePlayObject(); }
  void StartWorkers() override { m_inner->StartWorkers(); }
  void StopWorkers() override { m_inner->StopWorkers(); }
  void PaimaiRun() override { m_inner->PaimaiRun(); }
  void KuaFuAbilRun() override { m_inner->KuaFuAbilRun(); }
  void MainLoopDue(TRunDue& due) override { m_inner->MainLoopDue(due); }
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
  // The interface gives this one an empty default body, so without this forward the class would
  // still compile and the call would silently end here.
  void KuafuSupervise() override { m_inner->KuafuSupervise(); }

 protected:
  // For overrides that handle part of an operation: a Create override can make its own object and
  // pass other names to Inner().Create(object).
  IOtherServices& Inner() { return *m_inner; }

 private:
  std::unique_ptr<IOtherServices> m_inner;
};

}  // namespace quarn
