// "プチ巻き戻し <<": while paused, the last pictures still in the ring can
// be looked through with a slider (with a little of their sound) and cut
// away together with their sound; the recording resumes after the chosen
// picture. A rewound recording cannot be split any more.
#pragma once

#include <atomic>
#include <cstdint>

// Set by a cut in the current recording; cleared by the finalisation.
extern std::atomic<uint8_t> glPetitMakimodoshiFlag;
// 1 while the rewind window is open: the recording stays paused until it
// closes (the Pause key and the pause button wait).
extern std::atomic<uint8_t> glPetitRewindOpen;

void PetitRewindCommand();
