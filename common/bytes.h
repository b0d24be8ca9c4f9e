// Little-endian integers and fixed-width text at explicit offsets of a record's bytes. Records
// are laid out in code, field by field, never by copying a struct's memory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/text.h"

namespace dustmarrow::bytes {

// Builds the value low byte first: bytes 34 12 at width 2 give 0x1234. The width may be 0 to 4,
// and the whole field must lie inside the record, as indexing checks no bounds.
inline std::uint32_t GetUnsigned(std::string_view record, std::size_t offset, std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < width; ++i) {
    // Without the step through unsigned char, a byte of 0x80 or above would sign-extend where char
    // is signed and fill the higher bits.
    value |= static_cast<std::uint32_t>(static_cast<unsigned char>(record[offset + i])) << (8 * i);
  }
  return value;
}

inline std::int32_t GetInt32(std::string_view record, std::size_t offset) {
  return static_cast<std::int32_t>(GetUnsigned(record, offset, 4));
}

inline std::int16_t GetInt16(std::string_view record, std::size_t offset) {
  // Bytes FF FF come back as -1, not 65535.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(GetUnsigned(record, offset, 2)));
}

// Padding stays in the result; an offset past the record's end throws std::out_of_range.
inline std::string GetText(std::string_view record, std::size_t offset, std::size_t width) {
  return std::string(record.substr(offset, width));
}

// Bits above the width are dropped, and the record must already reach offset + width.
inline void PutUnsigned(std::string& record, std::size_t offset, std::size_t width,
                        std::uint32_t value) {
  for (std::size_t i = 0; i < width; ++i) {
    record[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  }
}

inline void PutInt32(std::string& record, std::size_t offset, std::int32_t value) {
  PutUnsigned(record, offset, 4, static_cast<std::uint32_t>(value));
}

inline void PutInt16(std::string& record, std::size_t offset, std::int16_t value) {
  PutUnsigned(record, offset, 2, static_cast<std::uint16_t>(value));
}

inline void PutText(std::string& record, std::size_t offset, std::size_t width,
                    std::string_view text) {
  // Later fields keep their offsets only if PadCut gives exactly `width` bytes.
  record.replace(offset, width, PadCut(text, width));
}

}  // namespace dustmarrow::bytes
