// Writing, reading, copying and describing TMsgObj forms.
#include "foundation/wire/MsgObj.h"

#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "foundation/AsciiText.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/wire/HexCoding.h"
#include "foundation/wire/Utf16.h"

namespace quarn {

const TMsgClass& TMsgObj::StaticClass() {
  static const TMsgClass c = BuildMsgClass("TMsgObj", -1, nullptr, {}, nullptr);
  return c;
}

namespace msgobj_detail {
const TMsgClass& NoClass() { return TMsgObj::StaticClass(); }
}  // namespace msgobj_detail

void TMsgReadCtx::Fail(TMsgReadStatus s, std::string text) {
  if (Status == TMsgReadStatus::Bad) return;  // keep the first hard error
  if (s == TMsgReadStatus::Short && Status == TMsgReadStatus::Short) return;
  Status = s;
  Error = std::move(text);
}

namespace {

std::size_t OrdinalWidth(TPropType t) {
  switch (t) {
    case TPropType::Word:
    case TPropType::SmallInt: return 2;
    case TPropType::Integer:
    case TPropType::Cardinal: return 4;
    case TPropType::Byte:
    case TPropType::ShortInt:
    case TPropType::Boolean: return 1;
    case TPropType::Float:
    case TPropType::Int64:
    case TPropType::UInt64: return 8;
    default: return 0;
  }
}

bool IsOrdinal(TPropType t) {
  return t <= TPropType::Boolean || t == TPropType::Int64 || t == TPropType::UInt64;
}
bool IsString(TPropType t) { return t == TPropType::AnsiString || t == TPropType::UnicodeString; }
bool IsArray(TPropType t) { return t >= TPropType::ArrayInt && t <= TPropType::ArrayInt64; }

std::int64_t GetOrd(const void* f, TPropType t) {
  switch (t) {
    case TPropType::Word: return *static_cast<const std::uint16_t*>(f);
    case TPropType::SmallInt: return *static_cast<const std::int16_t*>(f);
    case TPropType::Integer: return *static_cast<const std::int32_t*>(f);
    case TPropType::Cardinal: return *static_cast<const std::uint32_t*>(f);
    case TPropType::Byte: return *static_cast<const std::uint8_t*>(f);
    case TPropType::ShortInt: return *static_cast<const std::int8_t*>(f);
    case TPropType::Boolean: return *static_cast<const bool*>(f) ? 1 : 0;
    case TPropType::Int64: return *static_cast<const std::int64_t*>(f);
    case TPropType::UInt64: return static_cast<std::int64_t>(*static_cast<const std::uint64_t*>(f));
    default: return 0;
  }
}

void SetOrd(void* f, TPropType t, std::int64_t v) {
  switch (t) {
    case TPropType::Word: *static_cast<std::uint16_t*>(f) = static_cast<std::uint16_t>(v); break;
    case TPropType::SmallInt: *static_cast<std::int16_t*>(f) = static_cast<std::int16_t>(v); break;
    case TPropType::Integer: *static_cast<std::int32_t*>(f) = static_cast<std::int32_t>(v); break;
    case TPropType::Cardinal: *static_cast<std::uint32_t*>(f) = static_cast<std::uint32_t>(v); break;
    case TPropType::Byte: *static_cast<std::uint8_t*>(f) = static_cast<std::uint8_t>(v); break;
    case TPropType::ShortInt: *static_cast<std::int8_t*>(f) = static_cast<std::int8_t>(v); break;
    case TPropType::Boolean: *static_cast<bool*>(f) = v != 0; break;
    case TPropType::Int64: *static_cast<std::int64_t*>(f) = v; break;
    case TPropType::UInt64: *static_cast<std::uint64_t*>(f) = static_cast<std::uint64_t>(v); break;
    default: break;
  }
}

void PutI32(TMsgBuffer& b, std::int32_t v) { b.Append(&v, 4); }

[[noreturn]] void RaiseCountTooLarge() { throw TMsgBufferOverflow("serialised count too large"); }

inline void PutCount(TMsgBuffer& b, std::size_t n) {
  if (n > static_cast<std::size_t>(INT32_MAX)) RaiseCountTooLarge();
  PutI32(b, static_cast<std::int32_t>(n));
}

template <class T>
void PutArray(TMsgBuffer& b, const void* f) {
  const auto& v = *static_cast<const std::vector<T>*>(f);
  PutCount(b, v.size());
  if (!v.empty()) b.Append(v.data(), v.size() * sizeof(T));
}

// Bounds-checked little-endian cursor over one form.
struct TCursor {
  const std::uint8_t* Buf;
  std::size_t Len;
  std::size_t Pos = 0;

