/*
 * Parses a label's text into runs, measures them and paints them as text and sprite commands.
 * Painting must fetch the runs first, because that call renews the generation number by which the
 * stored widths are judged; the widths are looked up by run index, so they have to belong to the
 * same parse. It then reduces the label's rectangle to upright screen bounds, cuts the runs into
 * lines, and places each line by its full width.
 */
#include "platform/ui/text.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "platform/core/world.h"
#include "platform/render/image_sizes.h"
#include "platform/render/render_service.h"

namespace td {

void Text::reflect(Reflect<Text>& r) {
  r.field("text", &Text::text_)
      .field("fontSize", &Text::fontSize)
      .field("color", &Text::color_)
      .enumField("align", &Text::align,
                 {{"left", Align::Left}, {"center", Align::Center}, {"right", Align::Right}})
      .enumField(
          "verticalAlign", &Text::verticalAlign,
          {{"top", VerticalAlign::Top}, {"middle", VerticalAlign::Middle}, {"bottom", VerticalAlign::Bottom}})
      .field("richText", &Text::richText)
      .field("sprites", &Text::sprites)
      .field("raycastTarget", static_cast<bool Text::*>(&Graphic::raycastTarget));
}
TD_DEFINE_COMPONENT(Text)

const std::vector<RichRun>& Text::runs() const {
  // The number of sprites decides which picture tags count as tags, so it is part of the check.
  // Exchanging one sprite for another needs no new parse.
  const int n = static_cast<int>(sprites.size());
  if (parsed_.valid && parsed_.rich == richText && parsed_.sprites == n && parsed_.source == text_)
    return parsed_.runs;
  parsed_.source = text_;
  parsed_.rich = richText;
  parsed_.sprites = n;
  parsed_.valid = true;
  // The first parse makes this 1, so the untouched measurement, still at 0, does not match it.
  ++parsed_.generation;
  if (richText) {
    parsed_.runs = parseRichText(text_, n);
  } else {
    // Still one run per line, so line breaks work without markup.
    parsed_.runs.clear();
    RichRun cur;
    for (char ch : text_) {
      if (ch == '\n') {
        // Empty lines add no text run: "a", two breaks and "b" give text, break, break, text.
        if (!cur.text.empty()) parsed_.runs.push_back(cur);
        cur.text.clear();
        RichRun br;
        br.kind = RichRun::Kind::LineBreak;
        parsed_.runs.push_back(br);
      } else {
        cur.text += ch;
      }
    }
    if (!cur.text.empty()) parsed_.runs.push_back(cur);
  }
  return parsed_.runs;
}

bool Text::paintKey(const PaintContext&, PaintKey& key) const {
  // A new field that affects painting has to be added here too, or a change to it would leave the
  // old commands in use.
  key.add(text_);
  key.add(richText);
  key.add(color_);
  key.add(fontSize);
  key.add(align);
  key.add(verticalAlign);
  key.add(static_cast<uint32_t>(sprites.size()));
  for (const Sprite& s : sprites) key.add(s);
  return true;
}

void Text::paint(const UiNode& n, PaintContext& ctx) {
  const Color base = color_;
  const std::vector<RichRun>& lineRuns = runs();
  const float s = ctx.scale;
  const float fontPx = fontSize * s * n.scale.y;
  // The negated test also turns away a NaN size.
  if (lineRuns.empty() || base.a <= 0 || !(fontPx > 0)) return;
  RenderService& render = ctx.world.service<RenderService>();
  // Widths hold for one parse, one metrics version and one exact font size; comparing the bits
  // catches even the smallest change of size.
  if (measured_.runs != parsed_.generation || measured_.metrics != render.textMetricsVersion() ||
      std::bit_cast<uint32_t>(measured_.fontPx) != std::bit_cast<uint32_t>(fontPx)) {
    TextMetrics& metrics = render.textMetrics();
    measured_.widths.clear();
    for (const RichRun& r : lineRuns)
      measured_.widths.push_back(r.kind == RichRun::Kind::Text ? metrics.width(r.text, fontPx) : 0.0f);
    measured_.runs = parsed_.generation;
    measured_.metrics = render.textMetricsVersion();
    measured_.fontPx = fontPx;
  }

  // The label's box on screen, upright.
  float left = 0, right = 0, top = 0, bottom = 0;
  {
    // All four corners are needed, since under rotation any of them can be the outermost.
    const Vec2 k[4] = {n.toCanvas.apply(n.local.min), n.toCanvas.apply({n.local.max.x, n.local.min.y}),
                       n.toCanvas.apply(n.local.max), n.toCanvas.apply({n.local.min.x, n.local.max.y})};
    const Vec2 k0 = ctx.toScreen(k[0]);
    left = right = k0.x;
    top = bottom = k0.y;
    for (const Vec2& q : k) {
      const Vec2 p = ctx.toScreen(q);
      left = std::min(left, p.x), right = std::max(right, p.x);
      top = std::min(top, p.y), bottom = std::max(bottom, p.y);
    }
  }

  // Pieces line by line, a null run ending each line but the last. Kept between labels and frames so
  // that painting allocates nothing once warm.
  struct Piece {
    const RichRun* run;
    float width;
  };
  thread_local std::vector<Piece> pieces;
  // Pointers left over from an earlier label may no longer be valid, so they are dropped before
  // anything reads them.
  pieces.clear();
  size_t lineCount = 1;
  for (size_t k = 0; k < lineRuns.size(); ++k) {
    const RichRun& r = lineRuns[k];
    if (r.kind == RichRun::Kind::LineBreak) {
      pieces.push_back({nullptr, 0});
      ++lineCount;
      continue;
    }
    float w = 0;
    if (r.kind == RichRun::Kind::Text) {
      w = measured_.widths[k];
    } else {
      // A picture is as high as the font: 200 by 100 pixels at font size 30 gives a width of 60.
      // One whose size cannot be read takes a square.
      float aspect = 1;
      try {
        const Vec2 px = sprites[static_cast<size_t>(r.sprite)].pixelSize(ctx.world);
        aspect = px.x / px.y;
      } catch (const ImageError&) {
        aspect = 1;
      }
      w = fontPx * aspect;
    }
    pieces.push_back({&r, w});
  }

  // At font size 50 a line is 60 high and three lines take 180; in the middle of a box from 100 to
  // 400 the first starts at 160.
  const float lineH = fontPx * kLineAdvance;
  const float total = lineH * static_cast<float>(lineCount);
  float y = verticalAlign == VerticalAlign::Top      ? top
            : verticalAlign == VerticalAlign::Bottom ? bottom - total
                                                     : (top + bottom - total) * 0.5f;
  // Each pass takes the pieces up to the next null. After a closing line break one more pass runs
  // for the empty last line, which draws nothing.
  for (size_t first = 0; first <= pieces.size();) {
    size_t end = first;
    while (end < pieces.size() && pieces[end].run) ++end;
    float width = 0;
    // Centring and right alignment need the whole width before the first piece can be placed.
    for (size_t i = first; i < end; ++i) width += pieces[i].width;
    float x = align == Align::Left    ? left
              : align == Align::Right ? right - width
                                      : (left + right - width) * 0.5f;
    for (size_t i = first; i < end; ++i) {
      const Piece& p = pieces[i];
      const RichRun& r = *p.run;
      if (r.kind == RichRun::Kind::Text) {
        DrawCommand& d = ctx.out.add(DrawCommand::Kind::Text);
        d.text = r.text;
        // Half of the spare line height goes above the text: at font size 50, 5 of the 10.
        d.a = {x, y + (lineH - fontPx) * 0.5f};
        d.size1 = fontPx;
        d.color = r.colored ? Color{r.color.r, r.color.g, r.color.b, r.color.a * base.a} : base;
      } else {
        const Sprite& sp = sprites[static_cast<size_t>(r.sprite)];
        DrawCommand& d = ctx.out.add(DrawCommand::Kind::Sprite);
        d.image = sp.image;
        try {
          sp.uv(ctx.world, d.u0, d.v0, d.u1, d.v1);
        } catch (const ImageError&) {
        }
        d.center = {x + p.width * 0.5f, y + lineH * 0.5f};
        d.size = {p.width, fontPx};
        // Pictures keep their own colours and take only the label's alpha, so they fade with it.
        d.color = {1, 1, 1, base.a};
      }
      x += p.width;
    }
    y += lineH;
    first = end + 1;
  }
}

}  // namespace td
