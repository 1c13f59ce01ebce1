// Certificates made at test time: a throw-away CA and a server certificate it
// signs, for TLS tests against servers on the loopback interface.
#ifndef KESTRUN_ROBOT_LIBS_CONFIGURE_TESTING_TEST_PKI_H_
#define KESTRUN_ROBOT_LIBS_CONFIGURE_TESTING_TEST_PKI_H_

#include <string>

namespace kestrun::configure::testing {

struct TestPki {
  std::string ca_cert_pem;
  std::string server_key_pem;
  // Signed by the CA; valid for the names "localhost" and 127.0.0.1.
  std::string server_cert_pem;
};

// A new CA with the common name `ca_name` and a server certificate from it.
// Aborts the test binary on any OpenSSL failure.
TestPki MakeTestPki(const std::string& ca_name);

}  // namespace kestrun::configure::testing

#endif  // KESTRUN_ROBOT_LIBS_CONFIGURE_TESTING_TEST_PKI_H_
