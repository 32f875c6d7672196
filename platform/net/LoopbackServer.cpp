#include "LoopbackServer.h"

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>


namespace plum {

namespace {

// A hanging or delayed answer keeps its worker the whole time, so eight of them at once leave none
// for other requests.
constexpr size_t kWorkers = 8;
constexpr size_t kRequestsPerConnection = 20;
constexpr time_t kIdleConnectionSeconds = 1;
constexpr size_t kPromisedBytes = 4096;  // what a closed connection's head promises

}  // namespace

struct LoopbackServer::Impl {
  httplib::Server server;
  std::thread listener;
  std::thread watchdog;
  int port = -1;

  // Guards the stop flag and the three maps. `port` needs no lock: it is set before either thread
  // starts.
  mutable std::mutex mutex;
  std::condition_variable stopped;  // signalled once, when the server stops
  bool stopping = false;
  std::map<std::string, Answer> answers;
  std::map<std::string, double> delays;
  std::map<std::string, size_t> counts;

  // Waits `ms` or until the server stops, whichever comes first; false when it stopped.
  bool sleepFor(double ms) {
    std::unique_lock lock(mutex);
    // The wait gives the mutex up while it sleeps and yields the flag's value, hence the negation.
    // If the server has already stopped it returns false at once.
    return !stopped.wait_for(lock, std::chrono::duration<double, std::milli>(ms), [this] { return stopping; });
  }

  void handle(const httplib::Request& req, httplib::Response& res) {
    Answer a;
    a.status = 404;
    a.contentType = "text/plain";
    double wait = 0;
    {
      // The answer is copied out under the lock, so a later change does not touch a request
      // already waiting. Counting comes before the delay, so a held request already shows in the
      // count.
      std::lock_guard lock(mutex);
      ++counts[req.path];
      if (auto it = answers.find(req.path); it != answers.end()) a = it->second;
      if (auto it = delays.find(req.path); it != delays.end()) wait = it->second;
    }
    if (wait > 0 && !sleepFor(wait)) return;
    switch (a.kind) {
      case Answer::Kind::Hang: {
        std::unique_lock lock(mutex);
        stopped.wait(lock, [this] { return stopping; });
        res.status = 503;
        return;
      }
      case Answer::Kind::Reset:
        // The head promises a body; the provider gives up at once, so the connection closes
        // before a byte of it is sent.
        res.status = 200;
        res.set_content_provider(kPromisedBytes, "text/plain",
                                 [](size_t, size_t, httplib::DataSink&) { return false; });
        return;
      case Answer::Kind::Body:
        res.status = a.status;
        if (!a.location.empty()) res.set_header("Location", a.location);
        if (!a.chunked) return res.set_content(a.body, a.contentType);
        // The provider runs after `handle` has returned, so it keeps its own copy of the body. A
        // body of 40000 bytes goes out as 16384, 16384 and 7232, then the call at offset 40000
        // ends it.
        res.set_chunked_content_provider(a.contentType, [body = a.body](size_t offset, httplib::DataSink& sink) {
          constexpr size_t kChunk = 16 * 1024;
          if (offset < body.size()) sink.write(body.data() + offset, std::min(kChunk, body.size() - offset));
          else sink.done();
          return true;
        });
        return;
    }
  }

  void stop() {
    {
      std::lock_guard lock(mutex);
      // The watchdog and the destructor may both call this; only the first goes further.
      if (stopping) return;
      stopping = true;
    }
    stopped.notify_all();
    server.stop();
  }
};

LoopbackServer::LoopbackServer(double lifetimeMs) : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  // Small replies go out at once instead of waiting for the next segment (40 ms each otherwise).
  m.server.set_tcp_nodelay(true);
  m.server.set_keep_alive_max_count(kRequestsPerConnection);
  m.server.set_keep_alive_timeout(kIdleConnectionSeconds);
  m.server.set_read_timeout(2, 0);
  m.server.set_write_timeout(2, 0);
  m.server.new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
  m.server.Get(".*", [&m](const httplib::Request& req, httplib::Response& res) { m.handle(req, res); });
  m.port = m.server.bind_to_any_port("127.0.0.1");
  if (m.port <= 0) {
    m.port = -1;
    return;
  }
  m.listener = std::thread([&m] { m.server.listen_after_bind(); });
  // stop() only works on a server that is already listening, so wait for that (briefly).
  for (int i = 0; i < 2000 && !m.server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  m.watchdog = std::thread([&m, lifetimeMs] {
    // True means the lifetime ran out; false means the destructor stopped the server first.
    if (m.sleepFor(lifetimeMs)) m.stop();
  });
}

LoopbackServer::~LoopbackServer() {
  impl_->stop();
  // Neither thread exists when the bind failed, hence the checks.
  if (impl_->watchdog.joinable()) impl_->watchdog.join();
  if (impl_->listener.joinable()) impl_->listener.join();
}

bool LoopbackServer::running() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->port > 0 && !impl_->stopping;
}

int LoopbackServer::port() const { return impl_->port; }

std::string LoopbackServer::base() const { return "http://127.0.0.1:" + std::to_string(impl_->port); }

void LoopbackServer::answer(const std::string& path, Answer answer) {
  std::lock_guard lock(impl_->mutex);
  impl_->answers[path] = std::move(answer);
}

void LoopbackServer::delay(const std::string& path, double ms) {
  std::lock_guard lock(impl_->mutex);
  impl_->delays[path] = ms;
}

size_t LoopbackServer::requests(const std::string& path) const {
  std::lock_guard lock(impl_->mutex);
  auto it = impl_->counts.find(path);
  return it == impl_->counts.end() ? 0 : it->second;
}

}  // namespace plum
