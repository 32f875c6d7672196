#include "RatePrompt.h"
#include "Promo.h"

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
      root_.devices().links.open(storePageLink(root_.thisIDapp), "_blank");
    });
  if (Clip* later = dialog->child("laterBtn"))
    later->addHandler(PointerEventType::Click, "later", [this](const PointerEvent&) { close(); });
}

void RatePrompt::close() { root_.setVisible("ratePrompt", false); }

void callRatePrompt(GameRoot& root) {
  RateState& rate = root.promo().rate;
  rate.shoulItShowRate = false;
  if (std::holds_alternative<Absent>(rate.ratePromptNr)) {
    root.promo().ratePrompt.create("", "Rate My App", "If you like this app, please rate it 5 stars!");
    rate.ratePromptNr = 1.0;
  }
  root.promo().ratePrompt.show("Rate This App", "Please rate my app if you like it!");
}

void callRatePrompt2(GameRoot& root) {
  Clock& clock = root.stage().clock();
  auto& pending = root.promo().rate.delayedPrompts;
  std::erase_if(pending, [&clock](Clock::TimerId id) { return !clock.pending(id); });
  pending.push_back(clock.after(kDelayMs, [&root] { callRatePrompt(root); }));
}

void cancelDelayedRatePrompts(GameRoot& root) {
  for (Clock::TimerId id : root.promo().rate.delayedPrompts) root.stage().clock().cancel(id);
  root.promo().rate.delayedPrompts.clear();
}

}  // namespace plum
