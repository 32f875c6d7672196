#pragma once
// The rate-this-app prompt. On the desktop it is our own dialog inside the game (`ratePrompt`,
// over every screen): the player may go to the game's store page or close it. The game relies on
// no answer.

#include <string>

namespace plum {

class GameRoot;

class RatePrompt {
 public:
  explicit RatePrompt(GameRoot& root) : root_(root) {}

  /// Makes the prompt ready; the first argument has no use on the desktop.
  void create(const std::string& first, const std::string& title, const std::string& message);
  /// Puts the prompt in front of the player with these texts.
  void show(const std::string& title, const std::string& message);

  int created() const { return created_; }
  int shown() const { return shown_; }

 private:
  void close();

  GameRoot& root_;
  int created_ = 0;
  int shown_ = 0;
};

/// Shows the prompt at once, creating it first if this run has not.
void callRatePrompt(GameRoot& root);
/// Shows the prompt 500 ms from now.
void callRatePrompt2(GameRoot& root);
/// Drops every delayed prompt that has not come yet.
void cancelDelayedRatePrompts(GameRoot& root);

}  // namespace plum
