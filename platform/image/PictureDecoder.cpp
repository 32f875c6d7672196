/*
 * Carries each job from decode() through jobs_ to decodeOne(), and its result through results_ to
 * pump(), which calls the handler. With an outside decoder, answer() fills results_ instead.
 * mutex_ guards the two queues, but handlers_ and next_ are used without it, so everything except
 * work() and decodeOne() relies on being called from one thread. An entry in handlers_ is what
 * keeps a ticket alive: results without one are dropped.
 */
#include "PictureDecoder.h"

#include <chrono>

namespace plum {

PictureDecoder::PictureDecoder(double maxDecodeMs) : maxDecodeMs_(maxDecodeMs) {
#ifndef PLUM_PICTURES_WITHOUT_WORKER
  worker_ = std::thread([this] { work(); });
#endif
}

PictureDecoder::PictureDecoder(Outside outside) : outside_(std::move(outside)) {}

PictureDecoder::~PictureDecoder() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock, so the worker cannot miss it between testing its condition and going to
    // sleep.
    stopping_ = true;
    jobs_.clear();
  }
  wake_.notify_all();
#ifndef PLUM_PICTURES_WITHOUT_WORKER
  if (worker_.joinable()) worker_.join();
#endif
}

PictureDecoder::Ticket PictureDecoder::decode(std::vector<uint8_t> bytes, PictureFit fit, Handler done) {
  Ticket ticket = next_++;
  // Zero is skipped when the counter wraps: after 4294967295 comes 1.
  if (next_ == 0) next_ = 1;
  // Stored before the job is handed over, since answer() ignores a ticket that has no handler.
  handlers_[ticket] = std::move(done);
  if (outside_.start) {
    outside_.start(ticket, bytes, fit);
    // Let go here, where it is one free: the caller, which ends the argument's life, may be
    // unoptimised code that takes a vector's end apart byte by byte.
    std::vector<uint8_t>().swap(bytes);
    return ticket;
  }
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back({ticket, std::move(bytes), fit});
  }
  wake_.notify_one();
  return ticket;
}

void PictureDecoder::cancel(Ticket ticket) {
  if (!handlers_.erase(ticket)) return;
  if (outside_.forget) outside_.forget(ticket);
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
  if (outside_.collect) outside_.collect();
  std::deque<Result> ready;
  {
    std::unique_lock lock(mutex_);
#ifdef PLUM_PICTURES_WITHOUT_WORKER
    if (!jobs_.empty()) decodeOne(lock);
#endif
    // Taken out in one swap so that handlers run unlocked: they may call decode() or cancel(),
    // which lock mutex_ themselves.
    ready.swap(results_);
  }
  for (Result& r : ready) {
    // Looked up one by one, because an earlier handler in this batch may have cancelled a later
    // ticket.
    auto it = handlers_.find(r.ticket);
    if (it == handlers_.end()) continue;  // cancelled while it was decoded
    Handler done = std::move(it->second);
    handlers_.erase(it);
    done(std::move(r.picture), r.why);
  }
}

size_t PictureDecoder::pending() const { return handlers_.size(); }

void PictureDecoder::answer(Ticket ticket, std::optional<Bitmap> picture, std::string why) {
  if (!handlers_.count(ticket)) return;
  std::lock_guard lock(mutex_);
  results_.push_back({ticket, std::move(picture), std::move(why)});
}

void PictureDecoder::waitForResult(double ms) {
  if (outside_.start) return;
  std::unique_lock lock(mutex_);
#ifdef PLUM_PICTURES_WITHOUT_WORKER
  if (results_.empty() && !jobs_.empty()) decodeOne(lock);
  return;
#endif
  finished_.wait_for(lock, std::chrono::duration<double, std::milli>(ms), [this] { return !results_.empty(); });
}

void PictureDecoder::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    if (stopping_) return;
    decodeOne(lock);
  }
}

// Expects the lock held and jobs_ not empty; returns with the lock held again, but releases it
// while decoding so the queues stay usable.
void PictureDecoder::decodeOne(std::unique_lock<std::mutex>& lock) {
  Job job = std::move(jobs_.front());
  jobs_.pop_front();
  lock.unlock();
  Result result{job.ticket, std::nullopt, {}};
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double, std::milli>(maxDecodeMs_));
  bool late = false;
  GiveUp giveUp = [&] {
    // Stays true once set, which tells a missed deadline from a stop: decodePicture() reports both
    // as "given up".
    late = late || (maxDecodeMs_ > 0 && Clock::now() > deadline);
    return late || stopping_.load(std::memory_order_relaxed);
  };
  result.picture = decodePicture(job.bytes, result.why, job.fit, giveUp);
  if (!result.picture && late) result.why = "took too long";
  job.bytes = {};
  lock.lock();
  results_.push_back(std::move(result));
  finished_.notify_all();
}

}  // namespace plum
