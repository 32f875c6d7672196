#pragma once
// The whole game with its real content on recorded devices, for tests of game behaviour that
// are clearer in code than in a scenario.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "app/Stations.h"
#include "promo/Promo.h"
#include "scenario/ScenarioContext.h"
#include "shell/ClientFigure.h"
#include "washing/Washing.h"

namespace plum::test {

class GameFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    game_ = std::make_unique<Game>(gameStations(), devices_.devices(), Settings{}, 1);
    LoadReport report = loadContent(game_->library);
    for (auto& e : report.errors) ADD_FAILURE() << e;
    ASSERT_TRUE(game_->root.launch());
    // These tests are about the stations, not the gate in front of them: with no steps the gate
    // lays no progress screen over a station (and no interstitial is ever ready here).
    game_->root.promo().gate.loading_time = 0.0;
  }
  GameRoot& root() { return game_->root; }
  Stage& stage() { return game_->stage; }
  /// The clip at `path`. A missing clip ends the test as failed (an exception the test runner
  /// reports), and the tests after it run on.
  Clip& at(const std::string& path) {
    Clip* c = root().find(path);
    if (!c) throw std::runtime_error("no clip at " + path);
    return *c;
  }
  void click(const std::string& path) {
    Point p = at(path).stageBounds().centre();
    stage().pointerMove(p);
    stage().pointerDown(p);
    stage().pointerUp(p);
  }
  /// Title to the styling screen by the buttons, washing her hair on the way.
  void walkToStyling() {
    click("playBut");
    click("goBut");
    washHair();
    click("nextBut");
  }
  /// Title to the make-up screen: the wash, the styling screen's first visit, then Next.
  void walkToMakeup() {
    walkToStyling();
    finishFirstStylingVisit();
    click("nextBut1");
  }
  /// The styling screen's first visit played through: the dryer until the bar is full, then the
  /// brush laid on the whole hair and its animation to the end; free styling follows.
  void finishFirstStylingVisit() {
    click("icons0_mc");
    Point hair = at(kHairHit).stageBounds().centre();
    for (int i = 0; i < 119; ++i) stage().pointerMove({hair.x + i % 2, hair.y});
    click("icons4_mc");
    stage().pointerMove(hair);
    stage().pointerUp(hair);
    stage().clock().advanceFrames(120);
  }
  /// The washing screen played as a player does: shampoo, lather, shower, towel; then Next shows.
  void washHair() {
    using namespace washing;
    auto rub = [this](const char* path) {
      Point p = at(path).stageBounds().centre();
      for (int i = 1; i < kProgressEnd; ++i) stage().pointerMove({p.x + i % 2, p.y});
    };
    stage().clock().advanceFrames(kIntroEnd - 1);
    click(kBottle);
    click(kHeadZone);
    stage().clock().advanceFrames(kPourEnd - 1);
    rub(kLatherProgress);
    click(kShowerHead);
    stage().clock().advanceFrames(kRinseEnd - 2);
    click(kTowel);
    rub(kTowelProgress);
  }

  HeadlessDevices devices_;
  std::unique_ptr<Game> game_;
};

}  // namespace plum::test
