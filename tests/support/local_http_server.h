// A cpp-httplib server on 127.0.0.1 and a free port, run on its own thread for the length of a
// test: the test adds its routes, calls Start, and the destructor stops it. Shared by the
// transfer tests of engine/net, host/prepare and the content tools (they link PkgConfig::HTTPLIB).
#pragma once

#include <httplib.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace morna_test {

class LocalHttpServer {
 public:
  // Idle keep-alive connections are closed at once, so that Stop does not wait for them.
  LocalHttpServer() { m_Server.set_keep_alive_timeout(0); }
  ~LocalHttpServer() { Stop(); }
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  httplib::Server& server() { return m_Server; }

  // Binds a free port and serves until Stop; throws if the server does not come up in 5 s.
  void Start() {
    m_Port = m_Server.bind_to_any_port("127.0.0.1");
    if (m_Port <= 0) {
      throw std::runtime_error("cannot bind a port on 127.0.0.1");
    }
    m_Thread = std::thread([this] { m_Server.listen_after_bind(); });
    for (int i = 0; i < 500 && !m_Server.is_running(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!m_Server.is_running()) {
      throw std::runtime_error("the test server did not start");
    }
  }
  void Stop() {
    if (m_Thread.joinable()) {
      m_Server.stop();
      m_Thread.join();
    }
  }

  int port() const { return m_Port; }
  std::string Url(const std::string& path = "") const {
    return "http://127.0.0.1:" + std::to_string(m_Port) + path;
  }

 private:
  httplib::Server m_Server;
  std::thread m_Thread;
  int m_Port = 0;
};

}  // namespace morna_test