  std::size_t Left() const { return Len - Pos; }
  bool Take(void* out, std::size_t n) {
    if (n > Left()) return false;
    std::memcpy(out, Buf + Pos, n);
    Pos += n;
    return true;
  }
};

struct THead {
  std::size_t HeadSize = 0;
  std::size_t BodyLen = 0;
  int ClassNo = 0;
};

// Reads a head at c.Pos without moving it. 0: ok, 1: bytes ended, 2: bad.
int PeekHead(const TCursor& c, THead& h) {
  std::size_t p = c.Pos;
  if (c.Len - p < 2) return 1;
  std::uint16_t first;
  std::memcpy(&first, c.Buf + p, 2);
  if (first == 0xFFFF) {
    if (c.Len - p < 8) return 1;
    std::int32_t body;
    std::memcpy(&body, c.Buf + p + 2, 4);
    if (body < 0) return 2;
    std::int16_t no;
    std::memcpy(&no, c.Buf + p + 6, 2);
    h.HeadSize = 8;
    h.BodyLen = static_cast<std::size_t>(body);
    h.ClassNo = no;
  } else {
    if (c.Len - p < 4) return 1;
    std::int16_t no;
    std::memcpy(&no, c.Buf + p + 2, 2);
    h.HeadSize = 4;
    h.BodyLen = first;
    h.ClassNo = no;
  }
  return 0;
}

template <class T>
bool ReadArray(TCursor& c, void* f, TMsgReadCtx& ctx, const char* name) {
  std::int32_t n;
  if (!c.Take(&n, 4)) {
    ctx.Fail(TMsgReadStatus::Short, std::string("form ends in array ") + name);
    return false;
  }
  if (n <= 0) return true;  // the property keeps its value
  std::size_t bytes = static_cast<std::size_t>(n) * sizeof(T);
  if (bytes > c.Left()) {
    ctx.Fail(TMsgReadStatus::Short, std::string("form ends in array ") + name);
    return false;
  }
  auto& v = *static_cast<std::vector<T>*>(f);
  v.resize(static_cast<std::size_t>(n));
  std::memcpy(v.data(), c.Buf + c.Pos, bytes);
  c.Pos += bytes;
  return true;
}

bool ReadText(TCursor& c, void* f, TPropType t, TMsgReadCtx& ctx, const char* name) {
  std::int32_t n;
  if (!c.Take(&n, 4)) {
    ctx.Fail(TMsgReadStatus::Short, std::string("form ends in text ") + name);
    return false;
  }
  if (n < 0) {
    ctx.Fail(TMsgReadStatus::Bad, std::string("negative text length in ") + name);
    return false;
  }
  if (static_cast<std::size_t>(n) > c.Left()) {
    ctx.Fail(TMsgReadStatus::Short, std::string("form ends in text ") + name);
    return false;
  }
  std::string_view raw(reinterpret_cast<const char*>(c.Buf + c.Pos), static_cast<std::size_t>(n));
  c.Pos += static_cast<std::size_t>(n);
  auto& s = *static_cast<std::string*>(f);
  s = t == TPropType::AnsiString ? GbkToUtf8(raw) : Utf16LeToUtf8(raw);
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
void TMsgObj::OnCreateList(TSDList&) {}

void TMsgObj::Initiailize() {
  for (const TPropInfo& p : GetClass().Props) {
    if (p.Type == TPropType::List) {
      OnCreateList(*static_cast<TSDList*>(p.Field(*this)));
    } else if (p.Type == TPropType::Object) {
      auto* holder = static_cast<TMsgObjPtrBase*>(p.Field(*this));
      if (holder->Get()) continue;
      const TMsgClass& cls = p.DeclaredClass();
      if (!cls.Create) throw std::logic_error(std::string("Error GetClassInter ") + cls.Name);
      std::unique_ptr<TMsgObj> obj = cls.Create();
      obj->Initiailize();
      holder->ResetObj(std::move(obj));
    }
  }
}

// ---------------------------------------------------------------------------
// Writing.

const TMsgBuffer& TMsgObj::ToBuf(bool keepPosition) const {
  TMsgBuffer& b = ThreadMsgBuffer();
  if (!keepPosition) b.SetDataLen(0);
  WriteForm(b, keepPosition);
  return b;
}

std::string TMsgObj::ToBytes() const {
  const TMsgBuffer& b = ToBuf(false);
  return std::string(reinterpret_cast<const char*>(b.Data()), b.DataLen());
}

void TMsgObj::WriteForm(TMsgBuffer& buf, bool) const { WritePlain(buf); }

void TMsgObj::PutText(TMsgBuffer& b, const std::string& s) {
  if (IsAsciiText(s)) {
    PutCount(b, s.size());  // ASCII is the same in GBK
    b.Append(s.data(), s.size());
    return;
  }
  const std::string wire = Utf8ToGbk(s);
  PutCount(b, wire.size());
  b.Append(wire.data(), wire.size());
}

void TMsgObj::PutTextW(TMsgBuffer& b, const std::string& s) {
  const std::string wire = Utf8ToUtf16Le(s);
  PutCount(b, wire.size());
  b.Append(wire.data(), wire.size());
}

void TMsgObj::PutBytes(TMsgBuffer& b, const void* p, std::size_t n) {
  PutCount(b, n);
  b.Append(p, n);
}

void TMsgObj::PutList(TMsgBuffer& b, const TSDList& list) {
  PutCount(b, static_cast<std::size_t>(list.Count()));
  for (const auto& item : list) item->WriteForm(b, true);
}

void TMsgObj::EndForm(TMsgBuffer& b, std::size_t headPos, int classNo) {
  const std::size_t body = b.DataLen() - headPos - 8;
  if (body > static_cast<std::size_t>(INT32_MAX)) throw TMsgBufferOverflow("serialised body too large");
  std::uint8_t head[8];
  const std::int16_t mark = -1;
  const auto bodyLen = static_cast<std::int32_t>(body);
  const auto no = static_cast<std::int16_t>(classNo);
  std::memcpy(head, &mark, 2);
  std::memcpy(head + 2, &bodyLen, 4);
  std::memcpy(head + 6, &no, 2);
  b.Patch(headPos, head, 8);
}

void TMsgObj::WritePlain(TMsgBuffer& b) const {
  const int classNo = GetClassInter(GetClass());  // refused before anything is written
  const std::size_t headPos = BeginForm(b);
  auto& self = const_cast<TMsgObj&>(*this);  // fields are only read
  for (const TPropInfo& p : GetClass().Props) {
    void* f = p.Field(self);
    switch (p.Type) {
      case TPropType::Boolean: PutValue(b, *static_cast<const bool*>(f)); break;
      case TPropType::Word: case TPropType::SmallInt: case TPropType::Integer:
      case TPropType::Cardinal: case TPropType::Byte: case TPropType::ShortInt:
      case TPropType::Float: case TPropType::Int64: case TPropType::UInt64:
        b.Append(f, OrdinalWidth(p.Type));
        break;
      case TPropType::AnsiString: PutText(b, *static_cast<const std::string*>(f)); break;
      case TPropType::UnicodeString: PutTextW(b, *static_cast<const std::string*>(f)); break;
      case TPropType::ArrayInt: PutArray<std::int32_t>(b, f); break;
      case TPropType::ArrayByte: PutArray<std::uint8_t>(b, f); break;
      case TPropType::ArrayWord: PutArray<std::uint16_t>(b, f); break;
      case TPropType::ArrayInt64: PutArray<std::int64_t>(b, f); break;
      case TPropType::List: PutList(b, *static_cast<const TSDList*>(f)); break;
      case TPropType::Object: {
        const auto* holder = static_cast<const TMsgObjPtrBase*>(f);
        if (holder->Get()) holder->Get()->WriteForm(b, true);
        break;
      }
    }
  }
  EndForm(b, headPos, classNo);
}

std::string TMsgObj::asstring(bool encode) const {
  const TMsgBuffer& b = ToBuf(false);
  if (encode) return StrEncodeData(b.Data(), b.DataLen());
  return std::string(reinterpret_cast<const char*>(b.Data()), b.DataLen());
}

// ---------------------------------------------------------------------------
// Reading.

TMsgReadResult TMsgObj::Read(const void* buf, std::size_t len) {
  TMsgReadCtx ctx;
  TMsgReadResult r;
  r.Consumed = ReadForm(static_cast<const std::uint8_t*>(buf), buf ? len : 0, ctx);
  r.Status = ctx.Status;
  r.Error = std::move(ctx.Error);
  return r;
}

std::size_t TMsgObj::FromBuf(const void* buf, std::size_t len) {
  TMsgReadResult r = Read(buf, len);
  if (r.Status == TMsgReadStatus::Bad)
    OutErrorLog(std::string("TMsgObj.FromBuf ") + ClassName() + ": " + r.Error);
  return r.Consumed;
}

TMsgReadResult TMsgObj::ReadString(std::string_view text, bool decode) {
  if (decode) {
    std::string bytes = StrDecodeData(text);
    return Read(bytes.data(), bytes.size());
  }
  return Read(text.data(), text.size());
}

std::size_t TMsgObj::Fromstring(std::string_view text, bool decode) {
  TMsgReadResult r = ReadString(text, decode);
  if (r.Status == TMsgReadStatus::Bad)
    OutErrorLog(std::string("TMsgObj.Fromstring ") + ClassName() + ": " + r.Error);
  return r.Consumed;
}

std::size_t TMsgObj::ReadForm(const std::uint8_t* buf, std::size_t len, TMsgReadCtx& ctx) {
  return ReadPlain(buf, len, ctx);
}

std::size_t TMsgObj::ReadPlain(const std::uint8_t* buf, std::size_t len, TMsgReadCtx& ctx) {
  TCursor c{buf, len};
  THead head;
  int hr = PeekHead(c, head);
  if (hr != 0) {
    ctx.Fail(hr == 1 ? TMsgReadStatus::Short : TMsgReadStatus::Bad,
             std::string("bad head of ") + ClassName());
    return 0;
  }
  c.Pos += head.HeadSize;  // the reader follows its own property list

  for (const TPropInfo& p : GetClass().Props) {
    void* f = p.Field(*this);
    if (IsOrdinal(p.Type) || p.Type == TPropType::Float) {
      std::uint8_t raw[8];
      std::size_t w = OrdinalWidth(p.Type);
      if (!c.Take(raw, w)) {
        ctx.Fail(TMsgReadStatus::Short, std::string("form ends at ") + p.Name);
        return c.Pos;
      }
      if (p.Type == TPropType::Boolean) *static_cast<bool*>(f) = raw[0] != 0;
      else std::memcpy(f, raw, w);
      continue;
    }
    bool ok = true;
    switch (p.Type) {
      case TPropType::AnsiString:
      case TPropType::UnicodeString: ok = ReadText(c, f, p.Type, ctx, p.Name); break;
      case TPropType::ArrayInt: ok = ReadArray<std::int32_t>(c, f, ctx, p.Name); break;
      case TPropType::ArrayByte: ok = ReadArray<std::uint8_t>(c, f, ctx, p.Name); break;
      case TPropType::ArrayWord: ok = ReadArray<std::uint16_t>(c, f, ctx, p.Name); break;
      case TPropType::ArrayInt64: ok = ReadArray<std::int64_t>(c, f, ctx, p.Name); break;
      case TPropType::List: {
        auto& list = *static_cast<TSDList*>(f);
        list.Clear();
        std::int32_t n;
        if (!c.Take(&n, 4)) {
          ctx.Fail(TMsgReadStatus::Short, std::string("form ends at ") + p.Name);
          return c.Pos;
        }
        // Every element needs at least a 4-byte head.
        if (n > 0 && static_cast<std::size_t>(n) > c.Left() / 4) {
          ctx.Fail(TMsgReadStatus::Short, StrFormat("list %s counts %d elements in %zu bytes", p.Name, n, c.Left()));
          return c.Pos;
        }
        for (std::int32_t i = 0; i < n; ++i) {
          THead eh;
          int er = PeekHead(c, eh);
          if (er != 0) {
            ctx.Fail(er == 1 ? TMsgReadStatus::Short : TMsgReadStatus::Bad,
                     StrFormat("bad element head in %s, index %d/%d", p.Name, i, n));
            return c.Pos;
          }
          if (eh.BodyLen > c.Left() - eh.HeadSize) {
            ctx.Fail(TMsgReadStatus::Short, StrFormat("form ends in %s, index %d/%d", p.Name, i, n));
            return c.Pos;
          }
          const TMsgClass* cls = GetMsgObjClass(eh.ClassNo);
          if (!cls || !cls->Create) {
            ctx.Fail(TMsgReadStatus::Bad,
                     StrFormat("Error FromBuf class %s prop %s , index %d/%d , classinter %d lvListObjDataLen %zu",
                               ClassName(), p.Name, i, n, eh.ClassNo, eh.BodyLen));
            return c.Pos;
          }
          if (ctx.Depth >= TMsgReadCtx::kMaxDepth) {
            ctx.Fail(TMsgReadStatus::Bad, StrFormat("forms nested too deep in %s", p.Name));
            return c.Pos;
          }
          std::unique_ptr<TMsgObj> obj = cls->Create();
          obj->Initiailize();
          const std::size_t elemLen = eh.HeadSize + eh.BodyLen;
          TMsgReadCtx sub;
          sub.Depth = ctx.Depth + 1;
          obj->ReadForm(c.Buf + c.Pos, elemLen, sub);
          if (sub.Status == TMsgReadStatus::Bad) {
            ctx.Fail(TMsgReadStatus::Bad, std::move(sub.Error));
            return c.Pos;
          }
          list.Add(std::move(obj));
          c.Pos += elemLen;
        }
        break;
      }
      case TPropType::Object: {
        THead eh;
        int er = PeekHead(c, eh);
        if (er != 0) {
          ctx.Fail(er == 1 ? TMsgReadStatus::Short : TMsgReadStatus::Bad,
                   std::string("bad head of nested ") + p.Name);
          return c.Pos;
        }
        if (eh.BodyLen > c.Left() - eh.HeadSize) {
          ctx.Fail(TMsgReadStatus::Short, std::string("form ends in nested ") + p.Name);
          return c.Pos;
        }
        if (!GetMsgObjClass(eh.ClassNo)) {
          ctx.Fail(TMsgReadStatus::Bad,
                   StrFormat("Error FromBuf class %s prop %s , classinter %d lvListObjDataLen %zu",
                             ClassName(), p.Name, eh.ClassNo, eh.BodyLen));
          return c.Pos;
        }
        if (ctx.Depth >= TMsgReadCtx::kMaxDepth) {
          ctx.Fail(TMsgReadStatus::Bad, StrFormat("forms nested too deep in %s", p.Name));
          return c.Pos;
        }
        auto* holder = static_cast<TMsgObjPtrBase*>(f);
        if (!holder->Get()) {
          const TMsgClass& cls = p.DeclaredClass();
          if (!cls.Create) {
            ctx.Fail(TMsgReadStatus::Bad, std::string("no class to create for ") + p.Name);
            return c.Pos;
          }
          std::unique_ptr<TMsgObj> obj = cls.Create();
          obj->Initiailize();
          holder->ResetObj(std::move(obj));
        }
        const std::size_t elemLen = eh.HeadSize + eh.BodyLen;
        TMsgReadCtx sub;
        sub.Depth = ctx.Depth + 1;
        holder->Get()->ReadForm(c.Buf + c.Pos, elemLen, sub);
        if (sub.Status == TMsgReadStatus::Bad) {
          ctx.Fail(TMsgReadStatus::Bad, std::move(sub.Error));
          return c.Pos;
        }
        c.Pos += elemLen;
        break;
      }
      default: break;
    }
    if (!ok) return c.Pos;
  }
  return c.Pos;
}

// ---------------------------------------------------------------------------
// Copying.

namespace {

[[noreturn]] void RaiseMakeObjectAn(const char* name) {
  throw std::logic_error(std::string(" TMsgObj.MakeObjectAn  error ") + name);
}

void CopyProp(TMsgObj& dst, const TPropInfo& dp, const TMsgObj& src, const TPropInfo& sp) {
  void* df = dp.Field(dst);
  const void* sf = sp.Field(const_cast<TMsgObj&>(src));
  if (IsOrdinal(dp.Type) && IsOrdinal(sp.Type)) {
    SetOrd(df, dp.Type, GetOrd(sf, sp.Type));
  } else if (dp.Type == TPropType::Float && sp.Type == TPropType::Float) {
    *static_cast<double*>(df) = *static_cast<const double*>(sf);
  } else if (IsString(dp.Type) && IsString(sp.Type)) {
    // Both kinds hold UTF-8 in memory, so nothing is lost here.
    *static_cast<std::string*>(df) = *static_cast<const std::string*>(sf);
  } else if (dp.Type == TPropType::List && sp.Type == TPropType::List) {
    CopyListMsgObj(static_cast<const TSDList*>(sf), static_cast<TSDList*>(df));
  } else if (dp.Type == TPropType::Object && sp.Type == TPropType::Object) {
    auto* dh = static_cast<TMsgObjPtrBase*>(df);
    const auto* sh = static_cast<const TMsgObjPtrBase*>(sf);
    if (dh->Get() && sh->Get()) dh->Get()->Assign(*sh->Get());
  } else {
    RaiseMakeObjectAn(dp.Name);
  }
}

// Whether no two properties of the class share a name (ASCII case
// ignored): then each property is the one FindProp gives for its name.
// Remembered per thread for the last few classes copied.
bool DistinctPropNames(const TMsgClass& cls) {
  struct TSeen {
    const TMsgClass* cls = nullptr;
    bool distinct = false;
  };
  constexpr std::size_t kSeen = 8;
  thread_local TSeen seen[kSeen];
  thread_local std::size_t next = 0;
  for (const TSeen& e : seen)
    if (e.cls == &cls) return e.distinct;
  bool distinct = true;
  for (std::size_t i = 0; i < cls.Props.size() && distinct; ++i)
    distinct = cls.FindProp(cls.Props[i].Name) == &cls.Props[i];
  seen[next] = {&cls, distinct};
  next = (next + 1) % kSeen;
  return distinct;
}

}  // namespace

// Dynamic arrays are not copied: classes that must carry one copy it in
// their own override (an item's extended-data block).
void TMsgObj::Assign(const TMsgObj& src) {
  if (&src == this) return;
  const TMsgClass& cls = GetClass();
  // The same class on both sides: each property matches itself.
  const bool sameProps = &src.GetClass() == &cls && DistinctPropNames(cls);
  for (const TPropInfo& dp : cls.Props) {
    if (IsArray(dp.Type)) continue;
    if (sameProps && (IsOrdinal(dp.Type) || dp.Type == TPropType::Float)) {
      // One type on both sides: the value's bytes as they are.
      std::memcpy(dp.Field(*this), dp.Field(const_cast<TMsgObj&>(src)), OrdinalWidth(dp.Type));
      continue;
    }
    const TPropInfo* sp = sameProps ? &dp : src.GetClass().FindProp(dp.Name);
    if (!sp) throw std::logic_error(std::string("Assign: ") + src.ClassName() + " has no property " + dp.Name);
    CopyProp(*this, dp, src, *sp);
  }
}

void TMsgObj::AssignRight(const TMsgObj& src) {
  if (&src == this) return;
  for (const TPropInfo& sp : src.GetClass().Props) {
    // The source-driven copy serves classes without UTF-16 texts and arrays.
    if (sp.Type == TPropType::UnicodeString || IsArray(sp.Type)) RaiseMakeObjectAn(sp.Name);
    const TPropInfo* dp = GetClass().FindProp(sp.Name);
    if (!dp) throw std::logic_error(std::string("AssignRight: ") + ClassName() + " has no property " + sp.Name);
    CopyProp(*this, *dp, src, sp);
  }
}

// ---------------------------------------------------------------------------
// Diagnostic text.

std::string TMsgObj::ToStr() const {
  std::string s = std::string("ClassName=") + ClassName();
  auto& self = const_cast<TMsgObj&>(*this);
  for (const TPropInfo& p : GetClass().Props) {
    const void* f = p.Field(self);
    if (IsOrdinal(p.Type)) {
      std::int64_t v = GetOrd(f, p.Type);
      if (v == 0) continue;
      s += "\r\n";
      s += p.Name;
      s += '=';
      s += p.Type == TPropType::UInt64 ? std::to_string(static_cast<std::uint64_t>(v)) : std::to_string(v);
    } else if (p.Type == TPropType::Float) {
      char num[64];
      std::snprintf(num, sizeof num, "%.15g", *static_cast<const double*>(f));
      s += "\r\n";
      s += p.Name;
      s += '=';
      s += num;
    } else if (p.Type == TPropType::UnicodeString || IsArray(p.Type)) {
      RaiseMakeObjectAn(p.Name);
    } else if (IsString(p.Type)) {
      const auto& t = *static_cast<const std::string*>(f);
      if (t.empty()) continue;
      s += "\r\n";
      s += p.Name;
      s += '=';
      s += t;
    } else if (p.Type == TPropType::List) {
      const auto& list = *static_cast<const TSDList*>(f);
      s += "\r\n";
      s += p.Name;
      s += ".Count=" + std::to_string(list.Count());
      for (int i = 0; i < list.Count(); ++i) {
        s += "\r\n";
        s += p.Name;
        s += ".index =" + std::to_string(i);
        s += "\r\n";
        s += list[i]->ToStr();
      }
    }
  }
  return s;
}

}  // namespace quarn
