#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "content/sounds/Synth.h"
#include "shell/ClientAnswers.h"

namespace plum {
namespace {

constexpr ClientEvent kEvents[] = {ClientEvent::Shampoo, ClientEvent::Lather, ClientEvent::Shower, ClientEvent::Towel,
                                   ClientEvent::Curl,    ClientEvent::Wave,   ClientEvent::Ribbon, ClientEvent::Cut,
                                   ClientEvent::Dye,     ClientEvent::Makeup, ClientEvent::Dress,  ClientEvent::End};

bool same(const ClientAnswer& a, const ClientAnswer& b) {
  return a.face == b.face && a.then == b.then && std::string(a.sound) == b.sound && a.burst == b.burst;
}

TEST(ClientAnswers, TheSameKindTwiceInARowNeverAnswersAlike) {
  for (ClientEvent e : kEvents) {
    const size_t n = answersTo(e).size();
    ASSERT_GE(n, 2u) << "event " << int(e);
    // Round and round: the turn after the last comes back to the first, and that too differs.
    for (int turn = 0; turn < int(2 * n); ++turn)
      EXPECT_FALSE(same(chooseAnswer(e, turn), chooseAnswer(e, turn + 1))) << "event " << int(e) << ", turn " << turn;
  }
}

TEST(ClientAnswers, AnswersComeInTurnAndStartAgainAtTheFirst) {
  for (ClientEvent e : kEvents) {
    const auto list = answersTo(e);
    for (int turn = 0; turn < int(3 * list.size()); ++turn)
      EXPECT_EQ(&chooseAnswer(e, turn), &list[size_t(turn) % list.size()]) << "event " << int(e) << ", turn " << turn;
    EXPECT_EQ(&chooseAnswer(e, -1), &list[0]) << "a turn below 0 gives the first answer";
  }
}

TEST(ClientAnswers, EveryAnswerIsShortAndSoundsAGameSound) {
  const auto names = soundNames();
  for (ClientEvent e : kEvents) {
    for (const ClientAnswer& a : answersTo(e)) {
      EXPECT_GT(a.ms, 0);
      EXPECT_LE(a.ms, 1500) << "event " << int(e);
      EXPECT_NE(a.face, Face::Rest) << "event " << int(e);
      const std::string sound = a.sound;
      if (e == ClientEvent::Dye) {
        EXPECT_EQ(sound, "") << "a dye sounds its own colour";
      } else {
        EXPECT_NE(std::find(names.begin(), names.end(), sound), names.end()) << "event " << int(e) << ": " << sound;
      }
    }
  }
}

TEST(ClientAnswers, MadeUpSheKeepsHerLipsInSight) {
  // On the make-up and end screens her lips wear the colour just chosen: no face drawn over them.
  for (ClientEvent e : {ClientEvent::Makeup, ClientEvent::Dress, ClientEvent::End})
    for (const ClientAnswer& a : answersTo(e))
      for (Face f : {a.face, a.then})
        EXPECT_TRUE(f == Face::Rest || f == Face::EyesShut || f == Face::Blink || f == Face::LookUp)
            << "event " << int(e) << " shows face " << int(f);
}

TEST(ClientAnswers, SheMovesOnlyWhereHerFigureCan) {
  // A shake moves the washing figure's head as the shower finds it (with the rinse's foam on it,
  // not the lather's or the towel's). A turn turns the client figure where she stands, for the
  // dress-up pages only: not in the face view, where her face fills the screen, and not on the
  // end screen, whose own twirl a turn there would keep from starting.
  struct Row {
    ClientEvent event;
    bool shakes, turns;  // whether some answer to it does
  };
  constexpr Row kRows[] = {
      {ClientEvent::Shampoo, false, false}, {ClientEvent::Lather, false, false}, {ClientEvent::Shower, true, false},
      {ClientEvent::Towel, false, false},   {ClientEvent::Curl, false, false},   {ClientEvent::Wave, false, false},
      {ClientEvent::Ribbon, false, false},  {ClientEvent::Cut, false, false},    {ClientEvent::Dye, false, false},
      {ClientEvent::Makeup, false, false},  {ClientEvent::Dress, false, true},   {ClientEvent::End, false, false},
  };
  static_assert(std::size(kRows) == kClientEventCount);
  for (const Row& row : kRows) {
    bool shakes = false, turns = false;
    for (const ClientAnswer& a : answersTo(row.event)) {
      shakes |= a.move == Move::Shake;
      turns |= a.move == Move::Turn;
    }
    EXPECT_EQ(shakes, row.shakes) << "event " << int(row.event);
    EXPECT_EQ(turns, row.turns) << "event " << int(row.event);
  }
}

}  // namespace
}  // namespace plum
