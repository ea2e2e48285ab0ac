#pragma once
// The program-wide effect switches: written by the user-interface thread,
// read (and, for the mutual reset of tempo and pitch, written) by every
// streaming and export thread.
#include <atomic>

namespace lumo {

extern std::atomic<int> equalizerOn;     // 0/1
extern std::atomic<int> tempoChange;     // percent; 0 = unchanged speed
extern std::atomic<int> pitchSemitones;  // semitones; 0 = unchanged pitch

}  // namespace lumo
