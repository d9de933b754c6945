/*
 * Splits marked-up text into runs of uniform style. The parser scans once, collecting characters
 * until a valid tag changes the style, then flushes them as a run. Each opening tag saves the
 * style before it on a stack, and a closing tag restores from there. Whatever is not a valid tag
 * stays in the output as ordinary text, so no input is rejected.
 */
#include "platform/ui/rich_text.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace engine {

namespace {

struct Style {
  float size;
  Vec3 color;
  float alpha = 1;
  bool bold = false;
  bool italic = false;
};

std::optional<int> hexByte(std::string_view two) {
  int value = 0;
  auto [end, ec] = std::from_chars(two.data(), two.data() + two.size(), value, 16);
  // Both characters must be used up: from_chars stops at the first bad one, so "1g" would
  // otherwise read as 1.
  if (ec != std::errc() || end != two.data() + two.size()) return std::nullopt;
  return value;
}

bool parseColor(std::string_view v, Vec3& color, float& alpha) {
  struct Named {
    std::string_view name;
    Vec3 color;
  };
  static constexpr Named kNames[] = {
      {"red", {1, 0, 0}},        {"green", {0, 0.5f, 0}},      {"blue", {0, 0, 1}},
      {"white", {1, 1, 1}},      {"black", {0, 0, 0}},         {"yellow", {1, 0.92f, 0.016f}},
      {"orange", {1, 0.65f, 0}}, {"grey", {0.5f, 0.5f, 0.5f}}, {"gray", {0.5f, 0.5f, 0.5f}}};
  for (const Named& n : kNames)
    if (n.name == v) {
      color = n.color;
      alpha = 1;
      return true;
    }
  if (v.size() != 7 && v.size() != 9) return false;
  if (v[0] != '#') return false;
  float channels[4] = {0, 0, 0, 1};
  // Seven characters give three passes and nine give four; without the fourth, alpha keeps its
  // preset 1. The outputs are written only after every channel has parsed, so a bad colour leaves
  // them as they were.
  for (size_t i = 0; i * 2 + 1 < v.size(); ++i) {
    auto byte = hexByte(v.substr(1 + i * 2, 2));
    if (!byte) return false;
    channels[i] = static_cast<float>(*byte) / 255.0f;
  }
  color = {channels[0], channels[1], channels[2]};
  alpha = channels[3];
  return true;
}

enum class TagKind { Size, Color, Bold, Italic };

// The value is a view into the parsed text and must not outlive it.
struct Tag {
  TagKind kind;
  bool closing = false;
  std::string_view value{};
};

/// The tag that `text` starts with ("<size=35>", "</b>"), and its length; nullopt when it
/// does not start with a tag this markup knows.
std::optional<Tag> readTag(std::string_view text, size_t& length) {
  size_t close = text.find('>');
  if (close == std::string_view::npos) return std::nullopt;
  // Skips the first character without a test: the caller has already seen the '<'.
  std::string_view inside = text.substr(1, close - 1);
  Tag tag{TagKind::Bold};
  if (inside.starts_with('/')) {
    tag.closing = true;
    inside.remove_prefix(1);
  }
  std::string_view name = inside.substr(0, inside.find('='));
  bool hasValue = name.size() < inside.size();
  if (hasValue) tag.value = inside.substr(name.size() + 1);
  if (name == "size") {
    tag.kind = TagKind::Size;
  } else if (name == "color") {
    tag.kind = TagKind::Color;
  } else if (name == "b") {
    tag.kind = TagKind::Bold;
  } else if (name == "i") {
    tag.kind = TagKind::Italic;
  } else {
    return std::nullopt;
  }
  // Opening size and colour tags need a value; nothing else takes one.
  bool needsValue = !tag.closing && (tag.kind == TagKind::Size || tag.kind == TagKind::Color);
  // So "<size>", "<b=1>" and "</color=red>" are all refused and stay as text.
  if (needsValue != hasValue) return std::nullopt;
  length = close + 1;
  return tag;
}

}  // namespace

std::vector<TextRun> parseRichText(std::string_view text, float baseSize, Vec3 baseColor) {
  std::vector<TextRun> runs;
  std::vector<std::pair<TagKind, Style>> open;
  Style style{baseSize, baseColor};
  std::string pending;
  // Ends the current run. Text whose style equals the last run's is appended to it, so "a<b></b>b"
  // gives one run, "ab".
  auto flush = [&] {
    if (pending.empty()) return;
    TextRun run{pending, style.size, style.color, style.alpha, style.bold, style.italic};
    if (!runs.empty()) {
      TextRun& last = runs.back();
      TextRun sameStyle = run;
      // With the texts made equal, the comparison below tests the style alone.
      sameStyle.text = last.text;
      if (sameStyle == last) {
        last.text += pending;
        pending.clear();
        return;
      }
    }
    runs.push_back(std::move(run));
    pending.clear();
  };
  size_t i = 0;
  while (i < text.size()) {
    size_t length = 0;
    std::optional<Tag> tag;
    if (text[i] == '<') tag = readTag(text.substr(i), length);
    if (!tag) {
      // Only one character is taken, so a real tag later in the text is still found: in "<x<b>"
      // the "<x" is text and "<b>" a tag.
      pending += text[i++];
      continue;
    }
    Style next = style;
    bool understood = true;
    if (tag->closing) {
      // Back to the style before the innermost open tag of this kind.
      understood = false;
      for (size_t k = open.size(); k-- > 0;)
        if (open[k].first == tag->kind) {
          next = open[k].second;
          // Tags opened inside this one are closed with it. In "<b><i>x</b>y</i>", "</b>" also
          // ends the italics, and the "</i>" left over matches nothing and is shown as text.
          open.erase(open.begin() + static_cast<std::ptrdiff_t>(k), open.end());
          understood = true;
          break;
        }
    } else {
      switch (tag->kind) {
        case TagKind::Size: {
          float size = 0;
          auto v = tag->value;
          auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), size);
          // The number must fill the whole value, so "<size=35px>" is not understood.
          understood =
              ec == std::errc() && end == v.data() + v.size() && std::isfinite(size) && size > 0;
          next.size = size;
          break;
        }
        case TagKind::Color:
          understood = parseColor(tag->value, next.color, next.alpha);
          break;
        case TagKind::Bold:
          next.bold = true;
          break;
        case TagKind::Italic:
          next.italic = true;
          break;
      }
      // Save the style from before the tag, which is what its closing tag brings back.
      if (understood) open.emplace_back(tag->kind, style);
    }
    if (!understood) {
      pending += text.substr(i, length);
      i += length;
      continue;
    }
    // Flush before switching: the pending text belongs to the old style.
    flush();
    style = next;
    i += length;
  }
  flush();
  return runs;
}

std::string plainText(std::string_view text) {
  std::string out;
  // The size and colour are placeholders, as only the text of the runs is kept.
  for (const TextRun& run : parseRichText(text, 1, {}))
    out += run.text;
  return out;
}

}  // namespace engine
