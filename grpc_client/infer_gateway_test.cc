/*
 * Checks the gateway client against servers run inside the test: FakeGateway answers with a chosen
 * message and records requests, RawGateway sends fixed bytes as the answer, GoawayGateway disowns
 * every call, and RefusingAddress accepts nothing. Most tests call internal::SetupInferGateway,
 * which replaces the process-wide client, and then call through GetInferenceClient, so each test
 * relies on the client it installed itself. The tests cover setup errors and their log lines, TLS
 * verification, replaced clients staying usable, single sending of each call, and the Internal
 * error for answers that cannot be decoded.
 */
#include "grpc_client/infer_gateway.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "grpc_client/testing/fake_gateway.h"
#include "grpc_client/testing/goaway_gateway.h"
#include "robot_libs/log/log_capture.h"
#include "grpcpp/create_channel.h"
#include "grpcpp/security/server_credentials.h"
#include "robot_libs/base/testing/temp_files.h"
#include "robot_libs/configure/testing/loopback_server.h"
#include "robot_libs/configure/testing/test_pki.h"

namespace kestrun::grpc_client {
namespace {

using configure::GrpcEndpoint;
using configure::testing::LoopbackServer;
using configure::testing::MakeTestPki;
using configure::testing::RefusingAddress;
using base::testing::TempDir;
using configure::testing::TlsServerCredentials;
using testing::FakeGateway;
using testing::GoawayGateway;
using testing::RawGateway;
using testing::GoawayGateway;
using log::testing::LogCapture;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// One call through the process-wide client.
grpc::Status CallGateway(infer_gateway::InferResponse* response) {
  grpc::ClientContext context;
  // A deadline, so a call that never completes fails the test rather than blocking it.
  context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(30));
  infer_gateway::InferRequest request;
  (*request.mutable_params())["task_type"] = "ocr";
  // Only valid after a successful setup; before that the pointer is null.
  return GetInferenceClient()->Infer(&context, request, response);
}

// Runs first in its process (ctest runs every test in a process of its own).
TEST(SetupInferGateway, NoClientBeforeSetup) { EXPECT_EQ(GetInferenceClient(), nullptr); }

TEST(SetupInferGateway, PlainChannelReachesTheGateway) {
  infer_gateway::InferResponse answer;
  answer.set_success(true);
  (*answer.mutable_params())["reason"] = "ok";
  FakeGateway gateway(FakeGateway::Answer(answer));
  LoopbackServer server({&gateway}, grpc::InsecureServerCredentials());

  LogCapture logs;
  // The bundle path is not read for a plain endpoint, so a missing file is no error here.
  ASSERT_TRUE(internal::SetupInferGateway(GrpcEndpoint{server.target(), false}, "/nonexistent").ok());
  ASSERT_NE(GetInferenceClient(), nullptr);
  infer_gateway::InferResponse response;
  ASSERT_TRUE(CallGateway(&response).ok());
  EXPECT_TRUE(response.success());
  EXPECT_EQ(response.params().at("reason"), "ok");
  EXPECT_EQ(gateway.requests().size(), 1u);
  // A successful setup and call write no log line.
  EXPECT_THAT(logs.entries(), IsEmpty());
}

TEST(SetupInferGateway, UnreachableGatewayIsNoSetupError) {
  RefusingAddress nowhere;
  // The channel is lazy: setup succeeds, and the refusal only shows up as UNAVAILABLE on the call.
  ASSERT_TRUE(internal::SetupInferGateway(GrpcEndpoint{nowhere.target(), false}, "/nonexistent").ok());
  infer_gateway::InferResponse response;
  EXPECT_EQ(CallGateway(&response).error_code(), grpc::StatusCode::UNAVAILABLE);
}

TEST(SetupInferGateway, TlsVerifiesTheGatewayAgainstTheBundle) {
  const configure::testing::TestPki pki = MakeTestPki("Gateway CA");
  // A second, unrelated CA, for the bundle that must fail verification.
  const configure::testing::TestPki other = MakeTestPki("Other CA");
  TempDir dir;
  infer_gateway::InferResponse answer;
  answer.set_success(true);
  FakeGateway gateway(FakeGateway::Answer(answer));
  LoopbackServer server({&gateway}, TlsServerCredentials(pki));

  ASSERT_TRUE(internal::SetupInferGateway(GrpcEndpoint{server.target(), true},
                                          dir.WriteFile("right.crt", pki.ca_cert_pem))
                  .ok());
  infer_gateway::InferResponse response;
  ASSERT_TRUE(CallGateway(&response).ok());
  EXPECT_TRUE(response.success());

  // A bundle that does not hold the gateway's CA: the handshake fails, and
  // with it every call.
  ASSERT_TRUE(internal::SetupInferGateway(GrpcEndpoint{server.target(), true},
                                          dir.WriteFile("wrong.crt", other.ca_cert_pem))
                  .ok());
  // The client installed by the second setup fails its handshake before sending anything.
  EXPECT_EQ(CallGateway(&response).error_code(), grpc::StatusCode::UNAVAILABLE);
  // Still one request: the failed call never reached the gateway.
  EXPECT_EQ(gateway.requests().size(), 1u);
}

TEST(SetupInferGateway, UnusableBundleIsLoggedAndReturned) {
  TempDir dir;
  const std::string missing = dir.path() + "/absent.crt";
  const std::string empty = dir.WriteFile("empty.crt", "");
  // Three unusable bundles: a missing file, an empty file, and a certificate header with no valid
  // body.
  const std::string garbage = dir.WriteFile("garbage.crt", "-----BEGIN CERTIFICATE-----\nxx\n");
  infer_gateway::InferenceService::StubInterface* before = GetInferenceClient();
  for (const std::string& bundle : {missing, empty, garbage}) {
    SCOPED_TRACE(bundle);
    LogCapture logs;
    // The address is never contacted, since loading the bundle fails first.
    const absl::Status st = internal::SetupInferGateway(GrpcEndpoint{"127.0.0.1:9", true}, bundle);
    ASSERT_FALSE(st.ok());
    // The error names the bundle that could not be used.
    EXPECT_THAT(std::string(st.message()), HasSubstr(bundle));
    EXPECT_THAT(logs.messages(log::Level::kError),
                ElementsAre("[Kestrun] load TLS cert err: " + std::string(st.message())));
  }
  // Failed setups leave the process-wide client as it was.
  EXPECT_EQ(GetInferenceClient(), before);
}

TEST(SetupInferGateway, RefusedTargetIsLoggedAndReturned) {
  infer_gateway::InferenceService::StubInterface* before = GetInferenceClient();
  LogCapture logs;
  // A target with a scheme but no address, refused when the channel is created.
  const absl::Status st = internal::SetupInferGateway(GrpcEndpoint{"dns:///", false}, "/nonexistent");
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.message(), "the target uri is not valid: dns:///");
  EXPECT_THAT(logs.messages(log::Level::kError),
              ElementsAre("[Kestrun] connect infer_gateway err: the target uri is not valid: dns:///"));
  EXPECT_EQ(GetInferenceClient(), before);
}

