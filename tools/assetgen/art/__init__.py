"""Every picture of the game. Each entry draws one picture for one art folder; pictures with words
are drawn once per language folder, the others once for gfx/game/small.

Sizes follow the screen layout (480 x 800 points, positions are centres):
- 15 x 15 board "game/grid.png" 480 x 480: cells of 32, first centre (17, 16) from the lower left;
- 3 x 3 board "game/grid_2.png" 480 x 480: cells of 155 from (9, 9), first centre (86, 86);
- bottom panel 124 high: the board stands 3 units into it and ends at 601, over the top panel's
  lower edge (200 high, from 600);
- title buttons 150 x 180 at (160|320, 556|330), tiles 110..120 x 70 at y 195, icons 56 at y 30;
- pause and result bars 300 x 64, 80 apart; popup buttons 116 x 56 at y 65.
"""

from art import common, consent, play, stage, title  # noqa: F401  (they register)
from art.registry import PICTURES


def all_pictures():
    return list(PICTURES)
