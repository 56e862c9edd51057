#pragma once
// TMsgObj: the base class of every serialisable record, and the property
// serialiser that turns any subclass into a self-describing binary form and
// back.
//
// A subclass declares its data as public members and lists them, in order,
// in a property table; the table is the binary layout (ancestors' properties
// first). Declaring a class:
//
//   // header
//   class TExIntValObj : public TMsgObj {
//     QUARN_MSG_CLASS(TExIntValObj, TMsgObj)
//     std::int32_t ID = 0;
//     std::int32_t Value = 0;
//   };
//   // one .cpp file
//   QUARN_MSG_CLASS_IMPL(TExIntValObj, 7, QMSG_PROP(TExIntValObj, ID),
//                        QMSG_PROP(TExIntValObj, Value))
//
// The class number (7 here) is the class's fixed entry in the class table
// (-1 for a class that is never written itself, such as an abstract base).
// Member types and how they are written (little-endian):
//   uint16_t (Word) 2, int16_t (SmallInt) 2, int32_t (Integer) 4,
//   uint32_t (Cardinal) 4, uint8_t (Byte) 1, int8_t (ShortInt) 1,
//   bool (Boolean) 1, double 8, int64_t / uint64_t 8;
//   std::string via QMSG_PROP: i32 byte count + GBK bytes (kept as UTF-8 in
//   memory); std::string via QMSG_PROPW: i32 byte count + UTF-16LE bytes;
//   std::vector<int32_t|uint8_t|uint16_t|int64_t>: i32 count + elements;
//   TSDList: i32 count + each element's complete form;
//   TMsgObjPtr<T>: the nested object's complete form (nothing when absent).
//
// Binary form of one object: head of 8 bytes (i16 -1, i32 body length,
// i16 class number), then the body. Readers also accept a 4-byte head
// (u16 body length, i16 class number).
//
// Reading never throws and never reads outside the given bytes: every count
// and length is checked against the bytes present before use. A form cut
// short keeps the properties read so far (older, shorter forms stay
// readable); malformed input (unknown class number, negative length, too
// deep nesting) stops reading and is reported.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "foundation/wire/MsgBuffer.h"

namespace quarn {

class TMsgObj;
class TSDList;
struct TMsgClass;

enum class TPropType : std::uint8_t {
  Word, SmallInt, Integer, Cardinal, Byte, ShortInt, Boolean,
  Float, Int64, UInt64,
  AnsiString,     // GBK on the wire, UTF-8 in memory
  UnicodeString,  // UTF-16LE on the wire, UTF-8 in memory
  ArrayInt, ArrayByte, ArrayWord, ArrayInt64,
  List,           // TSDList
  Object          // TMsgObjPtr<T>
};

struct TPropInfo {
  const char* Name;
  TPropType Type;
  void* (*Field)(TMsgObj&);                // the member inside an object
  const TMsgClass& (*DeclaredClass)();     // Object: the member's class
};

struct TMsgClass {
  const char* Name = "";
  int ClassNo = -1;                        // entry in the class table, -1 none
  const TMsgClass* Parent = nullptr;
  std::vector<TPropInfo> Props;            // ancestors' first, declaration order
  std::unique_ptr<TMsgObj> (*Create)() = nullptr;  // null for abstract classes

  // Property by name, ignoring ASCII case; null when absent.
  const TPropInfo* FindProp(std::string_view name) const;
};

// ---------------------------------------------------------------------------
// Owned nested object.
class TMsgObjPtrBase {
 public:
  TMsgObj* Get() const { return m_Obj.get(); }
  void ResetObj(std::unique_ptr<TMsgObj> p) { m_Obj = std::move(p); }

 protected:
  std::unique_ptr<TMsgObj> m_Obj;
};

template <class T>
class TMsgObjPtr : public TMsgObjPtrBase {
 public:
  T* get() const { return static_cast<T*>(m_Obj.get()); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return m_Obj != nullptr; }
  void reset(std::unique_ptr<T> p = nullptr) { m_Obj = std::move(p); }
};

// ---------------------------------------------------------------------------
// A list of owned TMsgObj elements with notifications for its owner.
class TSDList {
 public:
  using TItemEvent = std::function<void(TMsgObj*)>;
  using TClearEvent = std::function<void(TSDList*)>;

