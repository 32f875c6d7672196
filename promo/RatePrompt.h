#pragma once
// The rate-this-app prompt. On the desktop it is our own dialog inside the game (`ratePrompt`,
// over every screen): the player may go to the game's store page or close it. The game relies on
// no answer.
//
//   plum::RatePrompt rate(root, links);
//   rate.callRatePrompt();     // at once (the exit dialog's rate button)
//   rate.callRatePrompt2();    // 500 ms from now (the end screen, a closed pop-up picture)
//
// The prompt owns its state (`RateState`); a title showing drops the delayed prompts it left.

#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/services/Services.h"
#include "promo/WeakToken.h"
#include "shell/FieldValue.h"

namespace plum {

class GameRoot;

struct RateState {
  FieldValue ratePromptNr = Absent{};
  FieldValue shoulItShowRate = Absent{};
  FieldValue usModal = Absent{};
  std::vector<Clock::TimerId> delayedPrompts;  // prompts asked for 500 ms ahead, not yet shown
};

inline constexpr Field<RateState> kRateFields[] = {
    {"ratePromptNr", [](const RateState& s) { return s.ratePromptNr; }},
    {"shoulItShowRate", [](const RateState& s) { return s.shoulItShowRate; }},
    {"usModal", [](const RateState& s) { return s.usModal; }},
};

class RatePrompt final : public RateState {
 public:
  /// `root` holds the dialog and the clock; `links` opens the store page.
  RatePrompt(GameRoot& root, LinkOpener& links) : root_(root), links_(links) {}
  RatePrompt(const RatePrompt&) = delete;
  RatePrompt& operator=(const RatePrompt&) = delete;

  /// Makes the prompt ready; the first argument has no use on the desktop.
  void create(const std::string& first, const std::string& title, const std::string& message);
  /// Puts the prompt in front of the player with these texts.
  void show(const std::string& title, const std::string& message);

  /// Shows the prompt at once, creating it first if this run has not.
  void callRatePrompt();
  /// Shows the prompt 500 ms from now.
  void callRatePrompt2();
  /// Drops every delayed prompt that has not come yet.
  void cancelDelayedRatePrompts();

  int created() const { return created_; }
  int shown() const { return shown_; }

 private:
  void close();

  GameRoot& root_;
  LinkOpener& links_;
  int created_ = 0;
  int shown_ = 0;
  WeakToken life_;
};

}  // namespace plum
