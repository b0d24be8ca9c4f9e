/*
 * Reads a price list into gun records with numbered errors and warnings, and writes records back
 * as lines of the same layout. ParseGunList takes a line apart from its end: the last two fields
 * are the numbers, and what stands before them is the name. A line with an error adds no gun, but
 * reading goes on, so faults on later lines are reported in the same pass.
 */
#include "admin/gun_list.h"

#include <cstdint>
#include <limits>
#include <map>
#include <optional>

#include "common/text.h"
#include "common/whole_number.h"

namespace dustmarrow {
namespace {

bool IsSeparator(char c) {
  return c == ' ' || c == '\t';
}

struct Field {
  // Offset into the whole line, by which ParseGunList cuts the name off just before the cost.
  std::size_t start;
  std::string_view text;
};

std::vector<Field> SplitFields(std::string_view line) {
  std::vector<Field> fields;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsSeparator(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !IsSeparator(line[i])) ++i;
    // Blanks at the end of the line leave an empty stretch, which must not count as a field.
    if (i > start) fields.push_back({start, line.substr(start, i - start)});
  }
  return fields;
}

std::string_view TrimSeparators(std::string_view text) {
  while (!text.empty() && IsSeparator(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSeparator(text.back())) text.remove_suffix(1);
  return text;
}

std::string Quoted(std::string_view text) {
  std::string quoted(1, '"');
  quoted += text;
  quoted += '"';
  return quoted;
}

// A cost or a strength; the reason it is refused otherwise.
struct Number {
  std::optional<std::int32_t> value;
  std::string reason;
};

// A field that is not whole is reported as such even behind a minus sign. The sign is looked at
// next, so a negative number too long for 32 bits is called negative, not too big.
Number ReadNumber(std::string_view field, std::string_view what) {
  const std::string name(what);
  // A minus sign is refused as such, whatever digits follow it ("-0" too); a plus sign is no part
  // of a number here.
  std::string_view digits = field;
  const bool negative = !digits.empty() && digits.front() == '-';
  if (negative) digits.remove_prefix(1);
  const WholeReading reading = ReadWholeNumber(digits, 0, std::numeric_limits<std::int32_t>::max());
  if (reading.fault == WholeFault::kNotWhole) {
    return {std::nullopt, "the " + name + " " + Quoted(field) + " is not a whole number"};
  }
  if (negative) return {std::nullopt, "the " + name + " must not be negative"};
  if (!reading.value) {
    return {std::nullopt, "the " + name + " " + std::string(field) +
                              " does not fit in 32 bits (at most 2147483647)"};
  }
  return {static_cast<std::int32_t>(*reading.value), {}};
}

std::string RightAligned(std::string text, std::size_t width) {
  // A text wider than its column stays whole: 2147483647 in the cost's 7 columns pushes the
  // strength 3 places to the right.
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

}  // namespace

GunList ParseGunList(const std::vector<std::string>& lines) {
  GunList list;
  std::map<std::int32_t, std::size_t> first_of_strength;  // strength -> index into list.guns
  // Runs parallel to list.guns, so both must grow together; it lets a warning name the earlier
  // gun's line.
  std::vector<int> line_of_gun;
  for (std::size_t index = 0; index < lines.size(); ++index) {
    const int number = static_cast<int>(index) + 1;
    const std::string_view line = lines[index];
    const std::string_view content = TrimSeparators(line);
    // The test for an empty line comes first, since front() needs a character to look at.
    if (content.empty() || content.front() == '#') continue;

    // The untrimmed line is split, so that the offsets fit the substr on `line` below.
    const std::vector<Field> fields = SplitFields(line);
    // A cost without a single digit is most likely a word of the name: a number is missing.
    const bool cost_is_a_word = fields.size() >= 3 && fields[fields.size() - 2].text.find_first_of(
                                                          "0123456789") == std::string_view::npos;
    // In "Pocket Derringer 60" the cost would be "Derringer", which has no digit, so the line gets
    // this one error and no complaint about its cost.
    if (fields.size() < 3 || cost_is_a_word) {
      list.errors.push_back(
          {number, "expected a name, a cost and a strength, found " + Quoted(content)});
      continue;
    }
    const Field& cost_field = fields[fields.size() - 2];
    const Field& strength_field = fields.back();
    // With three fields or more at least one lies before the cost, so the name is never empty
    // here.
    const std::string_view name = TrimSeparators(line.substr(0, cost_field.start));

    bool good = true;
    // Notes the error without leaving the line, so a bad name and two bad numbers are all reported
    // at once.
    auto refuse = [&](std::string reason) {
      list.errors.push_back({number, std::move(reason)});
      good = false;
    };
    if (name.size() > kLongestGunName) {
      refuse("the name " + Quoted(name) + " is " + std::to_string(name.size()) +
             " characters long; the shop shows at most 25");
    }
    for (const char c : name) {
      // Where char is signed, code page 437 bytes from 128 up would be negative and pass for
      // control characters.
      const auto byte = static_cast<unsigned char>(c);
      // This also refuses a tab between two words of the name, though a tab may separate the
      // fields.
      if (byte < 32 || byte == 127) {
        refuse("the name " + Quoted(name) + " holds a control character");
        break;
      }
    }
    const Number cost = ReadNumber(cost_field.text, "cost");
    if (!cost.value) refuse(cost.reason);
    const Number strength = ReadNumber(strength_field.text, "strength");
    if (!strength.value) {
      refuse(strength.reason);
    } else if (*strength.value == 0) {
      refuse("a gun of strength 0 cannot be fired in a fight");
    }
    if (!good) continue;

    const GunRecord gun{std::string(name), *cost.value, *strength.value};
    // The size is the index this gun is about to get, so this must come before the push_back.
    // try_emplace leaves an existing entry alone: a third gun of one strength is still compared
    // with the first.
    const auto [earlier, fresh] = first_of_strength.try_emplace(gun.GunStrength, list.guns.size());
    if (!fresh) {
      const std::size_t other = earlier->second;
      list.warnings.push_back(
          {number, "strength " + std::to_string(gun.GunStrength) + " is also that of " +
                       Quoted(list.guns[other].GunName) + " (line " +
                       std::to_string(line_of_gun[other]) +
                       "); the shop knows a cowboy's gun by its strength alone and buys both back "
                       "at the earlier gun's price"});
    }
    list.guns.push_back(gun);
    line_of_gun.push_back(number);
  }
  if (list.guns.empty() && list.errors.empty()) list.errors.push_back({0, "the list holds no gun"});
  if (list.guns.size() > kGunsForSale) {
    list.warnings.push_back({0, "the list holds " + std::to_string(list.guns.size()) +
                                    " guns; the shop sells only the first 50"});
  }
  return list;
}

std::string FormatGunLine(const GunRecord& gun) {
  // The blanks between the columns stay even when a number overfills its own, which keeps the
  // fields apart for ParseGunList.
  return PadRight(ShownGunName(gun), kLongestGunName) + " " +
         RightAligned(std::to_string(gun.Cost), 7) + " " +
         RightAligned(std::to_string(gun.GunStrength), 9);
}

std::string GunListHeading() {
  // The leading "#" makes ParseGunList skip the heading as a comment.
  return PadRight("# Name", kLongestGunName) + " " + RightAligned("Cost", 7) + " " +
         RightAligned("Strength", 9);
}

std::string ShownGunName(const GunRecord& gun) {
  std::string_view name = gun.GunName;
  while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.remove_suffix(1);
  return std::string(name);
}

}  // namespace dustmarrow
