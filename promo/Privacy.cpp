// The privacy notice: the terms dialog `termMc`, which opens by itself or through the privacy
// button `privacyBtn`, as the start feed's two privacy fields say. Nothing is ever stored: the
// dialog's close and yes buttons only close it.

#include "Feeds.h"
#include "shell/GameRoot.h"

namespace plum {

namespace {

struct PrivacyRow {
  const char* parents;
  const char* privacy;
  bool dialog;
  bool button;
};

// The two fields are compared as whole texts; a pair that is in no row changes nothing.
constexpr PrivacyRow kPrivacyMatrix[] = {
    {"parents=off", "privacy=off", false, false},
    {"parents=on", "privacy=off", false, true},
    {"parents=off", "privacy=on", true, false},
    {"parents=on", "privacy=on", false, true},
};

struct DialogButton {
  const char* path;
  const char* handler;
  void (Feeds::*action)();
};

constexpr DialogButton kDialogButtons[] = {
    {"privacyBtn", "showPrivacy", &Feeds::showPrivacy},
    {"termMc/closeBtn", "temrSClsoe", &Feeds::temrSClsoe},
    {"termMc/yesBtn", "temrSYes", &Feeds::temrSYes},
    {"termMc/termBtn", "temrSN", &Feeds::temrSN},
};

}  // namespace

void Feeds::wireTermsDialog() {
  for (const DialogButton& b : kDialogButtons) {
    if (Clip* c = root_.find(b.path)) {
      c->buttonMode = true;
      c->addHandler(PointerEventType::Press, b.handler, [this, action = b.action](const PointerEvent&) { (this->*action)(); });
    }
  }
}

void Feeds::setupPrivacy() {
  for (const PrivacyRow& row : kPrivacyMatrix) {
    if (privacyParents == row.parents && privacyPrivacy == row.privacy) {
      root_.setVisible("termMc", row.dialog);
      root_.setVisible("privacyBtn", row.button);
      return;
    }
  }
}

void Feeds::showPrivacy() { root_.setVisible("termMc", true); }

void Feeds::temrSClsoe() { root_.setVisible("termMc", false); }

void Feeds::temrSYes() { root_.setVisible("termMc", false); }

void Feeds::temrSN() { links_.open(termsPrivacyUrl, "_blank"); }

}  // namespace plum
