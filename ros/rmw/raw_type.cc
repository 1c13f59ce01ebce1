/*
 * Implements a Cyclone DDS sertype whose samples are opaque, already-serialized CDR byte buffers,
 * so a topic of any type name can carry pre-encoded bytes. CreateRawTopic registers a RawSertype
 * that points at two static operation tables. dds_write passes a RawSample through from_sample
 * into a RawSerdata holding a padded copy, and TakeRaw gets serdata from dds_takecdr and copies
 * their bytes out. The type is keyless: every sample shares one hash and key, and key-only serdata
 * hold just the constant header.
 */
#include "ros/rmw/raw_type.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "absl/strings/str_cat.h"
#include "dds/ddsi/ddsi_serdata.h"
#include "dds/ddsi/ddsi_sertype.h"
#include "dds/ddsi/q_radmin.h"
#include "dds/version.h"

// The sertype and serdata interfaces are Cyclone internals that change between
// minor releases; this file is written against 0.10.
#if DDS_VERSION_MAJOR != 0 || DDS_VERSION_MINOR != 10
#error "ros/rmw/raw_type.cc needs Cyclone DDS 0.10"
#endif

namespace kestrun::ros::dds {
namespace {

// What dds_write takes for a raw topic.
struct RawSample {
  const uint8_t* data;
  size_t size;
};

struct RawSertype {
  // Because c comes first, a pointer to c and one to the RawSertype are the same address; the cast
  // in SertypeFree relies on this.
  ddsi_sertype c;  // first: Cyclone hands back &c
};

struct RawSerdata {
  ddsi_serdata c;  // first: Cyclone hands back &c
  uint32_t size;   // bytes of the sample, encapsulation header included
  uint8_t* data;   // size bytes, zero-padded to a multiple of 4
};

// This cast is sound only because c is the first member of RawSerdata.
RawSerdata* AsRaw(const ddsi_serdata* d) {
  return reinterpret_cast<RawSerdata*>(const_cast<ddsi_serdata*>(d));
}

// An encapsulation header with no body: what a key-only sample of a keyless
// type holds.
constexpr uint8_t kEmptySample[4] = {0x00, 0x01, 0x00, 0x00};

// Allocates the size rounded up to a multiple of 4, plus four more zero bytes: size 5 gives 8 + 4
// = 12 bytes.
RawSerdata* NewSerdata(const ddsi_sertype* type, ddsi_serdata_kind kind, size_t size) {
  // This keeps size + 3 and the uint32_t cast below from wrapping.
  if (size > UINT32_MAX - 3) return nullptr;
  auto* d = new (std::nothrow) RawSerdata{};
  if (d == nullptr) return nullptr;
  d->data = static_cast<uint8_t*>(std::calloc((size + 3) / 4 * 4 + 4, 1));
  if (d->data == nullptr) {
    delete d;
    return nullptr;
  }
  ddsi_serdata_init(&d->c, type, kind);
  // Keyless: every sample is the same instance.
  d->c.hash = type != nullptr ? type->serdata_basehash : 0;
  // The unpadded size is stored; get_size and print report it.
  d->size = static_cast<uint32_t>(size);
  return d;
}

// Key serdata are SDK_KEY and hold only the 4-byte header.
RawSerdata* NewKeySerdata(const ddsi_sertype* type) {
  RawSerdata* d = NewSerdata(type, SDK_KEY, sizeof kEmptySample);
  if (d != nullptr) std::memcpy(d->data, kEmptySample, sizeof kEmptySample);
  return d;
}

ddsi_serdata* KeySerdata(const ddsi_sertype* type) {
  RawSerdata* d = NewKeySerdata(type);
  return d != nullptr ? &d->c : nullptr;
}

// Keyless, so any two serdata have equal keys.
bool SerdataEqKey(const ddsi_serdata*, const ddsi_serdata*) { return true; }

uint32_t SerdataSize(const ddsi_serdata* d) { return AsRaw(d)->size; }

void SerdataFree(ddsi_serdata* d) {
  RawSerdata* raw = AsRaw(d);
  std::free(raw->data);
  delete raw;
}

ddsi_serdata* SerdataFromSer(const ddsi_sertype* type, ddsi_serdata_kind kind, const nn_rdata* fragchain,
                             size_t size) {
  // A received key-only message becomes the empty key sample.
  if (kind != SDK_DATA) return KeySerdata(type);
  RawSerdata* d = NewSerdata(type, kind, size);
  if (d == nullptr) return nullptr;
  // The fragments cover [0, size) in order and may overlap; copy each byte once.
  uint32_t off = 0;
  // Each fragment covers [min, maxp1), and one that does not contain off is skipped. For size 10
  // with fragments [0,6) and [4,10): the first copies bytes 0 to 5, so off is 6; the second starts
  // copying at payload+2 for 4 bytes, so off is 10.
  for (const nn_rdata* frag = fragchain; frag != nullptr && off < size; frag = frag->nextfrag) {
    if (frag->min > off || frag->maxp1 <= off) continue;
    const uint32_t end = frag->maxp1 < size ? frag->maxp1 : static_cast<uint32_t>(size);
    const unsigned char* payload = NN_RMSG_PAYLOADOFF(frag->rmsg, NN_RDATA_PAYLOAD_OFF(frag));
    std::memcpy(d->data + off, payload + (off - frag->min), end - off);
    off = end;
  }
  // A gap in the chain leaves bytes uncovered, so the partial serdata is freed and null returned.
  if (off < size) {
    SerdataFree(&d->c);
    return nullptr;
  }
  return &d->c;
}

ddsi_serdata* SerdataFromSerIov(const ddsi_sertype* type, ddsi_serdata_kind kind, ddsrt_msg_iovlen_t niov,
                                const ddsrt_iovec_t* iov, size_t size) {
  if (kind != SDK_DATA) return KeySerdata(type);
  RawSerdata* d = NewSerdata(type, kind, size);
  if (d == nullptr) return nullptr;
  size_t off = 0;
  // The iovecs are copied in order and clamped to size; if they hold fewer than size bytes, the
  // rest stays zero from calloc.
  for (ddsrt_msg_iovlen_t i = 0; i < niov && off < size; ++i) {
    const size_t n = iov[i].iov_len < size - off ? iov[i].iov_len : size - off;
    std::memcpy(d->data + off, iov[i].iov_base, n);
    off += n;
  }
  return &d->c;
}

// Keyless, so every keyhash maps to the same key-only serdata.
ddsi_serdata* SerdataFromKeyhash(const ddsi_sertype* type, const ddsi_keyhash*) { return KeySerdata(type); }

// The sample is the RawSample that WriteRaw passes to dds_write; its bytes are copied, so the
// caller's buffer is no longer needed afterwards.
ddsi_serdata* SerdataFromSample(const ddsi_sertype* type, ddsi_serdata_kind kind, const void* sample) {
  if (kind != SDK_DATA) return KeySerdata(type);
  const auto* s = static_cast<const RawSample*>(sample);
  RawSerdata* d = NewSerdata(type, kind, s->size);
  if (d == nullptr) return nullptr;
  // The copy is skipped for size 0, where data may be null.
  if (s->size > 0) std::memcpy(d->data, s->data, s->size);
  return &d->c;
}

void SerdataToSer(const ddsi_serdata* d, size_t off, size_t sz, void* buf) {
  std::memcpy(buf, AsRaw(d)->data + off, sz);
}

// Hands out a pointer into the buffer without copying, and takes a reference so the buffer
// outlives the iovec; SerdataToSerUnref drops it.
ddsi_serdata* SerdataToSerRef(const ddsi_serdata* d, size_t off, size_t sz, ddsrt_iovec_t* ref) {
  ref->iov_base = AsRaw(d)->data + off;
  ref->iov_len = static_cast<ddsrt_iov_len_t>(sz);
  return ddsi_serdata_ref(d);
}

void SerdataToSerUnref(ddsi_serdata* d, const ddsrt_iovec_t*) { ddsi_serdata_unref(d); }

// Samples are read with dds_takecdr only.
bool SerdataToSample(const ddsi_serdata*, void*, void**, void*) { return false; }

// Returns a new key-only serdata, holding the header alone, with its type pointer set to null.
ddsi_serdata* SerdataToUntyped(const ddsi_serdata* d) {
  RawSerdata* key = NewKeySerdata(d->type);
  if (key == nullptr) return nullptr;
  key->c.type = nullptr;
  return &key->c;
}

// A keyless sample has no key fields to fill, so this reports success.
bool SerdataUntypedToSample(const ddsi_sertype*, const ddsi_serdata*, void*, void**, void*) { return true; }

size_t SerdataPrint(const ddsi_sertype*, const ddsi_serdata* d, char* buf, size_t size) {
  // Writes, for example, "(12 bytes of CDR)"; it returns snprintf's full length even when buf was
  // too small.
  return static_cast<size_t>(std::snprintf(buf, size, "(%u bytes of CDR)", AsRaw(d)->size));
}

// Every sample reports the same keyhash, consistent with the single instance of a keyless type;
// the bool argument is ignored.
void SerdataGetKeyhash(const ddsi_serdata*, ddsi_keyhash* buf, bool) { std::memset(buf->value, 0, sizeof buf->value); }

// Operations not assigned here stay null from value-initialization.
ddsi_serdata_ops MakeSerdataOps() {
  ddsi_serdata_ops ops{};
  ops.eqkey = SerdataEqKey;
  ops.get_size = SerdataSize;
  ops.from_ser = SerdataFromSer;
  ops.from_ser_iov = SerdataFromSerIov;
  ops.from_keyhash = SerdataFromKeyhash;
  ops.from_sample = SerdataFromSample;
  ops.to_ser = SerdataToSer;
  ops.to_ser_ref = SerdataToSerRef;
  ops.to_ser_unref = SerdataToSerUnref;
  ops.to_sample = SerdataToSample;
  ops.to_untyped = SerdataToUntyped;
  ops.untyped_to_sample = SerdataUntypedToSample;
  ops.free = SerdataFree;
  ops.print = SerdataPrint;
  ops.get_keyhash = SerdataGetKeyhash;
  return ops;
}
// Every sertype stores the addresses of these tables, so they are static and live as long as the
// process.
const ddsi_serdata_ops kSerdataOps = MakeSerdataOps();

// Used as the sertype's free operation and also called directly by CreateRawTopic when topic
// creation fails.
void SertypeFree(ddsi_sertype* t) {
  ddsi_sertype_fini(t);
  delete reinterpret_cast<RawSertype*>(t);
}

// samples points to an array of count RawSample.
void SertypeZeroSamples(const ddsi_sertype*, void* samples, size_t count) {
  std::memset(samples, 0, count * sizeof(RawSample));
}

// Resizes one RawSample block, clears the new entries, and points each ptrs slot at its element.
// At least one element is allocated even for count 0. Failure aborts, since this operation cannot
// report an error.
void SertypeReallocSamples(void** ptrs, const ddsi_sertype*, void* old, size_t oldcount, size_t count) {
  auto* block = static_cast<RawSample*>(std::realloc(old, (count > 0 ? count : 1) * sizeof(RawSample)));
  if (block == nullptr) std::abort();  // out of memory
  for (size_t i = oldcount; i < count; ++i) block[i] = RawSample{nullptr, 0};
  for (size_t i = 0; i < count; ++i) ptrs[i] = &block[i];
}

// ptrs[0] is the start of the block from SertypeReallocSamples, so freeing it releases the whole
// block; RawSample entries own nothing else.
void SertypeFreeSamples(const ddsi_sertype*, void** ptrs, size_t count, dds_free_op_t op) {
  if (count > 0 && (op & DDS_FREE_ALL_BIT) != 0) std::free(ptrs[0]);
}

// Two raw sertypes with the same type name are the same type.
bool SertypeEqual(const ddsi_sertype*, const ddsi_sertype*) { return true; }
// A constant hash agrees with SertypeEqual treating all raw sertypes as equal.
uint32_t SertypeHash(const ddsi_sertype*) { return 0; }

size_t SertypeSerializedSize(const ddsi_sertype*, const void* sample) {
  return static_cast<const RawSample*>(sample)->size;
}

// Fails without copying when dst is smaller than the sample.
bool SertypeSerializeInto(const ddsi_sertype*, const void* sample, void* dst, size_t dst_size) {
  const auto* s = static_cast<const RawSample*>(sample);
  if (s->size > dst_size) return false;
  if (s->size > 0) std::memcpy(dst, s->data, s->size);
  return true;
}

ddsi_sertype_ops MakeSertypeOps() {
  ddsi_sertype_ops ops{};
  ops.version = ddsi_sertype_v0;
  ops.free = SertypeFree;
  ops.zero_samples = SertypeZeroSamples;
  ops.realloc_samples = SertypeReallocSamples;
  ops.free_samples = SertypeFreeSamples;
  ops.equal = SertypeEqual;
  ops.hash = SertypeHash;
  // No type information goes on the wire: type_id, type_map and type_info stay
  // null, and so does derive_sertype (only XCDR1 is offered).
  ops.get_serialized_size = SertypeSerializedSize;
  ops.serialize_into = SertypeSerializeInto;
  return ops;
}
const ddsi_sertype_ops kSertypeOps = MakeSertypeOps();

}  // namespace

std::string RetcodeText(dds_return_t rc) { return dds_strretcode(rc); }

// The sertype is passed by address because dds_create_topic_sertype may replace it; on success the
// call keeps it.
absl::StatusOr<dds_entity_t> CreateRawTopic(dds_entity_t participant, const std::string& topic_name,
                                            const std::string& type_name) {
  auto* st = new RawSertype{};
  ddsi_sertype_init_flags(&st->c, type_name.c_str(), &kSertypeOps, &kSerdataOps, DDSI_SERTYPE_FLAG_TOPICKIND_NO_KEY);
  // Only XCDR1 is allowed, the one representation the QoS from qos.cc offers.
  st->c.allowed_data_representation = DDS_DATA_REPRESENTATION_FLAG_XCDR1;
  ddsi_sertype* used = &st->c;
  const dds_entity_t topic = dds_create_topic_sertype(participant, topic_name.c_str(), &used, nullptr, nullptr, nullptr);
  if (topic < 0) {
    // On failure the sertype is still held here, so it is finalized and deleted.
    SertypeFree(&st->c);
    return absl::InternalError(
        absl::StrCat("cannot create DDS topic ", topic_name, " of type ", type_name, ": ", RetcodeText(topic)));
  }
  return topic;
}

absl::Status WriteRaw(dds_entity_t writer, absl::Span<const uint8_t> sample) {
  // WriteRaw wraps the span as the RawSample that SerdataFromSample expects.
  const RawSample s{sample.data(), sample.size()};
  const dds_return_t rc = dds_write(writer, &s);
  if (rc < 0) return absl::InternalError(absl::StrCat("DDS write failed: ", RetcodeText(rc)));
  return absl::OkStatus();
}

absl::StatusOr<std::optional<TakenSample>> TakeRaw(dds_entity_t reader) {
  ddsi_serdata* sd = nullptr;
  TakenSample out{};
  // Takes at most one sample, whatever its sample, view or instance state.
  const dds_return_t n = dds_takecdr(reader, &sd, 1, &out.info, DDS_ANY_STATE);
  if (n < 0) return absl::InternalError(absl::StrCat("DDS take failed: ", RetcodeText(n)));
  // An empty optional means nothing was available; an error status means the take failed.
  if (n == 0) return std::optional<TakenSample>();
  // A sample without valid data comes back with empty bytes but with its SampleInfo.
  if (out.info.valid_data) {
    // Any serdata (also one of another sertype delivered locally) can give its
    // serialized form.
    const uint32_t size = ddsi_serdata_size(sd);
    out.bytes.resize(size);
    if (size > 0) ddsi_serdata_to_ser(sd, 0, size, out.bytes.data());
  }
  // Drops the reference dds_takecdr handed over, for valid and invalid samples alike.
  ddsi_serdata_unref(sd);
  return std::optional<TakenSample>(std::move(out));
}

}  // namespace kestrun::ros::dds
