/*
 * Encodes and decodes ROS 2 C records as CDR samples by walking their member tables recursively.
 * Serialize runs SerializeImpl, which fills a Writer through WriteMessage, WriteValue and
 * WriteScalar, and then Finish pads the result. Deserialize runs OpenSample to check the
 * encapsulation header and pick the byte order, reads the header if asked, then drives a
 * bounds-checking Reader through ReadMessage, ReadValue, ReadSequence and ReadString. Both
 * directions count alignment from the first body byte, so the 4 header bytes never take part in a
 * padding computation.
 */
#include "ros/cdr/cdr.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "absl/strings/str_cat.h"
#include "robot_libs/base/status_macros.h"
#include "ros/rosidl/runtime_c.h"

namespace kestrun::ros::cdr {
namespace {

// The encapsulation header in front of the body; Writer keeps it in its buffer and subtracts it
// before aligning, while Reader starts after it.
constexpr size_t kHeaderSize = 4;

// Bytes of one value of a number, boolean or character type on the wire.
size_t ScalarWireSize(uint8_t type_id) {
  // Any other id, such as string or message, gives 0, which WriteValue and ReadValue treat as an
  // unknown type; the size is also the value's alignment, since no scalar is wider than 8.
  switch (type_id) {
    case ros_TYPE_BOOL:
    case ros_TYPE_BYTE:
    case ros_TYPE_CHAR:
    case ros_TYPE_INT8:
    case ros_TYPE_UINT8:
      return 1;
    case ros_TYPE_INT16:
    case ros_TYPE_UINT16:
      return 2;
    case ros_TYPE_FLOAT32:
    case ros_TYPE_INT32:
    case ros_TYPE_UINT32:
      return 4;
    case ros_TYPE_FLOAT64:
    case ros_TYPE_INT64:
    case ros_TYPE_UINT64:
      return 8;
    default:
      return 0;
  }
}

// ---------------------------------------------------------------------------
// Encoding

class Writer {
 public:
  // Starts with the little-endian encapsulation header 00 01 00 00, which is why every serialized
  // sample is little endian.
  Writer() : buf_{0x00, 0x01, 0x00, 0x00} {}