  TSDList() = default;
  TSDList(const TSDList&) = delete;
  TSDList& operator=(const TSDList&) = delete;
  ~TSDList();  // frees the elements without notifications

  // After an item has been added.
  TItemEvent OnAdd;
  // After an item has been taken out of the list by Delete (not by Extract
  // or Clear); the item is freed after the call returns.
  TItemEvent OnRemove;
  // After the list has been cleared.
  TClearEvent OnClear;

  int Count() const { return static_cast<int>(m_Items.size()); }
  bool Empty() const { return m_Items.empty(); }
  TMsgObj* Items(int i) const { return m_Items.at(static_cast<std::size_t>(i)).get(); }
  TMsgObj* operator[](int i) const { return Items(i); }
  // The element as a T, or null when it is of another class.
  template <class T>
  T* At(int i) const { return dynamic_cast<T*>(Items(i)); }

  TMsgObj* Add(std::unique_ptr<TMsgObj> item);
  template <class T>
  T* Add(std::unique_ptr<T> item) { return static_cast<T*>(Add(std::unique_ptr<TMsgObj>(std::move(item)))); }
  void Delete(int i);
  std::unique_ptr<TMsgObj> Extract(int i);
  // Frees every element (no OnRemove), then calls OnClear once.
  void Clear();

  auto begin() const { return m_Items.begin(); }
  auto end() const { return m_Items.end(); }

 private:
  std::vector<std::unique_ptr<TMsgObj>> m_Items;
};

// ---------------------------------------------------------------------------
enum class TMsgReadStatus {
  Ok,     // every property was read
  Short,  // the bytes ended before the last property; earlier ones were read
  Bad     // malformed input; reading stopped at it (see Error)
};

struct TMsgReadResult {
  std::size_t Consumed = 0;
  TMsgReadStatus Status = TMsgReadStatus::Ok;
  std::string Error;
  bool Ok() const { return Status == TMsgReadStatus::Ok; }
};

// State of one read (nesting depth, the first error).
struct TMsgReadCtx {
  static constexpr int kMaxDepth = 32;
  int Depth = 0;
  TMsgReadStatus Status = TMsgReadStatus::Ok;
  std::string Error;
  void Fail(TMsgReadStatus s, std::string text);
};

class TMsgObj {
 public:
  TMsgObj() = default;
  TMsgObj(const TMsgObj&) = delete;
  TMsgObj& operator=(const TMsgObj&) = delete;
  virtual ~TMsgObj() = default;

  static const TMsgClass& StaticClass();
  virtual const TMsgClass& GetClass() const { return StaticClass(); }
  const char* ClassName() const { return GetClass().Name; }

  // Called by Initiailize for every list property, so an owner can hook
  // the list's events.
  virtual void OnCreateList(TSDList& list);
  // Creates every absent nested object and announces every list.
  void Initiailize();

  // Diagnostic text: "ClassName=..." and a CR LF line per non-zero value.
  std::string ToStr() const;

  // Builds the binary form in the calling thread's buffer and returns it.
  // keepPosition false starts a new form (the buffer's earlier content is
  // dropped); the form stays valid until the thread's next such call.
  // Throws TMsgBufferOverflow when the form would pass the buffer's limit,
  // and std::logic_error for a class without a class number.
  const TMsgBuffer& ToBuf(bool keepPosition = false) const;
  // The binary form as an owned byte string.
  std::string ToBytes() const;

  // Reads a binary form; returns the bytes consumed. Bad input is logged.
  std::size_t FromBuf(const void* buf, std::size_t len);
  // Reads a binary form and reports how it went (nothing is logged).
  TMsgReadResult Read(const void* buf, std::size_t len);

  // Copies properties of the same name from src, driven by this object's
  // property list (Assign) or by src's (AssignRight). Lists are deep-copied.
  virtual void Assign(const TMsgObj& src);
  virtual void AssignRight(const TMsgObj& src);

  // The binary form as a byte string, or as upper-case hexadecimal text.
  std::string asstring(bool encode) const;
  // Reads such a string back; returns the bytes consumed (logs bad input).
  std::size_t Fromstring(std::string_view text, bool decode);
  TMsgReadResult ReadString(std::string_view text, bool decode);

