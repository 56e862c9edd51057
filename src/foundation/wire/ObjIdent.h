#pragma once
// Identity registries: objects that other threads, scripts and later ticks
// refer to are registered and given a slot plus a serial number. The pair
// (a TObjNodeInfor) resolves to the object while it is registered and to
// nothing once it has been unlinked, so a stale reference never reaches
// freed memory: the registry answers from its own table and never reads
// through the object pointer.
//
// Every operation takes the registry's lock; any thread may resolve.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace quarn {

// An identity: slot, serial number (0 never names an object) and the
// object's address at link time (informational; never dereferenced).
struct TObjNodeInfor {
  std::int32_t IdxInArray = 0;
  std::int32_t Ident = 0;
  void* ObjAddr = nullptr;

  bool IsZero() const { return IdxInArray == 0 && Ident == 0 && ObjAddr == nullptr; }
  void Clear() { *this = TObjNodeInfor{}; }
  // The 16 bytes (slot, serial, address; little-endian) as 32 upper-case
  // hexadecimal digits.
  std::string ToAnsiString() const;
  // Reads that text back; an empty text gives the zero identity and missing
  // digits count as zero.
  static TObjNodeInfor FromAnsiString(std::string_view text);
  friend bool operator==(const TObjNodeInfor&, const TObjNodeInfor&) = default;
};
static_assert(sizeof(TObjNodeInfor) == 16);

class TObjIdent {
 public:
  // Returns the object's own identity field.
  using TGetIdentStru = TObjNodeInfor* (*)(void* obj);
  // True when the object is of the registry's class (null: accept all).
  using TIsOfType = bool (*)(const void* obj);

  static constexpr std::size_t kGrowStep = 10000;

  explicit TObjIdent(TGetIdentStru getIdentStru = nullptr, TIsOfType isOfType = nullptr);
  TObjIdent(const TObjIdent&) = delete;
  TObjIdent& operator=(const TObjIdent&) = delete;

  // Registers obj; ident receives slot, serial and address.
  void Link(void* obj, TObjNodeInfor& ident);
  // Unregisters the object when ident is current; ident becomes zero.
  void UnLink(void* obj, TObjNodeInfor& ident);
  // The registered object, or null for a stale or foreign identity.
  void* GetObj(const TObjNodeInfor& ident) const;
  void* GetObj(std::string_view text) const { return GetObj(TObjNodeInfor::FromAnsiString(text)); }
  // Copies the object's own identity into ident; false (ident zero) when
  // obj is null or not of the registry's class.
  bool SetObjStru(void* obj, TObjNodeInfor& ident) const;

  // Registered objects.
  std::size_t Count() const;

 private:
  struct TNode {
    std::int32_t Ident = 0;  // 0: slot empty
    void* Obj = nullptr;
  };
  bool CheckNodeLocked(const TObjNodeInfor& ident) const;
  std::int32_t NextIdent();

  mutable std::mutex m_Lock;
  std::vector<TNode> FAllList;            // the slot table
  std::int32_t FAllCnt = 0;               // slots ever handed out
  std::vector<std::int32_t> FEmptyNodeQue;  // free slots, last freed on top
  std::uint32_t FIdentMax = 1;            // next serial number
  std::size_t m_Live = 0;
  TGetIdentStru FGetIdentStru;
  TIsOfType FType;
};

// A registry for objects of class T (T may be incomplete where only the
// registry is used).
template <class T>
class TObjIdentOf : public TObjIdent {
 public:
  using TGetStruOf = TObjNodeInfor* (*)(T* obj);
  explicit TObjIdentOf(TGetStruOf getIdentStru = nullptr) : m_GetStru(getIdentStru) {}

  void Link(T* obj, TObjNodeInfor& ident) { TObjIdent::Link(obj, ident); }
  void UnLink(T* obj, TObjNodeInfor& ident) { TObjIdent::UnLink(obj, ident); }
  T* GetObj(const TObjNodeInfor& ident) const { return static_cast<T*>(TObjIdent::GetObj(ident)); }
  T* GetObj(std::string_view text) const { return static_cast<T*>(TObjIdent::GetObj(text)); }
  bool SetObjStru(T* obj, TObjNodeInfor& ident) const {
    ident.Clear();
    if (!obj || !m_GetStru) return false;
    ident = *m_GetStru(obj);
    return true;
  }

 private:
  TGetStruOf m_GetStru;
};

}  // namespace quarn
