#pragma once
// g_WendrixServerMsg: the JSON object that carries the platform's title
// list to players ("WendrixTitle", an array, and "WendrixTitleID"). The
// main loop writes it when a title list arrives or the titles close; any
// thread reads a copy of its text.
#include <cstdint>
#include <mutex>
#include <string>

namespace quarn {

class TWendrixServerMsg {
 public:
  // "WendrixTitle" (the list's JSON text; not an array: []) and the id.
  void SetTitles(const std::string& sListJson, std::int32_t nTitleId);
  void SetTitleId(std::int32_t nTitleId);
  std::string Text() const;  // compact JSON

 private:
  mutable std::mutex m_mu;
  std::string m_sList = "[]";
  std::int32_t m_nTitleId = 0;
  bool m_boTitles = false;
};

// The object the service start made (nullptr before and after).
TWendrixServerMsg* WendrixServerMsg();
void SetWendrixServerMsg(TWendrixServerMsg* msg);

}  // namespace quarn
