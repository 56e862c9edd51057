#pragma once
// The persistent key/value store (`G_O2O`) as the engine's users see it:
// integers under (application, object, key). The store itself belongs to
// the game database workers; it does its own locking and writes behind, so
// every call returns at once. Until a store is installed, O2OStore() is
// nullptr and its users keep their values in memory.
#include <cstdint>
#include <optional>
#include <string>

namespace quarn {

class IKeyValueStore {
 public:
  virtual ~IKeyValueStore() = default;
  // The value under the key, or none.
  virtual std::optional<std::int64_t> GetKv(std::int32_t nApp, std::int32_t nObj, std::int64_t nKey) = 0;
  // Updates or adds the value; `boSave` queues it for writing, otherwise it
  // is kept in memory only.
  virtual void SetKValue(std::int32_t nApp, std::int32_t nObj, std::int64_t nKey, std::int64_t nValue,
                         bool boSave) = 0;
  // Updates or adds the value with a text beside it (SetKValuePS).
  virtual void SetKValuePS(std::int32_t nApp, std::int32_t nObj, std::int64_t nKey, std::int64_t nValue,
                           const std::string& sValue, bool boSave) = 0;
  // Removes the value; one that was saved has its deletion queued.
  virtual void DeleteKv(std::int32_t nApp, std::int32_t nObj, std::int64_t nKey) = 0;
  // The value and its text; false (outs untouched) when there is none.
  virtual bool GetKValuePs(std::int32_t nApp, std::int32_t nObj, std::int64_t nKey, std::int64_t& nValue,
                           std::string& sValue) {
    auto v = GetKv(nApp, nObj, nKey);
    if (!v) return false;
    nValue = *v;
    sValue.clear();
    return true;
  }
};

// The process's store (nullptr while none is installed).
IKeyValueStore* O2OStore();
void SetO2OStore(IKeyValueStore* store);

}  // namespace quarn
