/*
 * Runs Node::Create against real DDS domains. It checks that bad names fail before any domain is
 * joined, that domain and loopback-interface settings fail at node creation, and that the
 * discovery graph tracks node and service lifetimes as an observer participant sees them. The last
 * test checks the graph entry that a separate peer process publishes. SetUp resets the environment
 * variables that the DDS setup reads before each test.
 */
#include "ros/rcl/node.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "ros/rcl/context.h"
#include "ros/rcl/service_server.h"
#include "ros/rmw/participant.h"
#include "ros/testing/domains.h"
#include "ros/testing/graph_reader.h"
#include "ros/testing/peer_process.h"
#include "ros/rmw/service_client.h"
#include "ros/testing/test_types.h"

namespace kestrun::ros {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::GraphReader;
using testing::GraphSample;

// Upper bound for each wait on discovery or graph samples.
constexpr absl::Duration kPatience = absl::Seconds(30);

class NodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The last argument, 1, makes setenv overwrite any value left by an earlier test.
    setenv("ROS_LOCALHOST_ONLY", "1", 1);
    unsetenv("CYCLONEDDS_URI");
  }

  // A context, or null (with a failed expectation) when there is none; a
  // node refuses a null context.
  static std::shared_ptr<Context> NewContext(size_t domain) {
    auto args = ParseArguments({"--ros-args", "--log-level", "INFO"});
    EXPECT_TRUE(args.ok()) << args.status();
    if (!args.ok()) return nullptr;
    auto context = Context::Init(*args, ContextOptions{ClockType::kRosTime, domain});
    EXPECT_TRUE(context.ok()) << context.status();
    // On failure this returns null. Node::Create then answers "invalid context", so the caller's
    // test fails without dereferencing anything.
    return context.ok() ? *context : nullptr;
  }
};

// Context::Init must succeed for each of these domains, because NewContext expects it to. The
// failure must come from Node::Create, and its message must name the domain.
TEST_F(NodeTest, DomainsCycloneRefusesFailAtNodeCreation) {
  for (size_t domain : {233, 250, 255}) {
    SCOPED_TRACE(domain);
    auto node = Node::Create(NewContext(domain), "kestrun", "/");
    ASSERT_FALSE(node.ok());
    EXPECT_THAT(std::string(node.status().message()), HasSubstr("domain " + std::to_string(domain)));
  }
}

TEST_F(NodeTest, NamesAreCheckedBeforeTheDomainIsJoined) {
  // Domain 233 would fail: the name errors must come first.
  auto context = NewContext(233);
  // "1kestrun" starts with a digit and "/robot/" ends with '/', so each is refused by the checks
  // that run before the participant is acquired.
  auto bad_name = Node::Create(context, "1kestrun", "/");
  ASSERT_FALSE(bad_name.ok());
  EXPECT_THAT(std::string(bad_name.status().message()), HasSubstr("invalid node name"));
  auto bad_namespace = Node::Create(context, "kestrun", "/robot/");
  ASSERT_FALSE(bad_namespace.ok());
  EXPECT_THAT(std::string(bad_namespace.status().message()), HasSubstr("invalid node namespace"));
}

TEST_F(NodeTest, LoopbackSelectedTwiceIsRefusedAtNodeCreation) {
  constexpr char kLoopback[] =
      "<CycloneDDS><Domain><General><Interfaces><NetworkInterface address=\"127.0.0.1\"/></Interfaces></General>"
      "</Domain></CycloneDDS>";
  struct Case {
    size_t domain;
    const char* localhost_only;
    bool ok;
  };
  const Case cases[] = {
      {testing::domains::kNodeLoopbackFromUri, nullptr, true},  // CYCLONEDDS_URI alone picks loopback
      {testing::domains::kNodeLoopbackTwice, "1", false},     // loopback fragment, then loopback again
  };
  // Each case sets both environment variables itself, so values from the previous iteration do not
  // carry over.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.domain);
    if (c.localhost_only != nullptr) {
      setenv("ROS_LOCALHOST_ONLY", c.localhost_only, 1);
    } else {
      unsetenv("ROS_LOCALHOST_ONLY");
    }
    setenv("CYCLONEDDS_URI", kLoopback, 1);
    auto node = Node::Create(NewContext(c.domain), "kestrun", "/");
    // Only the failing case has its error message checked.
    EXPECT_EQ(node.ok(), c.ok) << node.status();
    if (!c.ok) {
      EXPECT_THAT(std::string(node.status().message()), HasSubstr("domain " + std::to_string(c.domain)));
    }
  }
}