TEST(SetupInferGateway, EarlierClientsStayUsableAfterAReplacement) {
  FakeGateway gateway;
  LoopbackServer server({&gateway}, grpc::InsecureServerCredentials());
  // An empty bundle path is not used for a plain endpoint.
  ASSERT_TRUE(internal::SetupInferGateway(GrpcEndpoint{server.target(), false}, "").ok());
  infer_gateway::InferenceService::StubInterface* first = GetInferenceClient();
  ASSERT_TRUE(internal::SetupInferGateway(GrpcEndpoint{server.target(), false}, "").ok());
  EXPECT_NE(GetInferenceClient(), first);

  grpc::ClientContext context;
  infer_gateway::InferResponse response;
  // The replaced client is kept alive, so its pointer still serves a call.
  EXPECT_TRUE(first->Infer(&context, infer_gateway::InferRequest(), &response).ok());
}

TEST(SetupInferGateway, TakesTheEndpointAsGiven) {
  // The zero endpoint (a configuration without the gateway's address): gRPC
  // refuses its empty target.
  LogCapture logs;
  // The one-argument overload passes the endpoint on unchanged, so its empty target reaches gRPC
  // and is refused.
  const absl::Status st = SetupInferGateway(GrpcEndpoint{});
  EXPECT_EQ(st.message(), "the target uri is not valid: ");
  EXPECT_THAT(logs.messages(log::Level::kError), ElementsAre("[Kestrun] connect infer_gateway err: " +
                                                             std::string(st.message())));
}

