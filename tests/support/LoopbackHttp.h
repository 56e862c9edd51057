#pragma once
// A plain HTTP/1.1 client over loopback for tests of the local web console.
#include <string>
#include <utility>

namespace quarn::test {

// A TCP port on 127.0.0.1 that was free a moment ago.
int FreeLoopbackPort();

// One request to 127.0.0.1:port ("Connection: close"); the status (-1 when
// nothing answered) and the body. `token` goes out as a bearer token when
// not empty; `host` replaces the Host header when not empty. Waits at most
// 60 s for the answer (beyond the console's own 30 s wait for its main
// thread, after which it answers 503).
std::pair<int, std::string> LoopbackHttp(int port, const std::string& method, const std::string& path,
                                         const std::string& token, const std::string& body = "",
                                         const std::string& host = "");
// A GET as above that waits at most `waitSeconds` for its answer (-1 when
// none came by then): for tests that check an answer comes under a flood.
std::pair<int, std::string> LoopbackHttpWithin(int port, const std::string& path, const std::string& token,
                                               long waitSeconds);

}  // namespace quarn::test
