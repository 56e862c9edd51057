// The gate handling of a travelling player's client messages: those that
// belong to the cross server go through the link whole, dropped while the
// trip is still starting; the rest stay at home.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KuafuPlayerDouble.h"
#include "engine/user/KuafuLink.h"
#include "engine/user/UserGateSink.h"
#include "foundation/wire/SixBitCoding.h"
#include "support/CaptureLog.h"

namespace quarn {
namespace {

// Puts itself in the global link slot for as long as it lives, because ForwardKuafuClientMsg takes
// no link argument and has to find one there. The destructor empties the slot whatever it holds,
// so keep only one of these alive at a time. ForwardClientMsg is the one call that leaves a
// record; the other overrides are fixed answers that complete the interface.
class ForwardLinkDouble final : public IKuafuLink {
 public:
  ForwardLinkDouble() { SetKuafuLink(this); }
  ~ForwardLinkDouble() override { SetKuafuLink(nullptr); }
  bool Connected() const override { return true; }
  std::int32_t KuafuStart(TPlayObject*) override { return 0; }
  TPlayObject* GetPlayer(std::int64_t) override { return nullptr; }
  void DelPlayer(std::int64_t) override {}
  std::int32_t UserListIndex(std::int64_t) override { return 0; }
  void SendPlayerLogin(TPlayObject*) override {}
  bool SendKuafuData(std::int32_t, std::string_view) override { return false; }
  // The body is copied because the view's bytes belong to the caller. The record is made before
  // the answer, so a message refused with listed = false still shows up in forwarded.
  bool ForwardClientMsg(TPlayObject* Obj, std::string_view body) override {
    forwarded.emplace_back(Obj, std::string(body));
    return listed;
  }
  bool SendKuafuSys(std::int32_t, std::string_view) override { return false; }
  void SendMsgtoKuafu(std::int32_t, std::string_view) override {}
  void SendGuildClose(std::string_view) override {}
  bool SendServerMsg(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, const void*) override {
    return false;
  }
  std::vector<std::pair<TPlayObject*, std::string>> forwarded;
  bool listed = true;
};

// Adds the state of a trip that is still starting. It is independent of kuafu, so a row can set
// both.
class WaitingTraveller final : public test::KuafuPlayerDouble {
 public:
  using KuafuPlayerDouble::KuafuPlayerDouble;
  bool IsWaitKuafu() const override { return waiting; }
  bool waiting = false;
};

// Lays out a body as the raw head followed by the text: "<<abc" gives sizeof(TDefaultMessage) + 5
// bytes. Without text the body is exactly one head, which the second test still expects to be
// taken.
std::string ForwardBody(std::int32_t ident, std::string_view text = {}) {
  std::string body(sizeof(TDefaultMessage), '\0');
  StoreHead(body.data(), MakeDefaultMsg(static_cast<std::uint16_t>(ident), 1, 2, 3, 4));
  body.append(text);
  return body;
}

TEST(KuafuForward, OnlyTheCrossServersMessagesOfATravellerGoThere) {
  ForwardLinkDouble link;
  WaitingTraveller p("u1", "Walker", "acct");
  struct Case {
    const char* name;
    bool travelling, waiting;
    std::int32_t ident;
    // Separate from forwarded because a message can be taken and yet go nowhere: the walk during a
    // starting trip expects true here with nothing sent.
    bool belongs;    // the answer: handled as the cross server's
    bool forwarded;  // and sent through the link
  } cases[] = {
      {"a walk while travelling", true, false, 3011, true, true},
      {"a spell while travelling", true, false, 3017, true, true},
      {"the name refresh id while travelling", true, false, 10013, true, true},
      {"a bag message while travelling stays home", true, false, 81, false, false},
      {"a walk at home", false, false, 3011, false, false},
      {"a walk while the trip is starting is dropped", true, true, 3011, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The link is shared by all rows, so without this the size check would also count earlier
    // rows' messages.
    link.forwarded.clear();
    p.kuafu = c.travelling;
    p.waiting = c.waiting;
    const std::string body = ForwardBody(c.ident, "<<abc");
    EXPECT_EQ(ForwardKuafuClientMsg(&p, LoadHead<TDefaultMessage>(body.data()), body), c.belongs);
    // Fatal on a mismatch, because the checks below read forwarded[0].
    ASSERT_EQ(link.forwarded.size(), c.forwarded ? 1u : 0u);
    if (c.forwarded) {
      EXPECT_EQ(link.forwarded[0].first, p.AsPlayObject());
      EXPECT_EQ(link.forwarded[0].second, body);  // whole and unchanged
    }
  }
}

TEST(KuafuForward, ATravellerTheLinkDoesNotListIsLoggedAndDropped) {
  ForwardLinkDouble link;
  // The link now answers false to the forward. The call must still return true: the message
  // belonged to the cross server even though it was lost.
  link.listed = false;
  test::KuafuPlayerDouble p("u2", "Lost", "acct");
  p.kuafu = true;
  test::CaptureLog log;
  const std::string body = ForwardBody(3011);
  EXPECT_TRUE(ForwardKuafuClientMsg(&p, LoadHead<TDefaultMessage>(body.data()), body));
  EXPECT_TRUE(log.Contains("message 3011 of travelling Lost dropped"));
  // No link at all: the same.
  SetKuafuLink(nullptr);
  EXPECT_TRUE(ForwardKuafuClientMsg(&p, LoadHead<TDefaultMessage>(body.data()), body));
  // A body shorter than a head is not the cross server's.
  EXPECT_FALSE(ForwardKuafuClientMsg(&p, TDefaultMessage{}, "abc"));
}

}  // namespace
}  // namespace quarn
