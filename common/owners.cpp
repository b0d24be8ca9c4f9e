#include "common/owners.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "common/errors.h"
#include "common/file_system.h"
#include "common/text.h"

namespace dustmarrow {
namespace {

constexpr std::string_view kHeading = "# Dustmarrow: who rides which cowboy\n";
constexpr char kHexDigits[] = "0123456789ABCDEF";

// "#" too, so that no entry can begin like a remark.
bool NeedsEscape(unsigned char byte) {
  return byte < 32 || byte == 127 || byte == '%' || byte == '#';
}

std::string Escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (NeedsEscape(byte)) {
      out += '%';
      out += kHexDigits[byte >> 4];
      out += kHexDigits[byte & 15];
    } else {
      out += c;
    }
  }
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The field as written by Escaped, or nothing when it could not have been.
std::optional<std::string> Unescaped(std::string_view field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    const auto byte = static_cast<unsigned char>(field[i]);
    if (byte != '%') {
      if (NeedsEscape(byte)) return std::nullopt;
      out += field[i];
      continue;
    }
    if (i + 2 >= field.size()) return std::nullopt;
    const int high = HexValue(field[i + 1]);
    const int low = HexValue(field[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

// A line's entry. A line whose names read but whose key does not (empty, too long, a bad escape,
// a field missing or one too many) still says that the cowboy of those names has an owner: he is
// kept as owned by nobody the door can name, so that no caller takes him over because a disk or a
// hand damaged his line. A line whose names do not read says nothing of anybody.
std::optional<CowboyOwner> EntryOf(std::string_view line) {
  if (line.empty() || line.front() == '#') return std::nullopt;
  const std::size_t first_tab = line.find('\t');
  if (first_tab == std::string_view::npos) return std::nullopt;
  const std::size_t second_tab = line.find('\t', first_tab + 1);
  const std::size_t last_end = second_tab == std::string_view::npos ? line.size() : second_tab;
  std::optional<std::string> first = Unescaped(line.substr(0, first_tab));
  std::optional<std::string> last = Unescaped(line.substr(first_tab + 1, last_end - first_tab - 1));
  if (!first || !last) return std::nullopt;
  std::optional<std::string> key;
  if (second_tab != std::string_view::npos) key = Unescaped(line.substr(second_tab + 1));
  if (!key || key->size() > kLongestOwnerKey) key = std::string();
  // Names are kept trimmed, as the door writes them and compares them.
  return CowboyOwner{std::string(Trim(*first)), std::string(Trim(*last)), std::move(*key)};
}

bool SameName(const CowboyOwner& entry, std::string_view first, std::string_view last) {
  return entry.first == Trim(first) && entry.last == Trim(last);
}

}  // namespace

CowboyOwners CowboyOwners::Parse(std::string_view bytes) {
  CowboyOwners owners;
  bytes = bytes.substr(0, kOwnersLimit);
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    // A last line without its end was cut short (by the limit, or a damaged file): not an entry.
    if (end == std::string_view::npos) break;
    const std::optional<CowboyOwner> entry = EntryOf(bytes.substr(0, end));
    bytes.remove_prefix(end + 1);
    // The first entry for a name is the one that counts; a written file never holds two.
    if (entry && owners.KeyOf(entry->first, entry->last) == nullptr) {
      owners.entries_.push_back(*entry);
    }
  }
  return owners;
}

std::string CowboyOwners::Encode() const {
  std::string out(kHeading);
  for (const CowboyOwner& entry : entries_) {
    out += Escaped(entry.first) + '\t' + Escaped(entry.last) + '\t' + Escaped(entry.key) + '\n';
  }
  return out;
}

const std::string* CowboyOwners::KeyOf(std::string_view first, std::string_view last) const {
  for (const CowboyOwner& entry : entries_) {
    if (SameName(entry, first, last)) return &entry.key;
  }
  return nullptr;
}

void CowboyOwners::Set(std::string_view first, std::string_view last, std::string_view key) {
  for (CowboyOwner& entry : entries_) {
    if (SameName(entry, first, last)) {
      entry.key = std::string(key);
      return;
    }
  }
  entries_.push_back({std::string(Trim(first)), std::string(Trim(last)), std::string(key)});
}

bool CowboyOwners::Remove(std::string_view first, std::string_view last) {
  const auto gone = std::remove_if(entries_.begin(), entries_.end(),
                                   [&](const CowboyOwner& e) { return SameName(e, first, last); });
  const bool removed = gone != entries_.end();
  entries_.erase(gone, entries_.end());
  return removed;
}

void CowboyOwners::KeepOnly(const std::function<bool(const CowboyOwner&)>& rides) {
  std::erase_if(entries_, [&](const CowboyOwner& e) { return !rides(e); });
}

CowboyOwners ReadOwners(const std::filesystem::path& path) {
  if (!LinkStatus(path)) return {};
  // Never through a link, never waiting on a FIFO, never more than the limit.
  const File file(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
  if (!S_ISREG(file.Status().st_mode)) {
    throw FileError(EINVAL, "open " + path.string() + ": not a plain file");
  }
  std::string bytes(kOwnersLimit, '\0');
  bytes.resize(file.ReadAt(0, bytes.data(), bytes.size()));
  return CowboyOwners::Parse(bytes);
}

void WriteOwners(const std::filesystem::path& path, const CowboyOwners& owners) {
  ReplaceFileAtomically(path, owners.Encode());
}

}  // namespace dustmarrow
