#pragma once
// What a test server answers to GET PATH: a status and a body, or a fault on purpose (never an
// answer, or a connection closed before the body). The loopback server and the in-process server
// take the same answers, so a test reads the same on either.

#include <string>

namespace plum {

struct ServedAnswer {
  enum class Kind {
    Body,   // status and body
    Hang,   // never answers (until the server stops)
    Reset,  // sends the head of an answer and closes the connection before the body
  };
  Kind kind = Kind::Body;
  int status = 200;
  std::string body;
  std::string contentType = "text/plain; charset=utf-8";
  std::string location;  // sent as Location when not empty (redirects)
  bool chunked = false;  // sent in chunks, without announcing its length

  /// A plain answer: `status` with `body`.
  static ServedAnswer of(std::string body, int status = 200) {
    ServedAnswer a;
    a.status = status;
    a.body = std::move(body);
    return a;
  }
};

}  // namespace plum
