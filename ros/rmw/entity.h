// Ownership of DDS entities, for code above ros/rmw that must not see the DDS
// API's own types.
#ifndef KESTRUN_ROS_RMW_ENTITY_H_
#define KESTRUN_ROS_RMW_ENTITY_H_

#include <cstdint>

namespace kestrun::ros::dds {

// Owns one DDS entity (a reader, writer, topic, condition, waitset, ...):
// deletes it, with the entities it holds, when destroyed. Moved, never
// copied. A handle of 0 or below (none, or an error code from creation) owns
// nothing.
class Entity {
 public:
  // The DDS entity handle (dds_entity_t).
  using Handle = int32_t;

  Entity() = default;
  explicit Entity(Handle handle) : handle_(handle) {}
  ~Entity() { Reset(); }
  Entity(Entity&& other) noexcept : handle_(other.handle_) { other.handle_ = 0; }
  Entity& operator=(Entity&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = other.handle_;
      other.handle_ = 0;
    }
    return *this;
  }
  Entity(const Entity&) = delete;
  Entity& operator=(const Entity&) = delete;

  Handle get() const { return handle_; }
  bool valid() const { return handle_ > 0; }
  // Deletes the entity now.
  void Reset();

 private:
  Handle handle_ = 0;
};

}  // namespace kestrun::ros::dds

#endif  // KESTRUN_ROS_RMW_ENTITY_H_
