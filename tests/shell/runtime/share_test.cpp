/*
 * Checks the values that elements pass to each other and the points that carry them. A TData holds
 * one value and its kind; firing a point hands such a value to the point's handler, and
 * ReadInteger calls the same handler to have a value filled in. Both depend on a global dispatch
 * switch, which the Dispatch tests turn on themselves and the fixture turns off again. The rest
 * covers the start-up procedure list, text resources and the font record.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "shell/runtime/share.h"

namespace {

TData StrData(const std::string& text) {
  TData data;
  MakeStr(data, text);
  return data;
}

TData RealData(double value) {
  TData data;
  data.DataKind = dkReal;
  data.RealValue = value;
  return data;
}

TEST(ToInteger, ConvertsEveryKind) {
  struct Case {
    TData data;
    int32_t expected;
  };
  TData integer;
  MakeInt(integer, -12345);
  TData null;
  MakeNull(null);
  TData unknown;
  // A kind ToInteger does not know gives 0, whatever the fields hold; the 9 below would show if
  // IntValue were read anyway.
  unknown.DataKind = 3;
  unknown.IntValue = 9;
  // Text is read as an optional sign and digits up to the first other character, so 12ab gives 12
  // while a leading blank gives 0. 4294967297 is 2^32 + 1 and wraps to 1. Reals round to the
  // nearest integer and halves go to the even one: 2.5 gives 2, 3.5 gives 4.
  const std::vector<Case> cases = {
      {StrData("42"), 42},        {StrData("-7"), -7}, {StrData("+3"), 3},   {StrData("12ab"), 12},
      {StrData("ab"), 0},         {StrData(""), 0},    {StrData(" 5"), 0},   {StrData("-"), 0},
      {StrData("4294967297"), 1},  // no overflow check: the value wraps
      {RealData(2.5), 2},         {RealData(3.5), 4},  {RealData(-2.5), -2}, {RealData(2.6), 3},
      {integer, -12345},          {null, 0},           {unknown, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ToInteger(c.data), c.expected)
        << "kind " << int(c.data.DataKind) << " '" << c.data.StrValue << "' " << c.data.RealValue;
}

TEST(ToInteger, RealsBeyondTheIntegerRangeGiveItsNearestEndAndNanGivesZero) {
  // Rounding comes into play at the ends too: -2147483647.6 rounds to -2147483648, which is
  // INT32_MIN itself, and the half in 2147483646.5 goes to the even 2147483646.
  const std::vector<std::pair<double, int32_t>> cases = {
      {1e12, INT32_MAX},      {-1e12, INT32_MIN},         {HUGE_VAL, INT32_MAX},
      {-HUGE_VAL, INT32_MIN}, {-2147483648.4, INT32_MIN}, {2147483646.5, 2147483646},
      {std::nan(""), 0},      {-2147483647.6, INT32_MIN}, {2147483647.0, INT32_MAX},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(ToInteger(RealData(value)), expected) << value;
}

TEST(MakeData, ConstructorsSetTheKindAndClearTheLinks) {
  TElementPoint somewhere;
  TData data;
  // Both links are set first, so that finding them null later shows that MakeStr cleared them.
  data.NextPoint = &somewhere;
  data.Link = &somewhere;
  MakeStr(data, "x");
  EXPECT_EQ(data.DataKind, dkString);
  EXPECT_EQ(data.StrValue, "x");
  EXPECT_EQ(data.NextPoint, nullptr);
  EXPECT_EQ(data.Link, nullptr);
  data.NextPoint = &somewhere;
  MakeInt(data, 5);
  EXPECT_EQ(data.DataKind, dkInteger);
  EXPECT_EQ(data.IntValue, 5);
  EXPECT_EQ(data.NextPoint, nullptr);
  MakeNull(data);
  EXPECT_EQ(data.DataKind, dkNull);
}

// The dispatch switch is global; turning it off after each test keeps one test's setting from
// reaching the next.
struct Dispatch : ::testing::Test {
  void TearDown() override { DisableDispatch(); }
};

TEST_F(Dispatch, FiringAndPullingDoNothingWhileTheSwitchIsOff) {
  int calls = 0;
  // Serves both directions: a fired value is overwritten unseen, and a pull gets the 7 as its
  // answer.
  TElementPoint point{[&](TData& data, uint16_t) { ++calls, MakeInt(data, 7); }, 0};
  DisableDispatch();
  FireNull(point);
  FireInt(point, 1);
  FireStr(point, "a");
  EXPECT_EQ(ReadInteger(point), 0);
  EXPECT_EQ(calls, 0);

  EnableDispatch();
  FireNull(point);
  EXPECT_EQ(ReadInteger(point), 7);
  // One call from FireNull and one from ReadInteger; what was fired while the switch was off is
  // dropped, not kept for later.
  EXPECT_EQ(calls, 2);
}

TEST_F(Dispatch, FiredValuesReachTheHandlerWithThePointsIndex) {
  EnableDispatch();
  std::vector<std::string> seen;
  TElementPoint point{[&](TData& data, uint16_t index) {
                        seen.push_back(std::to_string(index) + ":" + std::to_string(data.DataKind) + ":" +
                                       std::to_string(data.IntValue) + ":" + data.StrValue);
                      },
                      3};
  FireNull(point);
  FireInt(point, -4);
  FireStr(point, "text");
  // Each entry reads index:kind:integer:text. The fields a value does not use are at their
  // defaults, so -4 arrives as kind 1 with an empty text.
  EXPECT_EQ(seen, (std::vector<std::string>{"3:0:0:", "3:1:-4:", "3:2:0:text"}));
}

TEST_F(Dispatch, ForwardingBitHandsTheSameValueToNextPointWithoutNesting) {
  EnableDispatch();
  std::vector<std::string> seen;
  // Above 0 only while the first handler runs, so the 0 that the last one records shows that it
  // was called after the first had returned.
  int depth = 0;
  TElementPoint last{[&](TData& data, uint16_t index) {
                       seen.push_back("last " + std::to_string(index) + " kind " +
                                      std::to_string(data.DataKind) + " " + std::to_string(data.IntValue) +
                                      " depth " + std::to_string(depth));
                     },
                     2};
  TElementPoint first{[&](TData& data, uint16_t index) {
                        ++depth;
                        seen.push_back("first " + std::to_string(index));
                        data.NextPoint = &last;
                        // Or-ed in so that the kind survives beside the flag. The next handler
                        // sees kind 1 again, without the bit.
                        data.DataKind |= dkForward;
                        --depth;
                      },
                      1};
  FireInt(first, 99);
  EXPECT_EQ(seen, (std::vector<std::string>{"first 1", "last 2 kind 1 99 depth 0"}));

  // Pulling never forwards.
  seen.clear();
  ReadInteger(first);
  EXPECT_EQ(seen, (std::vector<std::string>{"first 1"}));
}

TEST_F(Dispatch, ForwardingToAnUnconnectedPointOrNoneStops) {
  EnableDispatch();
  // Has no handler, so forwarding to it must end quietly instead of calling an empty function.
  TElementPoint unconnected;
  int calls = 0;
  TElementPoint toUnconnected{[&](TData& data, uint16_t) {
                                ++calls;
                                data.NextPoint = &unconnected;
                                data.DataKind |= dkForward;
                              },
                              0};
  TElementPoint toNothing{[&](TData& data, uint16_t) {
                            ++calls;
                            data.NextPoint = nullptr;
                            data.DataKind |= dkForward;
                          },
                          0};
  FireNull(toUnconnected);
  FireNull(toNothing);
  // One call for each of the two handlers: neither dead end makes a handler run again.
  EXPECT_EQ(calls, 2);
}

// A receiver may connect its own point anew, or disconnect it, while it runs: it finishes
// with its own state, and the next value goes to whatever the point holds then.
TEST_F(Dispatch, AReceiverThatReconnectsItsOwnPointFinishesWithItsOwnState) {
  EnableDispatch();
  std::vector<std::string> seen;
  TElementPoint point;
  // 64 characters are more than common string implementations store inside the object, so the
  // captured names live on the heap and reading one after its handler was destroyed would be
  // likely to show.
  const std::string oldName(64, 'o'), newName(64, 'n');
  point.Handler = [&seen, &point, newName, name = oldName](TData&, uint16_t) {
    // Replaces the function that is running. The push after it still reads this lambda's own name,
    // so the dispatch has to keep the running handler alive until it returns.
    point.Handler = [&seen, name = newName](TData&, uint16_t) { seen.push_back(name); };
    seen.push_back(name);
  };
  FireNull(point);
  FireNull(point);
  EXPECT_EQ(seen, (std::vector<std::string>{oldName, newName}));

  seen.clear();
  point.Handler = [&seen, &point, name = oldName](TData& data, uint16_t) {
    // The same with a pull: the answer 5 still gets back although the point is already empty, and
    // the next read finds no handler and gives 0.
    point.Handler = nullptr;
    seen.push_back(name);
    MakeInt(data, 5);
  };
  EXPECT_EQ(ReadInteger(point), 5);
  EXPECT_EQ(ReadInteger(point), 0);
  EXPECT_EQ(seen, std::vector<std::string>{oldName});
}

TEST_F(Dispatch, ReadIntegerOfAnUnconnectedPointIsZero) {
  EnableDispatch();
  TElementPoint unconnected;
  EXPECT_EQ(ReadInteger(unconnected), 0);
  TElementPoint text{[](TData& data, uint16_t) { MakeStr(data, "-31x"); }, 0};
  EXPECT_EQ(ReadInteger(text), -31);
}

TEST(InitProcs, RunInOrderIncludingOnesAddedWhileRunningThenTheListIsEmpty) {
  std::vector<int> order;
  AddInitProc([&] { order.push_back(1); });
  AddInitProc([&] {
    order.push_back(2);
    // Enough to make the list move its storage while it runs.
    for (int i = 0; i < 40; ++i) AddInitProc([&order, i] { order.push_back(100 + i); });
  });
  AddInitProc([&] { order.push_back(3); });
  RunInitProcs();
  // Three procedures added at first and 40 added during the run. The late ones go to the end, so 3
  // comes before 100 and the last entry is 100 + 39.
  ASSERT_EQ(order.size(), 43u);
  EXPECT_EQ(order[0], 1);
  EXPECT_EQ(order[1], 2);
  EXPECT_EQ(order[2], 3);
  EXPECT_EQ(order[3], 100);
  EXPECT_EQ(order[42], 139);

  order.clear();
  // A second run finds nothing, so no procedure runs twice.
  RunInitProcs();
  EXPECT_TRUE(order.empty());
}

TEST(LoadLongString, MissingResourceGivesTheEmptyText) {
  EXPECT_EQ(LoadLongString("NoSuchString"), "");
  EXPECT_EQ(LoadLongString(""), "");
}

TEST(LoadLongString, Str1IsTheDescriptionTextInWindows1251WithCrLf) {
  const std::string text = LoadLongString("Str1");
  ASSERT_EQ(text.size(), 3967u);
  // Searching backwards from position 0 can match only at the start, which makes this a test for a
  // prefix.
  EXPECT_EQ(text.rfind("[About]\r\nVersion=1.0\r\nAuthor=Author\r\n\r\n[Type]\r\n", 0), 0u);
  size_t breaks = 0, lfs = 0;
  // Stops one short of the end because it looks at pairs. Each CR LF adds 1; the second count
  // takes every LF, so equal totals mean that no LF stands without its CR.
  for (size_t i = 0; i + 1 < text.size(); ++i) breaks += text[i] == '\r' && text[i + 1] == '\n';
  for (char c : text) lfs += c == '\n';
  // 152 breaks separate 153 lines, as the last line ends without one.
  EXPECT_EQ(breaks, 152u);
  EXPECT_EQ(lfs, 152u) << "every line break is CR LF";
  // "Info=Расширенный редактор текста VCL" and an event line, in Windows-1251 bytes.
  EXPECT_NE(
      text.find("\r\nInfo=\xD0\xE0\xF1\xF8\xE8\xF0\xE5\xED\xED\xFB\xE9 \xF0\xE5\xE4\xE0\xEA\xF2\xEE\xF0 "
                "\xF2\xE5\xEA\xF1\xF2\xE0 VCL\r\n"),
      std::string::npos);
  EXPECT_NE(
      text.find(
          "\r\n*OnAfterLoad=\xD1\xEE\xE1\xFB\xF2\xE8\xE5 \xEF\xF0\xEE\xE8\xF1\xF5\xEE\xE4\xE8\xF2 |2|\r\n"),
      std::string::npos);
  EXPECT_NE(text.find("\r\n[Property]\r\nAlign= |0|\r\nFont= |0|\r\nHeight= | |40\r\nWidth= | |150\r\n"
                      "AutoIndent=|14|0|True,False\r\n"),
            std::string::npos);
  EXPECT_NE(text.find("*doWordWrap=|1|\r\n*OnAfterLoad="), std::string::npos);
  EXPECT_NE(
      text.find(
          "*OnWordClick=\xD1\xEE\xE1\xFB\xF2\xE8\xE5 \xEF\xF0\xEE\xE8\xF1\xF5\xEE\xE4\xE8\xF2 |2|\r\n\r\n"
          "*Color=|3|8\r\n"),
      std::string::npos);
  // Twelve characters: the CR LF before the last line and the ten of the line itself.
  EXPECT_EQ(text.substr(text.size() - 12), "\r\n*Text=|3|2") << "the last line has no break of its own";
}

TEST(MakeFontRec, FillsTheFieldsInOrder) {
  // The four numbers all differ, so two fields filled in the wrong order would show.
  TFontRec rec = MakeFontRec("MS Sans Serif", 14, 5, 0x123456, 1);
  EXPECT_EQ(rec.FontName, "MS Sans Serif");
  EXPECT_EQ(rec.FontSize, 14);
  EXPECT_EQ(rec.FontStyle, 5);
  EXPECT_EQ(rec.FontColor, 0x123456);
  EXPECT_EQ(rec.FontCharset, 1);
}

}  // namespace
