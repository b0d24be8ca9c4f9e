// What the night's export and import share inside the library: names of the league's folders
// and files, the reading of the game's files as hostile input, and the clean-up of a killed run.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/clock.h"
#include "common/player.h"
#include "league/town.h"

namespace dustmarrow::league {

inline constexpr std::string_view kSendingSuffix = ".sending";

std::string Moment(const CivilTime& time);  // yyyy-mm-dd hh:mm:ss, for the log
std::string Trimmed(std::string_view text);
std::vector<PlayerRecord> ReadPlayers(const std::filesystem::path& directory);
// A text the packet may carry: control bytes and path separators shown as blanks, cut to the
// field, as the score bulletins show names.
std::string Sendable(std::string_view text, std::size_t width);
// A free text (a letter's line): control bytes as blanks, trailing blanks off, cut to `width`.
std::string FreeLineText(std::string_view text, std::size_t width);
std::string Digest(std::string_view bytes);
// A letter on its way back to its writer from `town`, where its addressee is no more: the
// addressee becomes the one it came from.
Letter SentBack(const Letter& letter, const std::string& town);
// The link a packet for `destination` goes out on: the coordinator in hub and spokes.
std::string LinkOf(const Config& config, const std::string& destination);
std::filesystem::path LinkFolder(const std::filesystem::path& directory, const std::string& link);
void MakeFolder(const std::filesystem::path& path);
std::string PacketName(const std::string& from, const std::string& to, std::int64_t sequence);
std::optional<std::string> ReadGameFile(const std::filesystem::path& path);
// What a run killed while it wrote a file whole leaves behind: the scratch copy beside the file
// (".name.pid.stamp.n", see ReplaceFileAtomically), never put in place. Removed while the game's
// files are held, when nothing else can be writing one.
void RemoveLeftoverScratch(const std::filesystem::path& directory);

}  // namespace dustmarrow::league
