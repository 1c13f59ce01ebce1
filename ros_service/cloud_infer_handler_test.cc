/*
 * Tests CloudInferHandler end to end against a FakeGateway served over loopback gRPC. Each case
 * sets the gateway's canned behaviour, calls Handle with a CloudInfer request, and checks the
 * reply fields, the requests the gateway recorded and the captured log lines. HandlerTest wires
 * one FakeGateway into a LoopbackServer with a plaintext stub to it. The standalone tests build
 * their own servers for raw reply bytes, a refused address and TLS. The last test checks
 * internal::DeadlineAfter directly on gpr_timespec values, including saturation to the infinite
 * future and past.
 */
#include "ros_service/cloud_infer_handler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "grpc_client/infer_gateway.h"
#include "grpc_client/testing/fake_gateway.h"
#include "robot_libs/log/log_capture.h"
#include "grpcpp/create_channel.h"
#include "grpcpp/security/server_credentials.h"
#include "robot_libs/base/testing/temp_files.h"
#include "robot_libs/configure/channel.h"
#include "robot_libs/configure/testing/loopback_server.h"
#include "robot_libs/configure/testing/test_pki.h"
#include "ros_service/infer_params.h"

namespace kestrun::ros_service {
namespace {

using configure::testing::LoopbackServer;
using configure::testing::MakeTestPki;
using configure::testing::RefusingAddress;
using base::testing::TempDir;
using configure::testing::TlsServerCredentials;
using grpc_client::testing::FakeGateway;
using log::testing::LogCapture;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;
using Pairs = std::map<std::string, std::string>;

// Handler timeout for every case that is not about deadlines. It is added to tv_sec by
// DeadlineAfter, so it counts seconds, and 60 leaves the gateway ample time.
constexpr int64_t kLongTimeout = 60;

using quorin_protocol::srv::CloudInfer_Response;

// Starts from NewCloudInfer_Request, so every field other than task_type and params keeps its
// default.
quorin_protocol::srv::CloudInfer_Request Request(const std::string& task_type, const std::string& params) {
  quorin_protocol::srv::CloudInfer_Request request = quorin_protocol::srv::NewCloudInfer_Request();
  request.task_type = task_type;
  request.params = params;
  return request;
}

// Plaintext stub on a loopback target; the TLS test builds its stub from configure's channel
// instead.
std::unique_ptr<infer_gateway::InferenceService::StubInterface> PlainStub(const std::string& target) {
  return grpc_client::NewInferenceClient(grpc::CreateChannel(target, grpc::InsecureChannelCredentials()));
}

// The error message defaults to empty, which is what every successful answer in these tests uses.
infer_gateway::InferResponse Answer(bool success, Pairs params, std::string error_message = "") {
  infer_gateway::InferResponse answer;
  answer.set_success(success);
  answer.set_error_message(error_message);
  answer.mutable_params()->insert(params.begin(), params.end());
  return answer;
}

// A gateway on loopback and a handler that calls it.
class HandlerTest : public ::testing::Test {
 protected:
  // Declaration order matters. gateway_ exists before server_ registers it, and server_ exists
  // before stub_ asks for its target().
  HandlerTest() : server_({&gateway_}, grpc::InsecureServerCredentials()), stub_(PlainStub(server_.target())) {}

  // A new handler per call, so no state carries from case to case except what the gateway records.
  CloudInfer_Response Call(const std::string& task_type, const std::string& params, int64_t timeout = kLongTimeout) {
    return CloudInferHandler(*stub_, timeout).Handle(Request(task_type, params));
  }

