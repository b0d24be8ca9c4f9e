// The score bulletin: the cowboys ranked as the town ranks its guns, laid out once and written
// three ways for the board to show: ANSI colour, plain code page 437 and UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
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

// A name on its way into a bulletin, which a board shows to every caller with its own display
// codes expanded: a control byte in it would be obeyed by the caller's terminal, and a board's
// own code (@EXEC:...@, |07, %UN) by the board. Trimmed, made harmless, cut or padded to `width`.
std::string BulletinName(std::string_view text, std::size_t width);
// `text` right-aligned in `width` columns, and centred in the bulletin's row.
std::string RightAligned(const std::string& text, std::size_t width);
std::string Centred(std::string_view text);

// Every row cut short of the last column.
void CutRows(std::vector<ScoreRow>& rows);

std::string ScoresAnsi(const std::vector<ScoreRow>& rows);   // scores.ans
std::string ScoresPlain(const std::vector<ScoreRow>& rows);  // scores.asc
std::string ScoresUtf8(const std::vector<ScoreRow>& rows);   // scores.txt

}  // namespace dustmarrow::admin