  // Reads one complete form (used for list elements and nested objects as
  // well); returns the bytes consumed. Subclasses with their own outer form
  // override it and call ReadPlain for the plain form.
  virtual std::size_t ReadForm(const std::uint8_t* buf, std::size_t len, TMsgReadCtx& ctx);

 protected:
  // Writes the complete form at the end of buf. Subclasses with their own
  // outer form (the packed classes) override it and call WritePlain.
  virtual void WriteForm(TMsgBuffer& buf, bool keepPosition) const;
  void WritePlain(TMsgBuffer& buf) const;
  std::size_t ReadPlain(const std::uint8_t* buf, std::size_t len, TMsgReadCtx& ctx);

  // The pieces of the plain form, for classes that write theirs without
  // the property walk (hot records); the bytes must be the walk's. The
  // head's room first, then the properties in layout order, then EndForm
  // fills the head in.
  static std::size_t BeginForm(TMsgBuffer& buf) { return buf.Reserve(8); }
  // classNo: the class's number (GetClassInter's).
  static void EndForm(TMsgBuffer& buf, std::size_t headPos, int classNo);
  template <class T>
  static void PutValue(TMsgBuffer& buf, T v) {
    static_assert(std::is_arithmetic_v<T>, "ordinal properties only");
    if constexpr (std::is_same_v<T, bool>) {
      const std::uint8_t b = v ? 1 : 0;
      buf.Append(&b, 1);
    } else {
      buf.Append(&v, sizeof v);
    }
  }
  static void PutText(TMsgBuffer& buf, const std::string& s);      // GBK bytes
  static void PutTextW(TMsgBuffer& buf, const std::string& s);     // UTF-16LE
  static void PutBytes(TMsgBuffer& buf, const void* p, std::size_t n);  // a byte array
  static void PutList(TMsgBuffer& buf, const TSDList& list);       // count, then each element
};

// ---------------------------------------------------------------------------
// Class table.

// The class with that number, or null.
const TMsgClass* GetMsgObjClass(int classNo);
// The number of a class; throws std::logic_error ("Error GetClassInter ...")
// for a class without one.
int GetClassInter(const TMsgClass& cls);
// Adds a numbered class to the table (done by QUARN_MSG_CLASS_IMPL). A
// second, different class for one number is a programming error: it is
// logged and the first one stays.
bool RegisterMsgClass(const TMsgClass& cls);

// Empties dst (elements freed) and fills it with initialised copies of
// src's elements. Nothing happens when dst is null.
void CopyListMsgObj(const TSDList* src, TSDList* dst);

// ---------------------------------------------------------------------------
// Property-table helpers.
namespace msgobj_detail {

template <class>
inline constexpr bool kAlwaysFalse = false;

template <class T>
struct TIsObjPtr : std::false_type {};
template <class T>
struct TIsObjPtr<TMsgObjPtr<T>> : std::true_type {
  using Type = T;
};

template <class M>
struct TMemberTraits;
template <class C, class M>
struct TMemberTraits<M C::*> {
  using Class = C;
  using Type = M;
};

template <class M>
constexpr TPropType PropTypeOf() {
  if constexpr (std::is_same_v<M, bool>) {
    return TPropType::Boolean;
  } else if constexpr (std::is_integral_v<M>) {
    constexpr bool s = std::is_signed_v<M>;
    if constexpr (sizeof(M) == 1) return s ? TPropType::ShortInt : TPropType::Byte;
    else if constexpr (sizeof(M) == 2) return s ? TPropType::SmallInt : TPropType::Word;
    else if constexpr (sizeof(M) == 4) return s ? TPropType::Integer : TPropType::Cardinal;
    else if constexpr (sizeof(M) == 8) return s ? TPropType::Int64 : TPropType::UInt64;
    else static_assert(kAlwaysFalse<M>, "unsupported integer width");
  } else if constexpr (std::is_same_v<M, double>) {
    return TPropType::Float;
  } else if constexpr (std::is_same_v<M, std::string>) {
    return TPropType::AnsiString;
  } else if constexpr (std::is_same_v<M, std::vector<std::int32_t>>) {
    return TPropType::ArrayInt;
  } else if constexpr (std::is_same_v<M, std::vector<std::uint8_t>>) {
    return TPropType::ArrayByte;
  } else if constexpr (std::is_same_v<M, std::vector<std::uint16_t>>) {
    return TPropType::ArrayWord;
  } else if constexpr (std::is_same_v<M, std::vector<std::int64_t>>) {
    return TPropType::ArrayInt64;
  } else if constexpr (std::is_same_v<M, TSDList>) {
    return TPropType::List;
  } else if constexpr (TIsObjPtr<M>::value) {
    return TPropType::Object;
  } else {
    static_assert(kAlwaysFalse<M>, "type cannot be a serialised property");
  }
}

template <auto Member>
void* FieldOf(TMsgObj& obj) {
  using C = typename TMemberTraits<decltype(Member)>::Class;
  return &(static_cast<C&>(obj).*Member);
}

template <class T>
const TMsgClass& ClassOf() { return T::StaticClass(); }

const TMsgClass& NoClass();

}  // namespace msgobj_detail

template <auto Member>
TPropInfo MsgProp(const char* name) {
  using M = typename msgobj_detail::TMemberTraits<decltype(Member)>::Type;
  constexpr TPropType t = msgobj_detail::PropTypeOf<M>();
  if constexpr (t == TPropType::Object) {
    return {name, t, &msgobj_detail::FieldOf<Member>,
            &msgobj_detail::ClassOf<typename msgobj_detail::TIsObjPtr<M>::Type>};
  } else {
    return {name, t, &msgobj_detail::FieldOf<Member>, &msgobj_detail::NoClass};
  }
}

// A std::string member written as UTF-16.
template <auto Member>
TPropInfo MsgPropW(const char* name) {
  using M = typename msgobj_detail::TMemberTraits<decltype(Member)>::Type;
  static_assert(std::is_same_v<M, std::string>, "MsgPropW takes a std::string member");
  return {name, TPropType::UnicodeString, &msgobj_detail::FieldOf<Member>, &msgobj_detail::NoClass};
}

// Builds a class description: the parent's properties, then own.
TMsgClass BuildMsgClass(const char* name, int classNo, const TMsgClass* parent,
                        std::vector<TPropInfo> own, std::unique_ptr<TMsgObj> (*create)());

template <class T>
std::unique_ptr<TMsgObj> CreateMsgObjOf() {
  if constexpr (std::is_abstract_v<T> || !std::is_default_constructible_v<T>) {
    return nullptr;
  } else {
    return std::make_unique<T>();
  }
}

struct TMsgClassRegistrar {
  explicit TMsgClassRegistrar(const TMsgClass& (*get)()) { get(); }
};

}  // namespace quarn

