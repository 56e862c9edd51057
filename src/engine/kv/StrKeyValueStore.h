#pragma once
// The persistent text-keyed store (`G_StrO2O`) as the engine's users see
// it: an integer and a text under (application, object, text key); keys
// are compared without letter case and cut to 50 characters, as stored.
// The store belongs to the game database workers and writes behind. Until
// one is installed, StrO2OStore() is nullptr.
#include <cstdint>
#include <string>

namespace quarn {

class IStrKeyValueStore {
 public:
  virtual ~IStrKeyValueStore() = default;
  // The value and its text; false (outs untouched) when there is none.
  virtual bool GetKValuePs(std::int32_t nApp, std::int64_t nObj, const std::string& sKey, std::int64_t& nValue,
                           std::string& sPs) = 0;
  // Updates or adds; `boSave` queues it for writing.
  virtual void SetKValuePS(std::int32_t nApp, std::int64_t nObj, const std::string& sKey, std::int64_t nValue,
                           const std::string& sPs, bool boSave) = 0;
};

IStrKeyValueStore* StrO2OStore();
void SetStrO2OStore(IStrKeyValueStore* store);

}  // namespace quarn
