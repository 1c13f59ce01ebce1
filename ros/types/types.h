// The client binding's generic interfaces over ROS 2 interface types.
//
// Every generated record implements Message; every record type has one
// stateless MessageTypeSupport object, and every service type one
// ServiceTypeSupport object. The type-support objects are constexpr values, so
// their interfaces have protected, non-virtual destructors (they are never
// deleted through the interface) and no state.
#ifndef KESTRUN_ROS_TYPES_TYPES_H_
#define KESTRUN_ROS_TYPES_TYPES_H_

#include <memory>

#include "ros/rosidl/type_support.h"

namespace kestrun::types {

class MessageTypeSupport;

class Message {
 public:
  virtual ~Message() = default;
  virtual std::unique_ptr<Message> CloneMsg() const = 0;
  virtual const MessageTypeSupport& GetTypeSupport() const = 0;
  virtual void SetDefaults() = 0;
};

class MessageTypeSupport {
 public:
  // Fills the C record at `c_record` from `msg`. `msg` must be a record of
  // this type support's own type; anything else aborts the process.
  virtual void AsCStruct(void* c_record, const Message& msg) const = 0;
  // Fills `msg` from the C record at `c_record`; same type rule.
  virtual void FromCStruct(Message& msg, const void* c_record) const = 0;
  // A new record with its defaults.
  virtual std::unique_ptr<Message> New() const = 0;
  // A new C record from the interface package's create function.
  virtual void* PrepareMemory() const = 0;
  // Hands a C record to the interface package's destroy function.
  virtual void ReleaseMemory(void* c_record) const = 0;
  virtual const rosidl_message_type_support_t* TypeSupport() const = 0;

 protected:
  ~MessageTypeSupport() = default;
};

class ServiceTypeSupport {
 public:
  virtual const MessageTypeSupport& Request() const = 0;
  virtual const MessageTypeSupport& Response() const = 0;
  virtual const rosidl_service_type_support_t* TypeSupport() const = 0;

 protected:
  ~ServiceTypeSupport() = default;
};

// Owns a C record made by a message type support's PrepareMemory and hands it
// back to ReleaseMemory when it goes out of scope. Moved, never copied. The
// record is null when the allocation failed.
class CRecord {
 public:
  explicit CRecord(const MessageTypeSupport& ts) : ts_(&ts), c_(ts.PrepareMemory()) {}
  ~CRecord() {
    if (c_ != nullptr) ts_->ReleaseMemory(c_);
  }
  CRecord(CRecord&& other) noexcept : ts_(other.ts_), c_(other.c_) { other.c_ = nullptr; }
  CRecord& operator=(CRecord&& other) noexcept {
    if (this != &other) {
      if (c_ != nullptr) ts_->ReleaseMemory(c_);
      ts_ = other.ts_;
      c_ = other.c_;
      other.c_ = nullptr;
    }
    return *this;
  }
  CRecord(const CRecord&) = delete;
  CRecord& operator=(const CRecord&) = delete;

  void* get() const { return c_; }
  // The record as its C type.
  template <typename C>
  C* as() const {
    return static_cast<C*>(c_);
  }

 private:
  const MessageTypeSupport* ts_;
  void* c_;
};

}  // namespace kestrun::types

#endif  // KESTRUN_ROS_TYPES_TYPES_H_
