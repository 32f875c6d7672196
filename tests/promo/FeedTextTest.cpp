// Reading the settings feeds: splitting, the key rule, the guards, and what a feed that is not
// one comes to.

#include <gtest/gtest.h>

#include "promo/FeedText.h"

namespace plum {
namespace {

// Keeps an absent value apart from an empty one in failure messages: an empty string prints as a
// bare pair of quotes, nullopt as the words no value.
std::string show(const std::optional<std::string>& v) { return v ? "\"" + *v + "\"" : "no value"; }

TEST(FeedTextTest, SplitsAtEveryBar) {
  struct Case {
    const char* text;
    std::vector<std::string> fields;
  };
  // A text with n bars gives n + 1 fields. So an empty text still gives one empty field, and
  // "a||b|" gives four, because neighbouring and trailing bars keep their empty fields. Line
  // breaks stay in the field they stand in.
  const Case cases[] = {
      {"", {""}},
      {"a", {"a"}},
      {"a|b", {"a", "b"}},
      {"|", {"", ""}},
      {"a||b|", {"a", "", "b", ""}},
      {"x\n|y\n", {"x\n", "y\n"}},
  };
  for (const Case& c : cases) EXPECT_EQ(splitFeed(c.text), c.fields) << "\"" << c.text << "\"";
}

TEST(FeedTextTest, AKeyedFieldGivesTheTextAfterItsKeyUpToTheKeyAgain) {
  struct Case {
    const char* field;
    const char* key;
    std::optional<std::string> want;
  };
  // The key is searched for anywhere in the field, so "xx " before it does no harm. The value then
  // runs to the next occurrence of the same key or the end, and a bar does not stop it. "cases=2"
  // has no "case=" in it, since an s stands before the equals sign, and so gives nullopt, while
  // "case=" alone gives an empty value.
  const Case cases[] = {
      {"case=2", "case=", "2"},
      {"case=", "case=", ""},
      {"small_id=asmall_id=b", "small_id=", "a"},
      {"small_id=a|", "small_id=", "a|"},
      {"xx small_id=g1", "small_id=", "g1"},
      {"img_img_url=http://h/u2.png\n", "img_img_url=", "http://h/u2.png\n"},  // nothing is trimmed
      {"cases=2", "case=", std::nullopt},
      {"2", "case=", std::nullopt},
      {"", "load=", std::nullopt},
  };
  for (const Case& c : cases) {
    auto got = keyedValue(c.field, c.key);
    EXPECT_EQ(got, c.want) << c.key << " in \"" << c.field << "\": expected " << show(c.want) << ", got " << show(got);
  }
}

TEST(FeedTextTest, CountsCharactersNotBytes) {
  EXPECT_EQ(characterCount("parents=off"), 11u);
  EXPECT_EQ(characterCount("parents=maybe"), 13u);
  // Eleven bytes but ten characters, as the two escaped bytes form one letter. The second escape
  // ends at the r only because r is no hex digit; a letter from a to f there would be read into
  // it.
  EXPECT_EQ(characterCount("p\xC3\xA4rents=on"), 10u);  // "pärents=on"
  EXPECT_EQ(characterCount(""), 0u);
}

TEST(FeedTextTest, TheNineFieldStartFeedIsReadFieldByField) {
  // The first two fields keep their keys in the result, while the other seven are cut down to the
  // value after the key.
  auto f = readStartFeed(
      "parents=on|privacy=on|case=1|load=4|show=2|small_id=g1|small_img=U1|xml_img_id=g2|img_img_url=U2");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->parents, "parents=on");
  EXPECT_EQ(f->privacy, "privacy=on");
  EXPECT_EQ(f->showCases, "1");
  EXPECT_EQ(f->loading_time, "4");
  EXPECT_EQ(f->show_interstitial_at_second, "2");
  EXPECT_EQ(f->small_id, "g1");
  EXPECT_EQ(f->small_img, "U1");
  EXPECT_EQ(f->xml_img_id, "g2");
  EXPECT_EQ(f->img_img_url, "U2");
}

TEST(FeedTextTest, OnlyAStartFeedWithAShortFirstFieldAndNineFieldsIsTaken) {
  // Starts with a bar and holds eight fields, so any first field without a bar put before it makes
  // nine.
  const std::string rest = "|privacy=on|case=1|load=4|show=2|small_id=g1|small_img=U1|xml_img_id=g2|img_img_url=U2";
  struct Case {
    std::string text;
    bool taken;
  };
  // Two guards are tested apart: a first field of at most 11 characters, and at least nine fields.
  // "parents=off" alone passes the first and fails the second; the page's opening tags, 21
  // characters long, fail the first although nine fields are there.
  const Case cases[] = {
      {"parents=off" + rest, true},
      {"parents=on" + rest, true},
      {"parents=yes" + rest, true},      // 11 characters: passes, though no matrix row has it
      {"parents=maybe" + rest, false},   // 13
      {"parents=unkn" + rest, false},    // 12
      {"<!DOCTYPE html><html>" + rest, false},
      {"parents=off" + rest + "|extra|fields", true},  // fields past the ninth are ignored
      {"parents=off|privacy=on|case=1|load=4|show=2|small_id=g1|small_img=U1|xml_img_id=g2", false},  // eight
      {"", false},  // an empty answer (a 404 with no body)
      {"parents=off", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(readStartFeed(c.text).has_value(), c.taken) << "\"" << c.text.substr(0, 40) << "…\"";
}

TEST(FeedTextTest, AKeylessFieldGivesNothingAndTheOthersStillCount) {
  // Fields are read by position, so the bare "2" in third place costs only its own value and
  // shifts nothing after it. "show=" and "small_img=" have their key and give an empty string,
  // which must stay distinct from nullopt.
  auto f = readStartFeed("parents=off|privacy=on|2|load=0|show=|small_id=g1|small_img=|xml_img_id=g2|U2");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->showCases, std::nullopt);
  EXPECT_EQ(f->loading_time, "0");
  EXPECT_EQ(f->show_interstitial_at_second, "");
  EXPECT_EQ(f->small_img, "");
  EXPECT_EQ(f->img_img_url, std::nullopt);
}

TEST(FeedTextTest, AnEndFeedMustBeginWithItsFirstKeyAndHaveFourFields) {
  struct Case {
    const char* text;
    bool taken;
  };
  // The key has to be the very first character sequence of the text. keyedValue would find it
  // behind a blank, a line break or a tag, so these rows fail only through the separate check on
  // the beginning.
  const Case cases[] = {
      {"small_id=e1|small_img=E1|xml_img_id=e2|img_img_url=E2", true},
      {"\nsmall_id=e1|small_img=E1|xml_img_id=e2|img_img_url=E2", false},  // a blank line first
      {" small_id=e1|small_img=E1|xml_img_id=e2|img_img_url=E2", false},
      {"small_id=e1|small_img=E1|xml_img_id=e2", false},
      {"", false},
      {"<html>small_id=e1|small_img=E1|xml_img_id=e2|img_img_url=E2", false},
  };
  for (const Case& c : cases) EXPECT_EQ(readEndFeed(c.text).has_value(), c.taken) << "\"" << c.text << "\"";
  // A taken end feed follows the same key rule: the first value stops at the repeated key, and the
  // closing line break stays in the last one.
  auto f = readEndFeed("small_id=asmall_id=b|small_img=E1|xml_img_id=e2|img_img_url=E2\n");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->small_id, "a");
  EXPECT_EQ(f->img_img_url, "E2\n");
}

}  // namespace
}  // namespace plum
