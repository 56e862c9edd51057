#pragma once
// The link to the launcher (the game centre) over Unix datagram sockets.
//
// The launcher's socket is named by the first command-line argument. Each
// message is one datagram: wParam (code << 16 | 3) and cbData (text length
// + 1), both 32-bit little-endian, then the text bytes (GBK) and one zero
// byte. Sending never blocks: when the launcher stalls or is gone the
// message is dropped and counted. Commands from the launcher (GS_QUIT) come
// in the same form on the server's own socket and are accepted only from a
// process of the same user (credentials checked per datagram).
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/wire/idents/LauncherIdents.h"

namespace quarn {

// Codes (foundation/wire/idents/LauncherIdents.h): SG_QuarnHEART 1004 (empty
// text), SG_QuarnERRLOG 1005 (script alarm text), SG_FORMHANDLE 32001 (our
// own socket's path, where the launcher's commands arrive), SG_STARTNOW 32002, SG_STARTOK 32003, and from
// the launcher GS_QUIT 32101 (stop without asking).

constexpr std::size_t kLauncherMaxText = 60000;

// Encodes one message (text given as UTF-8, sent as GBK).
std::string EncodeLauncherMsg(std::uint16_t wIdent, std::string_view utf8Text);
// Decodes one datagram; false (with `why`) when it is malformed.
bool DecodeLauncherMsg(std::string_view datagram, std::uint16_t& wIdent, std::string& utf8Text,
                       std::string& why);

class TLauncherLink {
 public:
  using TCommandHandler = std::function<void(std::uint16_t wIdent, const std::string& text)>;

  TLauncherLink();
  ~TLauncherLink();
  TLauncherLink(const TLauncherLink&) = delete;
  TLauncherLink& operator=(const TLauncherLink&) = delete;

  // `launcherPath`: the launcher's socket (empty: no launcher, sends are
  // dropped silently). `ownPath`: where commands arrive (empty: none). The
  // handler runs on the link's receiver thread. False (logged) when the own
  // socket cannot be set up; sends to the launcher work all the same.
  bool Open(const std::string& launcherPath, const std::string& ownPath, TCommandHandler handler);
  void Close();

  // Sends one message without blocking; false when it was dropped.
  bool Send(std::uint16_t wIdent, std::string_view utf8Text);

  std::uint64_t SentCount() const { return m_sent.load(); }
  std::uint64_t DroppedCount() const { return m_dropped.load(); }
  std::uint64_t RefusedCount() const { return m_refused.load(); }  // foreign or malformed commands
  std::uint64_t AcceptedCount() const { return m_accepted.load(); }

 private:
  struct TImpl;
  std::unique_ptr<TImpl> m_impl;
  std::atomic<std::uint64_t> m_sent{0}, m_dropped{0}, m_refused{0}, m_accepted{0};
};

// The process's link: opened at start-up from the first command-line
// argument (absent or empty: no launcher); the own socket is the launcher's
// path followed by "." and the process id.
void OpenGameCenterLink(const std::string& launcherPath, TLauncherLink::TCommandHandler handler);
void CloseGameCenterLink();
// The own socket's path of the open link; empty without a launcher or when
// the own socket could not be set up.
std::string GameCenterOwnPath();
TLauncherLink& GameCenterLink();
// Sends one launcher message; never blocks, never fails loudly.
void SendGameCenterMsg(std::uint16_t wIdent, std::string_view sSENDMSG);

}  // namespace quarn
