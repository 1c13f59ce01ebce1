/*
 * Tests the gRPC channel helpers. internal::GetGrpcConnection returns a channel without dialing,
 * and internal::GetGrpcConnectionWithKeepalive waits up to a deadline for the channel to become
 * ready; the GrpcEndpoint members make the same calls using the system CA bundle. The fixture
 * creates two independent test PKIs once per suite and a fresh temporary directory for each test,
 * and each case writes the CA bundle file it passes in there. LoopbackServer supplies real
 * servers, and RefusingAddress supplies a port where every connection attempt is refused.
 */
#include "robot_libs/configure/grpc_endpoint.h"

#include <gtest/gtest.h>

#include <string>

#include "grpcpp/security/server_credentials.h"
#include "robot_libs/base/testing/temp_files.h"
#include "robot_libs/configure/testing/loopback_server.h"
#include "robot_libs/configure/testing/test_pki.h"

namespace kestrun::configure {
namespace {

using testing::LoopbackServer;
using testing::MakeTestPki;
using testing::RefusingAddress;
using base::testing::TempDir;
using testing::TlsServerCredentials;

class GrpcEndpointTest : public ::testing::Test {
 protected:
  // Key generation and signing run once for the whole suite. Both PKIs live on the heap so
  // TearDownTestSuite can free them after the last test.
  static void SetUpTestSuite() {
    pki_ = new testing::TestPki(MakeTestPki("Server CA"));
    // A separately generated CA whose certificate cannot verify the server certificate of pki_.
    // The wrong-CA cases below rely on this.
    other_pki_ = new testing::TestPki(MakeTestPki("Other CA"));
  }
  static void TearDownTestSuite() {
    delete pki_;
    delete other_pki_;
  }
  static testing::TestPki* pki_;
  static testing::TestPki* other_pki_;
  // A fixture member, so every test gets its own directory and file names such as "ca.crt" never
  // clash between tests.
  TempDir dir_;
};
testing::TestPki* GrpcEndpointTest::pki_ = nullptr;
testing::TestPki* GrpcEndpointTest::other_pki_ = nullptr;

TEST_F(GrpcEndpointTest, GetGrpcConnectionReturnsAnIdleChannel) {
  RefusingAddress nowhere;
  const std::string bundle = dir_.WriteFile("ca.crt", pki_->ca_cert_pem);
  // Both transports must give an idle channel for an address that refuses connections. This shows
  // the lazy call does not connect, even with TLS.
  for (bool secure : {false, true}) {
    SCOPED_TRACE(secure);
    auto channel = internal::GetGrpcConnection(GrpcEndpoint{nowhere.target(), secure}, bundle);
    ASSERT_TRUE(channel.ok()) << channel.status();
    // Passing false asks for the state without triggering a connection attempt, so the check
    // itself cannot move the channel out of idle.
    EXPECT_EQ((*channel)->GetState(false), GRPC_CHANNEL_IDLE);
  }
  // The member uses the system bundle, which plain transport never reads.
  EXPECT_TRUE((GrpcEndpoint{nowhere.target(), false}.GetGrpcConnection().ok()));
}

TEST_F(GrpcEndpointTest, ConnectionErrorsNameTheStepAndKeepTheCause) {
  const std::string missing = dir_.path() + "/absent.crt";
  const std::string empty = dir_.WriteFile("empty.crt", "");
  // Each case gives the exact status code and the full message. The message is the failing step's
  // prefix followed by the underlying cause.
  struct Case {
    const char* name;
    GrpcEndpoint endpoint;
    std::string bundle;
    absl::StatusCode code;
    std::string message;
  };
  // The "bad target" case pairs a missing bundle with plain transport, so only the dial step can
  // produce its error.
  const Case cases[] = {
      {"missing bundle", {"127.0.0.1:9", true}, missing, absl::StatusCode::kNotFound,
       "unable to load ca-certificates: open " + missing + ": no such file or directory"},
      {"empty bundle", {"127.0.0.1:9", true}, empty, absl::StatusCode::kInvalidArgument,
       "unable to load ca-certificates: no certificate could be read from " + empty},
      {"bad target", {"ipv4:bad", false}, missing, absl::StatusCode::kInvalidArgument,
       "failed to dial gRPC server: the target uri is not valid: ipv4:bad"},
  };
  // Each case must fail with the same code and message through both the lazy call and the waiting
  // call.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto lazy = internal::GetGrpcConnection(c.endpoint, c.bundle);
    ASSERT_FALSE(lazy.ok());
    EXPECT_EQ(lazy.status().code(), c.code);
    EXPECT_EQ(lazy.status().message(), c.message);
    auto blocking = internal::GetGrpcConnectionWithKeepalive(c.endpoint, c.bundle, absl::Seconds(1));
    ASSERT_FALSE(blocking.ok());
    EXPECT_EQ(blocking.status().code(), c.code);
    EXPECT_EQ(blocking.status().message(), c.message);
  }
}

// A case either yields a ready channel or fails with DeadlineExceeded after the 3 s deadline. A
// failed TLS handshake surfaces as that deadline, not as a certificate error.
TEST_F(GrpcEndpointTest, KeepaliveConnectionReturnsOnlyOnceConnected) {
  LoopbackServer plain({}, grpc::InsecureServerCredentials());
  LoopbackServer tls({}, TlsServerCredentials(*pki_));
  const std::string right_ca = dir_.WriteFile("right.crt", pki_->ca_cert_pem);
  // The damaged block first: gRPC must still get the good certificate after it.
  const std::string damaged_then_right = dir_.WriteFile(
      "mixed.crt", "-----BEGIN CERTIFICATE-----\nTUlJQm9ndXM=\n-----END CERTIFICATE-----\n" + pki_->ca_cert_pem);
  const std::string wrong_ca = dir_.WriteFile("wrong.crt", other_pki_->ca_cert_pem);
  struct Case {
    const char* name;
    GrpcEndpoint endpoint;
    std::string bundle;
    bool connects;
  };
  // The plain case deliberately passes the wrong CA, since plain transport ignores the bundle.
  // "tls by name" dials localhost, which the server certificate lists as a DNS name.
  const Case cases[] = {
      {"plain", {plain.target(), false}, wrong_ca, true},
      {"tls, server's CA", {tls.target(), true}, right_ca, true},
      {"tls, server's CA after a damaged block", {tls.target(), true}, damaged_then_right, true},
      {"tls by name", {"localhost:" + std::to_string(tls.port()), true}, right_ca, true},
      {"tls, other CA", {tls.target(), true}, wrong_ca, false},
      {"tls client, plain server", {plain.target(), true}, right_ca, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto channel = internal::GetGrpcConnectionWithKeepalive(c.endpoint, c.bundle, absl::Seconds(3));
    if (c.connects) {
      ASSERT_TRUE(channel.ok()) << channel.status();
      EXPECT_EQ((*channel)->GetState(false), GRPC_CHANNEL_READY);
    } else {
      ASSERT_FALSE(channel.ok());
      EXPECT_EQ(channel.status().code(), absl::StatusCode::kDeadlineExceeded);
      EXPECT_EQ(channel.status().message(), "failed to dial gRPC server: context deadline exceeded");
    }
  }
}

// A refused connection does not end the wait early: the public member keeps trying until its 1 s
// deadline and then reports DeadlineExceeded.
TEST_F(GrpcEndpointTest, KeepaliveConnectionGivesUpOnARefusingServer) {
  RefusingAddress nowhere;
  auto channel = GrpcEndpoint{nowhere.target(), false}.GetGrpcConnectionWithKeepalive(absl::Seconds(1));
  ASSERT_FALSE(channel.ok());
  EXPECT_EQ(channel.status().code(), absl::StatusCode::kDeadlineExceeded);
}

}  // namespace
}  // namespace kestrun::configure
