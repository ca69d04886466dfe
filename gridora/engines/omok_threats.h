#pragma once

#include "gridora/engines/omok_board.h"

namespace gridora {

// Threat analysis of the five-in-a-row computer player: the candidate lists and the pattern
// detectors. A detector looks for one tactical shape among the window centres of one list, in its
// own scan order, and on success writes the cell to play into `out` and returns true; otherwise it
// leaves `out` alone. Detectors that draw from the board's random stream do so on entry, whether
// they then find a cell or not. Arguments named three, otherThree, two, value and cross are window
// codes; stone is a stone code. Entries of a list are visited up to its last index; directions in
// the order 1, 2, 3, 4.

// Rebuilds the eight candidate lists from the window codes, cells in row-major order.
void O_build_lists(OmokBoard& board = g_omok);

// The cell 3 steps before (after) the centre lies on the board and is empty, and the cell 4 steps
// before (after) is off the board or not `stone`.
bool min_valid(int row, int column, int d, int stone, const OmokBoard& board = g_omok);
bool max_valid(int row, int column, int d, int stone, const OmokBoard& board = g_omok);
// Some window of `code` in a direction other than d is centred t steps from the position along
// that direction, from <= t < to, with its centre on the board.
bool check_alert(int row, int column, int d, int code, int from, int to,
                 const OmokBoard& board = g_omok);

// The cell that turns a three of `stone` into an open four (attack on own threes, block on the
// opponent's). Last entry first; one draw breaks the tie between the two ends.
bool is_alert4(const OmokList& list, int three, int otherThree, int stone, OmokCell& out,
               OmokBoard& board = g_omok);
// An open-four cell of a solid three that also makes a three or a four elsewhere. Last entry first.
bool is_alert_open43(const OmokList& list, int three, int stone, OmokCell& out,
                     const OmokBoard& board = g_omok);
// An empty cell of a `value` window that lies in a `cross` window of another direction, centred up
// to 2 (reach -2), 1 (reach -1) or 0 (any other reach) steps away. One draw picks the scan order.
bool is_alertxy(const OmokList& list, int value, int cross, int reach, OmokCell& out,
                OmokBoard& board = g_omok);
// An empty cell of a three of `stone` that also makes a three in another direction. One draw picks
// the scan order.
bool is_alert43(const OmokList& list, int three, int stone, OmokCell& out,
                OmokBoard& board = g_omok);
// The middle of four stones at steps -3, -1, +1, +3 (two fours in one line). Last entry first.
bool is_alert_gap(const OmokList& list, int two, int stone, OmokCell& out,
                  const OmokBoard& board = g_omok);
// The empty middle cell of a two that becomes a solid three; unless cross is -1 the cell must also
// be the centre of a `cross` window in another direction. One draw picks the scan order.
bool is_alert3(const OmokList& list, int two, int cross, OmokCell& out, OmokBoard& board = g_omok);

}  // namespace gridora
