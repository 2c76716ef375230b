#include "engine/core/JsonFields.h"

#include <spdlog/spdlog.h>

#include <cfloat>
#include <cmath>
#include <stdexcept>

namespace Mahjong::JsonFields {

namespace {

constexpr size_t ShownLength = 40;

std::string Text(const Json& value) {
  // Stored text may hold broken UTF-8: shown and written, it must not stop the reader or the save.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string RangeText(std::int64_t min, std::int64_t max) {
  return "(" + std::to_string(min) + " to " + std::to_string(max) + ")";
}

}  // namespace

std::string Shown(const Json& value) {
  const std::string text = Text(value);
  // Counted in characters, not bytes, and never cut inside one.
  size_t chars = 0, cut = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (chars == ShownLength - 3) cut = i;
    if (++chars > ShownLength) return text.substr(0, cut) + "...";
  }
  return text;
}

void Refuse(std::string_view where, std::string_view key, std::string_view problem, const Json* value) {
  std::string what(where);
  what += '"';
  what += key;
  what += "\" ";
  what += problem;
  if (value) what += ": " + Shown(*value);
  throw std::runtime_error(what);
}

const Json& RequireObject(const Json& value, std::string_view where) {
  if (!value.is_object()) throw std::runtime_error(std::string(where) + "not a JSON object");
  return value;
}

void Assign(const Slot& slot, const Json& value, const std::optional<Range>& range, unsigned flags,
            std::string_view where, std::string_view key) {
  if (bool* const* b = std::get_if<bool*>(&slot)) {
    if (!value.is_boolean()) Refuse(where, key, "is not true or false", &value);
    **b = value.get<bool>();
  } else if (const WholeSlot* w = std::get_if<WholeSlot>(&slot)) {
    if (!value.is_number_integer()) Refuse(where, key, "is not a whole number", &value);
    const std::int64_t min = range ? std::max(range->min, w->min) : w->min;
    const std::int64_t max = range ? std::min(range->max, w->max) : w->max;
    const bool huge = value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(INT64_MAX);
    std::int64_t number = huge ? INT64_MAX : value.get<std::int64_t>();
    if (huge || number < min || number > max) {
      if (!range || range->outside == Outside::Refuse)
        Refuse(where, key, "is out of range " + RangeText(min, max), &value);
      number = number < min ? min : max;
      spdlog::warn("{}\"{}\" is out of range {}: {}; taken as {}", where, key, RangeText(min, max),
                   Shown(value), number);
    }
    w->set(w->at, number);
  } else if (float* const* f = std::get_if<float*>(&slot)) {
    if (!value.is_number()) Refuse(where, key, "is not a number", &value);
    const double number = value.get<double>();
    if (!(std::fabs(number) <= double(FLT_MAX))) Refuse(where, key, "is out of range", &value);
    **f = float(number);
  } else if (std::string* const* s = std::get_if<std::string*>(&slot)) {
    if (value.is_null() && (flags & NullIsEmpty))
      (*s)->clear();
    else if (!value.is_string())
      Refuse(where, key, "is not a string", &value);
    else
      **s = value.get<std::string>();
  }
}

Json Value(const Slot& slot) {
  if (bool* const* b = std::get_if<bool*>(&slot)) return **b;
  if (const WholeSlot* w = std::get_if<WholeSlot>(&slot)) return w->get(w->at);
  if (float* const* f = std::get_if<float*>(&slot)) return std::isfinite(**f) ? double(**f) : 0.0;
  return *std::get<std::string*>(slot);
}

void Append(const Slot& slot, std::string& out) {
  if (bool* const* b = std::get_if<bool*>(&slot))
    out += **b ? "true" : "false";
  else if (const WholeSlot* w = std::get_if<WholeSlot>(&slot))
    out += std::to_string(w->get(w->at));
  else
    out += Text(Value(slot));  // a float as its double, as nlohmann writes a float member
}

}  // namespace Mahjong::JsonFields
