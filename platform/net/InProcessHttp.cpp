#include "InProcessHttp.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <optional>
#include <vector>

namespace plum {

namespace {

constexpr int kMaxRedirects = 5;           // as the curl client follows
constexpr size_t kChunkBytes = 16 * 1024;  // the pieces of a body sent in chunks
constexpr double kNever = std::numeric_limits<double>::infinity();

// "http://HOST:PORT" in lower case and the path without query or fragment ("/" when empty).
struct SplitUrl {
  std::string origin;
  std::string path;
};

SplitUrl split(const std::string& url) {
  SplitUrl out;
  size_t scheme = url.find("://");
  size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
  size_t pathStart = url.find_first_of("/?#", hostStart);
  out.origin = url.substr(0, pathStart);
  for (char& c : out.origin) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (pathStart == std::string::npos || url[pathStart] != '/') {
    out.path.push_back('/');  // not `= "/"`, which GCC 12 misreads as overlapping copies
    return out;
  }
  size_t pathEnd = url.find_first_of("?#", pathStart);
  out.path = url.substr(pathStart, pathEnd == std::string::npos ? std::string::npos : pathEnd - pathStart);
  return out;
}

}  // namespace

std::string InProcessServer::base() const { return "http://127.0.0.1:" + std::to_string(kPort); }

void InProcessServer::answer(const std::string& path, Answer answer) { answers_[path] = std::move(answer); }

void InProcessServer::delay(const std::string& path, double ms) { delays_[path] = ms; }

size_t InProcessServer::requests(const std::string& path) const {
  auto it = counts_.find(path);
  return it == counts_.end() ? 0 : it->second;
}

InProcessServer::Arrival InProcessServer::arrive(const std::string& path) {
  ++counts_[path];
  Arrival a;
  a.answer.status = 404;
  a.answer.contentType = "text/plain";
  if (auto it = answers_.find(path); it != answers_.end()) a.answer = it->second;
  if (auto it = delays_.find(path); it != delays_.end()) a.delayMs = std::max(0.0, it->second);
  return a;
}

struct InProcessHttpClient::Transfer {
  HttpHandlers handlers;
  std::string url;     // where the request goes now (a redirect changes it)
  size_t limit = 0;
  double deadline = 0;
  bool sent = false;   // reached the server
  double due = kNever; // when its answer comes, once sent
  InProcessServer::Answer answer;
  int redirects = 0;
  size_t handed = 0;   // body bytes handed out so far
  std::string pending; // arrived and not yet handed out
  bool ended = false;
  std::optional<HttpFailure> failure;
};

InProcessHttpClient::InProcessHttpClient(InProcessServer* server) : server_(server) {}
InProcessHttpClient::~InProcessHttpClient() = default;

HttpClient::RequestId InProcessHttpClient::get(HttpRequest request, HttpHandlers handlers) {
  RequestId id = nextId_++;
  if (nextId_ == 0) nextId_ = 1;
  auto t = std::make_unique<Transfer>();
  t->handlers = std::move(handlers);
  t->url = std::move(request.url);
  t->limit = request.maxBytes;
  t->deadline = now_ + std::max(1.0, request.timeoutMs);
  if (!isFetchableUrl(t->url)) {
    // Refused outright: it fails on the next pump, like any other failure.
    t->ended = true;
    t->failure = HttpFailure::Refused;
  }
  transfers_.emplace(id, std::move(t));
  return id;
}

void InProcessHttpClient::cancel(RequestId id) { transfers_.erase(id); }

size_t InProcessHttpClient::inFlight() const { return transfers_.size(); }

bool InProcessHttpClient::advance(Transfer& t) {
  auto fail = [&t](HttpFailure f) {
    t.ended = true;
    t.failure = f;
    return true;
  };
  while (!t.ended) {
    if (!t.sent) {
      SplitUrl where = split(t.url);
      // Nothing listens anywhere but on the server's base: no connection, as for a closed port.
      if (!server_ || where.origin != server_->base()) return fail(HttpFailure::Network);
      InProcessServer::Arrival arrival = server_->arrive(where.path);
      t.sent = true;
      t.answer = std::move(arrival.answer);
      t.due = t.answer.kind == ServedAnswer::Kind::Hang ? kNever : now_ + arrival.delayMs;
    }
    // The time-out covers the whole exchange: an answer due at or after it never comes.
    if (t.due >= t.deadline) return now_ >= t.deadline ? fail(HttpFailure::TimedOut) : false;
    if (t.due > now_) return false;
    const ServedAnswer& a = t.answer;
    if (a.kind == ServedAnswer::Kind::Reset) return fail(HttpFailure::Network);
    if (a.status >= 300 && a.status < 400 && !a.location.empty()) {
      // A location without scheme and host is a path on the same server.
      std::string to = a.location[0] == '/' ? split(t.url).origin + a.location : a.location;
      if (!isFetchableUrl(to) || ++t.redirects > kMaxRedirects) return fail(HttpFailure::Refused);
      t.url = std::move(to);
      t.sent = false;
      continue;
    }
    if (!a.chunked) {
      // An announced length over the limit is refused before a byte of the body comes.
      if (a.body.size() > t.limit) return fail(HttpFailure::TooLarge);
      t.pending = a.body;
      t.ended = true;
      return true;
    }
    // In chunks: every piece that fits is handed out, the one that goes past the limit is not.
    for (size_t at = 0; at < a.body.size(); at += kChunkBytes) {
      size_t piece = std::min(kChunkBytes, a.body.size() - at);
      if (t.handed + t.pending.size() + piece > t.limit) return fail(HttpFailure::TooLarge);
      t.pending.append(a.body, at, piece);
    }
    t.ended = true;
  }
  return true;
}

void InProcessHttpClient::pump() {
  // Hand out over a list of the handles as they are now: a handler may start or cancel requests.
  std::vector<RequestId> ids;
  ids.reserve(transfers_.size());
  for (auto& [id, t] : transfers_) ids.push_back(id);
  for (RequestId id : ids) {
    auto it = transfers_.find(id);
    if (it == transfers_.end()) continue;
    advance(*it->second);
    if (!it->second->pending.empty()) {
      std::string piece = std::move(it->second->pending);
      it->second->pending.clear();
      it->second->handed += piece.size();
      if (it->second->handlers.onData) it->second->handlers.onData(piece);
      it = transfers_.find(id);  // the handler may have cancelled it
      if (it == transfers_.end()) continue;
    }
    if (!it->second->ended) continue;
    std::unique_ptr<Transfer> done = std::move(it->second);
    transfers_.erase(it);
    if (!done->failure) {
      if (done->handlers.onComplete) done->handlers.onComplete();
    } else if (done->handlers.onError) {
      done->handlers.onError(*done->failure);
    }
  }
}

void InProcessHttpClient::waitForActivity(int maxMs) {
  double next = now_ + std::max(0, maxMs);
  for (auto& [id, t] : transfers_) {
    // News is already waiting: a request not yet sent, an answer due, a failure to hand out.
    if (t->ended || !t->sent || !t->pending.empty() || t->due <= now_) return;
    next = std::min({next, t->due, t->deadline});
  }
  now_ = std::max(now_, next);
}

}  // namespace plum
