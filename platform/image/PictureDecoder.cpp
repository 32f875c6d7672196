/*
 * Each ticket's bytes pass from jobs_ through decodeOne() into results_, where pump() pairs them
 * with the stored handler. mutex_ guards both queues and stopping_. handlers_ and next_ are used
 * without it, so decode(), cancel(), pump() and pending() belong on one thread.
 */
#include "PictureDecoder.h"

#include <chrono>

namespace plum {

#ifndef PLUM_PICTURES_WITHOUT_WORKER
// worker_ is declared last, so the mutex and queues already exist when work() starts.
PictureDecoder::PictureDecoder() : worker_([this] { work(); }) {}
#else
PictureDecoder::PictureDecoder() = default;
#endif

PictureDecoder::~PictureDecoder() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    jobs_.clear();
  }
  wake_.notify_all();
#ifndef PLUM_PICTURES_WITHOUT_WORKER
  worker_.join();
#endif
}

PictureDecoder::Ticket PictureDecoder::decode(std::vector<uint8_t> bytes, PictureFit fit, Handler done) {
  Ticket ticket = next_++;
  // After the counter wraps, 0 is skipped.
  if (next_ == 0) next_ = 1;
  handlers_[ticket] = std::move(done);
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back({ticket, std::move(bytes), fit});
  }
  wake_.notify_one();
  return ticket;
}

void PictureDecoder::cancel(Ticket ticket) {
  if (!handlers_.erase(ticket)) return;
  // A queued job goes at once; one under way ends on its own and its result is dropped by pump().
  std::lock_guard lock(mutex_);
  for (auto it = jobs_.begin(); it != jobs_.end(); ++it)
    if (it->ticket == ticket) {
      jobs_.erase(it);
      break;
    }
  for (auto it = results_.begin(); it != results_.end(); ++it)
    if (it->ticket == ticket) {
      results_.erase(it);
      break;
    }
}

void PictureDecoder::pump() {
  std::deque<Result> ready;
  {
    std::unique_lock lock(mutex_);
#ifdef PLUM_PICTURES_WITHOUT_WORKER
    if (!jobs_.empty()) decodeOne(lock);
#endif
    // Swapping lets handlers run unlocked; one that calls decode() or cancel() would otherwise
    // lock mutex_ twice.
    ready.swap(results_);
  }
  for (Result& r : ready) {
    auto it = handlers_.find(r.ticket);
    if (it == handlers_.end()) continue;  // cancelled while it was decoded
    Handler done = std::move(it->second);
    // Erased before the call, so pending() no longer counts this ticket inside its own handler.
    handlers_.erase(it);
    done(std::move(r.picture), r.why);
  }
}

size_t PictureDecoder::pending() const { return handlers_.size(); }

void PictureDecoder::waitForResult(double ms) {
  std::unique_lock lock(mutex_);
#ifdef PLUM_PICTURES_WITHOUT_WORKER
  if (results_.empty() && !jobs_.empty()) decodeOne(lock);
  return;
#endif
  // Returns at once if a result is already queued; handlers still need a pump().
  finished_.wait_for(lock, std::chrono::duration<double, std::milli>(ms), [this] { return !results_.empty(); });
}

void PictureDecoder::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    // Checked before the queue, so stopping never begins another decode.
    if (stopping_) return;
    decodeOne(lock);
  }
}

void PictureDecoder::decodeOne(std::unique_lock<std::mutex>& lock) {
  Job job = std::move(jobs_.front());
  jobs_.pop_front();
  // Unlocked while decoding, so decode() and cancel() need not wait; callers rely on the lock
  // being held again on return.
  lock.unlock();
  Result result{job.ticket, std::nullopt, {}};
  result.picture = decodePicture(job.bytes, result.why, job.fit);
  job.bytes = {};
  lock.lock();
  results_.push_back(std::move(result));
  finished_.notify_all();
}

}  // namespace plum
