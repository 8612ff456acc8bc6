#pragma once

// Marks the player library's interface; everything else stays hidden.
#define CORV_PLAY_API __attribute__((visibility("default")))
