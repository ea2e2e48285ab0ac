#pragma once
// The "Save to wav" exports that are running, for the program's shut-down:
// the shell asks how many run, and lets them finish or cuts them before it
// exits, so no export is ever left as a truncated file that looks whole.
//
// Each WavExport (wav_export.h) is listed while its thread runs; the thread
// takes it off the list once its file is final (complete, or removed when
// cut or failed) and its `finished` callback has returned. The exports that
// StartWavExport makes are kept here too, until they have ended.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace lumo {

class WavExport;

// How many exports are running. Any thread.
size_t RunningWavExports();

// Lets the running exports work on for up to `grace`, then cuts those still
// running (each removes its partial file) and waits until every export
// thread has let go of its file. Returns how many were told to stop. Call on the
// user-interface thread during shut-down (it blocks: for `grace`, then for
// at most one chunk of decoding per export). Exports started while it waits
// are included. A grace of 0 cuts at once; a long one lets them finish.
// The kept exports' threads are joined before it returns.
size_t EndWavExports(std::chrono::milliseconds grace);

// The two halves of EndWavExports. CutWavExports tells every running
// export to stop (its thread removes the partial file at its next chunk)
// and returns at once with how many it told. WaitWavExports waits up to
// `limit` until none runs; true when none does.
size_t CutWavExports();
bool WaitWavExports(std::chrono::milliseconds limit);

// Used by WavExport: puts an export on the list with the flag that cuts
// it; the id takes it off again.
uint64_t ListWavExport(std::shared_ptr<std::atomic<bool>> cut);
void UnlistWavExport(uint64_t id);
// Keeps a started export until it has ended (StartWavExport); those that
// have ended are let go meanwhile. Not on an export's thread.
void KeepWavExport(std::unique_ptr<WavExport> exporter);

}  // namespace lumo