  // Pads with zeros until the body length, not counting the header, is a multiple of n; e.g. with
  // 5 body bytes, Align(4) adds 3.
  void Align(size_t n) {
    while ((buf_.size() - kHeaderSize) % n != 0) buf_.push_back(0);
  }
  // Writes the low `n` bytes of `v` little endian, aligned to n.
  void PutUint(uint64_t v, size_t n) {
    Align(n);
    for (size_t i = 0; i < n; ++i) buf_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  // Copies raw bytes with no alignment; string data follows its aligned length word and needs
  // none.
  void PutBytes(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    buf_.insert(buf_.end(), b, b + n);
  }
  // Pads the whole sample, header included, to a multiple of 4; since the header is 4 bytes this
  // is the same as padding the body.
  std::vector<uint8_t> Finish() {
    while (buf_.size() % 4 != 0) buf_.push_back(0);
    return std::move(buf_);
  }

 private:
  std::vector<uint8_t> buf_;
};

// Every encoding error is InvalidArgument and names the member, so callers can find the field that
// did not fit.
absl::Status TypeError(const ros_MessageMember& m, const std::string& what) {
  return absl::InvalidArgumentError(absl::StrCat("cannot serialize member ", m.name, ": ", what));
}

// Copies the C value through memcpy into an unsigned integer of its width and writes that with
// PutUint, keeping the bit pattern, so signed and floating values pass unchanged; e.g. int16 -2 is
// 0xfffe and is written fe ff.
void WriteScalar(Writer& w, uint8_t type_id, const void* p) {
  const size_t n = ScalarWireSize(type_id);
  if (type_id == ros_TYPE_BOOL) {
    // A C boolean byte counts as true whenever it is not 0.
    unsigned char byte;
    std::memcpy(&byte, p, 1);
    w.PutUint(byte != 0 ? 1 : 0, 1);
    return;
  }
  uint64_t v = 0;
  switch (n) {
    case 1: { uint8_t x; std::memcpy(&x, p, 1); v = x; break; }
    case 2: { uint16_t x; std::memcpy(&x, p, 2); v = x; break; }
    case 4: { uint32_t x; std::memcpy(&x, p, 4); v = x; break; }
    case 8: { std::memcpy(&v, p, 8); break; }
  }
  w.PutUint(v, n);
}

absl::Status WriteMessage(Writer& w, const ros_MessageMembers& type, const void* record);

// `p` points at one element of member `m`; for fixed arrays and sequences WriteMessage calls this
// once per element.
absl::Status WriteValue(Writer& w, const ros_MessageMember& m, const void* p) {
  switch (m.type_id) {
    case ros_TYPE_STRING: {
      const auto* s = static_cast<const rosidl_runtime_c__String*>(p);
      // A null buffer is accepted only for an empty text.
      if (s->data == nullptr && s->size > 0) return TypeError(m, "text without data");
      // A bound of 0 means unbounded.
      if (m.string_upper_bound > 0 && s->size > m.string_upper_bound) {
        return TypeError(m, absl::StrCat("text of ", s->size, " bytes exceeds its bound of ", m.string_upper_bound));
      }
      // The length word counts the NUL, so size must stay below UINT32_MAX for size + 1 to fit;
      // e.g. "hi" writes length 3, then 'h' 'i' 0.
      if (s->size >= UINT32_MAX) return TypeError(m, "text too long");
      w.PutUint(s->size + 1, 4);
      if (s->size > 0) w.PutBytes(s->data, s->size);
      w.PutUint(0, 1);
      return absl::OkStatus();
    }
    case ros_TYPE_MESSAGE:
      // Nested records are written inline with no alignment of their own; each of their fields
      // aligns itself.
      return WriteMessage(w, *m.members_of, p);
    default:
      if (ScalarWireSize(m.type_id) == 0) return TypeError(m, "unknown type");
      WriteScalar(w, m.type_id, p);
      return absl::OkStatus();
  }
}

// Walks the members in table order and finds each through its offset in the C record; fixed arrays
// write their elements without a count, sequences a uint32 count followed by the elements.
absl::Status WriteMessage(Writer& w, const ros_MessageMembers& type, const void* record) {
  // A record without members still takes one zero byte on the wire.
  if (type.member_count == 0) {
    w.PutUint(0, 1);
    return absl::OkStatus();
  }
  const auto* base = static_cast<const char*>(record);
  for (uint32_t i = 0; i < type.member_count; ++i) {
    const ros_MessageMember& m = type.members[i];
    const char* field = base + m.offset;
    // Byte stride between elements in the C record, used for fixed arrays and sequence data alike.
    const size_t elem = ros_member_element_size(&m);
    if (m.array_kind == ros_ARRAY_NONE) {
      KESTRUN_RETURN_IF_ERROR(WriteValue(w, m, field));
    } else if (m.array_kind == ros_ARRAY_FIXED) {
      for (size_t k = 0; k < m.array_size; ++k) {
        KESTRUN_RETURN_IF_ERROR(WriteValue(w, m, field + k * elem));
      }
    } else {
      const auto* seq = reinterpret_cast<const rosidl_runtime_c__Sequence*>(field);
      if (seq->data == nullptr && seq->size > 0) return TypeError(m, "list without data");
      // As with texts, an array_size of 0 on a sequence means unbounded.
      if (m.array_size > 0 && seq->size > m.array_size) {
        return TypeError(m, absl::StrCat("list of ", seq->size, " elements exceeds its bound of ", m.array_size));
      }
      if (seq->size > UINT32_MAX) return TypeError(m, "list too long");
      // Only the count is aligned here; each element aligns itself in PutUint, so an empty
      // sequence adds no padding after its count.
      w.PutUint(seq->size, 4);
      for (size_t k = 0; k < seq->size; ++k) {
        KESTRUN_RETURN_IF_ERROR(WriteValue(w, m, static_cast<const char*>(seq->data) + k * elem));
      }
    }
  }
  return absl::OkStatus();
}

absl::StatusOr<std::vector<uint8_t>> SerializeImpl(const ros_MessageMembers& type, const RequestHeader* header,
                                                   const void* record) {
  Writer w;
  // The two 8-byte header values sit at body offsets 0 and 8, so they need no padding.
  if (header != nullptr) {
    w.PutUint(header->guid, 8);
    // seq is written as its two's-complement bit pattern.
    w.PutUint(static_cast<uint64_t>(header->seq), 8);
  }
  KESTRUN_RETURN_IF_ERROR(WriteMessage(w, type, record));
  return w.Finish();
}

// ---------------------------------------------------------------------------
// Decoding

absl::Status Malformed(const std::string& what) {
  // Every decoding error built here carries this prefix, which tests and callers match on.
  return absl::InvalidArgumentError(absl::StrCat("malformed CDR sample: ", what));
}

// Lower bound of the wire bytes of one element of `m` (alignment ignored).
size_t MinWireSize(const ros_MessageMembers& type);

// A string counts 4 for its length word, since a length of 0 is accepted with no bytes after it; a
// nested record counts its own minimum.
size_t MinValueWireSize(const ros_MessageMember& m) {
  switch (m.type_id) {
    case ros_TYPE_STRING: return 4;
    case ros_TYPE_MESSAGE: return MinWireSize(*m.members_of);
    default: return ScalarWireSize(m.type_id);
  }
}

size_t MinWireSize(const ros_MessageMembers& type) {
  // Mirrors WriteMessage: an empty record still takes one byte, and a sequence at least its 4-byte
  // count.
  if (type.member_count == 0) return 1;
  size_t total = 0;
  for (uint32_t i = 0; i < type.member_count; ++i) {
    const ros_MessageMember& m = type.members[i];
    if (m.array_kind == ros_ARRAY_SEQUENCE) {
      total += 4;
    } else if (m.array_kind == ros_ARRAY_FIXED) {
      total += m.array_size * MinValueWireSize(m);
    } else {
      total += MinValueWireSize(m);
    }
  }
  return total;
}

// Cursor over the body that follows the encapsulation header; pos_ is a body offset, so alignment
// counts from the first body byte. Align and GetUint check left() before moving; Take relies on
// its caller for that.
class Reader {
 public:
  Reader(const uint8_t* body, size_t size, bool big_endian) : body_(body), size_(size), big_endian_(big_endian) {}

