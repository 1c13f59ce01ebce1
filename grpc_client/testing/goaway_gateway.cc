/*
 * Runs a bare HTTP/2 server on a loopback socket that takes in each gRPC call and disowns it at
 * once, counting the calls it saw. A background thread started by the constructor accepts one
 * connection at a time; for each it sends an empty SETTINGS frame, checks the client's preface,
 * acknowledges SETTINGS and PING frames, and answers the first HEADERS frame with a GOAWAY and a
 * closed connection. Every wait polls with a 20 ms timeout, so the destructor's stop flag ends
 * both loops and the join returns.
 */
#include "grpc_client/testing/goaway_gateway.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string_view>

#include "robot_libs/configure/testing/loopback_server.h"

namespace kestrun::grpc_client::testing {
namespace {

constexpr std::string_view kClientPreface = "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n";
// HTTP/2 frame types; on SETTINGS and PING, flag 0x1 marks an acknowledgement.
constexpr uint8_t kHeaders = 0x1, kSettings = 0x4, kPing = 0x6, kGoaway = 0x7;
constexpr uint8_t kAck = 0x1;
constexpr int kPollMillis = 20;

// Builds the 9-byte big-endian header: 24-bit payload length, type, flags, 31-bit stream id; an
// empty SETTINGS frame is 00 00 00 04 00 00 00 00 00.
std::string Frame(uint8_t type, uint8_t flags, uint32_t stream, std::string_view payload) {
  std::string f;
  const uint32_t n = static_cast<uint32_t>(payload.size());
  f.push_back(static_cast<char>(n >> 16));
  f.push_back(static_cast<char>(n >> 8));
  f.push_back(static_cast<char>(n));
  f.push_back(static_cast<char>(type));
  f.push_back(static_cast<char>(flags));
  f.push_back(static_cast<char>((stream >> 24) & 0x7F));  // the reserved bit stays 0
  f.push_back(static_cast<char>(stream >> 16));
  f.push_back(static_cast<char>(stream >> 8));
  f.push_back(static_cast<char>(stream));
  f.append(payload);
  return f;
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE.
    const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

uint32_t ReadUint(std::string_view b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = v << 8 | static_cast<uint8_t>(b[at + static_cast<size_t>(i)]);
  return v;
}

}  // namespace

GoawayGateway::GoawayGateway() {
  const configure::testing::LoopbackSocket socket = configure::testing::BindLoopback(/*listen=*/true);
  listen_fd_ = socket.fd;
  port_ = socket.port;
  thread_ = std::thread([this] { Serve(); });
}

GoawayGateway::~GoawayGateway() {
  stop_ = true;
  thread_.join();
  ::close(listen_fd_);
}

void GoawayGateway::Serve() {
  while (!stop_) {
    pollfd p{listen_fd_, POLLIN, 0};
    if (::poll(&p, 1, kPollMillis) <= 0) continue;
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    ServeConnection(fd);
    ::close(fd);
  }
}

void GoawayGateway::ServeConnection(int fd) {
  if (!WriteAll(fd, Frame(kSettings, 0, 0, ""))) return;
  std::string in;
  bool preface_seen = false;
  while (!stop_) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, kPollMillis) <= 0) continue;
    char buf[16384];
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return;
    in.append(buf, static_cast<size_t>(n));
    if (!preface_seen) {
      if (in.size() < kClientPreface.size()) continue;
      // Anything other than the preface ends the connection.
      if (std::string_view(in).substr(0, kClientPreface.size()) != kClientPreface) return;
      in.erase(0, kClientPreface.size());
      preface_seen = true;
    }
    while (in.size() >= 9) {
      const uint32_t length = ReadUint(in, 0, 3);
      // A partial frame waits for more bytes.
      if (in.size() < 9 + length) break;
      const uint8_t type = static_cast<uint8_t>(in[3]);
      const uint8_t flags = static_cast<uint8_t>(in[4]);
      const std::string payload = in.substr(9, length);
      in.erase(0, 9 + length);
      bool ok = true;
      if (type == kSettings && !(flags & kAck)) {
        ok = WriteAll(fd, Frame(kSettings, kAck, 0, ""));
      } else if (type == kPing && !(flags & kAck)) {
        ok = WriteAll(fd, Frame(kPing, kAck, 0, payload));
      } else if (type == kHeaders) {
        // A new call. Taken in, then disowned: last stream 0, no error.
        ++streams_;
        // The write's result is ignored, since the connection closes right after either way.
        WriteAll(fd, Frame(kGoaway, 0, 0, std::string(8, '\0')));
        return;
      }
      if (!ok) return;
    }
  }
}

}  // namespace kestrun::grpc_client::testing
