#pragma once
// A session server double for the session-server link: listens on an
// ephemeral loopback port, sends admissions and withdrawals as text
// frames and keeps what the link sends back.
#include <memory>
#include <string>

namespace quarn::test {

class SessionServerDouble {
 public:
  SessionServerDouble();
  ~SessionServerDouble();

  int Port() const;
  bool HasClient() const;
  // Connections accepted so far.
  int Accepted() const;
  // "(100/coded account/id/address)".
  void Admit(const std::string& account, int sessionId, const std::string& addr);
  // Any raw text, sent as it is.
  void SendRaw(const std::string& text);
  // Closes the connection to the link.
  void DropClient();
  // Everything the link sent so far.
  std::string Received() const;

 private:
  struct TImpl;
  std::shared_ptr<TImpl> m;
};

}  // namespace quarn::test
