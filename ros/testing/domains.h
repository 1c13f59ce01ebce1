// The DDS domains of the tests, in one table. Every test that puts traffic
// on a domain has one of its own here, so that tests running at the same time
// never meet; DomainLock keeps the test runs of other build trees on the same
// machine apart. Cyclone DDS takes domain ids up to 232 with its default port
// mapping.
#ifndef KESTRUN_ROS_TESTING_DOMAINS_H_
#define KESTRUN_ROS_TESTING_DOMAINS_H_

#include <cstdint>

namespace kestrun::ros::testing::domains {

// ros/rmw
inline constexpr uint32_t kRmw = 150;
// ros/rcl
inline constexpr uint32_t kNodeGraph = 153;
inline constexpr uint32_t kNodePeerDiscovery = 154;
inline constexpr uint32_t kNodeLoopbackFromUri = 155;
inline constexpr uint32_t kNodeLoopbackTwice = 156;
// ros/binding
inline constexpr uint32_t kBindingAcrossProcesses = 160;
inline constexpr uint32_t kBindingSeveralClients = 161;
inline constexpr uint32_t kBindingServiceInfo = 162;
inline constexpr uint32_t kBindingVanishedClient = 163;
inline constexpr uint32_t kBindingMalformedRequests = 164;
inline constexpr uint32_t kBindingInvalidNames = 165;
// tests/
inline constexpr uint32_t kCloudInferWire = 166;
inline constexpr uint32_t kCatalogueServices = 191;
// The node binary (main/)
inline constexpr uint32_t kNodeEndToEnd = 170;
inline constexpr uint32_t kNodeCallTimeoutZero = 171;
inline constexpr uint32_t kNodeCallGatewaySlow = 172;
inline constexpr uint32_t kNodeCallGatewayDown = 173;
inline constexpr uint32_t kNodeFailingStart = 174;
inline constexpr uint32_t kNodeRunning = 175;
// ros_service/
inline constexpr uint32_t kCloudInferService = 176;
// bench/
inline constexpr uint32_t kBenchInProcess = 178;
inline constexpr uint32_t kBenchNodeProcess = 179;

}  // namespace kestrun::ros::testing::domains

#endif  // KESTRUN_ROS_TESTING_DOMAINS_H_
