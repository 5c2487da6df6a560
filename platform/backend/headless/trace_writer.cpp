/*
 * Builds the JSON text by appending to one string, so the order of the appends is the layout of
 * the line. The constructor sorts the requested entries into two sets, and line() tests the active
 * objects against them as it walks the world, passing numbers, strings and audio to the append
 * helpers. Making a line also takes the pending log lines out of the world, so a second call for
 * the same frame would lack them.
 */
#include "platform/backend/headless/trace_writer.h"

#include <charconv>
#include <cmath>

#include "platform/audio/audio_source.h"
#include "platform/core/world.h"

namespace td {

namespace {
template <class F>
void appendFloat(std::string& out, F v) {
  if (!std::isfinite(v)) {
    out += "null";  // JSON has no infinities
    return;
  }
  // The shortest form of a double needs at most 24 characters, so the conversion fits and ec can
  // go unread.
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, end);
}
}  // namespace

void TraceWriter::appendNumber(std::string& out, double v) {
  appendFloat(out, v);
}
// Kept apart from the double overload because the shortest form depends on the type: 0.1f prints
// as 0.1, but widened first it would print as 0.10000000149011612.
void TraceWriter::appendNumber(std::string& out, float v) {
  appendFloat(out, v);
}

void TraceWriter::appendAudio(std::string& out, const Object& o) {
  const std::vector<AudioSource*> sources = o.getComponents<AudioSource>();
  if (sources.empty()) return;
  // The leading comma means the object must already hold a member; without sources the key is
  // absent, not an empty array.
  out += ",\"audio\":[";
  bool first = true;
  for (const AudioSource* s : sources) {
    if (!first) out += ',';
    first = false;
    out += "{\"clip\":";
    if (s->clip())
      appendString(out, s->clip()->name());
    else
      out += "null";
    out += s->isPlaying() ? ",\"playing\":true" : ",\"playing\":false";
    out += ",\"volume\":";
    appendNumber(out, s->volume());
    out += ",\"pitch\":";
    appendNumber(out, s->pitch());
    out += '}';
  }
  out += ']';
}

void TraceWriter::appendString(std::string& out, const std::string& s) {
  out += '"';
  // Unsigned, so that UTF-8 bytes from 0x80 up don't turn negative and get escaped as control
  // characters.
  for (unsigned char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          static const char* hex = "0123456789abcdef";
          out += "\\u00";
          out += hex[c >> 4];
          out += hex[c & 15];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

TraceWriter::TraceWriter(const std::vector<std::string>& names) {
  static const std::string kChildren = "/*";
  for (const std::string& n : names) {
    if (n.size() > kChildren.size() &&
        n.compare(n.size() - kChildren.size(), kChildren.size(), kChildren) == 0)
      parents_.insert(n.substr(0, n.size() - kChildren.size()));
    else
      names_.insert(n);
  }
}

std::string TraceWriter::line(World& world) const {
  std::string out = "{\"frame\":" + std::to_string(world.time().frameCount) + ",\"time\":";
  appendNumber(out, world.time().time);
  out += ",\"scene\":" + std::to_string(world.activeSceneIndex()) + ",\"objects\":[";
  bool first = true;
  if (!names_.empty() || !parents_.empty()) {
    world.forEachObject([&](Object& o) {
      if (!o.activeInHierarchy()) return;  // hidden objects are not listed
      // Only the immediate parent's path is compared, so grandchildren don't match. An object that
      // fits both sets is still written once.
      const bool child = !parents_.empty() && o.parent() && parents_.count(o.parent()->path());
      if (!child && !names_.count(o.name())) return;
      if (!first) out += ',';
      first = false;
      out += "{\"name\":";
      appendString(out, o.name());
      out += ",\"path\":";
      appendString(out, o.path());
      out += o.activeInHierarchy() ? ",\"active\":true" : ",\"active\":false";
      out += ",\"layer\":" + std::to_string(o.layer()) + ",\"pos\":[";
      const Vec3 p = o.transform().position();
      appendNumber(out, p.x);
      out += ',';
      appendNumber(out, p.y);
      out += ',';
      appendNumber(out, p.z);
      out += "],\"rot\":";
      appendNumber(out, o.transform().angleZ());
      appendAudio(out, o);
      out += '}';
    });
  }
  out += "],\"log\":[";
  first = true;
  for (const std::string& l : world.log().takeNew()) {
    if (!first) out += ',';
    first = false;
    appendString(out, l);
  }
  out += "]}";
  return out;
}

}  // namespace td
