#pragma once
// Writing the client copies' JSON text directly (keys in the order they are
// added, texts escaped, UTF-8 kept as it is).
#include <cstdint>
#include <string>

namespace quarn {

// Small ordered JSON object writer for the client copy (keys in the order
// they are added; texts escaped).
class TJsonObjText {
 public:
  void Int(const char* key, std::int64_t v);
  void Str(const char* key, const std::string& v);
  std::string Take();

 private:
  void Key(const char* key);
  std::string m_s;
};
void AppendJsonString(std::string& out, const std::string& s);

}  // namespace quarn
