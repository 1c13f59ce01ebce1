"""Generator of the C layout and C++ bindings of ROS 2 interface definitions."""
