#include "links/kuafu/KuaFu.h"

namespace quarn {

struct TKuaFu::TImpl {
  TKuafuLinkEnv env;
};

TKuaFu::TKuaFu(TKuafuLinkEnv env) : m(std::make_unique<TImpl>()) { m->env = std::move(env); }
TKuaFu::~TKuaFu() = default;
bool TKuaFu::Connect(const std::string&, std::int32_t, std::int32_t) { return false; }
void TKuaFu::DisConnect() {}
bool TKuaFu::Connected() const { return false; }
std::int32_t TKuaFu::KuafuStart(TPlayObject*) { return 0; }
TPlayObject* TKuaFu::GetPlayer(std::int64_t) { return nullptr; }
void TKuaFu::DelPlayer(std::int64_t) {}
std::int32_t TKuaFu::UserListIndex(std::int64_t) { return 0; }
void TKuaFu::SendPlayerLogin(TPlayObject*) {}
bool TKuaFu::SendKuafuData(std::int32_t, std::string_view) { return false; }
bool TKuaFu::SendKuafuSys(std::int32_t, std::string_view) { return false; }
void TKuaFu::SendMsgtoKuafu(std::int32_t, std::string_view) {}
void TKuaFu::SendGuildClose(std::string_view) {}
bool TKuaFu::SendServerMsg(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, const void*) {
  return false;
}
void TKuaFu::ReCreateThread() {}
void TKuaFu::Supervise() {}
std::size_t TKuaFu::PlayerCount() { return 0; }
TKuaFu* KuafuObj() { return nullptr; }

}  // namespace quarn
