/*
 * Shows the rating dialog at once or after a delay, and hides it again. Both ways end in
 * callRatePrompt, which fills the texts, makes the dialog visible and wires its buttons. A delayed
 * call first leaves a timer id in delayedPrompts, through which it can still be cancelled.
 */
#include "RatePrompt.h"

#include "shell/GameRoot.h"

namespace plum {

namespace {
constexpr double kDelayMs = 500;
}

void RatePrompt::create(const std::string&, const std::string& title, const std::string& message) {
  ++created_;
  root_.showFrame("ratePrompt", 1);
  if (Clip* t = root_.find("ratePrompt/rateTitle")) t->setText(title);
  if (Clip* m = root_.find("ratePrompt/rateMessage")) m->setText(message);
}

void RatePrompt::show(const std::string& title, const std::string& message) {
  // Counted before the lookup, so a call that finds no dialog adds one too.
  ++shown_;
  Clip* dialog = root_.find("ratePrompt");
  if (!dialog) return;
  if (Clip* t = dialog->child("rateTitle")) t->setText(title);
  if (Clip* m = dialog->child("rateMessage")) m->setText(message);
  dialog->visible = true;
  root_.clip().bringToFront(dialog);
  if (Clip* rate = dialog->child("rateBtn"))
    rate->addHandler(PointerEventType::Click, "rate", [this](const PointerEvent&) {
      close();
      links_.open(storePageLink(root_.thisIDapp), "_blank");
    });
  if (Clip* later = dialog->child("laterBtn"))
    later->addHandler(PointerEventType::Click, "later", [this](const PointerEvent&) { close(); });
}

void RatePrompt::close() { root_.setVisible("ratePrompt", false); }

void RatePrompt::callRatePrompt() {
  shoulItShowRate = false;
  if (std::holds_alternative<Absent>(ratePromptNr)) {
    create("", "Rate My App", "If you like this app, please rate it 5 stars!");
    ratePromptNr = 1.0;
  }
  show("Rate This App", "Please rate my app if you like it!");
}

void RatePrompt::callRatePrompt2() {
  Clock& clock = root_.stage().clock();
  // Nothing takes an id off the list when its timer fires, so ids no longer pending go here. Two
  // calls 300 ms apart keep both ids and give two prompts.
  std::erase_if(delayedPrompts, [&clock](Clock::TimerId id) { return !clock.pending(id); });
  delayedPrompts.push_back(clock.after(kDelayMs, life_.guarded([this] { callRatePrompt(); })));
}

void RatePrompt::cancelDelayedRatePrompts() {
  for (Clock::TimerId id : delayedPrompts) root_.stage().clock().cancel(id);
  delayedPrompts.clear();
}

}  // namespace plum
