/*
 * Deletes a DDS entity that an Entity owns and checks that its handle type matches dds_entity_t.
 */
#include "ros/rmw/entity.h"

#include <type_traits>

#include "dds/dds.h"

namespace kestrun::ros::dds {

static_assert(std::is_same_v<Entity::Handle, dds_entity_t>, "Entity::Handle must be dds_entity_t");

void Entity::Reset() {
  // Handles of 0 or below are error codes or empty, so nothing is deleted for them.
  if (handle_ > 0) dds_delete(handle_);
  handle_ = 0;
}

}  // namespace kestrun::ros::dds
