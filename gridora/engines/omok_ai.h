#pragma once

#include "gridora/engines/omok_board.h"
#include "gridora/engines/omok_threats.h"

namespace gridora {

// Move choice of the five-in-a-row computer player. Three tiers differ in the rules they know
// (2 is the strongest); three styles decide whether defence comes first among the quieter rules
// (1 always, 0 never, 2 by one draw per move). There is no search: the candidate lists are rebuilt
// and a fixed priority list of detectors and builders is walked until one yields a cell. Nothing
// allocates. Every draw comes from the board's stream.

struct OmokAiArgs {
    int tier;
    int style;
};

// Tier and style of a single-player level 0 to 8; any other level plays like level 1.
OmokAiArgs O_level_args(int level);

// Plays one stone of `code` (1 or 2) and returns 1; returns 0 after setting the end flag when the
// board has no empty cell, and 0 without a change for any other code. Tiers other than 1 and 2
// play as tier 0, styles other than 0 and 1 as style 2.
int O_play_ai(int tier, int style, int code, OmokBoard& board = g_omok);

// Places `code` on the empty cell of the `value` window centred on (row, column), the first
// direction 1 to 4 whose window has that code; false when none has.
bool put_stone5(int row, int column, int value, int code, OmokBoard& board = g_omok);
// A cell of the `value` window centred on (row, column): directions 4 to 1, in the first one with
// that code the first empty cell of centre, -1, +1, -2, +2; (-1, -1) when there is none.
void put_stone_ct(int row, int column, int value, OmokCell& out, const OmokBoard& board = g_omok);
// The first entry for which put_stone_ct finds a cell, in an order drawn on entry.
bool put_stone4(const OmokList& list, int value, OmokCell& out, OmokBoard& board = g_omok);
bool put_stone3(const OmokList& list, int value, OmokCell& out, OmokBoard& board = g_omok);
// A neighbour of a lone stone along a `value` window: entry order and first direction drawn on
// entry, then put_stone2_rnd on entries whose centre holds a stone.
bool put_stone2(const OmokList& list, int value, OmokCell& out, OmokBoard& board = g_omok);
// When the centre holds a stone and its direction window has code `value`, one draw picks the
// neighbour on one side of it along the direction.
bool put_stone2_rnd(int row, int column, int value, int direction, OmokCell& out,
                    OmokBoard& board = g_omok);
// Fallback: (7, 7), else the first empty cell of rows and columns 3 to 11, else of the board, in
// row-major order; 1 when a stone was placed, 0 on a full board or for a code other than 1 and 2.
int O_put_stoneany(int code, OmokBoard& board = g_omok);

}  // namespace gridora