// A server that disowns a call it took in is one the client library may call
// again on its own (a "transparent retry"). An inference is expensive and not
// idempotent: the gateway channel sends each call once.
TEST(SetupInferGateway, SendsEachCallOnce) {
  GoawayGateway gateway;
  ASSERT_TRUE(internal::SetupInferGateway(GrpcEndpoint{gateway.target(), false}, "").ok());
  infer_gateway::InferResponse response;
  // The disowned call fails as UNAVAILABLE instead of being sent again.
  EXPECT_EQ(CallGateway(&response).error_code(), grpc::StatusCode::UNAVAILABLE);
  // One stream: the channel with retries disabled sent the call once.
  EXPECT_EQ(gateway.streams(), 1);

  // What the library does with its defaults: the disowned call goes out again.
  GoawayGateway other;
  // A channel made without the setup's arguments, so the library's default retry behaviour
  // applies.
  auto client = NewInferenceClient(grpc::CreateChannel(other.target(), grpc::InsecureChannelCredentials()));
  grpc::ClientContext context;
  context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(30));
  // The status is not checked; only the number of streams that reached the server matters.
  client->Infer(&context, infer_gateway::InferRequest(), &response);
  // Two streams: the library resent the disowned call by itself.
  EXPECT_EQ(other.streams(), 2);
}

TEST(NewInferenceClient, UndecodableAnswerIsAnInternalError) {
  struct Case {
    const char* name;
    std::string bytes;   // the answer on the wire
    std::string error;   // empty: the call succeeds
  };
  infer_gateway::InferResponse good;
  good.set_success(true);
  (*good.mutable_params())["reason"] = "fine";
  const Case cases[] = {
      {"a valid answer", good.SerializeAsString(), ""},
      {"an empty answer", "", ""},
      // Field 2 (error_message), length 2: FF FE.
      {"text that is not UTF-8", std::string("\x08\x01\x12\x02\xFF\xFE", 6),
       "grpc: failed to unmarshal the received message: string field contains invalid UTF-8"},
      // Field 3 (params), one entry whose value (field 2) is C3 alone.
      {"map value that is not UTF-8", std::string("\x1A\x06\x0A\x01k\x12\x01\xC3", 8),
       "grpc: failed to unmarshal the received message: string field contains invalid UTF-8"},
      {"truncated field", std::string("\x12\x05" "ab", 4),
       "grpc: failed to unmarshal the received message: proto: cannot parse invalid wire-format data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawGateway gateway(c.bytes);
    LoopbackServer server({&gateway}, grpc::InsecureServerCredentials());
    auto client = NewInferenceClient(grpc::CreateChannel(server.target(), grpc::InsecureChannelCredentials()));
    grpc::ClientContext context;
    infer_gateway::InferResponse response;
    const grpc::Status status = client->Infer(&context, infer_gateway::InferRequest(), &response);
    // Each answer, good or bad, comes from exactly one call.
    EXPECT_EQ(gateway.calls(), 1);
    if (c.error.empty()) {
      ASSERT_TRUE(status.ok()) << status.error_message();
      infer_gateway::InferResponse want;
      // The expected message is the bytes parsed directly; the empty answer parses to a default
      // InferResponse.
      ASSERT_TRUE(want.ParseFromString(c.bytes));
      // Comparing serialized forms checks the decoded message as a whole.
      EXPECT_EQ(response.SerializeAsString(), want.SerializeAsString());
    } else {
      // Bad bytes give Internal with the reason chosen by DecodeAnswer.
      EXPECT_EQ(status.error_code(), grpc::StatusCode::INTERNAL);
      EXPECT_EQ(status.error_message(), c.error);
    }
  }
}

}  // namespace
}  // namespace kestrun::grpc_client
