// An HTTPS server on 127.0.0.1 with a certificate of its own making (openssl, valid one day),
// which no trusted authority signed: for tests that a client refuses it. The test adds its
// routes to server(), calls Start, and the destructor stops it. Start returns false when the
// openssl tool is missing (the test then skips). Links PkgConfig::HTTPLIB.
#pragma once

#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "tests/support/scratch_dir.h"

namespace morna_test {

class SelfSignedHttpsServer {
 public:
  SelfSignedHttpsServer() = default;
  ~SelfSignedHttpsServer() { Stop(); }
  SelfSignedHttpsServer(const SelfSignedHttpsServer&) = delete;
  SelfSignedHttpsServer& operator=(const SelfSignedHttpsServer&) = delete;

  // Makes the certificate and the server (call before adding routes).
  bool Make() {
    const std::string cert = (m_Dir / "cert.pem").string();
    const std::string key = (m_Dir / "key.pem").string();
    const std::string make =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1"
        " -addext subjectAltName=IP:127.0.0.1 -keyout " +
        key + " -out " + cert + " >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) {
      return false;
    }
    m_Server = std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str());
    m_Server->set_keep_alive_timeout(0);
    return true;
  }
  httplib::SSLServer& server() { return *m_Server; }

  // Binds a free port and serves until Stop; false if it does not come up in 5 s.
  bool Start() {
    m_Port = m_Server->bind_to_any_port("127.0.0.1");
    if (m_Port <= 0) {
      return false;
    }
    m_Thread = std::thread([this] { m_Server->listen_after_bind(); });
    for (int i = 0; i < 500 && !m_Server->is_running(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return m_Server->is_running();
  }
  void Stop() {
    if (m_Thread.joinable()) {
      m_Server->stop();
      m_Thread.join();
    }
  }
  std::string Url(const std::string& path = "") const {
    return "https://127.0.0.1:" + std::to_string(m_Port) + path;
  }

 private:
  ScratchDir m_Dir;
  std::unique_ptr<httplib::SSLServer> m_Server;
  std::thread m_Thread;
  int m_Port = 0;
};

}  // namespace morna_test