// Copies the 16-byte DDS GUID into the front of a zero-initialized Gid, so any remaining bytes
// stay zero.
dds::Gid ToGid(const dds_guid_t& guid) {
  dds::Gid gid{};
  std::memcpy(gid.data(), guid.v, 16);
  return gid;
}

// The returned pointer points into `s` and is valid only while that sample lives.
const testing::GraphNode* FindNode(const GraphSample& s, const std::string& ns, const std::string& name) {
  for (const auto& n : s.nodes) {
    if (n.node_namespace == ns && n.node_name == name) return &n;
  }
  return nullptr;
}

// A separate observer participant reads the graph, so the node's announcements are checked as
// another participant receives them.
TEST_F(NodeTest, GraphFollowsNodeAndServiceLifetimes) {
  constexpr size_t kDomain = testing::domains::kNodeGraph;
  auto observer = dds::Participant::Create(kDomain);
  ASSERT_TRUE(observer.ok()) << observer.status();
  auto graph = GraphReader::Create(*observer);
  ASSERT_TRUE(graph.ok()) << graph.status();

  auto node = Node::Create(NewContext(kDomain), "kestrun", "/robot");
  ASSERT_TRUE(node.ok()) << node.status();
  const dds::Gid node_participant = (*node)->participant()->gid();
  // Samples from other participants are ignored by testing each one's participant gid.
  auto from_node = [&](const GraphSample& s) { return s.gid == node_participant; };

  auto created = (*graph)->WaitFor(from_node, kPatience);
  ASSERT_TRUE(created.ok()) << created.status();
  ASSERT_EQ(created->nodes.size(), 1u);
  EXPECT_EQ(created->nodes[0].node_namespace, "/robot");
  EXPECT_EQ(created->nodes[0].node_name, "kestrun");
  // A node with no services announces no readers or writers.
  EXPECT_THAT(created->nodes[0].readers, IsEmpty());
  EXPECT_THAT(created->nodes[0].writers, IsEmpty());

  {
    // "~/probe" expands to the node namespace plus the node name, as the name check below shows.
    auto server = ServiceServer::Create(**node, &kestrun_test__srv__CloudInfer__type_support, "~/probe",
                                        QosProfile::ServicesDefault());
    ASSERT_TRUE(server.ok()) << server.status();
    EXPECT_EQ((*server)->name(), "/robot/kestrun/probe");
    auto with_service = (*graph)->WaitFor(
        [&](const GraphSample& s) { return from_node(s) && !s.nodes.empty() && !s.nodes[0].readers.empty(); },
        kPatience);
    ASSERT_TRUE(with_service.ok()) << with_service.status();
    // One service adds exactly one request reader and one reply writer to the node's entry.
    EXPECT_EQ(with_service->nodes[0].readers.size(), 1u);
    EXPECT_EQ(with_service->nodes[0].writers.size(), 1u);
  }
  // The server was destroyed when its scope closed. Its destructor removed the endpoints, while
  // the node's entry stays.
  auto service_gone = (*graph)->WaitFor(
      [&](const GraphSample& s) { return from_node(s) && !s.nodes.empty() && s.nodes[0].readers.empty(); },
      kPatience);
  ASSERT_TRUE(service_gone.ok()) << service_gone.status();
  EXPECT_THAT(service_gone->nodes[0].writers, IsEmpty());

  // Resets the unique_ptr inside the StatusOr, running ~Node, which removes the node's graph
  // entry.
  node->reset();
  auto node_gone = (*graph)->WaitFor([&](const GraphSample& s) { return from_node(s) && s.nodes.empty(); }, kPatience);
  EXPECT_TRUE(node_gone.ok()) << node_gone.status();
}

