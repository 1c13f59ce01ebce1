/*
 * Checks the DDS helpers that need no network, then a live loopback domain. The helpers covered
 * are how the loopback fragment and the URI value combine, how user data is parsed, how service
 * names map to topic and type names, and what the services-default profile becomes in Cyclone QoS.
 * The fixture tests then create a participant, push raw samples through one writer and one reader,
 * and check the participant's user data, endpoint ids and gid.
 */
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "ros/rmw/names.h"
#include "ros/rmw/participant.h"
#include "ros/rmw/qos.h"
#include "ros/rmw/raw_type.h"
#include "ros/testing/domains.h"
#include "ros/testing/test_types.h"

namespace kestrun::ros::dds {
namespace {

constexpr uint32_t kDomain = testing::domains::kRmw;

// The exact text DomainConfig must emit when loopback is requested; the cases compare whole
// strings, so any whitespace change here or in DomainConfig breaks them.
constexpr char kLoopback[] =
    "<CycloneDDS><Domain><General><Interfaces><NetworkInterface address=\"127.0.0.1\"/></Interfaces></General>"
    "</Domain></CycloneDDS>";

TEST(DomainConfig, LoopbackFragmentThenCycloneUri) {
  struct Case {
    const char* localhost_only;
    const char* uri;
    std::string want;
  };
  // Only the exact value "1" turns loopback on; "true", " 1" and "" act as unset. The fragment
  // goes directly before the URI, an empty URI adds nothing, and without loopback the URI comes
  // back unchanged, so two unset inputs give "".
  const Case cases[] = {
      {nullptr, nullptr, ""},
      {nullptr, "file:///etc/dds.xml", "file:///etc/dds.xml"},
      {"1", nullptr, kLoopback},
      {"1", "", kLoopback},
      {"1", "file:///etc/dds.xml", std::string(kLoopback) + "file:///etc/dds.xml"},
      {"0", "<CycloneDDS/>", "<CycloneDDS/>"},
      {"true", nullptr, ""},
      {" 1", nullptr, ""},
      {"", nullptr, ""},
  };
  for (const Case& c : cases) {
    // Null inputs are printed as (unset), so a failing case names which inputs it had.
    SCOPED_TRACE(std::string(c.localhost_only ? c.localhost_only : "(unset)") + " / " + (c.uri ? c.uri : "(unset)"));
    EXPECT_EQ(DomainConfig(c.localhost_only, c.uri), c.want);
  }
}

TEST(UserData, ValuesByKey) {
  struct Case {
    const char* user_data;
    const char* key;
    std::optional<std::string> want;
  };
  // A key matches only at the start or right after a ';' ("xclientid" misses). A value runs to the
  // next ';' or to the end of the text, and an empty value gives "" rather than no value.
  const Case cases[] = {
      {"serviceid=1.2.3;", "serviceid", "1.2.3"},
      {"enclave=/;", "enclave", "/"},
      {"clientid=a;serviceid=b;", "serviceid", "b"},
      {"clientid=a;", "serviceid", std::nullopt},
      {"", "clientid", std::nullopt},
      {"clientid=x", "clientid", "x"},
      {"xclientid=y;", "clientid", std::nullopt},
      {"clientid=;", "clientid", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user_data);
    EXPECT_EQ(UserDataValue(c.user_data, c.key), c.want);
  }
}

TEST(Names, TopicsAndTypes) {
  // The leading slash is dropped, and the rq/rr prefix and Request/Reply suffix tell the two
  // directions apart.
  EXPECT_EQ(RequestTopicName("/cloud_infer"), "rq/cloud_inferRequest");
  EXPECT_EQ(ReplyTopicName("/cloud_infer"), "rr/cloud_inferReply");
  const ros_MessageMembers request = {"quorin_protocol", "srv", "CloudInfer_Request", 0, 1, nullptr};
  // The type name joins package and kind with "::", adds dds_, and appends an underscore to the
  // message name.
  EXPECT_EQ(DdsTypeName(request), "quorin_protocol::srv::dds_::CloudInfer_Request_");
  const ros_MessageMembers msg = {"quorin_protocol", "msg", "TrashInfo", 0, 1, nullptr};
  EXPECT_EQ(DdsTypeName(msg), "quorin_protocol::msg::dds_::TrashInfo_");
}

TEST(Qos, ServicesDefaultInDdsTerms) {
  // Both builders get the same profile and user data; the loop checks the policies they share, and
  // the tail checks the writer-only ones.
  const QosPtr writer = WriterQos(QosProfile::ServicesDefault(), "serviceid=7;");
  const QosPtr reader = ReaderQos(QosProfile::ServicesDefault(), "serviceid=7;");
  for (const dds_qos_t* qos : {writer.get(), reader.get()}) {
    dds_history_kind_t history;
    int32_t depth;
    ASSERT_TRUE(dds_qget_history(qos, &history, &depth));
    EXPECT_EQ(history, DDS_HISTORY_KEEP_LAST);
    EXPECT_EQ(depth, 10);
    dds_reliability_kind_t reliability;
    dds_duration_t max_blocking;
    ASSERT_TRUE(dds_qget_reliability(qos, &reliability, &max_blocking));
    EXPECT_EQ(reliability, DDS_RELIABILITY_RELIABLE);
    EXPECT_EQ(max_blocking, DDS_INFINITY);
    dds_durability_kind_t durability;
    ASSERT_TRUE(dds_qget_durability(qos, &durability));
    EXPECT_EQ(durability, DDS_DURABILITY_VOLATILE);
    dds_duration_t deadline;
    ASSERT_TRUE(dds_qget_deadline(qos, &deadline));
    EXPECT_EQ(deadline, DDS_INFINITY);
    dds_liveliness_kind_t liveliness;
    dds_duration_t lease;
    ASSERT_TRUE(dds_qget_liveliness(qos, &liveliness, &lease));
    EXPECT_EQ(liveliness, DDS_LIVELINESS_AUTOMATIC);
    EXPECT_EQ(lease, DDS_INFINITY);
    uint32_t n = 0;
    dds_data_representation_id_t* ids = nullptr;
    // Exactly one representation, XCDR1, is allowed; Cyclone allocates the id array, so it is
    // released with dds_free.
    ASSERT_TRUE(dds_qget_data_representation(qos, &n, &ids));
    ASSERT_EQ(n, 1u);
    EXPECT_EQ(ids[0], DDS_DATA_REPRESENTATION_XCDR1);
    dds_free(ids);
    EXPECT_EQ(UserData(qos), "serviceid=7;");
  }
  dds_duration_t lifespan;
  ASSERT_TRUE(dds_qget_lifespan(writer.get(), &lifespan));
  EXPECT_EQ(lifespan, DDS_INFINITY);
  // Set to true first, so the check shows the getter really stored false and did not leave the
  // variable as it was.
  bool autodispose = true;
  ASSERT_TRUE(dds_qget_writer_data_lifecycle(writer.get(), &autodispose));
  EXPECT_FALSE(autodispose);
}

class RawTopicTest : public ::testing::Test {
 protected:
  // Fixes the two inputs the DomainConfig cases model, so each fixture test runs on loopback only,
  // whatever the caller's environment holds.
  void SetUp() override {
    setenv("ROS_LOCALHOST_ONLY", "1", 1);
    unsetenv("CYCLONEDDS_URI");
  }
};

TEST_F(RawTopicTest, SamplesArriveByteForByte) {
  auto participant = Participant::Create(kDomain);
  ASSERT_TRUE(participant.ok()) << participant.status();
  auto topic = CreateRawTopic((*participant)->handle(), "rt/raw_bytes", "kestrun_test::msg::dds_::Raw_");
  ASSERT_TRUE(topic.ok()) << topic.status();
  QosProfile profile;
  // Keep-all history, so none of the three samples written before the first take is dropped.
  profile.history = HistoryPolicy::kKeepAll;
  const dds_entity_t writer = dds_create_writer((*participant)->handle(), *topic, WriterQos(profile, "").get(), nullptr);
  const dds_entity_t reader = dds_create_reader((*participant)->handle(), *topic, ReaderQos(profile, "").get(), nullptr);
  ASSERT_GT(writer, 0);
  ASSERT_GT(reader, 0);

  // The second sample is only four bytes with no payload, and the third spans several datagrams;
  // both empty and fragmented payloads must arrive unchanged.
  std::vector<std::vector<uint8_t>> samples = {
      {0x00, 0x01, 0x00, 0x00, 0x2a, 0x00, 0x00, 0x00},
      {0x00, 0x01, 0x00, 0x00},
      std::vector<uint8_t>(70000, 0x5a),  // larger than one datagram
  };
  for (const auto& s : samples) ASSERT_TRUE(WriteRaw(writer, s).ok());
  // Samples come out in write order, each byte-identical. Once the reader is empty, TakeRaw gives
  // OK with no value rather than an error.
  for (const auto& want : samples) {
    auto got = TakeRaw(reader);
    ASSERT_TRUE(got.ok()) << got.status();
    ASSERT_TRUE(got->has_value());
    EXPECT_TRUE((*got)->info.valid_data);
    EXPECT_EQ((*got)->bytes, want);
  }
  auto none = TakeRaw(reader);
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(none->has_value());
}

TEST_F(RawTopicTest, ParticipantCarriesEnclaveUserData) {
  auto participant = Participant::Create(kDomain);
  ASSERT_TRUE(participant.ok()) << participant.status();
  const QosPtr qos = NewQos();
  ASSERT_EQ(dds_get_qos((*participant)->handle(), qos.get()), DDS_RETCODE_OK);
  EXPECT_EQ(UserData(qos.get()), "enclave=/;");

  // Each call yields a new id, so two endpoints of one participant never share a clientid value.
  const std::string a = (*participant)->NewEndpointId();
  const std::string b = (*participant)->NewEndpointId();
  EXPECT_NE(a, b);
  auto gid = EntityGid((*participant)->handle());
  ASSERT_TRUE(gid.ok());
  EXPECT_EQ(*gid, (*participant)->gid());
  // Here the gid is 24 bytes; only the first 16 carry the GUID and the last 8 are zero.
  EXPECT_EQ(std::vector<uint8_t>(gid->begin() + 16, gid->end()), std::vector<uint8_t>(8, 0));
}

}  // namespace
}  // namespace kestrun::ros::dds