#define QUARN_MSG_CONCAT_(a, b) a##b
#define QUARN_MSG_CONCAT(a, b) QUARN_MSG_CONCAT_(a, b)

// In the class body (leaves the access at public).
#define QUARN_MSG_CLASS(Cls, Base)                                          \
 public:                                                                    \
  using inherited = Base;                                                   \
  static const ::quarn::TMsgClass& StaticClass();                           \
  const ::quarn::TMsgClass& GetClass() const override { return StaticClass(); }

// In one .cpp file: class number and property list in layout order.
#define QUARN_MSG_CLASS_IMPL(Cls, No, ...)                                            \
  const ::quarn::TMsgClass& Cls::StaticClass() {                                      \
    static const ::quarn::TMsgClass c = ::quarn::BuildMsgClass(                       \
        #Cls, No, &inherited::StaticClass(), {__VA_ARGS__}, &::quarn::CreateMsgObjOf<Cls>); \
    static const bool registered = ::quarn::RegisterMsgClass(c);                     \
    (void)registered;                                                                 \
    return c;                                                                         \
  }                                                                                   \
  static const ::quarn::TMsgClassRegistrar QUARN_MSG_CONCAT(s_msgClassRegistrar_, Cls)(&Cls::StaticClass);

#define QMSG_PROP(Cls, m) ::quarn::MsgProp<&Cls::m>(#m)
#define QMSG_PROPW(Cls, m) ::quarn::MsgPropW<&Cls::m>(#m)
