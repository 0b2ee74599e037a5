#pragma once
// What the race overlay asks of subsystems not built yet: one function each, answering
// neutrally. The code that builds them replaces these.

// The loading progress bar's current percentage (0 until the progress bar exists).
int seam_progress_percent();