// The graph as another process sees it over the network: the node of a peer
// that serves one service, with that service's request reader and reply
// writer.
TEST_F(NodeTest, DiscoveryInfoOfAPeerNode) {
  constexpr size_t kDomain = testing::domains::kNodePeerDiscovery;
  // The peer serves "/graph_probe" in its own process and prints "ready" once it is set up.
  testing::PeerProcess peer(KESTRUN_ROS_PEER, {"serve", std::to_string(kDomain), "/graph_probe"});
  ASSERT_TRUE(peer.started());
  ASSERT_EQ(peer.ReadLine(), "ready");

  auto observer = dds::Participant::Create(kDomain);
  ASSERT_TRUE(observer.ok()) << observer.status();
  auto graph = GraphReader::Create(*observer);
  ASSERT_TRUE(graph.ok()) << graph.status();
  auto client = dds::ServiceClient::Create(*observer, "/graph_probe", &kestrun_test__srv__CloudInfer__type_support);
  ASSERT_TRUE(client.ok()) << client.status();
  // Once the service is matched, the client's request writer and reply reader see the peer's
  // endpoints.
  ASSERT_TRUE((*client)->WaitForService(kPatience));

  // The service's endpoints as discovery reports them.
  dds_instance_handle_t handle;
  // Exactly one matched subscription is expected, the peer's request reader. `handle` is reused
  // for the reply writer below.
  ASSERT_EQ(dds_get_matched_subscriptions((*client)->request_writer(), &handle, 1), 1);
  const dds::EndpointDataPtr request_reader(dds_get_matched_subscription_data((*client)->request_writer(), handle));
  ASSERT_NE(request_reader, nullptr);
  ASSERT_EQ(dds_get_matched_publications((*client)->reply_reader(), &handle, 1), 1);
  const dds::EndpointDataPtr reply_writer(dds_get_matched_publication_data((*client)->reply_reader(), handle));
  ASSERT_NE(reply_writer, nullptr);
  const dds::Gid reader_gid = ToGid(request_reader->key);
  const dds::Gid writer_gid = ToGid(reply_writer->key);
  // The reader's participant key identifies the peer's participant, which publishes its graph
  // sample.
  const dds::Gid peer_participant = ToGid(request_reader->participant_key);
  EXPECT_EQ(std::string(request_reader->type_name), "kestrun_test::srv::dds_::CloudInfer_Request_");
  EXPECT_EQ(std::string(reply_writer->type_name), "kestrun_test::srv::dds_::CloudInfer_Response_");

  // Waits for the peer's sample that lists node "kestrun" in "/" with a reader, since earlier
  // samples may predate the service.
  auto sample = (*graph)->WaitFor(
      [&](const GraphSample& s) {
        const auto* n = FindNode(s, "/", "kestrun");
        return s.gid == peer_participant && n != nullptr && !n->readers.empty();
      },
      kPatience);
  ASSERT_TRUE(sample.ok()) << sample.status();
  // Published by the peer's participant about itself: its GUID, then 8 zeros.
  EXPECT_EQ(sample->writer_participant, peer_participant);
  // At least 4 leading bytes, then the 24-byte participant gid, for 28 in all.
  ASSERT_GE(sample->bytes.size(), 28u);
  EXPECT_THAT(std::vector<uint8_t>(sample->bytes.begin(), sample->bytes.begin() + 4), ElementsAre(0, 1, 0, 0));
  EXPECT_EQ(std::vector<uint8_t>(sample->bytes.begin() + 4, sample->bytes.begin() + 28),
            std::vector<uint8_t>(peer_participant.begin(), peer_participant.end()));
  ASSERT_EQ(sample->nodes.size(), 1u);
  // The graph must list exactly the endpoints that discovery reported.
  EXPECT_THAT(sample->nodes[0].readers, ElementsAre(reader_gid));
  EXPECT_THAT(sample->nodes[0].writers, ElementsAre(writer_gid));
}

}  // namespace
}  // namespace kestrun::ros
