// The score bulletin: the cowboys ranked as the town ranks its guns, laid out once and written
// three ways for the board to show: ANSI colour, plain code page 437 and UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "common/player.h"

namespace dustmarrow::admin {

inline constexpr std::size_t kScoreRows = 23;  // what a board shows before its own pause prompt
inline constexpr std::size_t kScoreColumns = 80;

// A piece of a row in a colour of the 16-colour text palette.
struct ScorePiece {
  std::string text;  // code page 437, no control bytes
  int colour = 7;
};
using ScoreRow = std::vector<ScorePiece>;

// The cowboys of the player file (free slots left out) ranked by quickness, the fighting record
// that wins against quicker or equal cowboys raise and every defeat lowers, then by strength (the
// Power of the cowboy list), then by number; dated `today`.
std::vector<ScoreRow> ScoreBulletin(const std::vector<PlayerRecord>& records,
                                    const std::string& today);

std::string ScoresAnsi(const std::vector<ScoreRow>& rows);   // scores.ans
std::string ScoresPlain(const std::vector<ScoreRow>& rows);  // scores.asc
std::string ScoresUtf8(const std::vector<ScoreRow>& rows);   // scores.txt

}  // namespace dustmarrow::admin