  size_t left() const { return size_ - pos_; }

  absl::Status Align(size_t n) {
    // Padding up to the next multiple of n, e.g. pos 5 and n 4 give 3; padding past the end is
    // reported as truncated.
    const size_t pad = (n - pos_ % n) % n;
    if (pad > left()) return Malformed("truncated");
    pos_ += pad;
    return absl::OkStatus();
  }
  absl::Status GetUint(size_t n, uint64_t* v) {
    KESTRUN_RETURN_IF_ERROR(Align(n));
    // Builds the value byte by byte in the sample's order, so the host's byte order never matters;
    // e.g. big-endian bytes 00 05 with n 2 give 5.
    if (n > left()) return Malformed("truncated");
    uint64_t x = 0;
    for (size_t i = 0; i < n; ++i) {
      const uint64_t byte = body_[pos_ + i];
      x |= byte << (8 * (big_endian_ ? n - 1 - i : i));
    }
    pos_ += n;
    *v = x;
    return absl::OkStatus();
  }
  // Does no bounds check; callers must first compare n with left(), as ReadString does.
  const uint8_t* Take(size_t n) {
    const uint8_t* p = body_ + pos_;
    pos_ += n;
    return p;
  }

 private:
  const uint8_t* body_;
  size_t size_;
  size_t pos_ = 0;
  bool big_endian_;
};

// Narrows the value to its width and copies it over the C field, the reverse of WriteScalar; a
// boolean is stored as 1 for any nonzero wire byte.
absl::Status ReadScalar(Reader& r, uint8_t type_id, void* p) {
  const size_t n = ScalarWireSize(type_id);
  uint64_t v = 0;
  KESTRUN_RETURN_IF_ERROR(r.GetUint(n, &v));
  switch (n) {
    case 1:
      if (type_id == ros_TYPE_BOOL) {
        const bool b = v != 0;
        std::memcpy(p, &b, 1);
      } else {
        const uint8_t x = static_cast<uint8_t>(v);
        std::memcpy(p, &x, 1);
      }
      break;
    case 2: { const uint16_t x = static_cast<uint16_t>(v); std::memcpy(p, &x, 2); break; }
    case 4: { const uint32_t x = static_cast<uint32_t>(v); std::memcpy(p, &x, 4); break; }
    case 8: std::memcpy(p, &v, 8); break;
  }
  return absl::OkStatus();
}

absl::Status ReadString(Reader& r, const ros_MessageMember& m, rosidl_runtime_c__String* s) {
  uint64_t len = 0;
  KESTRUN_RETURN_IF_ERROR(r.GetUint(4, &len));
  // Checks the length before Take so the text never reaches past the body; e.g. length 0xffffffff
  // with 2 bytes left is refused here.
  if (len > r.left()) {
    return Malformed(absl::StrCat("text length ", len, " of member ", m.name, " exceeds the ", r.left(),
                                  " bytes left"));
  }
  size_t n = 0;
  const char* bytes = "";
  // A length of 0 carries no NUL and is accepted as an empty text.
  if (len > 0) {
    const uint8_t* p = r.Take(len);
    // The last byte must be NUL, and the text kept is every byte before it, so zero bytes inside
    // the text survive.
    if (p[len - 1] != 0) return Malformed(absl::StrCat("text of member ", m.name, " does not end in NUL"));
    n = len - 1;
    bytes = reinterpret_cast<const char*>(p);
  }
  if (m.string_upper_bound > 0 && n > m.string_upper_bound) {
    return Malformed(absl::StrCat("text of member ", m.name, " exceeds its bound of ", m.string_upper_bound));
  }
  // Replaces whatever text the member held with these n bytes; a failed allocation is
  // ResourceExhausted, not a malformed-sample error.
  if (!rosidl_runtime_c__String__assignn(s, bytes, n)) return absl::ResourceExhaustedError("out of memory");
  return absl::OkStatus();
}

absl::Status ReadMessage(Reader& r, const ros_MessageMembers& type, void* record);

absl::Status ReadValue(Reader& r, const ros_MessageMember& m, void* p) {
  switch (m.type_id) {
    case ros_TYPE_STRING:
      return ReadString(r, m, static_cast<rosidl_runtime_c__String*>(p));
    case ros_TYPE_MESSAGE:
      return ReadMessage(r, *m.members_of, p);
    default:
      // Unlike the other decoding errors this one has no malformed prefix, since it is about the
      // member table, not the sample.
      if (ScalarWireSize(m.type_id) == 0) return absl::InvalidArgumentError(absl::StrCat("member ", m.name, " has an unknown type"));
      return ReadScalar(r, m.type_id, p);
  }
}

// Releases what a sequence member holds and leaves it empty.
void ClearSequence(const ros_MessageMember& m, rosidl_runtime_c__Sequence* seq) {
  // Only strings and nested records own memory inside their elements; scalar elements need only
  // the buffer freed.
  if (seq->data != nullptr) {
    const size_t elem = ros_member_element_size(&m);
    for (size_t k = 0; k < seq->size; ++k) {
      void* e = static_cast<char*>(seq->data) + k * elem;
      if (m.type_id == ros_TYPE_STRING) {
        rosidl_runtime_c__String__fini(static_cast<rosidl_runtime_c__String*>(e));
      } else if (m.type_id == ros_TYPE_MESSAGE) {
        ros_message_fini(m.members_of, e);
      }
    }
  }
  // Uses std::free, so sequence buffers must come from the malloc family, as ReadSequence's calloc
  // does.
  std::free(seq->data);
  seq->data = nullptr;
  seq->size = 0;
  seq->capacity = 0;
}

absl::Status ReadSequence(Reader& r, const ros_MessageMember& m, rosidl_runtime_c__Sequence* seq) {
  uint64_t count = 0;
  KESTRUN_RETURN_IF_ERROR(r.GetUint(4, &count));
  // A bound of 0 means unbounded.
  if (m.array_size > 0 && count > m.array_size) {
    return Malformed(absl::StrCat("list of member ", m.name, " exceeds its bound of ", m.array_size));
  }
  // Each element takes at least MinValueWireSize bytes, so a count above left()/min_size cannot be
  // met and is refused before anything is allocated; e.g. 0xffffffff int32 elements with 1 byte
  // left fails because 1/4 is 0.
  size_t min_size = MinValueWireSize(m);
  // Keeps the division below from dividing by zero.
  if (min_size == 0) min_size = 1;
  if (count > r.left() / min_size) {
    return Malformed(absl::StrCat("list count ", count, " of member ", m.name, " exceeds the ", r.left(),
                                  " bytes left"));
  }
  // The old contents are released only once the count has passed its checks, so a refused count
  // leaves the previous list in place.
  ClearSequence(m, seq);
  if (count == 0) return absl::OkStatus();
  // A zero-filled element is a valid empty value of every kind, so the
  // sequence stays releasable whatever happens while its elements are read.
  void* data = std::calloc(count, ros_member_element_size(&m));
  if (data == nullptr) return absl::ResourceExhaustedError("out of memory");
  seq->data = data;
  seq->size = count;
  seq->capacity = count;
  const size_t elem = ros_member_element_size(&m);
  // If an element fails, the sequence keeps its full size with the unread elements still
  // zero-filled, so it can still be released.
  for (size_t k = 0; k < count; ++k) {
    KESTRUN_RETURN_IF_ERROR(ReadValue(r, m, static_cast<char*>(data) + k * elem));
  }
  return absl::OkStatus();
}

absl::Status ReadMessage(Reader& r, const ros_MessageMembers& type, void* record) {
  // Consumes the single byte an empty record takes; its value is ignored.
  if (type.member_count == 0) {
    uint64_t ignored = 0;
    return r.GetUint(1, &ignored);
  }
  char* base = static_cast<char*>(record);
  for (uint32_t i = 0; i < type.member_count; ++i) {
    const ros_MessageMember& m = type.members[i];
    char* field = base + m.offset;
    // Fixed arrays decode in place; sequences go through ReadSequence, which replaces the member's
    // previous list.
    if (m.array_kind == ros_ARRAY_NONE) {
      KESTRUN_RETURN_IF_ERROR(ReadValue(r, m, field));
    } else if (m.array_kind == ros_ARRAY_FIXED) {
      const size_t elem = ros_member_element_size(&m);
      for (size_t k = 0; k < m.array_size; ++k) {
        KESTRUN_RETURN_IF_ERROR(ReadValue(r, m, field + k * elem));
      }
    } else {
      KESTRUN_RETURN_IF_ERROR(ReadSequence(r, m, reinterpret_cast<rosidl_runtime_c__Sequence*>(field)));
    }
  }
  return absl::OkStatus();
}

absl::StatusOr<Reader> OpenSample(absl::Span<const uint8_t> sample) {
  // Byte 0 must be 0 and byte 1 either 0 (big endian) or 1 (little endian); bytes 2 and 3 are
  // option bytes and are not checked.
  if (sample.size() < kHeaderSize) return Malformed("shorter than its encapsulation header");
  if (sample[0] != 0x00 || sample[1] > 0x01) {
    return Malformed(absl::StrCat("unsupported encapsulation ", static_cast<int>(sample[0]), ".",
                                  static_cast<int>(sample[1])));
  }
  // The Reader sees only the body, so its offset 0 is the first byte after the header.
  return Reader(sample.data() + kHeaderSize, sample.size() - kHeaderSize, /*big_endian=*/sample[1] == 0x00);
}

absl::Status ReadHeader(Reader& r, RequestHeader* header) {
  uint64_t guid = 0;
  uint64_t seq = 0;
  KESTRUN_RETURN_IF_ERROR(r.GetUint(8, &guid));
  KESTRUN_RETURN_IF_ERROR(r.GetUint(8, &seq));
  header->guid = guid;
  // The int64 seq is restored from its bit pattern.
  header->seq = static_cast<int64_t>(seq);
  return absl::OkStatus();
}

absl::Status DeserializeImpl(const ros_MessageMembers& type, absl::Span<const uint8_t> sample,
                             RequestHeader* header, void* record) {
  KESTRUN_ASSIGN_OR_RETURN(auto r, OpenSample(sample));
  if (header != nullptr) {
    KESTRUN_RETURN_IF_ERROR(ReadHeader(r, header));
  }
  return ReadMessage(r, type, record);
}

}  // namespace

// Decodes only the header, so whatever follows it is never looked at.
absl::StatusOr<RequestHeader> ReadRequestHeader(absl::Span<const uint8_t> sample) {
  KESTRUN_ASSIGN_OR_RETURN(auto r, OpenSample(sample));
  RequestHeader header;
  KESTRUN_RETURN_IF_ERROR(ReadHeader(r, &header));
  return header;
}

// Without a header the fields start at body offset 0.
absl::StatusOr<std::vector<uint8_t>> Serialize(const ros_MessageMembers& type, const void* record) {
  return SerializeImpl(type, nullptr, record);
}

absl::StatusOr<std::vector<uint8_t>> Serialize(const ros_MessageMembers& type, const RequestHeader& header,
                                               const void* record) {
  return SerializeImpl(type, &header, record);
}

absl::Status Deserialize(const ros_MessageMembers& type, absl::Span<const uint8_t> sample, void* record) {
  return DeserializeImpl(type, sample, nullptr, record);
}

// `header` is filled before the fields are read, so it keeps the decoded header even when the
// fields then fail.
absl::Status Deserialize(const ros_MessageMembers& type, absl::Span<const uint8_t> sample, RequestHeader* header,
                         void* record) {
  return DeserializeImpl(type, sample, header, record);
}

}  // namespace kestrun::ros::cdr
