#pragma once
// Decoding downloaded pictures off the game's thread, with the results handed back between frames.
//
//   auto ticket = decoder.decode(std::move(bytes), PictureFit::scaleInto(800, 600),
//                                [](std::optional<Bitmap> picture, const std::string& why) { … });
//   ...
//   decoder.pump();   // the game's loop, between frames, next to the network's pump
//
// One worker thread decodes one picture at a time, in the order they were given, so only one
// picture is ever being read at its full size. The handler runs on the game's thread inside a
// later pump(), never inside decode() and never on the worker. A cancelled ticket's handler never
// runs, even when its decode has already finished.
//
// No picture holds the others back for long: a decode that has run for `maxDecodeMs` (the
// constructor's, kMaxDecodeMs unless told) is given up, and its handler gets no picture and
// "took too long". The destructor drops what is queued, gives up the decode under way (which
// stops within a few milliseconds) and joins the worker.
//
// Where the build has no threads (node running the wasm tests) there is no worker: each pump()
// decodes the oldest queued picture on the game's thread, between frames, and hands it over in
// the same pump. The work of one decode is bounded, so one pump stays short.
//
// A page gives its own decoder instead (`Outside`: the browser decodes off the page's thread):
// each job is handed to it as it is queued, and its answers, given to answer() whenever they
// come, are handed out by the next pump() like any other.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define PLUM_PICTURES_WITHOUT_WORKER 1
#endif

#include "Picture.h"

namespace plum {

/// How long one decode may take on the worker before it is given up, in milliseconds.
inline constexpr double kMaxDecodeMs = 1000;

class PictureDecoder {
 public:
  using Ticket = unsigned;
  using Handler = std::function<void(std::optional<Bitmap> picture, const std::string& why)>;

  /// A decoder outside the program that does the work (the page's). All three are called on the
  /// game's thread: `start` as a job is queued, `forget` when it is cancelled before its answer,
  /// `collect` at the start of each pump() to give its waiting answers to answer().
  struct Outside {
    std::function<void(Ticket ticket, const std::vector<uint8_t>& bytes, const PictureFit& fit)> start;
    std::function<void(Ticket ticket)> forget;
    std::function<void()> collect;
  };

  /// Decodes on the worker, each given up after `maxDecodeMs` (0: never; the scenario runner's
  /// outcomes must not hang on the machine's speed).
  explicit PictureDecoder(double maxDecodeMs = kMaxDecodeMs);
  /// Decodes with `outside`; no worker is started.
  explicit PictureDecoder(Outside outside);
  ~PictureDecoder();
  PictureDecoder(const PictureDecoder&) = delete;
  PictureDecoder& operator=(const PictureDecoder&) = delete;

  /// Queues the bytes for decoding; returns a ticket that is never 0.
  Ticket decode(std::vector<uint8_t> bytes, PictureFit fit, Handler done);
  /// Forgets a ticket: its handler never runs. An unknown or ended ticket is ignored.
  void cancel(Ticket ticket);
  /// Runs the handlers of every decode that has ended, in the order they were queued.
  /// Handlers may queue or cancel decodes; new results wait for the next pump.
  void pump();
  /// Decodes queued or under way, and ended ones whose handler has not run yet.
  size_t pending() const;
  /// Waits up to `ms` for a decode to end (for a runner that waits for the network). With an
  /// outside decoder it returns at once: its answers come only between the page's tasks.
  void waitForResult(double ms);
  /// The outside decoder's answer for `ticket`; handed to its handler by the next pump(). An
  /// unknown or cancelled ticket is ignored.
  void answer(Ticket ticket, std::optional<Bitmap> picture, std::string why);

 private:
  struct Job {
    Ticket ticket;
    std::vector<uint8_t> bytes;
    PictureFit fit;
  };
  struct Result {
    Ticket ticket;
    std::optional<Bitmap> picture;
    std::string why;
  };
  void work();
  // Decodes the oldest queued job into results_ (the worker's loop, or pump() without one).
  void decodeOne(std::unique_lock<std::mutex>& lock);

  mutable std::mutex mutex_;
  std::condition_variable wake_;      // the worker: a job or the end
  std::condition_variable finished_;  // a waiting runner: a result
  std::deque<Job> jobs_;
  std::deque<Result> results_;
  std::atomic<bool> stopping_ = false;  // read by the decode under way, without the lock
  double maxDecodeMs_ = kMaxDecodeMs;
  Outside outside_;
  // Game-thread side: the handlers of tickets not yet handed out or cancelled.
  std::map<Ticket, Handler> handlers_;
  Ticket next_ = 1;
#ifndef PLUM_PICTURES_WITHOUT_WORKER
  std::thread worker_;
#endif
};

}  // namespace plum
