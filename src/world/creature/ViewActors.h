#pragma once
// TViewActors: the creatures in view of one creature, by identity text.
//
// A TFastDict (removal fills the hole with the last pair) plus a dense copy
// of its values in the same slot order. Target searches read every value
// of every awake monster at each tick; the copy keeps that walk to eight
// bytes per entry instead of a whole key-and-value pair.
#include <cstddef>
#include <string>
#include <vector>

#include "foundation/FastDict.h"
#include "foundation/Prefetch.h"

namespace quarn {

class TBaseObject;
struct TCretScanRec;

class TViewActors {
 public:
  using TDict = TFastDict<std::string, TBaseObject*>;

  int Count() const { return m_dict.Count(); }
  bool ContainsKey(const std::string& key) const { return m_dict.ContainsKey(key); }
  int IndexOfKey(const std::string& key) const { return m_dict.IndexOfKey(key); }
  bool TryGetValue(const std::string& key, TBaseObject*& value) const { return m_dict.TryGetValue(key, value); }
  TBaseObject* GetValue(const std::string& key) const { return m_dict.GetValue(key); }
  const std::string& GetK(int slot) const { return m_dict.GetK(slot); }
  TBaseObject* GetV(int slot) const { return m_dict.GetV(slot); }
  // The values in slot order (Count() of them); good until the next change.
  TBaseObject* const* Values() const { return m_vals.data(); }
  // The scan record a scan noted for the value in slot (nullptr until one
  // did; a new value in the slot drops it). The list never reads its
  // values: a scan that has found the value alive notes its record, and
  // trusts a noted record only while it Mirrors() that value
  // (CretScanRec.h).
  const TCretScanRec* RecAt(int slot) const { return m_recs[static_cast<std::size_t>(slot)]; }
  void NoteRecAt(int slot, const TCretScanRec* rec) { m_recs[static_cast<std::size_t>(slot)] = rec; }
  // Asks the cache for the whole value copy ahead of a walk from the last
  // slot to the first (the memory fetches a falling walk poorly).
  void PrefetchValues() const {
    PrefetchLines(m_vals.data(), m_vals.data() + m_vals.size());
  }

  void Add(const std::string& key, TBaseObject* value) {
    m_dict.Add(key, value);
    m_vals.push_back(value);
    m_recs.push_back(nullptr);
  }
  void AddOrSetValue(const std::string& key, TBaseObject* value) {
    const int slot = m_dict.IndexOfKey(key);
    if (slot < 0) {
      Add(key, value);
    } else {
      m_dict.SetValue(key, value);
      m_vals[static_cast<std::size_t>(slot)] = value;
      m_recs[static_cast<std::size_t>(slot)] = nullptr;
    }
  }
  void SetValue(const std::string& key, TBaseObject* value) {
    const int slot = m_dict.IndexOfKey(key);
    if (slot < 0) return;
    m_dict.SetValue(key, value);
    m_vals[static_cast<std::size_t>(slot)] = value;
    m_recs[static_cast<std::size_t>(slot)] = nullptr;
  }
  // Puts value under key with one lookup: false when key already holds
  // that very value (nothing changes), true when it was added or replaced.
  bool Put(const std::string& key, TBaseObject* value) {
    bool added = false;
    const int slot = m_dict.FindOrAdd(key, value, added);
    if (added) {
      m_vals.push_back(value);
      m_recs.push_back(nullptr);
      return true;
    }
    if (m_dict.GetV(slot) == value) return false;
    m_dict.SetValueAt(slot, value);
    m_vals[static_cast<std::size_t>(slot)] = value;
    m_recs[static_cast<std::size_t>(slot)] = nullptr;
    return true;
  }
  // Removes key; false when it was absent.
  bool Remove(const std::string& key) {
    const int slot = m_dict.RemoveSlotOf(key);
    if (slot < 0) return false;
    // The dictionary moved its last pair into the hole: so does the copy.
    m_vals[static_cast<std::size_t>(slot)] = m_vals.back();
    m_vals.pop_back();
    m_recs[static_cast<std::size_t>(slot)] = m_recs.back();
    m_recs.pop_back();
    return true;
  }
  void Clear() {
    m_dict.Clear();
    std::vector<TBaseObject*>().swap(m_vals);
    std::vector<const TCretScanRec*>().swap(m_recs);
  }

 private:
  TDict m_dict;
  std::vector<TBaseObject*> m_vals;
  std::vector<const TCretScanRec*> m_recs;  // the noted scan records, same order
};

}  // namespace quarn
