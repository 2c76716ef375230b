#pragma once
// Records read and written as JSON objects through one table of their fields: (key, member, range, flags).
// A value's kind follows from its member's type: bool, a whole number (integers, enumerations as their
// numbers, durations in their unit, time points in seconds since the epoch), float, or text. Every refusal
// has one wording, naming the key, what was wrong and the value as found (cut to 40 characters):
//
//   data: "currentSkin" is not a whole number: "three"
//   data: "score" is out of range (-2147483648 to 2147483647): 99999999999
//
// A table is made once (a function-local static) and used from any thread.
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace Mahjong::JsonFields {

using Json = nlohmann::ordered_json;

// A whole-number member seen through 64 bits, with the values it can hold.
struct WholeSlot {
  void* at;
  std::int64_t (*get)(const void*);
  void (*set)(void*, std::int64_t);
  std::int64_t min, max;
};
using Slot = std::variant<bool*, WholeSlot, float*, std::string*>;

namespace detail {
template <typename T>
struct IsDuration : std::false_type {};
template <typename R, typename P>
struct IsDuration<std::chrono::duration<R, P>> : std::true_type {};
template <typename T>
struct IsTimePoint : std::false_type {};
template <typename C, typename D>
struct IsTimePoint<std::chrono::time_point<C, D>> : std::true_type {};
template <typename M>
struct MemberOf;
template <typename C, typename T>
struct MemberOf<T C::*> {
  using Class = C;
};
}  // namespace detail

template <typename T>
WholeSlot Whole(T* member) {
  if constexpr (std::is_enum_v<T>) {
    using U = std::underlying_type_t<T>;
    return {member, [](const void* p) { return std::int64_t(*static_cast<const T*>(p)); },
            [](void* p, std::int64_t v) { *static_cast<T*>(p) = T(U(v)); }, std::numeric_limits<U>::min(),
            std::numeric_limits<U>::max()};
  } else if constexpr (detail::IsDuration<T>::value) {
    return {member, [](const void* p) { return std::int64_t(static_cast<const T*>(p)->count()); },
            [](void* p, std::int64_t v) { *static_cast<T*>(p) = T(typename T::rep(v)); },
            std::int64_t(std::numeric_limits<typename T::rep>::min()),
            std::int64_t(std::numeric_limits<typename T::rep>::max())};
  } else if constexpr (detail::IsTimePoint<T>::value) {
    // Seconds, within what the time point can hold, so that no stored value overflows it.
    using std::chrono::seconds;
    return {member,
            [](const void* p) {
              return std::int64_t(
                  std::chrono::duration_cast<seconds>(static_cast<const T*>(p)->time_since_epoch()).count());
            },
            [](void* p, std::int64_t v) { *static_cast<T*>(p) = T(seconds(v)); },
            std::int64_t(std::chrono::duration_cast<seconds>(T::duration::min()).count()) + 1,
            std::int64_t(std::chrono::duration_cast<seconds>(T::duration::max()).count()) - 1};
  } else {
    static_assert(std::is_integral_v<T> && sizeof(T) <= 8 && !std::is_same_v<T, std::uint64_t>,
                  "a whole-number member of at most 63 bits");
    return {member, [](const void* p) { return std::int64_t(*static_cast<const T*>(p)); },
            [](void* p, std::int64_t v) { *static_cast<T*>(p) = T(v); },
            std::int64_t(std::numeric_limits<T>::min()), std::int64_t(std::numeric_limits<T>::max())};
  }
}

template <typename T>
Slot SlotOf(T* member) {
  if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, float> || std::is_same_v<T, std::string>)
    return member;
  else
    return Whole(member);
}

// The member of a table row: Member<&Record::field>.
template <auto M>
Slot Member(typename detail::MemberOf<decltype(M)>::Class& record) {
  return SlotOf(&(record.*M));
}

// What a whole number outside its range becomes: refused, or the nearest end of the range (logged).
enum class Outside { Refuse, Nearest };

struct Range {
  std::int64_t min, max;
  Outside outside = Outside::Refuse;
};

enum Flag : unsigned {
  Required = 1,     // a missing key is refused
  NullIsEmpty = 2,  // text: null reads as empty
  ReadOnly = 4,     // read (a key older files carry) but never written
};

template <typename R>
struct Field {
  std::string_view key;
  Slot (*slot)(R&);
  std::optional<Range> range = std::nullopt;  // whole numbers; none: all the member can hold
  unsigned flags = 0;
};

// One field's value: checked against the slot's kind and range and stored, or refused with the one
// wording (a std::runtime_error prefixed with where).
void Assign(const Slot& slot, const Json& value, const std::optional<Range>& range, unsigned flags,
            std::string_view where, std::string_view key);
// The field's value as JSON text, as nlohmann's compact dump writes it; and as a JSON value.
void Append(const Slot& slot, std::string& out);
Json Value(const Slot& slot);
// A refusal in the one wording; value null when the key is missing.
[[noreturn]] void Refuse(std::string_view where, std::string_view key, std::string_view problem,
                         const Json* value);
// A value as a refusal shows it: compact JSON, at most 40 characters (cut ones end in "...").
std::string Shown(const Json& value);
// The object itself: anything else is refused as "not a JSON object".
const Json& RequireObject(const Json& value, std::string_view where);

template <typename R>
class Table {
 public:
  Table(std::initializer_list<Field<R>> rows) : fields(rows) {}

  // Applies the object's keys in their order over record (a key read twice: the last wins); unknown keys
  // are ignored, a missing one leaves its member as it was unless it is Required.
  void Read(const Json& object, R& record, std::string_view where) const {
    RequireObject(object, where);
    for (const auto& [key, value] : object.items())
      if (const Field<R>* f = Find(key)) Assign(f->slot(record), value, f->range, f->flags, where, f->key);
    for (const Field<R>& f : fields)
      if ((f.flags & Required) && !object.contains(std::string(f.key)))
        Refuse(where, f.key, "is missing", nullptr);
  }

  // The members as "key":value pairs in table order, separated by commas, without braces, so a record
  // can be written inside another.
  void AppendMembers(const R& record, std::string& out) const {
    bool first = true;
    for (const Field<R>& f : fields) {
      if (f.flags & ReadOnly) continue;
      if (!first) out += ',';
      first = false;
      out += '"';
      out += f.key;
      out += "\":";
      // Only read through the slot: the record stays as it was.
      Append(f.slot(const_cast<R&>(record)), out);
    }
  }

  // The record as a JSON value, for records kept inside other JSON.
  Json Object(const R& record) const {
    Json object = Json::object();
    for (const Field<R>& f : fields)
      if (!(f.flags & ReadOnly)) object[std::string(f.key)] = Value(f.slot(const_cast<R&>(record)));
    return object;
  }

  // The record as one compact JSON object.
  std::string Write(const R& record) const {
    std::string out = "{";
    AppendMembers(record, out);
    out += '}';
    return out;
  }

  const Field<R>* Find(std::string_view key) const {
    for (const Field<R>& f : fields)
      if (f.key == key) return &f;
    return nullptr;
  }

 private:
  std::vector<Field<R>> fields;
};

}  // namespace Mahjong::JsonFields
