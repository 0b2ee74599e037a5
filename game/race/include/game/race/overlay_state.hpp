#pragma once
// The race overlay's states: the phase of the race as the head-up display shows it.

enum OverlayState {
    OS_GAME_INIT = 0,      // the race loads; wait screen
    OS_FADE_OUT = 1,       // loading done; the wait screen fades
    OS_START_SEQUENCE = 2, // 3, 2, 1, GO
    OS_GAME_PLAYING = 3,
    OS_GAME_PAUSE = 4,
    OS_GAME_QUIT = 5, // the quit confirmation
    OS_GAME_FROZEN = 6,
    OS_GAME_FINISHED = 7,
    OS_TOTAL_LOSS = 8, // game over: the car is wrecked
    OS_TIME_UP = 9,    // game over: the chase time ran out
};
