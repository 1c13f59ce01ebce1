/*
 * Tests root-certificate loading against missing, unreadable and unusable files and a mixed
 * bundle. It also covers the choice between TLS and plaintext credentials, and lazy channel
 * creation with bad and good targets, using a generated test PKI.
 */
#include "robot_libs/configure/channel.h"

#include <gtest/gtest.h>

#include <string>

#include "robot_libs/base/testing/temp_files.h"
#include "robot_libs/configure/testing/test_pki.h"

namespace kestrun::configure {
namespace {

using testing::MakeTestPki;
using base::testing::TempDir;

const testing::TestPki& Pki() {
  // A function-local static, so the PKI is generated once, on first use, and shared by every test
  // here.
  static const testing::TestPki pki = MakeTestPki("Channel Test CA");
  return pki;
}

TEST(LoadRootCertificates, RejectsFilesWithoutAUsableCertificate) {
  TempDir dir;
  const std::string cert = Pki().ca_cert_pem;
  // A certificate block whose body is damaged: the armour is there, the DER is not.
  const std::string damaged = "-----BEGIN CERTIFICATE-----\nTUlJQm9ndXM=\n-----END CERTIFICATE-----\n";
  struct Case {
    const char* name;
    std::string path;
    absl::StatusCode code;
    const char* message_part;
  };
  // The codes and messages of the first two rows come from ReadWholeFile. "unterminated" drops the
  // last 30 bytes, losing the END marker, so the scan finds no complete block.
  const Case cases[] = {
      {"missing", dir.path() + "/absent.crt", absl::StatusCode::kNotFound, "no such file or directory"},
      {"directory", dir.path(), absl::StatusCode::kFailedPrecondition, "is a directory"},
      {"empty", dir.WriteFile("empty.crt", ""), absl::StatusCode::kInvalidArgument, "no certificate"},
      {"text", dir.WriteFile("text.crt", "not a certificate\n"), absl::StatusCode::kInvalidArgument,
       "no certificate"},
      {"damaged", dir.WriteFile("damaged.crt", damaged), absl::StatusCode::kInvalidArgument, "no certificate"},
      {"key only", dir.WriteFile("key.crt", Pki().server_key_pem), absl::StatusCode::kInvalidArgument,
       "no certificate"},
      {"unterminated", dir.WriteFile("cut.crt", cert.substr(0, cert.size() - 30)),
       absl::StatusCode::kInvalidArgument, "no certificate"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    absl::StatusOr<std::string> roots = LoadRootCertificates(c.path);
    ASSERT_FALSE(roots.ok());
    EXPECT_EQ(roots.status().code(), c.code);
    EXPECT_NE(std::string(roots.status().message()).find(c.message_part), std::string::npos)
        << roots.status().message();
    // Each error message must also name the path it failed on.
    EXPECT_NE(std::string(roots.status().message()).find(c.path), std::string::npos) << roots.status().message();
  }
}

TEST(LoadRootCertificates, KeepsOnlyTheCertificatesThatParse) {
  TempDir dir;
  const std::string a = Pki().ca_cert_pem;
  const std::string b = Pki().server_cert_pem;
  const std::string damaged = "-----BEGIN CERTIFICATE-----\nTUlJQm9ndXM=\n-----END CERTIFICATE-----\n";
  // Only a and b parse. Comment, damaged block, loose text and key are dropped, and the order is
  // kept.
  const std::string bundle = "# comment\n" + damaged + a + "between\n" + Pki().server_key_pem + b;
  absl::StatusOr<std::string> roots = LoadRootCertificates(dir.WriteFile("bundle.crt", bundle));
  ASSERT_TRUE(roots.ok()) << roots.status();
  // PEM writers end the block with a newline, which the loader puts back.
  EXPECT_EQ(*roots, a + b);
}

TEST(TransportCredentials, ReadsTheBundleOnlyForTls) {
  TempDir dir;
  const std::string missing = dir.path() + "/absent.crt";
  // Plaintext never reads the bundle, so a missing file passes; for TLS the NotFound code passes
  // through unchanged.
  EXPECT_TRUE(TransportCredentials(false, missing).ok());
  EXPECT_EQ(TransportCredentials(true, missing).status().code(), absl::StatusCode::kNotFound);
  EXPECT_TRUE(TransportCredentials(true, dir.WriteFile("ca.crt", Pki().ca_cert_pem)).ok());
}

TEST(NewLazyChannel, RefusesTargetsThatGrpcCannotUse) {
  // Empty, host-less and unparsable targets each give a failed channel, which NewLazyChannel turns
  // into an error.
  for (const char* target : {"", "dns:///", "ipv4:bad"}) {
    SCOPED_TRACE(target);
    auto channel = NewLazyChannel(target, grpc::InsecureChannelCredentials(), grpc::ChannelArguments());
    ASSERT_FALSE(channel.ok());
    EXPECT_EQ(channel.status().code(), absl::StatusCode::kInvalidArgument);
    // The message carries the target exactly as passed.
    EXPECT_EQ(channel.status().message(), "the target uri is not valid: " + std::string(target));
  }
}

TEST(NewLazyChannel, DoesNotConnectUntilUsed) {
  // Nothing listens on the discard port of the loopback interface.
  auto channel = NewLazyChannel("127.0.0.1:9", grpc::InsecureChannelCredentials(), grpc::ChannelArguments());
  ASSERT_TRUE(channel.ok()) << channel.status();
  // GetState(false) starts no connection, so the channel stays IDLE although nothing answers.
  EXPECT_EQ((*channel)->GetState(false), GRPC_CHANNEL_IDLE);
}

}  // namespace
}  // namespace kestrun::configure
