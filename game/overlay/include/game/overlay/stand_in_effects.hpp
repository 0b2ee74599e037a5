#pragma once
// What the race overlay asks of subsystems not built yet: one function each, answering
// neutrally. The code that builds them replaces these.

// The loading progress bar's current percentage (0 until the progress bar exists).
int seam_progress_percent();
// Opponent r's race position, 0 for the leader (until the racers' records exist: r itself).
int seam_racer_position(int racer);
// Chunk a minus chunk b the short way round the road: the difference wrapped over the road's
// chunk count into half a lap (negative: b lies ahead of a).
int seam_signed_chunk_difference(int a, int b);
