#pragma once
// Helpers of the fixed-layout record codecs. A record's wire layout is a
// list F(member, offset, width); QUARN_WIRE_LAYOUT_CHECK proves at compile
// time that every member has its width and that the fields follow each
// other without gap or overlap up to the record's size.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace quarn::wire {

template <class T>
inline void Put(std::uint8_t* dst, const T& v) {
  static_assert(std::is_trivially_copyable_v<T>);
  std::memcpy(dst, &v, sizeof(T));
}

template <class T>
inline void Get(const std::uint8_t* src, T& v) {
  static_assert(std::is_trivially_copyable_v<T>);
  if constexpr (std::is_same_v<T, bool>) {
    v = *src != 0;
  } else {
    std::memcpy(&v, src, sizeof(T));
  }
}

struct TFieldSpan {
  std::size_t offset, width;
};

template <std::size_t N>
constexpr bool Contiguous(const TFieldSpan (&f)[N], std::size_t total) {
  std::size_t at = 0;
  for (const auto& s : f) {
    if (s.offset != at) return false;
    at += s.width;
  }
  return at == total;
}

}  // namespace quarn::wire

// A list is LIST(F, N): F(member, offset, width) for members copied as they
// are, N(member, offset, width, put, get) for nested records with a codec.
#define QUARN_WIRE_SPAN_(name, off, w) ::quarn::wire::TFieldSpan{off, w},
#define QUARN_WIRE_NSPAN_(name, off, w, put, get) ::quarn::wire::TFieldSpan{off, w},
#define QUARN_WIRE_CHECK_WIDTH_(name, off, w) \
  static_assert(sizeof(QuarnWireRec_::name) == (w), "wire width of " #name);
#define QUARN_WIRE_NOCHECK_(name, off, w, put, get)
#define QUARN_WIRE_PUT_(name, off, w) ::quarn::wire::Put(dst + (off), rec.name);
#define QUARN_WIRE_NPUT_(name, off, w, put, get) put(dst + (off), rec.name);
#define QUARN_WIRE_GET_(name, off, w) ::quarn::wire::Get(src + (off), rec.name);
#define QUARN_WIRE_NGET_(name, off, w, put, get) rec.name = get(src + (off));

#define QUARN_WIRE_LAYOUT_CHECK(Rec, LIST, total)                                  \
  namespace {                                                                      \
  namespace wire_check_##Rec {                                                     \
  using QuarnWireRec_ = Rec;                                                       \
  LIST(QUARN_WIRE_CHECK_WIDTH_, QUARN_WIRE_NOCHECK_)                               \
  constexpr ::quarn::wire::TFieldSpan kSpans[] = {LIST(QUARN_WIRE_SPAN_, QUARN_WIRE_NSPAN_)}; \
  static_assert(::quarn::wire::Contiguous(kSpans, total), "wire layout of " #Rec); \
  }                                                                                \
  }

// Writes rec's fields at dst / reads them from src, by the list.
#define QUARN_WIRE_PUT_ALL(LIST) LIST(QUARN_WIRE_PUT_, QUARN_WIRE_NPUT_)
#define QUARN_WIRE_GET_ALL(LIST) LIST(QUARN_WIRE_GET_, QUARN_WIRE_NGET_)