  FakeGateway gateway_;
  LoopbackServer server_;
  std::unique_ptr<infer_gateway::InferenceService::StubInterface> stub_;
};

// The gateway request is the decoded params plus "task_type" and "type", both set from the
// request's task type. A params member may override "task_type", but "type" is always the
// request's. Empty text, JSON null and an empty object all add no pairs. A null member such as
// "image" becomes an empty value.
TEST_F(HandlerTest, BuildsTheGatewayParameters) {
  struct Case {
    const char* task_type;
    const char* params;
    Pairs want;
  };
  const Case cases[] = {
      {"ocr", "", {{"task_type", "ocr"}, {"type", "ocr"}}},
      {"ocr", "null", {{"task_type", "ocr"}, {"type", "ocr"}}},
      {"ocr", " {} ", {{"task_type", "ocr"}, {"type", "ocr"}}},
      {"vlm", R"({"prompt":"is it clean?","image":null})",
       {{"task_type", "vlm"}, {"type", "vlm"}, {"prompt", "is it clean?"}, {"image", ""}}},
      // A member "type" never survives; a member "task_type" replaces the task type.
      {"vlm", R"({"type":"other"})", {{"task_type", "vlm"}, {"type", "vlm"}}},
      {"vlm", R"({"task_type":"ocr"})", {{"task_type", "ocr"}, {"type", "vlm"}}},
      {"vlm", R"({"task_type":null,"type":null})", {{"task_type", ""}, {"type", "vlm"}}},
      {"", "", {{"task_type", ""}, {"type", ""}}},
      // Bytes that are not UTF-8 inside texts reach the gateway as U+FFFD each.
      {"t", "{\"k\":\"a\xFF" "b\xC3\"}", {{"task_type", "t"}, {"type", "t"}, {"k", "a\xEF\xBF\xBD" "b\xEF\xBF\xBD"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.task_type) + " " + c.params);
    // Reset to success every round, so each case reaches the gateway and only the request differs.
    gateway_.set_behaviour(FakeGateway::Answer(Answer(true, {})));
    // The gateway keeps requests across cases. Growth by exactly one proves a single call, and the
    // last entry is this case's.
    const size_t before = gateway_.requests().size();
    EXPECT_TRUE(Call(c.task_type, c.params).success);
    ASSERT_EQ(gateway_.requests().size(), before + 1);
    EXPECT_EQ(gateway_.requests().back(), c.want);
  }
}

// Params the decoder refuses: lone whitespace, an unclosed object, a number member, an array, a
// bare text, a leading byte order mark and a raw control byte inside a text. The reply carries the
// decoder's own message, is not abnormal, has empty params, and the gateway is never called.
TEST_F(HandlerTest, UndecodableParametersAnswerWithoutCallingTheGateway) {
  for (const char* params : {" ", "{\"a\":\"1\"", R"({"n":1})", "[]", "\"text\"", "\xEF\xBB\xBF{}", "{\"a\":\"\x01\"}"}) {
    SCOPED_TRACE(params);
    // A fresh capture per case, so the exact-list checks see only this call's lines.
    LogCapture logs;
    const CloudInfer_Response reply = Call("vlm", params);
    // The expected reason comes from DecodeInferParams itself, so the test follows the decoder's
    // wording. The assert below keeps it from comparing two empty strings.
    const std::string decoder_error(DecodeInferParams(params).status().message());
    ASSERT_FALSE(decoder_error.empty());
    EXPECT_FALSE(reply.success);
    EXPECT_FALSE(reply.is_abnormal);
    EXPECT_EQ(reply.reason, decoder_error);
    EXPECT_EQ(reply.params, "");
    // The refused request still logs its task-type line on info, while the decode error goes to
    // error.
    EXPECT_THAT(logs.messages(log::Level::kError), ElementsAre("[Kestrun] parse params err: " + decoder_error));
    EXPECT_THAT(logs.messages(log::Level::kInfo), ElementsAre("[Kestrun] CloudInfer task_type=vlm"));
  }
  // Checked once after the loop: no case above ever reached the gateway.
  EXPECT_THAT(gateway_.requests(), IsEmpty());
}

// Success and the error message pass through, and params is the answer map encoded as JSON. An
// empty map gives an empty text. For task types other than lowercase "tts", is_abnormal is true
// only when the map holds exactly "true", and reason is the map's "reason". For "tts" both stay
// unset and a TTS line logs the audio byte count and the engine. On gateway failure, reason is the
// error message, is_abnormal stays false and no result line is logged.
TEST_F(HandlerTest, MapsTheGatewayAnswer) {
  struct Case {
    const char* name;
    const char* task_type;
    infer_gateway::InferResponse answer;
    struct {
      bool success;
      bool is_abnormal;
      std::string reason;
      std::string params;
    } want;
    const char* result_log;  // info line after the request line; null: none
  };
  const Case cases[] = {
      {"abnormal", "vlm", Answer(true, {{"is_abnormal", "true"}, {"reason", "spill"}}),
       {true, true, "spill", R"({"is_abnormal":"true","reason":"spill"})"},
       "[Kestrun] VLM result success=true is_abnormal=true reason=spill"},
      {"capital True is not true", "vlm", Answer(true, {{"is_abnormal", "True"}}),
       {true, false, "", R"({"is_abnormal":"True"})"}, "[Kestrun] VLM result success=true is_abnormal=false reason="},
      {"padded true is not true", "vlm", Answer(true, {{"is_abnormal", " true"}}),
       {true, false, "", R"({"is_abnormal":" true"})"}, "[Kestrun] VLM result success=true is_abnormal=false reason="},
      {"empty result", "vlm", Answer(true, {}), {true, false, "", ""},
       "[Kestrun] VLM result success=true is_abnormal=false reason="},
      {"speech", "tts",
       Answer(true, {{"audio_data", "\x01\x02\xC3\xA9"}, {"engine", "e1"}, {"is_abnormal", "true"}, {"reason", "r"}}),
       {true, false, "",
        "{\"audio_data\":\"\\u0001\\u0002\xC3\xA9\",\"engine\":\"e1\",\"is_abnormal\":\"true\",\"reason\":\"r\"}"},
       "[Kestrun] TTS result success=true audio_data_len=4 engine=e1"},
      {"speech without audio", "tts", Answer(true, {}), {true, false, "", ""},
       "[Kestrun] TTS result success=true audio_data_len=0 engine="},
      {"TTS in capitals is an inference task", "TTS", Answer(true, {{"is_abnormal", "true"}, {"reason", "r"}}),
       {true, true, "r", R"({"is_abnormal":"true","reason":"r"})"},
       "[Kestrun] VLM result success=true is_abnormal=true reason=r"},
      {"gateway failure keeps its result", "vlm",
       Answer(false, {{"is_abnormal", "true"}, {"reason", "x"}}, "model busy"),
       {false, false, "model busy", R"({"is_abnormal":"true","reason":"x"})"}, nullptr},
      {"gateway failure, tts", "tts", Answer(false, {}, "no voice"), {false, false, "no voice", ""}, nullptr},
      {"encoding: order and escapes", "vlm", Answer(true, {{"b", "1"}, {"a", "x<y>&\"\\\n"}, {"\xE2\x80\xA8", ""}}),
       {true, false, "", "{\"a\":\"x\\u003cy\\u003e\\u0026\\\"\\\\\\n\",\"b\":\"1\",\"\\u2028\":\"\"}"},
       "[Kestrun] VLM result success=true is_abnormal=false reason="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case installs its own answer and sends empty params, so the request adds nothing beyond
    // the task type.
    gateway_.set_behaviour(FakeGateway::Answer(c.answer));
    LogCapture logs;
    const CloudInfer_Response reply = Call(c.task_type, "");
    EXPECT_EQ(reply.success, c.want.success);
    EXPECT_EQ(reply.is_abnormal, c.want.is_abnormal);
    EXPECT_EQ(reply.reason, c.want.reason);
    EXPECT_EQ(reply.params, c.want.params);
    // Info lines are exactly the request line, plus the result line on gateway success. No case
    // logs an error, not even a gateway failure.
    std::vector<std::string> want_info = {"[Kestrun] CloudInfer task_type=" + std::string(c.task_type)};
    if (c.result_log) want_info.push_back(c.result_log);
    EXPECT_EQ(logs.messages(log::Level::kInfo), want_info);
    EXPECT_THAT(logs.messages(log::Level::kError), IsEmpty());
  }
}

// Every failed call becomes a reply with success false, reason "rpc error: code = <Name> desc =
// <message>", empty params and one error line. Timeouts of zero or below, and a task type that is
// not UTF-8, fail before the gateway sees anything. A hung gateway is reached and then outlasted
// by a timeout of 1.
TEST_F(HandlerTest, CallErrorsBecomeReplies) {
  struct Case {
    const char* name;
    FakeGateway::Behaviour behaviour;
    int64_t timeout;
    std::string task_type;
    std::string want_reason;
    bool reaches_gateway;
  };
  const Case cases[] = {
      {"timeout 0", FakeGateway::Answer(Answer(true, {})), 0, "vlm",
       "rpc error: code = DeadlineExceeded desc = context deadline exceeded", false},
      {"negative timeout", FakeGateway::Answer(Answer(true, {})), -5, "vlm",
       "rpc error: code = DeadlineExceeded desc = context deadline exceeded", false},
      {"lowest timeout", FakeGateway::Answer(Answer(true, {})), std::numeric_limits<int64_t>::min(), "vlm",
       "rpc error: code = DeadlineExceeded desc = context deadline exceeded", false},
      {"gateway too slow", FakeGateway::Hang(), 1, "vlm",
       "rpc error: code = DeadlineExceeded desc = context deadline exceeded", true},
      {"gateway error status",
       [](grpc::ServerContext*, const infer_gateway::InferRequest&, infer_gateway::InferResponse*) {
         return grpc::Status(grpc::StatusCode::PERMISSION_DENIED, "not for you");
       },
       kLongTimeout, "vlm", "rpc error: code = PermissionDenied desc = not for you", true},
      {"gateway's own deadline error",
       [](grpc::ServerContext*, const infer_gateway::InferRequest&, infer_gateway::InferResponse*) {
         // A deadline status with the gateway's own wording keeps that wording in the reply.
         return grpc::Status(grpc::StatusCode::DEADLINE_EXCEEDED, "model timed out");
       },
       kLongTimeout, "vlm", "rpc error: code = DeadlineExceeded desc = model timed out", true},
      // Our deadline, ended by the gateway's side a moment before we would:
      // gRPC's words for it there.
      {"our deadline ended by the gateway's side",
       [](grpc::ServerContext*, const infer_gateway::InferRequest&, infer_gateway::InferResponse*) {
         return grpc::Status(grpc::StatusCode::DEADLINE_EXCEEDED, "Deadline Exceeded");
       },
       kLongTimeout, "vlm", "rpc error: code = DeadlineExceeded desc = context deadline exceeded", true},
      {"task type not UTF-8", FakeGateway::Answer(Answer(true, {})), kLongTimeout, "vl\xffm",
       "rpc error: code = Internal desc = grpc: error while marshaling: string field contains invalid UTF-8", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gateway_.set_behaviour(c.behaviour);
    const size_t before = gateway_.requests().size();
    LogCapture logs;
    // The params are valid, so every failure here comes from the call and not from decoding.
    const CloudInfer_Response reply = Call(c.task_type, R"({"a":"1"})", c.timeout);
    EXPECT_FALSE(reply.success);
    EXPECT_FALSE(reply.is_abnormal);
    EXPECT_EQ(reply.reason, c.want_reason);
    EXPECT_EQ(reply.params, "");
    EXPECT_THAT(logs.messages(log::Level::kError), ElementsAre("[Kestrun] cloud Infer err: " + c.want_reason));
    // reaches_gateway separates failures raised before sending from those after the gateway
    // recorded the request.
    EXPECT_EQ(gateway_.requests().size(), before + (c.reaches_gateway ? 1 : 0));
  }
}

// A timeout whose sum with the clock's time cannot be represented must saturate to an infinite
// deadline. A wrapped, past deadline would end the call at once instead of returning the gateway's
// "fine".
TEST_F(HandlerTest, HugeTimeoutDoesNotWrapIntoThePast) {
  gateway_.set_behaviour(FakeGateway::Answer(Answer(true, {{"reason", "fine"}})));
  // 9223372037 seconds is more than int64 nanoseconds can hold (about 9223372036.85 seconds); the
  // int64 maximum is the extreme.
  for (int64_t timeout : {int64_t{9223372037}, std::numeric_limits<int64_t>::max()}) {
    SCOPED_TRACE(timeout);
    const CloudInfer_Response reply = Call("vlm", "", timeout);
    EXPECT_TRUE(reply.success) << reply.reason;
    EXPECT_EQ(reply.reason, "fine");
  }
}

TEST_F(HandlerTest, SurvivesLargeAndMalformedAnswers) {
  // Large but within gRPC's default message limit: every pair comes back.
  Pairs large;
  // 20000 values of 100 bytes, plus keys, come to about 2 MB, under gRPC's default 4 MiB receive
  // limit. The value letter cycles with i % 26, so key0 is 100 'a' and key27 is 100 'b'.
  for (int i = 0; i < 20000; ++i) large["key" + std::to_string(i)] = std::string(100, static_cast<char>('a' + i % 26));
  gateway_.set_behaviour(FakeGateway::Answer(Answer(true, large)));
  const CloudInfer_Response big = Call("vlm", "");
  ASSERT_TRUE(big.success) << big.reason;
  // Reading params back as JSON shows every pair survived encoding.
  EXPECT_EQ(nlohmann::json::parse(big.params).get<Pairs>(), large);

  // Above the limit, and texts that are not UTF-8: the call fails, the node answers.
  Pairs too_large = {{"blob", std::string(5 << 20, 'x')}};
  // 5 << 20 is 5 MiB in one value, over the default receive limit, so the call fails with
  // ResourceExhausted.
  gateway_.set_behaviour(FakeGateway::Answer(Answer(true, too_large)));
  EXPECT_THAT(Call("vlm", "").reason, StartsWith("rpc error: code = ResourceExhausted desc = "));

}

TEST(CloudInferHandler, UndecodableAnswerIsAnsweredAsACallError) {
  // success true, reason (field 3 entry, value field 2) holding FF FE.
  grpc_client::testing::RawGateway gateway(std::string("\x08\x01\x1A\x0C\x0A\x06reason\x12\x02\xFF\xFE", 16));
  LoopbackServer server({&gateway}, grpc::InsecureServerCredentials());
  auto stub = PlainStub(server.target());
  LogCapture logs;
  const CloudInfer_Response reply = CloudInferHandler(*stub, kLongTimeout).Handle(Request("vlm", ""));
  const std::string want =
      "rpc error: code = Internal desc = grpc: failed to unmarshal the received message: string field contains "
      "invalid UTF-8";
  EXPECT_FALSE(reply.success);
  EXPECT_FALSE(reply.is_abnormal);
  EXPECT_EQ(reply.reason, want);
  EXPECT_EQ(reply.params, "");
  EXPECT_THAT(logs.messages(log::Level::kError), ElementsAre("[Kestrun] cloud Infer err: " + want));
  // Exactly one call was made; the failure happened while reading the answer, not before sending.
  EXPECT_EQ(gateway.calls(), 1);
}

TEST(CloudInferHandler, UnreachableGatewayAnswersUnavailable) {
  RefusingAddress nowhere;
  // Connecting to a refused address fails as Unavailable. The description text is gRPC's own, so
  // only the start of the reason is checked.
  auto stub = PlainStub(nowhere.target());
  LogCapture logs;
  const CloudInfer_Response reply = CloudInferHandler(*stub, kLongTimeout).Handle(Request("vlm", ""));
  EXPECT_FALSE(reply.success);
  EXPECT_THAT(reply.reason, StartsWith("rpc error: code = Unavailable desc = "));
  EXPECT_THAT(logs.messages(log::Level::kError), ElementsAre("[Kestrun] cloud Infer err: " + reply.reason));
}

// Only the gateway's CA lets the call through. With the other CA the call fails as Unavailable
// without a request being recorded, so one request in total is expected after both cases.
TEST(CloudInferHandler, TlsGatewayIsCalledOnlyWithTheRightCa) {
  const configure::testing::TestPki pki = MakeTestPki("Gateway CA");
  const configure::testing::TestPki other = MakeTestPki("Other CA");
  TempDir dir;
  FakeGateway gateway(FakeGateway::Answer(Answer(true, {{"reason", "over tls"}})));
  LoopbackServer server({&gateway}, TlsServerCredentials(pki));
  struct Case {
    const char* name;
    std::string ca;
    bool success;
  };
  const Case cases[] = {{"gateway's CA", pki.ca_cert_pem, true}, {"other CA", other.ca_cert_pem, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto creds = configure::TransportCredentials(true, dir.WriteFile("ca.crt", c.ca));
    ASSERT_TRUE(creds.ok());
    // Channel creation succeeds for both CAs; a wrong CA shows only in the call's reply.
    auto channel = configure::NewLazyChannel(server.target(), *creds, grpc::ChannelArguments());
    ASSERT_TRUE(channel.ok());
    auto stub = grpc_client::NewInferenceClient(*channel);
    const CloudInfer_Response reply = CloudInferHandler(*stub, kLongTimeout).Handle(Request("vlm", ""));
    EXPECT_EQ(reply.success, c.success) << reply.reason;
    if (c.success) {
      EXPECT_EQ(reply.reason, "over tls");
    } else {
      EXPECT_THAT(reply.reason, StartsWith("rpc error: code = Unavailable desc = "));
    }
  }
  EXPECT_EQ(gateway.requests().size(), 1u);
}

// DeadlineAfter adds seconds to tv_sec, keeps tv_nsec and the clock type, and saturates: past
// int64 max it gives the infinite future, below int64 min the infinite past. For example, 1000
// plus kMin gives kMin + 1000, still finite. But -1000 plus kMin + 999 is kMin - 1, which is
// infinite past.
TEST(DeadlineAfter, MovesNowAndSaturates) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  struct Case {
    int64_t now;
    int64_t seconds;
    int64_t want;  // kMax: infinite future, kMin: infinite past
  };
  constexpr Case kCases[] = {
      {1000, 0, 1000},      {1000, 5, 1005},     {1000, -5, 995},   {1000, kMax - 1000, kMax},
      {1000, kMax, kMax},   {1000, kMin, kMin + 1000},  {-1000, kMin, kMin}, {-1000, kMin + 999, kMin},
      {kMax - 1, 1, kMax},  {0, 9223372037, 9223372037},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.now << " + " << c.seconds);
    // tv_nsec 123 is a marker that finite results must carry through unchanged.
    const gpr_timespec now{c.now, 123, GPR_CLOCK_MONOTONIC};
    const gpr_timespec got = internal::DeadlineAfter(now, c.seconds);
    EXPECT_EQ(got.clock_type, GPR_CLOCK_MONOTONIC);
    // Infinite results are compared with the library's own infinities rather than field by field.
    if (c.want == kMax) {
      EXPECT_EQ(gpr_time_cmp(got, gpr_inf_future(GPR_CLOCK_MONOTONIC)), 0);
    } else if (c.want == kMin) {
      EXPECT_EQ(gpr_time_cmp(got, gpr_inf_past(GPR_CLOCK_MONOTONIC)), 0);
    } else {
      EXPECT_EQ(got.tv_sec, c.want);
      EXPECT_EQ(got.tv_nsec, 123);
    }
  }
}

}  // namespace
}  // namespace kestrun::ros_service
