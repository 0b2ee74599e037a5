#pragma once
// The country of racer r (0-7) as the AI, the overlay and the player's speech ask for it:
// its racer record's (game/race/racer_info.hpp); for a racer the records do not hold, the
// value tests script in player_seam_values().racer_countries (0 when none).
int seam_racer_country(int racer);
