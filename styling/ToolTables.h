#pragma once
// What each tool does to a hair piece, read by the style the piece shows now.
//
// A front strand's style frame is 3 x look + length step: looks 0 smooth (the brush), 1 curls
// (the curler), 2 braided (the wrap, once it is released), 3 waves (the waver); length steps
// 1 uncut, 2 and 3 shortest. The back hair has its look alone: style frame = look + 1. Frames
// outside those (13 dry but unbrushed, 21 wrapped, the restore frames) take no tool at all.

#include <optional>

namespace plum {

/// The looks and the length steps the styles are made of: a front strand has a style frame for
/// each look at each length, the back hair one for each look.
inline constexpr int kLooks = 4;
inline constexpr int kLengthSteps = 3;
inline constexpr int kFrontStyles = kLooks * kLengthSteps;
inline constexpr int kBackStyles = kLooks;

/// The tools that change hair, as the dragged tool's frames 2 to 6 name them.
enum class Tool { Curler, Wrap, Waver, Brush, Cutter };
inline constexpr int kToolCount = 5;

/// The dragged tool's frame that shows `tool`: 2 to 6 in the order of Tool.
constexpr int toolFrame(Tool tool) { return int(tool) + 2; }

/// The tool shown on dragged-tool frame `frame`; nothing for the dryer, the cutter at work and
/// the parked tool, none of which changes hair.
constexpr std::optional<Tool> toolOnFrame(int frame) {
  if (frame < toolFrame(Tool::Curler) || frame > toolFrame(Tool::Cutter)) return std::nullopt;
  return Tool(frame - toolFrame(Tool::Curler));
}

/// One entry of a table: show `frame` on the change clip, on the hold clip or on the style clip
/// (at once), or do nothing.
struct Effect {
  enum class On { Nothing, Change, Hold, Style } on = On::Nothing;
  int frame = 0;
};

namespace tables {
constexpr Effect none{};
constexpr Effect change(int f) { return {Effect::On::Change, f}; }
constexpr Effect hold(int f) { return {Effect::On::Hold, f}; }
constexpr Effect style(int f) { return {Effect::On::Style, f}; }
}  // namespace tables

// Columns in the order of Tool: curler, wrap, waver, brush, cutter.
inline constexpr Effect kFrontEffects[kFrontStyles][kToolCount] = {
    // look 0, smooth
    {tables::change(7), tables::hold(1), tables::change(19), tables::none, tables::style(2)},
    {tables::change(9), tables::hold(3), tables::change(21), tables::none, tables::style(3)},
    {tables::change(11), tables::hold(5), tables::change(23), tables::none, tables::none},
    // look 1, curls
    {tables::none, tables::hold(7), tables::change(19), tables::change(1), tables::style(5)},
    {tables::none, tables::hold(9), tables::change(21), tables::change(3), tables::style(6)},
    {tables::none, tables::hold(11), tables::change(23), tables::change(5), tables::none},
    // look 2, braided
    {tables::change(7), tables::none, tables::change(19), tables::change(1), tables::style(8)},
    {tables::change(9), tables::none, tables::change(21), tables::change(3), tables::style(9)},
    {tables::change(11), tables::none, tables::change(23), tables::change(5), tables::none},
    // look 3, waves
    {tables::change(7), tables::hold(13), tables::none, tables::change(1), tables::style(11)},
    {tables::change(9), tables::hold(15), tables::none, tables::change(3), tables::style(12)},
    {tables::change(11), tables::hold(17), tables::none, tables::change(5), tables::none},
};

// The back hair has no length, so the cutter does nothing on it.
inline constexpr Effect kBackEffects[kBackStyles][kToolCount] = {
    {tables::change(3), tables::hold(1), tables::change(7), tables::none, tables::none},
    {tables::none, tables::hold(3), tables::change(7), tables::change(1), tables::none},
    {tables::change(3), tables::none, tables::change(7), tables::change(1), tables::none},
    {tables::change(3), tables::hold(5), tables::none, tables::change(1), tables::none},
};

/// The entry for `tool` on a piece showing style frame `style`; nothing outside the styles.
constexpr Effect effectOf(bool frontStrand, int style, Tool tool) {
  int column = int(tool);
  if (frontStrand) return style >= 1 && style <= kFrontStyles ? kFrontEffects[style - 1][column] : tables::none;
  return style >= 1 && style <= kBackStyles ? kBackEffects[style - 1][column] : tables::none;
}

}  // namespace plum
